#pragma once

namespace services {

// Ends the services the game keeps for the process, while everything they use still exists: the
// ad, rating and leaderboard managers first (their extension contexts are finalized, which
// cancels the stand-ins' timers and takes their views off the stand-in window), then the
// analytics and ranking clients and the platform's network thread (the reports still under way
// end there, as they would with the process), the record keeper (its writes finished, its timer
// stopped) and the sound manager (its music stopped). Afterwards every service is as before
// start-up, so that nothing of the game is left to run while the process's statics are destroyed,
// and a game made later in the process starts its services (and the network thread) anew. Main
// thread only.
class ServiceShutdown {
public:
    ServiceShutdown() = delete;

    static void run() noexcept;
};

}  // namespace services
