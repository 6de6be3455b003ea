#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gpu/Context3DResource.h"
#include "platform/gpu/GpuNames.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class BitmapData;

// A GPU texture made by a Context3D: what the engine calls a native texture. Raises
// "textureReady" (a plain NativeEvent) on a later turn after an asynchronous upload.
class TextureBase : public NativeEventDispatcher, public Context3DResource {
public:
    static constexpr const char* TEXTURE_READY = "textureReady";

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    TextureFormat format() const noexcept { return mFormat; }
    bool optimizedForRenderToTexture() const noexcept { return mOptimizedForRenderToTexture; }
    // Number of mipmap levels the texture can hold (1 for rectangle textures).
    int levelCount() const noexcept { return mLevelCount; }

    // Uploads level 0 from a bitmap no larger than the texture: its pixels at the top left and
    // the rest of the level transparent black, as a copy onto a transparent bitmap of the
    // texture's size would give, without making that copy. ArgumentError for a larger bitmap;
    // IllegalOperationError for a compressed texture.
    void uploadTopLeftFromBitmapData(const BitmapData& source);

protected:
    TextureBase(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
                bool optimizedForRenderToTexture, int levelCount) noexcept;

    // Checks a bitmap upload into `level` and passes the level's area of the bitmap (its top-left
    // part when the bitmap is larger) to writeLevel. ArgumentError for a level the texture does
    // not have or a bitmap smaller than the level; IllegalOperationError for a compressed texture.
    void uploadBitmapLevel(const BitmapData& source, std::uint32_t level);

    // Premultiplied ARGB pixels of the level's top-left width x height area (the whole level, or
    // less, in which case the rest of the level becomes transparent black), row 0 at the
    // picture's top; rows are rowLength pixels apart in `pixels`.
    virtual void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) = 0;

    // Raises "textureReady" on a later turn of the main loop, unless the texture is gone by then.
    void announceReadyLater();

private:
    void requireBitmapUpload() const;

    int mWidth;
    int mHeight;
    TextureFormat mFormat;
    bool mOptimizedForRenderToTexture;
    int mLevelCount;
};

}  // namespace platform
