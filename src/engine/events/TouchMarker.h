#pragma once

#include <memory>
#include <string_view>

#include "engine/display/Sprite.h"
#include "engine/events/TouchMarkerPicture.h"
#include "platform/geom/Point.h"

namespace vovuvuzo {

class DisplayObject;

// The two finger markers of the simulated multitouch: the real marker follows the mouse, the mock
// marker is its mirror image through a centre point. Child 0 is the real marker, child 1 the mock
// marker, both made by the picture; without a picture they are empty sprites that draw nothing.
class TouchMarker : public Sprite {
public:
    explicit TouchMarker(std::unique_ptr<TouchMarkerPicture> picture = nullptr);
    ~TouchMarker() override;

    // Puts the real marker at (x, y) and the mock marker at its mirror image through the centre.
    // With withCenter the centre first moves by the real marker's movement, so that both markers
    // move in parallel.
    void moveMarker(double x, double y, bool withCenter = false);
    // Sets the centre and mirrors the mock marker about it again.
    void moveCenter(double x, double y);

    double realX() const noexcept;
    double realY() const noexcept;
    double mockX() const noexcept;
    double mockY() const noexcept;

    // Disposes the picture, then the sprite with its children.
    void dispose() override;

    std::string_view className() const noexcept override { return "TouchMarker"; }

private:
    std::shared_ptr<DisplayObject> createMarker();

    platform::Point mCenter;
    std::unique_ptr<TouchMarkerPicture> mPicture;
    std::shared_ptr<DisplayObject> mRealMarker;
    std::shared_ptr<DisplayObject> mMockMarker;
};

}  // namespace vovuvuzo
