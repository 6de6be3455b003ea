/*
 * Implements the neutral defaults of the Texture base and the static factories that build
 * textures. Each factory creates a ConcreteTexture on the current engine's Context3D and fills it
 * through fillOrRelease, which disposes it again if filling throws. It then sets on the root a
 * restore callback that refills the texture after context loss. empty chooses between a rectangle
 * texture and a power-of-two native texture, and wraps the result in an owning SubTexture when the
 * native size exceeds the request. fromData and fromEmbeddedAsset pick the factory by visiting a
 * variant.
 */
#include "engine/textures/Texture.h"

#include <cmath>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/NotSupportedError.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/Color.h"
#include "engine/utils/MathFunctions.h"
#include "platform/display/Bitmap.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// Shared with fromData's defaults; an object at namespace scope lets format() return a reference
// that stays valid after the call.
const std::string BGRA_FORMAT = "bgra";

// Factories call this before they allocate anything, so with no engine, or an engine without a
// context, they throw MissingContextError and leave nothing behind.
platform::Context3D& requireContext() {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Context3D* const context = engine ? engine->context() : nullptr;
    if (!context) throw MissingContextError();
    return *context;
}

// Runs the steps that fill a new texture; when one fails, the texture's GPU memory is released
// before the error goes on.
template <class Steps>
std::shared_ptr<Texture> fillOrRelease(std::shared_ptr<Texture> texture, Steps steps) {
    try {
        // The steps get the root ConcreteTexture even when empty returned a SubTexture, because
        // uploads and restore callbacks act on the native texture.
        steps(*texture->root());
    } catch (...) {
        texture->dispose();
        throw;
    }
    return texture;
}

// Merges several lambdas into one callable, whose overloads std::visit chooses from by the
// variant's active type; the deduction guide below lets Overloaded{...} deduce its bases.
template <class... Alternatives>
struct Overloaded : Alternatives... {
    using Alternatives::operator()...;
};
template <class... Alternatives>
Overloaded(Alternatives...) -> Overloaded<Alternatives...>;

[[noreturn]] void throwVideoUnsupported() {
    throw NotSupportedError("Video Textures are not supported on this platform");
}

}  // namespace

Texture::~Texture() = default;

// The base owns no GPU storage and maps no coordinates, so these do nothing; subclasses override
// them.
void Texture::dispose() {}

void Texture::adjustVertexData(VertexData&, int, int) {}

void Texture::adjustTexCoords(std::span<double>, int, int, int) {}

// The defaults describe an empty texture: no trim, zero size, scale 1, no native base and no root.
const platform::Rectangle* Texture::frame() const noexcept {
    return nullptr;
}

bool Texture::repeat() const noexcept {
    return false;
}

double Texture::width() const noexcept {
    return 0.0;
}

double Texture::height() const noexcept {
    return 0.0;
}

double Texture::nativeWidth() const noexcept {
    return 0.0;
}

double Texture::nativeHeight() const noexcept {
    return 0.0;
}

double Texture::scale() const noexcept {
    return 1.0;
}

const std::shared_ptr<platform::TextureBase>& Texture::base() const noexcept {
    static const std::shared_ptr<platform::TextureBase> none;
    return none;
}

// Factories dereference root() without a check, so they rely on getting a ConcreteTexture or
// SubTexture, never a bare Texture.
ConcreteTexture* Texture::root() const noexcept {
    return nullptr;
}

const std::string& Texture::format() const noexcept {
    return BGRA_FORMAT;
}

bool Texture::mipMapping() const noexcept {
    return false;
}

bool Texture::premultipliedAlpha() const noexcept {
    return false;
}

std::shared_ptr<Texture> Texture::fromData(const Source& data, const TextureOptions* options) {
    // optimizeForRenderToTexture and the ready callback stay at their member defaults, false and
    // empty.
    const TextureOptions defaults(1.0, false, BGRA_FORMAT, false);
    const TextureOptions& settings = options ? *options : defaults;
    return std::visit(
        Overloaded{
            [&](const std::shared_ptr<platform::Bitmap>& bitmap) {
                // A null BitmapData is rejected later in fromBitmapData; a null Bitmap has to be
                // caught here because bitmapData() is called on it.
                if (!bitmap) throw platform::ArgumentError("Unsupported 'data' type: null");
                return fromBitmapData(bitmap->bitmapData(), settings.mipMapping(),
                                      settings.optimizeForRenderToTexture(), settings.scale(), settings.format(),
                                      settings.repeat());
            },
            [&](const std::shared_ptr<platform::BitmapData>& bitmapData) {
                return fromBitmapData(bitmapData, settings.mipMapping(), settings.optimizeForRenderToTexture(),
                                      settings.scale(), settings.format(), settings.repeat());
            },
            [&](const std::shared_ptr<platform::Bytes>& bytes) {
                // The format and render-target options are not passed on this path; it is the only
                // one that forwards onReady.
                return fromAtfData(bytes, settings.scale(), settings.mipMapping(), settings.onReady(),
                                   settings.repeat());
            },
            [&](const EmbeddedAsset& asset) {
                return fromEmbeddedAsset(asset, settings.mipMapping(), settings.optimizeForRenderToTexture(),
                                         settings.scale(), settings.format(), settings.repeat());
            },
        },
        data);
}

std::shared_ptr<Texture> Texture::fromEmbeddedAsset(const EmbeddedAsset& assetType, bool mipMapping,
                                                    bool optimizeForRenderToTexture, double scale,
                                                    std::string_view format, bool repeat) {
    return std::visit(
        Overloaded{
            [&](const std::shared_ptr<platform::Bitmap>& bitmap) {
                std::shared_ptr<Texture> texture =
                    fromBitmap(*bitmap, mipMapping, optimizeForRenderToTexture, scale, format, repeat);
                ConcreteTexture& root = *texture->root();
                // The restore makes a new instance, so the first one is not kept alive.
                root.setOnRestore([&root, assetType] {
                    const EmbeddedAsset::Instance instance = assetType.instantiate();
                    const auto* picture = std::get_if<std::shared_ptr<platform::Bitmap>>(&instance);
                    // If the new instance is not a non-null Bitmap, the restore uploads nothing.
                    if (picture && *picture) root.uploadBitmap(**picture);
                });
                return texture;
            },
            [&](const std::shared_ptr<platform::Bytes>& bytes) {
                std::shared_ptr<Texture> texture = fromAtfData(bytes, scale, mipMapping, nullptr, repeat);
                ConcreteTexture& root = *texture->root();
                root.setOnRestore([&root, assetType] {
                    const EmbeddedAsset::Instance instance = assetType.instantiate();
                    const auto* data = std::get_if<std::shared_ptr<platform::Bytes>>(&instance);
                    if (data && *data) root.uploadAtfData(**data, 0);
                });
                return texture;
            },
            [&](const EmbeddedAsset::OtherInstance& other) -> std::shared_ptr<Texture> {
                // The explicit return type matches the other alternatives, since std::visit needs
                // every alternative to return the same type.
                throw platform::ArgumentError("Invalid asset type: " + other.className);
            },
        },
        assetType.instantiate());
}

std::shared_ptr<Texture> Texture::fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps,
                                             bool optimizeForRenderToTexture, double scale, std::string_view format,
                                             bool repeat) {
    return fromBitmapData(bitmap.bitmapData(), generateMipMaps, optimizeForRenderToTexture, scale, format, repeat);
}

std::shared_ptr<Texture> Texture::fromBitmapData(std::shared_ptr<platform::BitmapData> data, bool generateMipMaps,
                                                 bool optimizeForRenderToTexture, double scale,
                                                 std::string_view format, bool repeat) {
    if (!data) throw platform::ArgumentError("Bitmap data cannot be null");
    // Pixels become points: a 300 by 200 BitmapData at scale 2 asks for 150 by 100 points, which
    // empty multiplies back to 300 by 200 pixels.
    std::shared_ptr<Texture> texture = empty(data->width() / scale, data->height() / scale, true, generateMipMaps,
                                             optimizeForRenderToTexture, scale, format, repeat);
    // The steps run before this call returns, so they take data by reference; the restore callback
    // copies it to keep it alive.
    return fillOrRelease(std::move(texture), [&data](ConcreteTexture& root) {
        root.uploadBitmapData(*data);
        // Bitmap data that was disposed meanwhile is not read: the texture then restores cleared.
        root.setOnRestore([&root, data] {
            if (!data->isDisposed()) root.uploadBitmapData(*data);
        });
    });
}

std::shared_ptr<Texture> Texture::fromAtfData(std::shared_ptr<const platform::Bytes> data, double scale,
                                              bool useMipMaps, TextureReadyCallback async, bool repeat) {
    platform::Context3D& context = requireContext();
    const AtfData atf(data);
    // The native texture takes the size and format the AtfData reports, with no rectangle texture
    // or SubTexture; mipmaps are used only when asked for and the data holds more than one
    // texture.
    std::shared_ptr<Texture> texture = std::make_shared<ConcreteTexture>(
        context.createTexture(atf.width(), atf.height(), atf.format(), false, 0), atf.format(), atf.width(),
        atf.height(), useMipMaps && atf.numTextures() > 1, false, false, scale, repeat);
    return fillOrRelease(std::move(texture), [&data, &async](ConcreteTexture& root) {
        // The ready callback covers this first upload only; the restore uploads without one.
        root.uploadAtfData(*data, 0, std::move(async));
        root.setOnRestore([&root, data] { root.uploadAtfData(*data, 0); });
    });
}

std::shared_ptr<Texture> Texture::fromNetStream(const platform::Value&, double, TextureReadyCallback) {
    throwVideoUnsupported();
}

std::shared_ptr<Texture> Texture::fromCamera(const platform::Value&, double, TextureReadyCallback) {
    throwVideoUnsupported();
}

std::shared_ptr<Texture> Texture::fromColor(double width, double height, std::uint32_t color,
                                            bool optimizeForRenderToTexture, double scale, std::string_view format) {
    std::shared_ptr<Texture> texture =
        empty(width, height, true, false, optimizeForRenderToTexture, scale, format, false);
    return fillOrRelease(std::move(texture), [color](ConcreteTexture& root) {
        // For 0x80FF0000, rgb is 0xFF0000, and if getAlpha yields 128, alpha is about 0.502.
        const std::uint32_t rgb = color & 0xFFFFFF;
        const double alpha = Color::getAlpha(color) / 255.0;
        root.clear(rgb, alpha);
        // The restore clears to the same colour, set after the plain clear that empty installed.
        root.setOnRestore([&root, rgb, alpha] { root.clear(rgb, alpha); });
    });
}

std::shared_ptr<Texture> Texture::empty(double width, double height, bool premultipliedAlpha, bool mipMapping,
                                        bool optimizeForRenderToTexture, double scale, std::string_view format,
                                        bool repeat) {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    if (scale <= 0.0) scale = engine ? engine->contentScaleFactor() : 1.0;
    // requireContext throws when there is no engine, so engine is non-null from here on, which the
    // profile check below relies on.
    platform::Context3D& context = requireContext();
    const double origWidth = width * scale;
    const double origHeight = height * scale;
    // A rectangle texture fits the exact pixel size. It is used only without mipmaps or repeat,
    // outside the baselineConstrained profile, and for formats whose name lacks "compressed";
    // otherwise the sides are rounded up to powers of two.
    const bool useRectangleTexture = !mipMapping && !repeat &&
                                     engine->profile() != platform::Context3DProfile::BASELINE_CONSTRAINED &&
                                     format.find("compressed") == std::string_view::npos;
    int actualWidth = 0;
    int actualHeight = 0;
    std::shared_ptr<platform::TextureBase> base;
    if (useRectangleTexture) {
        // The 1e-9 keeps floating-point error from adding a pixel: 100.0000000001 becomes 100,
        // while 100.3 becomes 101.
        actualWidth = static_cast<int>(std::ceil(origWidth - 1e-9));
        actualHeight = static_cast<int>(std::ceil(origHeight - 1e-9));
        base = context.createRectangleTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture);
    } else {
        // For example, 300 by 200 pixels give a 512 by 256 native texture.
        actualWidth = getNextPowerOfTwo(origWidth);
        actualHeight = getNextPowerOfTwo(origHeight);
        base = context.createTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture, 0);
    }
    auto concrete = std::make_shared<ConcreteTexture>(std::move(base), std::string(format), actualWidth, actualHeight,
                                                      mipMapping, premultipliedAlpha, optimizeForRenderToTexture, scale,
                                                      repeat);
    // By default the texture restores cleared; factories that upload data set their own callback
    // after this one.
    concrete->setOnRestore([&root = *concrete] { root.clear(); });
    // Within a thousandth of a pixel the native texture itself is returned; for 512 by 256 against
    // 300 by 200 at scale 1, a SubTexture over the top-left 300 by 200 region is returned, created
    // with true so it owns the native texture.
    if (actualWidth - origWidth < 0.001 && actualHeight - origHeight < 0.001) return concrete;
    const platform::Rectangle region(0.0, 0.0, width, height);
    return std::make_shared<SubTexture>(std::move(concrete), &region, true);
}

std::shared_ptr<Texture> Texture::fromTexture(std::shared_ptr<Texture> texture, const platform::Rectangle* region,
                                              const platform::Rectangle* frame, bool rotated) {
    // Passing false means the SubTexture does not own the given texture.
    return std::make_shared<SubTexture>(std::move(texture), region, false, frame, rotated);
}

int Texture::maxSize() {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    // Without an engine the profile counts as baseline, so the limit is 2048.
    const std::string_view profile = engine ? std::string_view(engine->profile()) : platform::Context3DProfile::BASELINE;
    return profile == platform::Context3DProfile::BASELINE || profile == platform::Context3DProfile::BASELINE_CONSTRAINED
               ? 2048
               : 4096;
}

}  // namespace vovuvuzo
