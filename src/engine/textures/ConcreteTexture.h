#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/textures/Texture.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {
class NativeEvent;
}  // namespace platform

namespace vovuvuzo {

class Vovuvuzo;

// A texture that owns one native GPU texture (a power-of-two texture with a mipmap chain, or a
// rectangle texture): it uploads bitmaps (generating the mipmaps) and ATF data, clears to a
// colour, and rebuilds itself after a lost GPU context. With the engine's lost-context handling
// on, a texture with a restore callback listens for the engine's "context3DCreate": it then makes
// a new native texture of the same kind, size and format and runs the callback, which uploads the
// contents again; what uploads nothing comes back transparent.
class ConcreteTexture : public Texture, public platform::LifetimeTracked {
public:
    static constexpr const char* TEXTURE_READY = "textureReady";

    using RestoreCallback = std::function<void()>;

    // Sizes in pixels; a scale of 0 or below is stored as 1.
    ConcreteTexture(std::shared_ptr<platform::TextureBase> base, std::string format, int width, int height,
                    bool mipMapping, bool premultipliedAlpha, bool optimizedForRenderTexture = false,
                    double scale = 1.0, bool repeat = false);
    ~ConcreteTexture() override;

    void uploadBitmap(const platform::Bitmap& bitmap);
    // Uploads the pixels; a bitmap smaller than the native texture goes into its top-left corner
    // with the rest transparent. With mipmapping, the levels are drawn from level 0 with smoothing.
    void uploadBitmapData(const platform::BitmapData& data);
    // Uploads ATF data into a power-of-two texture, in the background when async is true. Raises
    // platform::Error "This texture type does not support ATF data" for a rectangle texture.
    void uploadAtfData(std::span<const std::uint8_t> data, std::uint32_t offset = 0, bool async = false);
    // The same in the background; onReady gets this texture once, when the upload has finished.
    void uploadAtfData(std::span<const std::uint8_t> data, std::uint32_t offset, TextureReadyCallback onReady);
    // Fills the texture with the colour (0xRRGGBB) and alpha, premultiplied when the texture is.
    // Raises MissingContextError "Vovuvuzo context is missing" without a GPU context.
    void clear(std::uint32_t color = 0, double alpha = 0.0);
    // Replaces the native texture by a new one of the same kind, size and format on the current
    // context, releasing the old one.
    void createBase();

    bool optimizedForRenderTexture() const noexcept { return mOptimizedForRenderTexture; }
    const RestoreCallback& onRestore() const noexcept { return mOnRestore; }
    // Stores the callback only while lost-context handling is on and an engine exists; otherwise
    // (and for an empty callback) no callback is kept.
    void setOnRestore(RestoreCallback value);

    void dispose() override;
    bool repeat() const noexcept final { return mRepeat; }
    double width() const noexcept override { return mWidth / mScale; }
    double height() const noexcept override { return mHeight / mScale; }
    double nativeWidth() const noexcept override { return mWidth; }
    double nativeHeight() const noexcept override { return mHeight; }
    double scale() const noexcept override { return mScale; }
    const std::shared_ptr<platform::TextureBase>& base() const noexcept final { return mBase; }
    ConcreteTexture* root() const noexcept override { return const_cast<ConcreteTexture*>(this); }
    const std::string& format() const noexcept override { return mFormat; }
    bool mipMapping() const noexcept override { return mMipMapping; }
    bool premultipliedAlpha() const noexcept override { return mPremultipliedAlpha; }

private:
    enum class Kind { PowerOfTwo, Rectangle, Other };

    void uploadLevels(const platform::BitmapData& data);
    void uploadPowerOfTwoLevels(const platform::BitmapData& data);
    void startAtfUpload(std::span<const std::uint8_t> data, std::uint32_t offset, bool async);
    void onTextureReady();
    void onContextCreated();
    void stopListeningForReady() noexcept;
    void stopListeningForRestore() noexcept;

    std::shared_ptr<platform::TextureBase> mBase;
    Kind mKind;
    std::string mFormat;
    int mWidth;
    int mHeight;
    bool mMipMapping;
    bool mPremultipliedAlpha;
    bool mOptimizedForRenderTexture;
    double mScale;
    bool mRepeat;
    RestoreCallback mOnRestore;
    bool mDataUploaded = false;
    TextureReadyCallback mTextureReadyCallback;
    // The engine whose "context3DCreate" the texture listens for, while it does.
    Vovuvuzo* mRestoreEngine = nullptr;
    std::weak_ptr<const void> mRestoreEngineLifetime;
};

}  // namespace vovuvuzo
