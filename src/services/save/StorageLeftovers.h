#pragma once

namespace services {

// What the game's atomic writes (File::writeBytes) leave under the application storage directory
// when the game is killed half way through one: a temporary file beside the record files, the
// leaderboard and the settings, directly in the directory, or beside a shared object, in the
// shared objects' folder. Main thread only.
class StorageLeftovers {
public:
    StorageLeftovers() = delete;

    // Removes them, before this process writes anything there: every one when this process holds
    // the directory's lock (FolderLock), as no other copy of the game writes there then, otherwise
    // only those of processes that have ended.
    static void remove(bool storageLocked);
};

}  // namespace services
