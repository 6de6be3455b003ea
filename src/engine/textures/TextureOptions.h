#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vovuvuzo {

class Texture;

// Called with a texture once its data is on the GPU (after an asynchronous upload).
using TextureReadyCallback = std::function<void(const std::shared_ptr<Texture>&)>;

// The settings with which a texture is made from data: scale (pixels per point), format,
// mipmapping, optimisation for render targets, repeat, and a callback for when it is ready.
class TextureOptions {
public:
    // The scale is stored as given, even when it is 0 or below.
    explicit TextureOptions(double scale = 1.0, bool mipMapping = false, std::string format = "bgra",
                            bool repeat = false);

    TextureOptions clone() const { return *this; }

    double scale() const noexcept { return mScale; }
    // A value of 0 or below stores the current engine's content scale factor (1 without an engine).
    void setScale(double value) noexcept;
    const std::string& format() const noexcept { return mFormat; }
    void setFormat(std::string value) { mFormat = std::move(value); }
    bool mipMapping() const noexcept { return mMipMapping; }
    void setMipMapping(bool value) noexcept { mMipMapping = value; }
    bool optimizeForRenderToTexture() const noexcept { return mOptimizeForRenderToTexture; }
    void setOptimizeForRenderToTexture(bool value) noexcept { mOptimizeForRenderToTexture = value; }
    bool repeat() const noexcept { return mRepeat; }
    void setRepeat(bool value) noexcept { mRepeat = value; }
    const TextureReadyCallback& onReady() const noexcept { return mOnReady; }
    void setOnReady(TextureReadyCallback value) { mOnReady = std::move(value); }

private:
    double mScale;
    std::string mFormat;
    bool mMipMapping;
    bool mOptimizeForRenderToTexture = false;
    TextureReadyCallback mOnReady;
    bool mRepeat;
};

}  // namespace vovuvuzo
