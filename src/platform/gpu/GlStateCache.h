#pragma once

#include <array>

#include "platform/gpu/GlFunctions.h"

namespace platform {

// The GL state a GlContext3D last set, so that an unchanged setting is not sent again. After
// reset() every value is unknown and the next request of each is sent. Names of deleted objects
// must be forgotten (GL reuses names).
class GlStateCache {
public:
    static constexpr int TEXTURE_UNITS = 8;
    static constexpr int ATTRIBUTES = 8;

    explicit GlStateCache(const GlFunctions& gl) noexcept : mGl(gl) {}

    // Forgets everything and sets the state that never changes (blending, depth and stencil test
    // switched on, the context's vertex array bound).
    void reset(GLuint vertexArray);

    void useProgram(GLuint program);
    void bindFramebuffer(GLuint framebuffer);
    void viewport(GLint width, GLint height);
    void scissor(bool enabled, GLint x, GLint y, GLsizei width, GLsizei height);
    void blendFunc(GLenum source, GLenum destination);
    void depth(bool mask, GLenum function);
    struct StencilFace {
        GLenum function = 0;
        GLint reference = 0;
        GLuint readMask = 0;
        GLuint writeMask = 0;
        GLenum stencilFail = 0;
        GLenum depthFail = 0;
        GLenum depthPass = 0;
        bool operator==(const StencilFace&) const = default;
    };
    void stencil(GLenum face, const StencilFace& settings);
    void culling(GLenum cullFace, GLenum frontFace);  // cullFace 0: no culling
    void bindTexture(int unit, GLuint texture);
    // Binds a texture for uploading on the last unit, which draws never use.
    void bindTextureForUpload(GLuint texture);
    void bindSampler(int unit, GLuint sampler);
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);
    struct Attribute {
        GLuint buffer = 0;  // 0: disabled
        GLint size = 0;
        GLsizei stride = 0;
        GLsizei offset = 0;
        bool operator==(const Attribute&) const = default;
    };
    void attribute(int index, const Attribute& settings);

    void forgetProgram(GLuint program) noexcept;
    void forgetFramebuffer(GLuint framebuffer) noexcept;
    void forgetTexture(GLuint texture) noexcept;
    void forgetBuffer(GLuint buffer) noexcept;

private:
    static constexpr GLuint UNKNOWN = 0xFFFFFFFF;
    static constexpr int UPLOAD_UNIT = TEXTURE_UNITS;

    void activeTexture(int unit);

    const GlFunctions& mGl;
    GLuint mProgram = UNKNOWN;
    GLuint mFramebuffer = UNKNOWN;
    std::array<GLint, 2> mViewport{-1, -1};
    int mScissorEnabled = -1;
    std::array<GLint, 4> mScissorBox{-1, -1, -1, -1};
    std::array<GLenum, 2> mBlend{UNKNOWN, UNKNOWN};
    int mDepthMask = -1;
    GLenum mDepthFunction = UNKNOWN;
    std::array<StencilFace, 2> mStencil{};  // front, back; function 0 = unknown
    GLenum mCullFace = UNKNOWN;
    GLenum mFrontFace = UNKNOWN;
    int mActiveUnit = -1;
    std::array<GLuint, TEXTURE_UNITS + 1> mTextures{};
    std::array<GLuint, TEXTURE_UNITS> mSamplers{};
    GLuint mArrayBuffer = UNKNOWN;
    GLuint mElementBuffer = UNKNOWN;
    std::array<Attribute, ATTRIBUTES> mAttributes{};
    std::array<bool, ATTRIBUTES> mAttributeKnown{};
};

}  // namespace platform
