#pragma once

#include <array>
#include <memory>
#include <string>

#include "services/analytics/GA.h"

namespace services {

// The game's analytics: turns finished runs, new best scores and the rate and leaderboard buttons
// into event hits with fixed categories, actions and labels, and posts each finished run's score
// to the ranking server. Built once by init at start-up. Main thread only.
class GAManager {
public:
    // The play counts at which a run also reports the average score.
    static constexpr std::array<int, 26> METRIC_AVE_ARR{1,  5,  10, 15, 20,  25,  30,  35,  40,   45,   50,   60,   70,
                                                        80, 90, 100, 150, 200, 300, 400, 500, 750, 1000, 1500, 2000, 5000};

    // Makes the manager and its client (plain-HTTP endpoint selected, debug flag from the
    // platform's debugger flag) and reports "[ane]GAManager----------OK!" on the on-screen log.
    static void init(std::string gaId, std::string appName, bool isTester, bool isCoreUser, std::string userID);
    // Error with an empty message before init.
    static GAManager& getInstance();
    // Forgets the manager, as before init (the services' shutdown, tests).
    static void reset() noexcept;

    // A finished run (playCount > 0 only): "playTime", "score" and, at the counts of
    // METRIC_AVE_ARR, the average score; then the score goes to the ranking server.
    void addPlayInstance(int playCount, int score, int totalScore);
    void addBestScoreRecord(int playCount, int best);
    void addRate(bool isYes);
    void addOpenGC();

private:
    GAManager(bool isTester, bool isCoreUser, std::string userID);

    // "*** test ***" for a tester, else "*** core ***" for a core user, else empty.
    std::string getAddCategory() const;
    void addEvent(const std::string& action, const std::string& label, int value, const std::string& category);

    std::unique_ptr<GA> ga;
    bool isTester = false;
    bool isCoreUser = false;
    std::string userID;

    static std::unique_ptr<GAManager> instance;
};

}  // namespace services
