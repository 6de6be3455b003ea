#pragma once

#include <memory>

#include "engine/events/TouchMarkerPicture.h"

namespace vovuvuzo {

class Texture;

// The finger of the simulated multitouch: a white, half-transparent disc of radius 12 points with a
// white rim and a faint dark outer ring, 32 points across, drawn once into a texture at the current
// engine's content scale factor. Making one needs a GPU context (MissingContextError otherwise).
class DiscTouchMarkerPicture : public TouchMarkerPicture {
public:
    DiscTouchMarkerPicture();

    // An image of the disc with its pivot at the disc's centre, not touchable.
    std::shared_ptr<DisplayObject> createImage() override;
    // Disposes the texture.
    void dispose() override;

    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }

private:
    static std::shared_ptr<Texture> createTexture();

    std::shared_ptr<Texture> mTexture;
};

}  // namespace vovuvuzo
