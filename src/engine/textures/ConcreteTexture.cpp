/*
 * Wraps one native GPU texture whose Kind is fixed at construction from the base's dynamic type
 * and kept when createBase replaces the base, so a rebuilt base is always of the same kind. Bitmap
 * uploads run through uploadBitmapData, then uploadLevels, then either the mipmap loop or the
 * rectangle upload. ATF uploads run through startAtfUpload, optionally with a one-shot
 * TEXTURE_READY listener on the base. mDataUploaded records whether anything was uploaded or
 * cleared since the base was made. onContextCreated reads it to clear a rebuilt texture that its
 * restore callback left empty.
 */
#include "engine/textures/ConcreteTexture.h"

#include <algorithm>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/NotSupportedError.h"
#include "engine/events/Event.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/Color.h"
#include "engine/utils/Execute.h"
#include "engine/utils/SceneChanges.h"
#include "platform/display/Bitmap.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;

// Raises MissingContextError both when there is no current engine and when the engine has no
// context.
platform::Context3D& requireContext() {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Context3D* const context = engine ? engine->context() : nullptr;
    if (!context) throw MissingContextError();
    return *context;
}

// Used only to name the native type in error messages.
std::string kindName(const platform::TextureBase& base) {
    if (dynamic_cast<const platform::Texture*>(&base)) return "platform::Texture";
    if (dynamic_cast<const platform::RectangleTexture*>(&base)) return "platform::RectangleTexture";
    return "platform::TextureBase";
}

}  // namespace

// A null base fails both casts and gets Kind::Other, so later uploads raise NotSupportedError and
// createBase refuses to rebuild it.
ConcreteTexture::ConcreteTexture(std::shared_ptr<platform::TextureBase> base, std::string format, int width,
                                 int height, bool mipMapping, bool premultipliedAlpha, bool optimizedForRenderTexture,
                                 double scale, bool repeat)
    : mBase(std::move(base)),
      mKind(dynamic_cast<platform::Texture*>(mBase.get())            ? Kind::PowerOfTwo
            : dynamic_cast<platform::RectangleTexture*>(mBase.get()) ? Kind::Rectangle
                                                                       : Kind::Other),
      mFormat(std::move(format)),
      mWidth(width),
      mHeight(height),
      mMipMapping(mipMapping),
      mPremultipliedAlpha(premultipliedAlpha),
      mOptimizedForRenderTexture(optimizedForRenderTexture),
      mScale(scale <= 0.0 ? 1.0 : scale),
      mRepeat(repeat) {}

// Both listeners are removed here so neither the native texture nor the engine calls back into a
// destroyed object.
ConcreteTexture::~ConcreteTexture() {
    stopListeningForReady();
    stopListeningForRestore();
}

void ConcreteTexture::uploadBitmap(const platform::Bitmap& bitmap) {
    if (!bitmap.bitmapData()) throw platform::ArgumentError("Bitmap has no bitmap data");
    uploadBitmapData(*bitmap.bitmapData());
}

// A bitmap smaller than the texture (whose size was rounded up to a power of two) fills its top
// left and leaves the rest transparent, uploaded as it is. Mip levels are drawn from a copy of the
// texture's size, and a larger bitmap gives the top-left area of that size.
void ConcreteTexture::uploadBitmapData(const platform::BitmapData& data) {
    // A disposed texture (null base) ignores the upload without raising.
    if (!mBase) return;
    SceneChanges::note();
    if (mKind != Kind::PowerOfTwo && mKind != Kind::Rectangle) {
        throw NotSupportedError("Texture type not supported: " + kindName(*mBase));
    }
    // For example, a 200 x 100 bitmap on a mipmapped 256 x 256 texture fits, but mip levels are
    // needed. It is copied into a transparent 256 x 256 bitmap, and the levels are drawn from that
    // copy.
    const bool fits = data.width() <= mWidth && data.height() <= mHeight;
    const bool mipLevels = mKind == Kind::PowerOfTwo && mMipMapping;
    if (fits && !mipLevels) {
        mBase->uploadTopLeftFromBitmapData(data);
    } else if (data.width() == mWidth && data.height() == mHeight) {
        uploadLevels(data);
    } else {
        platform::BitmapData sized(mWidth, mHeight, true, 0);
        sized.copyPixels(data, platform::Rectangle(0, 0, data.width(), data.height()), platform::Point());
        uploadLevels(sized);
    }
    mDataUploaded = true;
}

void ConcreteTexture::uploadLevels(const platform::BitmapData& data) {
    if (mKind == Kind::PowerOfTwo) {
        uploadPowerOfTwoLevels(data);
    } else {
        static_cast<platform::RectangleTexture&>(*mBase).uploadFromBitmapData(data);
    }
}

// Level 0, then every smaller level drawn from level 0 (never from the previous level) into one
// canvas of level 1's size; each level's area at its top left is cleared and redrawn.
void ConcreteTexture::uploadPowerOfTwoLevels(const platform::BitmapData& data) {
    auto& texture = static_cast<platform::Texture&>(*mBase);
    texture.uploadFromBitmapData(data, 0);
    // A side below 2 has no smaller level, so for example an 8 x 1 texture gets only level 0.
    if (!mMipMapping || data.width() < 2 || data.height() < 2) return;
    // For 8 x 4 the loop uploads level 1 at 4 x 2, level 2 at 2 x 1 and level 3 at 1 x 0 (cleared
    // as 1 x 1), drawn at scales 0.5, 0.25 and 0.125. It stops when both sides reach 0.
    int currentWidth = data.width() >> 1;
    int currentHeight = data.height() >> 1;
    platform::BitmapData canvas(currentWidth, currentHeight, true, 0);
    platform::Matrix transform(0.5, 0.0, 0.0, 0.5, 0.0, 0.0);
    std::uint32_t level = 1;
    while (currentWidth > 0 || currentHeight > 0) {
        // The GPU's levels are at least 1 x 1, so a level of width or height 0 clears one pixel.
        canvas.fillRect(platform::Rectangle(0, 0, std::max(currentWidth, 1), std::max(currentHeight, 1)), 0);
        canvas.draw(data, transform, true);
        texture.uploadFromBitmapData(canvas, level++);
        transform.scale(0.5, 0.5);
        currentWidth >>= 1;
        currentHeight >>= 1;
    }
}

void ConcreteTexture::uploadAtfData(std::span<const std::uint8_t> data, std::uint32_t offset, bool async) {
    startAtfUpload(data, offset, async);
}

void ConcreteTexture::uploadAtfData(std::span<const std::uint8_t> data, std::uint32_t offset,
                                    TextureReadyCallback onReady) {
    // Without a callback the upload is synchronous and no listener is added.
    if (!onReady) {
        startAtfUpload(data, offset, false);
        return;
    }
    // The kind is checked before any listener is added, so a rectangle texture never registers
    // one.
    if (mKind != Kind::PowerOfTwo) throw platform::Error("This texture type does not support ATF data");
    if (!mBase) return;
    // A newer request replaces a pending callback, which is then never called.
    stopListeningForReady();
    mTextureReadyCallback = std::move(onReady);
    mBase->addEventListener(TEXTURE_READY, NativeListener::member(this, &ConcreteTexture::onTextureReady));
    // If starting the upload throws, the listener is removed so no callback stays pending.
    try {
        startAtfUpload(data, offset, true);
    } catch (...) {
        stopListeningForReady();
        throw;
    }
}

void ConcreteTexture::startAtfUpload(std::span<const std::uint8_t> data, std::uint32_t offset, bool async) {
    if (mKind != Kind::PowerOfTwo) throw platform::Error("This texture type does not support ATF data");
    if (!mBase) return;
    static_cast<platform::Texture&>(*mBase).uploadCompressedTextureFromByteArray(data, offset, async);
    SceneChanges::note();
    // This is set as soon as the upload starts, even in the background.
    mDataUploaded = true;
}

void ConcreteTexture::onTextureReady() {
    SceneChanges::note();
    // The callback is taken out before stopListeningForReady clears the field, so it runs exactly
    // once.
    const TextureReadyCallback callback = std::exchange(mTextureReadyCallback, nullptr);
    stopListeningForReady();
    const std::shared_ptr<Texture> self = weak_from_this().lock();
    execute(callback, self);
}

void ConcreteTexture::clear(std::uint32_t color, double alpha) {
    // The context is required before the null-base check, so clearing without a context always
    // raises.
    platform::Context3D& context = requireContext();
    if (!mBase) return;
    // For example, 0xFF8000 at alpha 0.5 becomes 0x7F4000, since 255 * 0.5 truncates to 127 and
    // 128 * 0.5 gives 64.
    if (mPremultipliedAlpha && alpha < 1.0) {
        color = Color::rgb(static_cast<std::int32_t>(Color::getRed(color) * alpha),
                           static_cast<std::int32_t>(Color::getGreen(color) * alpha),
                           static_cast<std::int32_t>(Color::getBlue(color) * alpha));
    }
    context.setRenderToTexture(mBase);
    try {
        RenderSupport::clearContext(color, alpha);
    } catch (const platform::Error&) {
        // A target the GPU cannot clear stays as it is; the back buffer is restored below.
    }
    // This runs whether or not the clear raised, so rendering always returns to the back buffer.
    context.setRenderToBackBuffer();
    SceneChanges::note();
    mDataUploaded = true;
}

// The new texture is created before the old one is disposed, so if creation throws, the old base
// and its listeners stay as they were. A level count of 0 is passed for the power-of-two texture.
void ConcreteTexture::createBase() {
    platform::Context3D& context = requireContext();
    std::shared_ptr<platform::TextureBase> replacement;
    switch (mKind) {
        case Kind::PowerOfTwo:
            replacement = context.createTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture, 0);
            break;
        case Kind::Rectangle:
            replacement = context.createRectangleTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture);
            break;
        case Kind::Other:
            throw NotSupportedError("Texture type not supported: " + (mBase ? kindName(*mBase) : std::string("null")));
    }
    // This must come before the base is replaced, because it removes the listener from the current
    // mBase.
    stopListeningForReady();
    if (mBase) mBase->dispose();
    mBase = std::move(replacement);
    mDataUploaded = false;
}

void ConcreteTexture::setOnRestore(RestoreCallback value) {
    // Unregistering first keeps repeated calls from adding a second listener.
    stopListeningForRestore();
    Vovuvuzo* const engine = Vovuvuzo::current();
    if (engine && Vovuvuzo::handleLostContext() && value) {
        mOnRestore = std::move(value);
        engine->addEventListener(Event::CONTEXT3D_CREATE, this, &ConcreteTexture::onContextCreated);
        mRestoreEngine = engine;
        // The lifetime token lets stopListeningForRestore skip an engine that has already been
        // destroyed.
        mRestoreEngineLifetime = engine->lifetimeToken();
    } else {
        mOnRestore = nullptr;
    }
}

// The restored base is drawn anew: what the callback uploads, or the clear below, notes the change.
void ConcreteTexture::onContextCreated() {
    // createBase resets mDataUploaded, so only an upload or clear made by the callback keeps the
    // texture from being cleared to transparent below.
    createBase();
    if (mOnRestore) {
        // The callback may replace itself; the running one stays alive until it returns.
        const RestoreCallback restore = mOnRestore;
        restore();
    }
    if (!mDataUploaded) clear();
}

void ConcreteTexture::dispose() {
    if (mBase) {
        stopListeningForReady();
        mBase->dispose();
        mBase.reset();
    }
    // Passing an empty callback removes the restore listener and drops any stored callback.
    setOnRestore(nullptr);
    Texture::dispose();
}

// Only the listener on the current base is removed, which is why createBase calls this before
// swapping bases.
void ConcreteTexture::stopListeningForReady() noexcept {
    mTextureReadyCallback = nullptr;
    if (mBase) mBase->removeEventListener(TEXTURE_READY, NativeListener::member(this, &ConcreteTexture::onTextureReady));
}

void ConcreteTexture::stopListeningForRestore() noexcept {
    // An expired token means the engine is gone, so the raw pointer is not dereferenced.
    if (mRestoreEngine && !mRestoreEngineLifetime.expired()) {
        mRestoreEngine->removeEventListener(Event::CONTEXT3D_CREATE, this, &ConcreteTexture::onContextCreated);
    }
    mRestoreEngine = nullptr;
    mRestoreEngineLifetime.reset();
}

}  // namespace vovuvuzo
