#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/textures/EmbeddedAsset.h"
#include "engine/textures/TextureOptions.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/Value.h"

namespace platform {
class Bitmap;
class BitmapData;
class TextureBase;
}  // namespace platform

namespace vovuvuzo {

class ConcreteTexture;
class VertexData;

// Image data the GPU can sample, with sizes in points: `scale` is pixels per point. A
// ConcreteTexture owns one native GPU texture, a SubTexture shows a region of another texture;
// display objects and batches read only the properties declared here. Textures are made by the
// static factories, which leave on the root concrete texture a callback that restores its
// contents after the GPU context was lost. Textures are held by std::shared_ptr; a disposed
// texture has no base and draws nothing.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    // What fromData makes a texture of: a native bitmap, bitmap data, ATF bytes or an embedded asset.
    using Source = std::variant<std::shared_ptr<platform::Bitmap>, std::shared_ptr<platform::BitmapData>,
                                std::shared_ptr<platform::Bytes>, EmbeddedAsset>;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    // Releases the texture's GPU resources (a concrete texture's native texture; a sub-texture's
    // parent when it owns it).
    virtual void dispose();
    // Maps the texture coordinates (and, for trimmed textures, the positions) of `count` vertices
    // from vertexID on, written for the unit square, onto this texture. Nothing for a root texture.
    virtual void adjustVertexData(VertexData& vertexData, int vertexID, int count);
    // The same mapping on (u, v) pairs of a flat array from startIndex on, `stride` elements
    // between one pair's end and the next pair's start; a negative count means every pair to the
    // end of the array.
    virtual void adjustTexCoords(std::span<double> texCoords, int startIndex = 0, int stride = 0, int count = -1);

    // The trim frame in points relative to the texture's top left; null when there is none.
    virtual const platform::Rectangle* frame() const noexcept;
    virtual bool repeat() const noexcept;
    virtual double width() const noexcept;
    virtual double height() const noexcept;
    virtual double nativeWidth() const noexcept;
    virtual double nativeHeight() const noexcept;
    virtual double scale() const noexcept;
    // The native texture bound for drawing; null for a disposed texture.
    virtual const std::shared_ptr<platform::TextureBase>& base() const noexcept;
    // The concrete texture at the bottom of the chain of sub-textures.
    virtual ConcreteTexture* root() const noexcept;
    virtual const std::string& format() const noexcept;
    virtual bool mipMapping() const noexcept;
    virtual bool premultipliedAlpha() const noexcept;

    // Chooses the factory by the kind of data. Without options: scale 1, no mipmaps, "bgra", no repeat.
    static std::shared_ptr<Texture> fromData(const Source& data, const TextureOptions* options = nullptr);
    // Instantiates the asset: a picture goes through fromBitmap, bytes through fromAtfData; the
    // restore instantiates it anew. Raises platform::ArgumentError "Invalid asset type: " + class
    // name for anything else.
    static std::shared_ptr<Texture> fromEmbeddedAsset(const EmbeddedAsset& assetType, bool mipMapping = true,
                                                      bool optimizeForRenderToTexture = false, double scale = 1.0,
                                                      std::string_view format = "bgra", bool repeat = false);
    static std::shared_ptr<Texture> fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps = true,
                                               bool optimizeForRenderToTexture = false, double scale = 1.0,
                                               std::string_view format = "bgra", bool repeat = false);
    // A texture of the bitmap's pixels, its size in points being its pixel size divided by the
    // scale. The restore uploads the same bitmap data again, which the texture keeps alive; once
    // that bitmap data is disposed, the texture restores as transparent.
    static std::shared_ptr<Texture> fromBitmapData(std::shared_ptr<platform::BitmapData> data,
                                                   bool generateMipMaps = true, bool optimizeForRenderToTexture = false,
                                                   double scale = 1.0, std::string_view format = "bgra",
                                                   bool repeat = false);
    // A texture of ATF data (never a sub-texture). With a callback the upload runs in the
    // background and the callback gets the texture when it is ready.
    static std::shared_ptr<Texture> fromAtfData(std::shared_ptr<const platform::Bytes> data, double scale = 1.0,
                                                bool useMipMaps = true, TextureReadyCallback async = nullptr,
                                                bool repeat = false);
    // Video textures are not available on this platform: both raise NotSupportedError
    // "Video Textures are not supported on this platform".
    [[noreturn]] static std::shared_ptr<Texture> fromNetStream(const platform::Value& stream, double scale = 1.0,
                                                               TextureReadyCallback onComplete = nullptr);
    [[noreturn]] static std::shared_ptr<Texture> fromCamera(const platform::Value& camera, double scale = 1.0,
                                                            TextureReadyCallback onComplete = nullptr);
    // A texture of one colour (0xAARRGGBB), premultiplied, without mipmaps.
    static std::shared_ptr<Texture> fromColor(double width, double height, std::uint32_t color = 0xFFFFFFFF,
                                              bool optimizeForRenderToTexture = false, double scale = -1.0,
                                              std::string_view format = "bgra");
    // A texture of the given size in points whose contents are undefined (transparent after a
    // restore). A scale of 0 or below is the engine's content scale factor. Where the native
    // texture must be larger than asked (power-of-two sides), the result is a sub-texture of it.
    // Raises MissingContextError "Vovuvuzo context is missing" without a GPU context.
    static std::shared_ptr<Texture> empty(double width, double height, bool premultipliedAlpha = true,
                                          bool mipMapping = true, bool optimizeForRenderToTexture = false,
                                          double scale = -1.0, std::string_view format = "bgra", bool repeat = false);
    // A sub-texture of the texture that does not own it.
    static std::shared_ptr<Texture> fromTexture(std::shared_ptr<Texture> texture,
                                                const platform::Rectangle* region = nullptr,
                                                const platform::Rectangle* frame = nullptr, bool rotated = false);

    // The largest texture side of the current engine's profile: 2048 for "baseline" and
    // "baselineConstrained" and without an engine, 4096 otherwise.
    static int maxSize();

protected:
    Texture() = default;
};

}  // namespace vovuvuzo
