/*
 * Keeps the generation log as one string in function-local state, together with a turn number and
 * a per-turn entry count. start empties the text and opens turn 1 through turnOver. Each newPart
 * or newBlock line takes the next entry number from header, and turnOver resets that number, so
 * the second entry of turn 2 begins "[2.2] ".
 */
#include "diagnostics/log/Glog.h"

namespace diagnostics {

namespace {

struct GlogState {
    int turn = 0;
    int turnCount = 0;
    std::string text;
};

GlogState& state() {
    static GlogState glog;
    return glog;
}

}  // namespace

const std::string& Glog::log() noexcept { return state().text; }

void Glog::addlog(std::string_view text) {
    state().text += text;
    state().text += '\n';
}

void Glog::start() {
    state().turn = 0;
    state().text.clear();
    addlog("********** Start Game **********");
    turnOver();
}

void Glog::turnOver() {
    ++state().turn;
    // The leading line break leaves an empty line before each turn line, and the turn line itself
    // carries no header.
    addlog("\n_________ new turn:" + std::to_string(state().turn));
    state().turnCount = 0;
}

void Glog::newPart(int blockCount, std::string_view levelString) {
    addlog(header() + " block count:" + std::to_string(blockCount) + " new part:" + std::string(levelString));
}

void Glog::newBlock(int factor, int model, int stackBlockY) {
    addlog(header() + " new block fact: " + std::to_string(factor) + " model:" + std::to_string(model) +
           " stackBlockY:" + std::to_string(stackBlockY));
}

std::string Glog::header() {
    ++state().turnCount;
    return "[" + std::to_string(state().turn) + "." + std::to_string(state().turnCount) + "] ";
}

}  // namespace diagnostics
