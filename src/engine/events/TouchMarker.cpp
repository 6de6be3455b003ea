/*
 * Keeps a real and a mock marker as the sprite's two children, the mock always placed at the point
 * reflection of the real one through mCenter. Both markers are made untouchable.
 */
#include "engine/events/TouchMarker.h"

#include <utility>

#include "engine/display/DisplayObject.h"

namespace vovuvuzo {

TouchMarker::TouchMarker(std::unique_ptr<TouchMarkerPicture> picture)
    : mPicture(std::move(picture)), mRealMarker(createMarker()), mMockMarker(createMarker()) {
    addChild(mRealMarker);
    addChild(mMockMarker);
}

TouchMarker::~TouchMarker() = default;

std::shared_ptr<DisplayObject> TouchMarker::createMarker() {
    std::shared_ptr<DisplayObject> marker = mPicture ? mPicture->createImage() : std::make_shared<Sprite>();
    marker->setTouchable(false);
    return marker;
}

// Centre (100, 100) and real (130, 90) put the mock at (70, 110). With withCenter a move of the
// real marker to (140, 90) first shifts the centre to (110, 100), so the mock goes to (80, 110).
void TouchMarker::moveMarker(double x, double y, bool withCenter) {
    if (withCenter) mCenter.setTo(mCenter.x + x - realX(), mCenter.y + y - realY());
    mRealMarker->setX(x);
    mRealMarker->setY(y);
    mMockMarker->setX(2 * mCenter.x - x);
    mMockMarker->setY(2 * mCenter.y - y);
}

void TouchMarker::moveCenter(double x, double y) {
    mCenter.setTo(x, y);
    // Passing the real marker's own position leaves it in place and moves only the mock.
    moveMarker(realX(), realY());
}

double TouchMarker::realX() const noexcept {
    return mRealMarker->x();
}

double TouchMarker::realY() const noexcept {
    return mRealMarker->y();
}

double TouchMarker::mockX() const noexcept {
    return mMockMarker->x();
}

double TouchMarker::mockY() const noexcept {
    return mMockMarker->y();
}

// The picture is released before the sprite and its children are disposed.
void TouchMarker::dispose() {
    if (mPicture) mPicture->dispose();
    Sprite::dispose();
}

}  // namespace vovuvuzo
