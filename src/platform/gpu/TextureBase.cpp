/*
 * Implements the checks shared by every texture's bitmap uploads, and the deferred ready event.
 * The pixel writing itself goes to the subclass's writeLevel. Each upload first calls
 * requireBitmapUpload, which rejects an unusable or compressed texture. It then checks the
 * bitmap's size against the level and passes the bitmap's pixels with its own width as the row
 * length, so a wider bitmap is read in place without a copy. announceReadyLater posts a task to
 * the main loop, and that task checks again that the texture still exists.
 */
#include "platform/gpu/TextureBase.h"

#include <algorithm>
#include <string>

#include "platform/app/MainLoop.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace platform {

TextureBase::TextureBase(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
                         bool optimizedForRenderToTexture, int levelCount) noexcept
    : Context3DResource(std::move(link), id),
      mWidth(width),
      mHeight(height),
      mFormat(format),
      mOptimizedForRenderToTexture(optimizedForRenderToTexture),
      mLevelCount(levelCount) {}

void TextureBase::uploadTopLeftFromBitmapData(const BitmapData& source) {
    requireBitmapUpload();
    if (source.width() > mWidth || source.height() > mHeight) {
        throw ArgumentError("The bitmap (" + std::to_string(source.width()) + "x" + std::to_string(source.height()) +
                            ") is larger than the texture (" + std::to_string(mWidth) + "x" + std::to_string(mHeight) +
                            ").");
    }
    // Passes the bitmap's own size rather than the texture's, and writeLevel makes the rest of
    // level 0 transparent black: a 100x60 bitmap on a 128x64 texture writes a 100x60 area.
    writeLevel(0, source.width(), source.height(), source.pixels(), source.width());
}

void TextureBase::requireBitmapUpload() const {
    requireUsable();
    if (mFormat != TextureFormat::Bgra) {
        throw IllegalOperationError("A compressed texture takes only compressed data, not bitmap data.");
    }
}

void TextureBase::uploadBitmapLevel(const BitmapData& source, std::uint32_t miplevel) {
    requireBitmapUpload();
    // The unsigned comparison also rejects any miplevel above INT_MAX before it is cast to int
    // below.
    if (miplevel >= static_cast<std::uint32_t>(mLevelCount)) {
        throw ArgumentError("Mip level " + std::to_string(miplevel) + " is out of range for this texture.");
    }
    const int level = static_cast<int>(miplevel);
    // Each level halves the size but never drops below 1: a 256x64 texture at level 7 is max(1, 2)
    // = 2 by max(1, 0) = 1.
    const int levelWidth = std::max(1, mWidth >> level);
    const int levelHeight = std::max(1, mHeight >> level);
    if (source.width() < levelWidth || source.height() < levelHeight) {
        throw ArgumentError("The bitmap (" + std::to_string(source.width()) + "x" + std::to_string(source.height()) +
                            ") is smaller than mip level " + std::to_string(level) + " (" + std::to_string(levelWidth) +
                            "x" + std::to_string(levelHeight) + ").");
    }
    // The row length stays the bitmap's width, so a larger bitmap gives its top-left levelWidth x
    // levelHeight area.
    writeLevel(level, levelWidth, levelHeight, source.pixels(), source.width());
}

void TextureBase::announceReadyLater() {
    // The task captures a lifetime token beside `this`, and it touches `this` only after checking
    // that the token has not expired.
    MainLoop::post([this, alive = lifetimeToken()] {
        // A texture disposed between the upload and this turn of the loop raises no event.
        if (alive.expired() || isDisposed()) return;
        NativeEvent ready(TEXTURE_READY);
        dispatchEvent(ready);
    });
}

}  // namespace platform
