#pragma once

#include "platform/gpu/TextureBase.h"

namespace platform {

// A texture of any size without mipmaps, made by Context3D::createRectangleTexture.
class RectangleTexture : public TextureBase {
public:
    // Uploads premultiplied pixels; a larger bitmap gives its top-left area of the texture's size.
    void uploadFromBitmapData(const BitmapData& source);

protected:
    RectangleTexture(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
                     bool optimizedForRenderToTexture) noexcept
        : TextureBase(std::move(link), id, width, height, format, optimizedForRenderToTexture, 1) {}
};

}  // namespace platform
