#pragma once

#include <memory>

namespace vovuvuzo {

class DisplayObject;

// The picture of one finger of the simulated multitouch, which the touch marker shows twice (for the
// real and for the mock finger). An implementation draws the picture once (a texture) and makes
// display objects showing it.
class TouchMarkerPicture {
public:
    TouchMarkerPicture() = default;
    TouchMarkerPicture(const TouchMarkerPicture&) = delete;
    TouchMarkerPicture& operator=(const TouchMarkerPicture&) = delete;
    virtual ~TouchMarkerPicture() = default;

    // A new display object showing the finger, centred on its own origin and not touchable.
    virtual std::shared_ptr<DisplayObject> createImage() = 0;
    // Releases what the images show; the marker calls it when it is disposed.
    virtual void dispose() = 0;
};

}  // namespace vovuvuzo
