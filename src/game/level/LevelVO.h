#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/LevelPart.h"
#include "game/level/LevelPoint.h"

namespace game {

// The level sequencer of the process: hands out the points of the current part one by one and,
// after the last, chooses the next part by the difficulty of its part number: the three start
// parts (drawn once per process) for the first parts of a run from the start, then new parts of the
// candidate strings, avoiding strings used recently.
class LevelVO {
public:
    // The list of used strings is emptied when it holds more than this many.
    static constexpr std::size_t RESET_CYCLE_COUNT = 3;
    static constexpr int PART_LENGTH = 10;

    static constexpr std::string_view LEVEL_0_3 =
        "2-0/3-0/4-0/3-0/0-0-44-132/4-0-132-44/0-0-44-132/1-0-66-242/1-2/2-0";
    static constexpr std::string_view LEVEL_0_1 = "1-0/2-0/3-0/1-0/0-0/2-0/4-0/3-0/1-2/2-0";
    static constexpr std::string_view LEVEL_0_2 = "3-0/2-0/1-0/3-0/3-0/2-0/0-0/2-0/1-2/2-0";
    // The two choices of the third start part.
    static constexpr std::string_view LEVEL_START_3_A = "2/4/3/0-0-44-132/2/4/3-1/2-1/1-2/2";
    static constexpr std::string_view LEVEL_START_3_B = "3/1/2/4/3/4/2/0-2/1-2/2";
    static constexpr std::array<std::string_view, 2> HARD_ARR_1{"3/4/3/2-2/3-1/2-2/3-1/2/1/2",
                                                                "3/2/3-1/2-1/1-1/0/1-2/2-2/3/2"};
    static constexpr std::array<std::string_view, 2> HARD_ARR_2{"4/3/2/0-1/2/0/2-2/4/2-1/1",
                                                                "2/4/4-1/2-1/0-2/2-2/4-1/2-1/0/2"};
    static constexpr std::array<std::string_view, 3> HARD_ARR_3{
        "2/0/2-1/1/3-1/2/2-1/3/1-2/3", "3-1/2-2/3-1/2-2/4/2-2/4/2-1/0/2", "2/0/2-1/1/3-1/2/2-1/3/1-2/3"};

    // The sequencer, made (with its start parts) on the first call.
    static LevelVO& getInstance();
    // Makes the next getInstance build a new sequencer, with start parts drawn afresh (tests).
    static void resetForTesting() noexcept;

    // Builds the start parts: the first, then the second and third drawn from their two choices.
    LevelVO();

    // Prepares a new run: the start part number of the run state, no part chosen yet, no strings
    // used, and a fresh level log.
    void reset();
    // The next point of the run; after the last point of a part the next part is chosen at once.
    std::shared_ptr<LevelPoint> getLevelMark();

    int currentPartNO = 0;
    int currentNOinPart = 0;
    std::shared_ptr<LevelPart> rPart;
    std::vector<std::string> currentUsedPart;
    std::shared_ptr<LevelPart> START_LEVEL_1;
    std::vector<std::shared_ptr<LevelPart>> START_LEVEL_ARR;

private:
    static std::shared_ptr<LevelPart> START_LEVEL_2();
    static std::shared_ptr<LevelPart> START_LEVEL_3();
    static std::shared_ptr<LevelPart> partOf(std::string_view levelString);
    std::shared_ptr<LevelPart> genNewPart();
    std::vector<std::string_view> candidatesFor(double difficulty) const;
};

}  // namespace game
