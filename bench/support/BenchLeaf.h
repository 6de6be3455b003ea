/*
 * A display object that occupies a square but renders nothing, so tree walks, transforms and
 * bounds cost what they would with no drawing at all.
 */
#pragma once

#include <algorithm>

#include "engine/display/DisplayObject.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

namespace benchsupport {

// A square leaf of the given size that draws nothing: the display tree's own cost, without drawing.
class BenchLeaf : public vovuvuzo::DisplayObject {
public:
    explicit BenchLeaf(double size) : mSize(size) {}

    platform::Rectangle& getBounds(const vovuvuzo::DisplayObject* targetSpace,
                                   platform::Rectangle& result) const override {
        const platform::Matrix toTarget = getTransformationMatrix(targetSpace);
        // All four corners are needed because a rotated or skewed transform can put any of them at
        // an extreme. Example: size 10 rotated 90° gives (0,0), (0,10), (-10,0), (-10,10), so the
        // bounds are x -10, y 0, width 10, height 10.
        const platform::Point corners[] = {toTarget.transformPoint({0, 0}), toTarget.transformPoint({mSize, 0}),
                                           toTarget.transformPoint({0, mSize}),
                                           toTarget.transformPoint({mSize, mSize})};
        double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const platform::Point& corner : corners) {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        result.setTo(minX, minY, maxX - minX, maxY - minY);
        return result;
    }

    // Draws nothing, so the render pass pays only for the visit.
    void render(vovuvuzo::RenderSupport&, double) override {}

private:
    double mSize;
};

}  // namespace benchsupport
