#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/util/Date.h"
#include "platform/util/Value.h"
#include "services/save/WolpVO.h"

namespace services {

// The best finished runs on this machine, best first, at most CAPACITY of them: each with its
// score and the moment it ended, and the latest run marked while it is among them. A run that ties
// scores already kept ranks below them (the earlier run keeps its place), so a tie with the last
// place does not get in. Its data: "runs", an array of objects {"score": int, "date": milliseconds
// since 1970}, and "latest", the place in "runs" of the latest run, -1 when it is not kept. Stored
// entries that are not such objects, or whose date is no valid date, are left out. One instance,
// made by init at start-up.
class BestRuns : public WolpVO {
public:
    static constexpr std::string_view NAME = "BestRuns";
    static constexpr std::size_t CAPACITY = 10;

    struct Run {
        int score = 0;
        platform::Date date;
        bool latest = false;

        bool operator==(const Run& other) const {
            return score == other.score && date.getTime() == other.date.getTime() && latest == other.latest;
        }
    };

    // Makes the instance over the stored data, or over no runs for null.
    static std::shared_ptr<BestRuns> init(const platform::Value& data);
    // The instance; null before init.
    static const std::shared_ptr<BestRuns>& getInstance() noexcept;

    explicit BestRuns(platform::Value data);

    // The runs kept, best first.
    std::vector<Run> runs() const;
    // Takes in a finished run: it becomes the latest run, kept when it is among the best.
    void add(int score, const platform::Date& date);

protected:
    void update() override {}

private:
    void store(const std::vector<Run>& runs);
};

}  // namespace services
