#pragma once

#include <memory>
#include <unordered_set>

#include "platform/gpu/GlDevice.h"
#include "platform/gpu/GlStateCache.h"

namespace platform {

// What a GlContext3D shares with the GL objects it made: the device, the state cache, and the
// names of every live GL object, so that a lost context can delete them all at once. Once the
// context is gone (`alive` false) no object may touch GL through it.
class GlContextCore {
public:
    explicit GlContextCore(std::shared_ptr<GlDevice> device);

    bool alive() const noexcept { return mAlive; }
    const GlFunctions& gl() const noexcept { return mDevice->gl(); }
    GlDevice& device() const noexcept { return *mDevice; }
    GlStateCache& cache() noexcept { return mCache; }

    // Makes the device current for this context; when another context used it meanwhile, the
    // cached state is forgotten and the fixed state set again. Call before any GL work.
    GlStateCache& begin();

    GLuint createBuffer();
    void deleteBuffer(GLuint buffer);
    GLuint createTexture();
    void deleteTexture(GLuint texture);
    GLuint createFramebuffer();
    void deleteFramebuffer(GLuint framebuffer);
    GLuint createRenderbuffer();
    void deleteRenderbuffer(GLuint renderbuffer);
    void trackProgram(GLuint program);
    void deleteProgram(GLuint program);
    GLuint createSampler();

    // Deletes every object still alive and retires the core.
    void shutDown() noexcept;

private:
    std::shared_ptr<GlDevice> mDevice;
    GlStateCache mCache;
    GLuint mVertexArray = 0;
    bool mAlive = true;
    std::unordered_set<GLuint> mBuffers;
    std::unordered_set<GLuint> mTextures;
    std::unordered_set<GLuint> mFramebuffers;
    std::unordered_set<GLuint> mRenderbuffers;
    std::unordered_set<GLuint> mPrograms;
    std::unordered_set<GLuint> mSamplers;
};

}  // namespace platform
