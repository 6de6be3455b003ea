#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// The best scores of the stand-in leaderboard, kept in the file FILE_NAME of the application
// storage directory as a JSON object {"scores": [...]}, highest first. The file is replaced
// atomically; what is read from it is checked: a missing file reads as no scores, and a file that
// is too large, is not such an object or holds no list reads as no scores with a trace and is set
// aside (File::setAside), while entries that are not whole numbers are left out. Main thread only.
class LeaderboardStore {
public:
    static constexpr std::size_t CAPACITY = 10;
    static constexpr std::string_view FILE_NAME = "leaderboard.json";
    static constexpr std::size_t MAX_FILE_SIZE = 64 * 1024;

    LeaderboardStore() = delete;

    // The best CAPACITY scores, highest first.
    static std::vector<int> read();
    // Adds the score and writes the best CAPACITY back; a failed write is traced.
    static void add(int score);
};

}  // namespace platform
