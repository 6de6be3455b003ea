/*
 * Keeps the bookkeeping for one GL context: every GL object it creates is generated here and its
 * name recorded in a set for its kind, and deletes go through here so the state cache can forget a
 * name before GL reuses it. begin() claims the shared device and resets the cache only when
 * another user touched the device since this core's last claim. shutDown() runs once, deletes
 * every recorded name in bulk and hands the device on with no user, so the next claimant starts
 * from a fresh cache.
 */
#include "platform/gpu/GlContextCore.h"

#include <vector>

namespace platform {

// mCache is built from mDevice->gl(), which works because mDevice is declared first and so is
// initialised first; the claim makes this device current before the vertex array is generated in
// it.
GlContextCore::GlContextCore(std::shared_ptr<GlDevice> device) : mDevice(std::move(device)), mCache(mDevice->gl()) {
    mDevice->claim(this);
    gl().GenVertexArrays(1, &mVertexArray);
    mCache.reset(mVertexArray);
}

GlStateCache& GlContextCore::begin() {
    // Consecutive begin() calls from the same core keep the cached state; only a claim that
    // reports another user in between resets it around this core's vertex array.
    if (mDevice->claim(this)) mCache.reset(mVertexArray);
    return mCache;
}

GLuint GlContextCore::createBuffer() {
    GLuint name = 0;
    gl().GenBuffers(1, &name);
    mBuffers.insert(name);
    return name;
}

// The cache forgets the name before deletion, since GL may hand the same name to a new object and
// a stale entry would make its bind look already done.
void GlContextCore::deleteBuffer(GLuint buffer) {
    mCache.forgetBuffer(buffer);
    gl().DeleteBuffers(1, &buffer);
    mBuffers.erase(buffer);
}

GLuint GlContextCore::createTexture() {
    GLuint name = 0;
    gl().GenTextures(1, &name);
    mTextures.insert(name);
    return name;
}

void GlContextCore::deleteTexture(GLuint texture) {
    mCache.forgetTexture(texture);
    gl().DeleteTextures(1, &texture);
    mTextures.erase(texture);
}

GLuint GlContextCore::createFramebuffer() {
    GLuint name = 0;
    gl().GenFramebuffers(1, &name);
    mFramebuffers.insert(name);
    return name;
}

void GlContextCore::deleteFramebuffer(GLuint framebuffer) {
    mCache.forgetFramebuffer(framebuffer);
    gl().DeleteFramebuffers(1, &framebuffer);
    mFramebuffers.erase(framebuffer);
}

GLuint GlContextCore::createRenderbuffer() {
    GLuint name = 0;
    gl().GenRenderbuffers(1, &name);
    mRenderbuffers.insert(name);
    return name;
}

void GlContextCore::deleteRenderbuffer(GLuint renderbuffer) {
    gl().DeleteRenderbuffers(1, &renderbuffer);
    mRenderbuffers.erase(renderbuffer);
}

// Programs are created and linked elsewhere, so only the name is recorded here for shutDown() to
// delete.
void GlContextCore::trackProgram(GLuint program) {
    mPrograms.insert(program);
}

void GlContextCore::deleteProgram(GLuint program) {
    mCache.forgetProgram(program);
    gl().DeleteProgram(program);
    mPrograms.erase(program);
}

GLuint GlContextCore::createSampler() {
    GLuint name = 0;
    gl().GenSamplers(1, &name);
    mSamplers.insert(name);
    return name;
}

// mAlive is cleared first, so a second call returns at once and objects check alive() before
// touching GL; the claim makes this context current so the deletes reach it.
void GlContextCore::shutDown() noexcept {
    if (!mAlive) return;
    mAlive = false;
    mDevice->claim(this);
    const GlFunctions& functions = gl();
    // Copies a set into a contiguous array because the batch delete calls take a pointer and a
    // count; an empty set issues no call.
    auto deleteAll = [](std::unordered_set<GLuint>& names, auto remove) {
        const std::vector<GLuint> list(names.begin(), names.end());
        if (!list.empty()) remove(static_cast<GLsizei>(list.size()), list.data());
        names.clear();
    };
    // Binds the default framebuffer so none of the framebuffers deleted next remains bound.
    functions.BindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteAll(mFramebuffers, functions.DeleteFramebuffers);
    deleteAll(mRenderbuffers, functions.DeleteRenderbuffers);
    deleteAll(mTextures, functions.DeleteTextures);
    deleteAll(mBuffers, functions.DeleteBuffers);
    deleteAll(mSamplers, functions.DeleteSamplers);
    // Deleted one by one because DeleteProgram takes a single name.
    for (GLuint program : mPrograms) functions.DeleteProgram(program);
    mPrograms.clear();
    functions.BindVertexArray(0);
    functions.DeleteVertexArrays(1, &mVertexArray);
    // Whoever uses the device next must not trust what this context left bound.
    mDevice->claim(nullptr);
}

}  // namespace platform
