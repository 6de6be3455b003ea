#include "platform/display/DisplayObject.h"

#include <cmath>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/stage/Stage.h"

namespace platform {

namespace {
std::uint64_t sRevision = 0;
}  // namespace

void DisplayObject::setX(double value) noexcept { change(mX, value); }
void DisplayObject::setY(double value) noexcept { change(mY, value); }
void DisplayObject::setScaleX(double value) noexcept { change(mScaleX, value); }
void DisplayObject::setScaleY(double value) noexcept { change(mScaleY, value); }
void DisplayObject::setAlpha(double value) noexcept { change(mAlpha, value); }
void DisplayObject::setVisible(bool value) noexcept { change(mVisible, value); }

double DisplayObject::width() const { return contentBounds().width * std::abs(mScaleX); }

double DisplayObject::height() const { return contentBounds().height * std::abs(mScaleY); }

void DisplayObject::setWidth(double value) {
    const double contentWidth = contentBounds().width;
    if (contentWidth > 0.0) setScaleX(value / contentWidth);
}

void DisplayObject::setHeight(double value) {
    const double contentHeight = contentBounds().height;
    if (contentHeight > 0.0) setScaleY(value / contentHeight);
}

Matrix DisplayObject::transformationMatrix() const noexcept { return Matrix(mScaleX, 0.0, 0.0, mScaleY, mX, mY); }

Stage* DisplayObject::stage() const noexcept {
    const DisplayObject* top = this;
    while (top->mParent) top = top->mParent;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

std::uint64_t DisplayObject::revision() noexcept { return sRevision; }

void DisplayObject::invalidate() noexcept { ++sRevision; }

}  // namespace platform
