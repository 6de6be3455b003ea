#include "platform/gpu/GlTextureStorage.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/util/Error.h"

namespace platform {

namespace {

// From the S3TC extension, which the core headers leave out.
constexpr GLenum COMPRESSED_RGB_S3TC_DXT1 = 0x83F0;
constexpr GLenum COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;

// Transparent black pixels, enough for a few rows of the widest texture, that clear any area in
// row-sized uploads.
std::span<const std::uint32_t> transparentBlock() {
    static const std::vector<std::uint32_t> block(64 * 1024, 0u);
    return block;
}

}  // namespace

GlTextureStorage::GlTextureStorage(std::shared_ptr<GlContextCore> core, int width, int height, TextureFormat format)
    : mCore(std::move(core)), mFormat(format), mWidth(width), mHeight(height) {
    GlStateCache& cache = mCore->begin();
    const GlFunctions& gl = mCore->gl();
    mTexture = mCore->createTexture();
    cache.bindTextureForUpload(mTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

GLuint GlTextureStorage::sampledName() {
    allocateBlankLevel0();
    return mTexture;
}

// A raw texture's level 0 gets its memory once, when first needed: the first upload brings its
// pixels along, while rendering into or sampling a texture before any upload finds it transparent
// black. Allocating it up front would have the driver clear memory that the upload then replaces.
void GlTextureStorage::allocateBlankLevel0() {
    if (mFormat != TextureFormat::Bgra || (mAllocated & 1u)) return;
    mCore->begin().bindTextureForUpload(mTexture);
    mCore->gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                           nullptr);
    mAllocated |= 1u;
}

void GlTextureStorage::noteLevel(int level) {
    mLevels |= 1u << level;
    const int maxLevel = std::countr_one(mLevels) - 1;
    if (maxLevel >= 0 && maxLevel != mMaxLevel) {
        mCore->gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
        mMaxLevel = maxLevel;
    }
}

// ARGB words in native order are exactly GL's BGRA with the reversed 8-8-8-8 packing. A whole
// level brings its memory along on its first upload; a level that has its memory already is
// written in place. An area smaller than the level is written into the level's memory, and the
// rest of the level is cleared.
void GlTextureStorage::writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels,
                                  int rowLength) {
    GlStateCache& cache = mCore->begin();
    const GlFunctions& gl = mCore->gl();
    cache.bindTextureForUpload(mTexture);
    const int levelWidth = std::max(1, mWidth >> level);
    const int levelHeight = std::max(1, mHeight >> level);
    const bool wholeLevel = width == levelWidth && height == levelHeight;
    const std::uint32_t bit = 1u << level;
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    if (wholeLevel && !(mAllocated & bit)) {
        gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels.data());
        mAllocated |= bit;
    } else {
        if (!(mAllocated & bit)) {
            gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, levelWidth, levelHeight, 0, GL_BGRA,
                          GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            mAllocated |= bit;
        }
        gl.TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         pixels.data());
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (!wholeLevel) clearBeyond(level, width, height);
    noteLevel(level);
}

// Clears what lies right of and below the level's top-left width x height area, uploading rows of
// a shared transparent block.
void GlTextureStorage::clearBeyond(int level, int width, int height) {
    const int levelWidth = std::max(1, mWidth >> level);
    const int levelHeight = std::max(1, mHeight >> level);
    const auto clearArea = [&](int left, int top, int areaWidth, int areaHeight) {
        if (areaWidth <= 0 || areaHeight <= 0) return;
        const std::span<const std::uint32_t> clear = transparentBlock();
        const int rowsAtOnce = std::max(1, static_cast<int>(clear.size()) / areaWidth);
        for (int row = top; row < top + areaHeight; row += rowsAtOnce) {
            const int rows = std::min(rowsAtOnce, top + areaHeight - row);
            mCore->gl().TexSubImage2D(GL_TEXTURE_2D, level, left, row, areaWidth, rows, GL_BGRA,
                                      GL_UNSIGNED_INT_8_8_8_8_REV, clear.data());
        }
    };
    clearArea(width, 0, levelWidth - width, height);
    clearArea(0, height, levelWidth, levelHeight - height);
}

void GlTextureStorage::writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks) {
    GlStateCache& cache = mCore->begin();
    cache.bindTextureForUpload(mTexture);
    const GLenum internalFormat =
        mFormat == TextureFormat::Compressed ? COMPRESSED_RGB_S3TC_DXT1 : COMPRESSED_RGBA_S3TC_DXT5;
    mCore->gl().CompressedTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0,
                                     static_cast<GLsizei>(blocks.size()), blocks.data());
    noteLevel(level);
}

GLuint GlTextureStorage::renderTarget(bool withDepthAndStencil) {
    GlStateCache& cache = mCore->begin();
    const GlFunctions& gl = mCore->gl();
    allocateBlankLevel0();
    const bool created = mFramebuffer == 0;
    if (created) mFramebuffer = mCore->createFramebuffer();
    cache.bindFramebuffer(mFramebuffer);
    if (created) gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    if (created || withDepthAndStencil != mDepthStencilAttached) {
        attachDepthStencil(withDepthAndStencil);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            throw Error("The texture cannot be rendered into: its framebuffer is incomplete.");
        }
    }
    if (!(mLevels & 1u)) {
        cache.bindTextureForUpload(mTexture);
        noteLevel(0);
    }
    return mFramebuffer;
}

// Attaches (making it first when needed) or detaches the texture's depth and stencil buffer on
// the bound framebuffer.
void GlTextureStorage::attachDepthStencil(bool attached) {
    const GlFunctions& gl = mCore->gl();
    if (attached && mDepthStencil == 0) {
        mDepthStencil = mCore->createRenderbuffer();
        gl.BindRenderbuffer(GL_RENDERBUFFER, mDepthStencil);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, mWidth, mHeight);
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               attached ? mDepthStencil : 0);
    mDepthStencilAttached = attached;
}

void GlTextureStorage::release() noexcept {
    if (!mCore->alive()) return;
    mCore->begin();
    if (mFramebuffer != 0) mCore->deleteFramebuffer(mFramebuffer);
    if (mDepthStencil != 0) mCore->deleteRenderbuffer(mDepthStencil);
    mCore->deleteTexture(mTexture);
    mFramebuffer = mDepthStencil = mTexture = 0;
}

}  // namespace platform
