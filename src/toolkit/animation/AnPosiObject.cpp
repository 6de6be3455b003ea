/*
 * Keeps one position's settings per kind of animation in a map keyed by the kind's name, and makes
 * a kind's settings on first write. Each value setter goes through settingsWithTiming, which gives
 * the kind the default timing (0.2 s, no delay, "linear") only while no timing was ever set. clone
 * copies the origin and every kind's settings by value, so later writes to either position do not
 * affect the other.
 */
#include "toolkit/animation/AnPosiObject.h"

namespace yolt {

// The string_view is looked up directly through the transparent comparator; a newly made entry
// starts with every flag false and every value unset.
MoveObject* AnPosiObject::getMove(std::string_view kind, bool create) {
    const auto found = mMove.find(kind);
    if (found != mMove.end()) return &found->second;
    if (!create) return nullptr;
    return &mMove.emplace(std::string(kind), MoveObject{}).first->second;
}

MoveObject& AnPosiObject::settingsWithTiming(std::string_view kind) {
    MoveObject& move = *getMove(kind);
    // Timing is filled in only while none was ever set, so an earlier setAdvanced keeps its
    // values.
    if (!move.hadSetAdvanced) setAdvanced(kind);
    return move;
}

void AnPosiObject::setSpot(std::string_view kind, double x, double y) {
    MoveObject& move = settingsWithTiming(kind);
    move.pointX = x;
    move.pointY = y;
    move.hadSetMove = true;
}

void AnPosiObject::setFade(std::string_view kind, int fade) {
    MoveObject& move = settingsWithTiming(kind);
    move.fade = fade;
    move.hadSetFade = true;
}

void AnPosiObject::setScale(std::string_view kind, double scaleX, double scaleY) {
    MoveObject& move = settingsWithTiming(kind);
    move.minScaleX = scaleX;
    move.minScaleY = scaleY;
    move.hadSetScale = true;
}

void AnPosiObject::setPop(std::string_view kind, double factor) {
    MoveObject& move = settingsWithTiming(kind);
    move.popFactor = factor;
    move.hadSetPop = true;
}

void AnPosiObject::setAdvanced(std::string_view kind, double time, double delay, std::string_view transition) {
    MoveObject& move = *getMove(kind);
    move.time = time;
    move.delay = delay;
    move.transition.assign(transition);
    move.hadSetAdvanced = true;
}

std::shared_ptr<AnPosiObject> AnPosiObject::clone() const {
    auto copy = std::make_shared<AnPosiObject>();
    copy->originPointX = originPointX;
    copy->originPointY = originPointY;
    for (const auto& [kind, move] : mMove) copy->mMove.emplace(kind, move.clone());
    return copy;
}

}  // namespace yolt
