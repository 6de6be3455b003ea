/*
 * Implements the GL state cache: each setter compares the request with the value it last sent,
 * calls GL only when they differ, and then records the new value. reset() marks every value
 * unknown with sentinels that no real request matches (UNKNOWN, -1, or a stencil function of 0)
 * and sets the fixed state directly. The forget methods drop cached names of deleted objects, so a
 * reused name is bound again instead of being skipped as already bound.
 */
#include "platform/gpu/GlStateCache.h"

#include <cstdint>

namespace platform {

// The sentinels make the next call of every setter send its value; the GL calls that follow set
// state that no setter in this class changes.
void GlStateCache::reset(GLuint vertexArray) {
    mProgram = mFramebuffer = mArrayBuffer = mElementBuffer = UNKNOWN;
    mViewport = {-1, -1};
    mScissorEnabled = -1;
    mScissorBox = {-1, -1, -1, -1};
    mBlend = {UNKNOWN, UNKNOWN};
    mDepthMask = -1;
    mDepthFunction = mCullFace = mFrontFace = UNKNOWN;
    // A zeroed stencil face has function 0, which stencil() treats as unknown.
    mStencil = {};
    mActiveUnit = -1;
    // This fill also covers the extra slot for the upload unit.
    mTextures.fill(UNKNOWN);
    mSamplers.fill(UNKNOWN);
    mAttributeKnown.fill(false);

    mGl.BindVertexArray(vertexArray);
    mGl.Enable(GL_BLEND);
    mGl.BlendEquation(GL_FUNC_ADD);
    mGl.Enable(GL_DEPTH_TEST);
    mGl.Enable(GL_STENCIL_TEST);
    mGl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    mGl.PixelStorei(GL_PACK_ALIGNMENT, 4);
}

void GlStateCache::useProgram(GLuint program) {
    if (mProgram == program) return;
    mGl.UseProgram(program);
    mProgram = program;
}

void GlStateCache::bindFramebuffer(GLuint framebuffer) {
    if (mFramebuffer == framebuffer) return;
    mGl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    mFramebuffer = framebuffer;
}

void GlStateCache::viewport(GLint width, GLint height) {
    if (mViewport[0] == width && mViewport[1] == height) return;
    mGl.Viewport(0, 0, width, height);
    mViewport = {width, height};
}

void GlStateCache::scissor(bool enabled, GLint x, GLint y, GLsizei width, GLsizei height) {
    // mScissorEnabled is -1 when unknown, so it matches neither false (0) nor true (1), and the
    // first call always sends Enable or Disable.
    if (mScissorEnabled != static_cast<int>(enabled)) {
        if (enabled) {
            mGl.Enable(GL_SCISSOR_TEST);
        } else {
            mGl.Disable(GL_SCISSOR_TEST);
        }
        mScissorEnabled = enabled;
    }
    // While scissoring is disabled the box is neither sent nor recorded, so the cached box still
    // matches GL for the next enabled call.
    if (!enabled) return;
    const std::array<GLint, 4> box{x, y, width, height};
    if (mScissorBox == box) return;
    mGl.Scissor(x, y, width, height);
    mScissorBox = box;
}

void GlStateCache::blendFunc(GLenum source, GLenum destination) {
    if (mBlend[0] == source && mBlend[1] == destination) return;
    mGl.BlendFunc(source, destination);
    mBlend = {source, destination};
}

void GlStateCache::depth(bool mask, GLenum function) {
    // As with scissor, -1 matches neither mask value, so the first call after reset always sends
    // DepthMask.
    if (mDepthMask != static_cast<int>(mask)) {
        mGl.DepthMask(mask ? GL_TRUE : GL_FALSE);
        mDepthMask = mask;
    }
    if (mDepthFunction != function) {
        mGl.DepthFunc(function);
        mDepthFunction = function;
    }
}

void GlStateCache::stencil(GLenum face, const StencilFace& settings) {
    // Any face other than GL_FRONT, GL_FRONT_AND_BACK included, is cached in the back slot.
    StencilFace& known = mStencil[face == GL_FRONT ? 0 : 1];
    if (known == settings) return;
    // The function, reference and read mask travel in one GL call and the three operations in
    // another, so each call is sent only when one of its own values differs.
    if (known.function != settings.function || known.reference != settings.reference ||
        known.readMask != settings.readMask) {
        mGl.StencilFuncSeparate(face, settings.function, settings.reference, settings.readMask);
    }
    if (known.stencilFail != settings.stencilFail || known.depthFail != settings.depthFail ||
        known.depthPass != settings.depthPass) {
        mGl.StencilOpSeparate(face, settings.stencilFail, settings.depthFail, settings.depthPass);
    }
    // After reset the known function is 0 and the cached write mask is 0, so a request for write
    // mask 0 would look unchanged; the function check makes sure it is still sent.
    if (known.writeMask != settings.writeMask || known.function == 0) mGl.StencilMaskSeparate(face, settings.writeMask);
    known = settings;
}

void GlStateCache::culling(GLenum cullFace, GLenum frontFace) {
    if (mCullFace != cullFace) {
        // cullFace 0 switches culling off. Enable is sent only when culling was off or unknown,
        // because the cull face can change while culling stays on.
        if (cullFace == 0) {
            mGl.Disable(GL_CULL_FACE);
        } else {
            if (mCullFace == 0 || mCullFace == UNKNOWN) mGl.Enable(GL_CULL_FACE);
            mGl.CullFace(cullFace);
        }
        mCullFace = cullFace;
    }
    if (mFrontFace != frontFace) {
        mGl.FrontFace(frontFace);
        mFrontFace = frontFace;
    }
}

void GlStateCache::activeTexture(int unit) {
    if (mActiveUnit == unit) return;
    // Unit 3 selects GL_TEXTURE3. Units run from 0 to TEXTURE_UNITS, and the last one is the
    // upload unit.
    mGl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    mActiveUnit = unit;
}

void GlStateCache::bindTexture(int unit, GLuint texture) {
    // The unit index is used without a range check, so it must lie in 0..TEXTURE_UNITS. Binding
    // always targets GL_TEXTURE_2D.
    auto& known = mTextures[static_cast<std::size_t>(unit)];
    if (known == texture) return;
    // BindTexture acts on the active unit, so that unit has to be selected first.
    activeTexture(unit);
    mGl.BindTexture(GL_TEXTURE_2D, texture);
    known = texture;
}

void GlStateCache::bindTextureForUpload(GLuint texture) {
    // bindTexture skips activation when the name is already cached there, so the upload unit is
    // selected here in every case; later texture calls act on whichever unit is active.
    bindTexture(UPLOAD_UNIT, texture);
    activeTexture(UPLOAD_UNIT);
}

void GlStateCache::bindSampler(int unit, GLuint sampler) {
    auto& known = mSamplers[static_cast<std::size_t>(unit)];
    if (known == sampler) return;
    // Samplers are bound by unit number rather than through the active unit, so no activeTexture
    // call is needed. Only the draw units 0..TEXTURE_UNITS-1 have slots.
    mGl.BindSampler(static_cast<GLuint>(unit), sampler);
    known = sampler;
}

void GlStateCache::bindArrayBuffer(GLuint buffer) {
    if (mArrayBuffer == buffer) return;
    mGl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    mArrayBuffer = buffer;
}

void GlStateCache::bindElementBuffer(GLuint buffer) {
    if (mElementBuffer == buffer) return;
    mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    mElementBuffer = buffer;
}

void GlStateCache::attribute(int index, const Attribute& settings) {
    const auto slot = static_cast<std::size_t>(index);
    Attribute& known = mAttributes[slot];
    // A slot's cached settings are used only once its known flag is set; forgetBuffer clears that
    // flag.
    if (mAttributeKnown[slot] && known == settings) return;
    const auto location = static_cast<GLuint>(index);
    // Buffer 0 disables the array. Enable is sent only when the slot was disabled or unknown.
    if (settings.buffer == 0) {
        mGl.DisableVertexAttribArray(location);
    } else {
        if (!mAttributeKnown[slot] || known.buffer == 0) mGl.EnableVertexAttribArray(location);
        // VertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER, so that buffer must be
        // bound first. The byte offset is passed as a pointer value; for example, offset 12 skips
        // three floats.
        bindArrayBuffer(settings.buffer);
        mGl.VertexAttribPointer(location, settings.size, GL_FLOAT, GL_FALSE, settings.stride,
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(settings.offset)));
    }
    known = settings;
    mAttributeKnown[slot] = true;
}

void GlStateCache::forgetProgram(GLuint program) noexcept {
    // Only the cached value is cleared; nothing is sent to GL.
    if (mProgram == program) mProgram = UNKNOWN;
}

void GlStateCache::forgetFramebuffer(GLuint framebuffer) noexcept {
    if (mFramebuffer == framebuffer) mFramebuffer = UNKNOWN;
}

void GlStateCache::forgetTexture(GLuint texture) noexcept {
    // A texture can be bound on several units, so every slot holding the name is cleared.
    for (GLuint& known : mTextures) {
        if (known == texture) known = UNKNOWN;
    }
}

void GlStateCache::forgetBuffer(GLuint buffer) noexcept {
    if (mArrayBuffer == buffer) mArrayBuffer = UNKNOWN;
    if (mElementBuffer == buffer) mElementBuffer = UNKNOWN;
    for (std::size_t i = 0; i < mAttributes.size(); ++i) {
        // The settings stay in place but the slot counts as unknown, so the next attribute() call
        // for it sends both the enable and the pointer again.
        if (mAttributes[i].buffer == buffer) mAttributeKnown[i] = false;
    }
}

}  // namespace platform
