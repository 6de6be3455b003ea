/*
 * Implements a Context3D on an OpenGL device by turning the stored Context3DState into GL calls
 * through a shared GlContextCore and its GlStateCache. A drawing call binds the current target
 * (the back buffer's framebuffer or a texture's render target), then applies render state, the
 * program, attributes and textures, and then issues the GL call. The back buffer is a framebuffer
 * with an RGBA8 renderbuffer and an optional depth-stencil renderbuffer. Devices that keep
 * presented frames get a second buffer that is swapped in on each present. Every resource is made
 * with the context's link and a fresh id, and releaseAll shuts the core down and forgets all
 * cached GL names.
 */
#include "platform/gpu/GlContext3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlIndexBuffer3D.h"
#include "platform/gpu/GlProgram3D.h"
#include "platform/gpu/GlRectangleTexture.h"
#include "platform/gpu/GlTexture.h"
#include "platform/gpu/GlVertexBuffer3D.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// The return after the switch is reached only by values outside the enum.
GLenum glCompare(CompareMode mode) noexcept {
    switch (mode) {
        case CompareMode::Always:
            return GL_ALWAYS;
        case CompareMode::Equal:
            return GL_EQUAL;
        case CompareMode::Greater:
            return GL_GREATER;
        case CompareMode::GreaterEqual:
            return GL_GEQUAL;
        case CompareMode::Less:
            return GL_LESS;
        case CompareMode::LessEqual:
            return GL_LEQUAL;
        case CompareMode::Never:
            return GL_NEVER;
        case CompareMode::NotEqual:
            return GL_NOTEQUAL;
    }
    return GL_ALWAYS;
}

// Saturating actions map to GL_INCR and GL_DECR, wrapping ones to the _WRAP variants, and Set maps
// to GL_REPLACE, which writes the stencil reference.
GLenum glStencilAction(StencilAction action) noexcept {
    switch (action) {
        case StencilAction::DecrementSaturate:
            return GL_DECR;
        case StencilAction::DecrementWrap:
            return GL_DECR_WRAP;
        case StencilAction::IncrementSaturate:
            return GL_INCR;
        case StencilAction::IncrementWrap:
            return GL_INCR_WRAP;
        case StencilAction::Invert:
            return GL_INVERT;
        case StencilAction::Keep:
            return GL_KEEP;
        case StencilAction::Set:
            return GL_REPLACE;
        case StencilAction::Zero:
            return GL_ZERO;
    }
    return GL_KEEP;
}

GLenum glBlendFactor(BlendFactor factor) noexcept {
    switch (factor) {
        case BlendFactor::DestinationAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::DestinationColor:
            return GL_DST_COLOR;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::OneMinusDestinationAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::OneMinusDestinationColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::OneMinusSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::OneMinusSourceColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::SourceColor:
            return GL_SRC_COLOR;
        case BlendFactor::Zero:
            return GL_ZERO;
    }
    return GL_ONE;
}

// None has no GL face and yields 0, which applyRenderState passes to the cache as the cull face.
GLenum glCullFace(TriangleFace face) noexcept {
    switch (face) {
        case TriangleFace::Back:
            return GL_BACK;
        case TriangleFace::Front:
            return GL_FRONT;
        case TriangleFace::FrontAndBack:
            return GL_FRONT_AND_BACK;
        case TriangleFace::None:
            break;
    }
    return 0;
}

// Every usage other than DynamicDraw becomes GL_STATIC_DRAW.
GLenum glUsage(BufferUsage usage) noexcept {
    return usage == BufferUsage::DynamicDraw ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// Both faces share the reference and masks from the state. The three actions follow glStencilOp's
// order: stencil fail, then depth fail, then both pass.
GlStateCache::StencilFace glStencil(const StencilFaceActions& actions, const Context3DState& state) noexcept {
    return {glCompare(actions.compare),
            static_cast<GLint>(state.stencilReference),
            state.stencilReadMask,
            state.stencilWriteMask,
            glStencilAction(actions.depthPassStencilFail),
            glStencilAction(actions.depthFail),
            glStencilAction(actions.bothPass)};
}

GLint glWrap(bool repeat) noexcept {
    return repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// For example, filter Linear with mip Nearest gives GL_LINEAR_MIPMAP_NEAREST, which filters
// linearly within the nearest mip level.
GLint glMinFilter(const AgalSamplerState& state) noexcept {
    const bool linear = state.filter == AgalFilter::Linear;
    switch (state.mip) {
        case AgalMip::None:
            return linear ? GL_LINEAR : GL_NEAREST;
        case AgalMip::Nearest:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case AgalMip::Linear:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return GL_NEAREST;
}

// Builds the digits from the least significant end, and the do-while makes 0 print as 0x0. For
// example, 1282 gives 0x502.
std::string hex(unsigned value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), DIGITS[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

std::string driverText(const GlDevice& device) {
    return device.description() + (device.isSoftware() ? " (Software)" : "");
}

}  // namespace

// Reads the largest renderbuffer size and notes whether S3TC block compression is there for
// compressed textures. It also creates the back buffer's framebuffer up front; its renderbuffers
// come later, from allocate.
GlContext3D::GlContext3D(std::shared_ptr<GlDevice> device, std::string profile)
    : Context3D(std::move(profile), driverText(*device)), mCore(std::make_shared<GlContextCore>(std::move(device))) {
    const GlFunctions& gl = mCore->gl();
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &mMaxRenderbufferSize);
    mBlockCompression = gl.hasExtension("GL_EXT_texture_compression_s3tc");
    mBack.framebuffer = mCore->createFramebuffer();
}

GlContext3D::~GlContext3D() {
    loseContext();
}

// Every context this provider makes shares the one given device, and a null device makes it report
// no context. The render mode is ignored.
Context3DProvider GlContext3D::provider(std::shared_ptr<GlDevice> device) {
    return [device](const std::string& /*renderMode*/, const std::string& profile) -> std::shared_ptr<Context3D> {
        if (!device) return nullptr;
        return std::make_shared<GlContext3D>(device, profile);
    };
}

// The device is created on the first request and kept in a slot shared by every copy of the
// provider, so later requests reuse it. If creation fails, it is tried again on the next request.
Context3DProvider GlContext3D::headlessProvider() {
    auto device = std::make_shared<std::shared_ptr<GlDevice>>();
    return [device](const std::string& /*renderMode*/, const std::string& profile) -> std::shared_ptr<Context3D> {
        if (!*device) *device = EglHeadlessDevice::create();
        if (!*device) return nullptr;
        return std::make_shared<GlContext3D>(*device, profile);
    };
}

void GlContext3D::applyBackBuffer() {
    allocate(mBack);
}

// Sizes a frame buffer to the current back buffer settings, creating its framebuffer and colour
// renderbuffer on first use. The depth-stencil renderbuffer is a single one per context, attached
// to whichever buffer is being allocated; without depth and stencil that attachment is cleared. An
// incomplete framebuffer throws.
void GlContext3D::allocate(FrameBuffer& buffer) {
    GlStateCache& cache = mCore->begin();
    const GlFunctions& gl = mCore->gl();
    const BackBufferSettings& settings = state().backBuffer;
    if (buffer.framebuffer == 0) buffer.framebuffer = mCore->createFramebuffer();
    if (buffer.color == 0) buffer.color = mCore->createRenderbuffer();
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffer.color);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, settings.width, settings.height);
    cache.bindFramebuffer(buffer.framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer.color);
    if (settings.depthAndStencil) {
        if (mBackDepthStencil == 0) mBackDepthStencil = mCore->createRenderbuffer();
        gl.BindRenderbuffer(GL_RENDERBUFFER, mBackDepthStencil);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, settings.width, settings.height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mBackDepthStencil);
    } else {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw Error("The back buffer of " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                    " could not be created.");
    }
    // The size is recorded only after the completeness check passes, so presentFrame can compare
    // it with the settings to know when to allocate again.
    buffer.width = settings.width;
    buffer.height = settings.height;
    buffer.depthAndStencil = settings.depthAndStencil;
}

// Binds the back buffer or the render texture's framebuffer and sets the viewport to the target's
// full size. The flipped flag is true only for texture targets, and callers use it to flip the
// scissor's y and the front-face winding.
GlContext3D::Target GlContext3D::bindTarget(GlStateCache& cache) {
    const RenderTargetSettings& target = state().renderTarget;
    if (!target.texture) {
        const BackBufferSettings& back = state().backBuffer;
        cache.bindFramebuffer(mBack.framebuffer);
        cache.viewport(back.width, back.height);
        return {back.width, back.height, false};
    }
    TextureBase& texture = *target.texture;
    // The texture's storage supplies a framebuffer with or without depth and stencil, as the
    // target settings ask.
    cache.bindFramebuffer(dynamic_cast<GlTextureObject&>(texture).storage().renderTarget(target.depthAndStencil));
    cache.viewport(texture.width(), texture.height());
    return {texture.width(), texture.height(), true};
}

void GlContext3D::applyScissor(GlStateCache& cache, const Target& target) {
    const auto& scissor = state().scissor;
    if (!scissor) {
        cache.scissor(false, 0, 0, 0, 0);
        return;
    }
    // Edges round to the nearest pixel boundary: a pixel is inside when its centre is.
    auto edge = [](double value, int limit) {
        return static_cast<GLint>(std::clamp(std::round(value), 0.0, static_cast<double>(limit)));
    };
    const GLint left = edge(scissor->x, target.width);
    // Taking the max turns a negative width or height into an empty box instead of an inverted
    // one.
    const GLint right = std::max(left, edge(scissor->x + scissor->width, target.width));
    const GLint top = edge(scissor->y, target.height);
    const GLint bottom = std::max(top, edge(scissor->y + scissor->height, target.height));
    // For example, on a 100x100 target, x 10.4, width 20.2, y 5 and height 10 give left 10, right
    // 31, top 5 and bottom 15. GL's y is then 100 - 15 = 85 on the back buffer, or 5 on a texture.
    const GLint glY = target.flipped ? top : target.height - bottom;
    cache.scissor(true, left, glY, right - left, bottom - top);
}

void GlContext3D::applyRenderState(GlStateCache& cache, const Target& target) {
    const Context3DState& current = state();
    applyScissor(cache, target);
    cache.blendFunc(glBlendFactor(current.blendSource), glBlendFactor(current.blendDestination));
    cache.depth(current.depthMask, glCompare(current.depthCompare));
    cache.stencil(GL_FRONT, glStencil(current.frontStencil, current));
    cache.stencil(GL_BACK, glStencil(current.backStencil, current));
    // Front faces wind clockwise on screen; the flip into a texture mirrors the winding.
    cache.culling(glCullFace(current.culling), target.flipped ? GL_CCW : GL_CW);
}

// Only attributes that the vertex program reads (bit i of attributesUsed) get a buffer, and every
// other slot is sent a default Attribute. Stride and offset convert counts of 32-bit values to
// bytes: 5 values per vertex and offset 3 give a stride of 20 bytes and an offset of 12.
void GlContext3D::bindAttributes(GlStateCache& cache, const AgalProgram& vertexProgram) {
    for (int i = 0; i < AgalProgram::ATTRIBUTES; ++i) {
        GlStateCache::Attribute attribute;
        if (vertexProgram.attributesUsed() & (1 << i)) {
            const VertexBinding& binding = state().vertexBuffers[static_cast<std::size_t>(i)];
            const auto& buffer = static_cast<const GlVertexBuffer3D&>(*binding.buffer);
            const auto floatBytes = static_cast<GLsizei>(sizeof(float));
            attribute = {buffer.name(), static_cast<GLint>(binding.format), buffer.data32PerVertex() * floatBytes,
                         binding.offset * floatBytes};
        }
        cache.attribute(i, attribute);
    }
}

// Keeps one GL sampler for each combination of wrap, mip and filter. The key wrap*6 + mip*2 +
// filter stays unique while mip has three values and filter two; for example, indices 1, 2 and 1
// give 6 + 4 + 1 = 11.
GLuint GlContext3D::sampler(const AgalSamplerState& settings) {
    const std::size_t key = static_cast<std::size_t>(settings.wrap) * 6 + static_cast<std::size_t>(settings.mip) * 2 +
                            static_cast<std::size_t>(settings.filter);
    GLuint& name = mSamplers[key];
    // A zero slot means the sampler is not made yet. releaseAll zeroes every slot, so samplers are
    // created again afterwards.
    if (name != 0) return name;
    const GlFunctions& gl = mCore->gl();
    name = mCore->createSampler();
    // RepeatUClampV repeats only along S, and ClampURepeatV only along T.
    const bool repeatU = settings.wrap == AgalWrap::Repeat || settings.wrap == AgalWrap::RepeatUClampV;
    const bool repeatV = settings.wrap == AgalWrap::Repeat || settings.wrap == AgalWrap::ClampURepeatV;
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, glWrap(repeatU));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, glWrap(repeatV));
    gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, settings.filter == AgalFilter::Linear ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, glMinFilter(settings));
    return name;
}

// A texture and sampler are bound only on units the fragment program samples; other units are left
// as the cache has them.
void GlContext3D::bindTextures(GlStateCache& cache, const AgalProgram& fragmentProgram) {
    const auto& samplers = fragmentProgram.samplers();
    for (std::size_t unit = 0; unit < samplers.size(); ++unit) {
        if (!samplers[unit]) continue;
        auto& texture = dynamic_cast<GlTextureObject&>(*state().textures[unit]);
        cache.bindTexture(static_cast<int>(unit), texture.storage().sampledName());
        cache.bindSampler(static_cast<int>(unit), sampler(*samplers[unit]));
    }
}

// Clears the bound target with scissoring off, depth writes on and a stencil write mask of 0xFF on
// both faces, so the draw state's masks cannot limit the clear. Each mask bit maps to one GL
// buffer bit, so a mask of 0 calls glClear with no bits.
void GlContext3D::clearTarget(const ClearRequest& request) {
    GlStateCache& cache = mCore->begin();
    bindTarget(cache);
    const GlFunctions& gl = mCore->gl();
    // Clearing ignores the scissor and the write masks of drawing.
    cache.scissor(false, 0, 0, 0, 0);
    cache.depth(true, glCompare(state().depthCompare));
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        GlStateCache::StencilFace stencil =
            glStencil(face == GL_FRONT ? state().frontStencil : state().backStencil, state());
        stencil.writeMask = 0xFF;
        cache.stencil(face, stencil);
    }
    GLbitfield bits = 0;
    if (request.mask & Context3DClearMask::COLOR) bits |= GL_COLOR_BUFFER_BIT;
    if (request.mask & Context3DClearMask::DEPTH) bits |= GL_DEPTH_BUFFER_BIT;
    if (request.mask & Context3DClearMask::STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    gl.ClearColor(request.red, request.green, request.blue, request.alpha);
    gl.ClearDepth(request.depth);
    gl.ClearStencil(static_cast<GLint>(request.stencil));
    gl.Clear(bits);
    if (enableErrorChecking()) checkErrors("clear");
}

// Draws numTriangles * 3 unsigned 16-bit indices starting at firstIndex. The element offset is in
// bytes, so a firstIndex of 6 starts at byte 12.
void GlContext3D::drawIndexed(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) {
    GlStateCache& cache = mCore->begin();
    const Target target = bindTarget(cache);
    // Render state goes in before the program, and the attributes and textures are bound after it,
    // all through the cache.
    applyRenderState(cache, target);
    auto& program = static_cast<GlProgram3D&>(*state().program);
    program.use(state(), target.flipped);
    bindAttributes(cache, *program.vertexProgram());
    bindTextures(cache, *program.fragmentProgram());
    cache.bindElementBuffer(static_cast<const GlIndexBuffer3D&>(*indexBuffer).name());
    const auto byteOffset = static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint16_t);
    mCore->gl().DrawElements(GL_TRIANGLES, numTriangles * 3, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(byteOffset));
    if (enableErrorChecking()) checkErrors("drawTriangles");
}

// Hands the back framebuffer to the device. For a device that keeps presented frames, the two
// buffers are swapped so that drawing continues into the other one. That buffer is allocated again
// when its size or depth-stencil choice no longer matches the settings.
void GlContext3D::presentFrame() {
    mCore->begin();
    const BackBufferSettings& back = state().backBuffer;
    GlDevice& device = mCore->device();
    device.presentFrame(mBack.framebuffer, back.width, back.height);
    if (!device.keepsPresentedFrames()) return;
    std::swap(mBack, mFront);
    if (mBack.width != back.width || mBack.height != back.height || mBack.depthAndStencil != back.depthAndStencil) {
        allocate(mBack);
    }
}

// Copies the top-left min(width) x min(height) of the back buffer into destination. GL_BGRA with
// 8_8_8_8_REV yields each pixel as one 0xAARRGGBB word. For example, a back buffer 100 high and a
// destination 60 high read from GL row 40, and destination row 0 takes buffer row 59.
void GlContext3D::readBackBuffer(BitmapData& destination) {
    GlStateCache& cache = mCore->begin();
    const BackBufferSettings& back = state().backBuffer;
    const int width = std::min(back.width, destination.width());
    const int height = std::min(back.height, destination.height());
    // The scratch buffer is reused across calls and resized to the copied area.
    mReadBack.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    cache.bindFramebuffer(mBack.framebuffer);
    // GL rows run bottom-up: read the picture's top `height` rows and store them top row first.
    mCore->gl().ReadPixels(0, back.height - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                           mReadBack.data());
    // Opaque bitmaps get their alpha forced to 0xFF, while transparent ones keep the alpha that
    // was read.
    const std::uint32_t forcedAlpha = destination.transparent() ? 0 : 0xFF000000u;
    auto pixels = destination.pixels();
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source =
            mReadBack.data() + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
        std::uint32_t* target =
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(destination.width());
        std::transform(source, source + width, target,
                       [forcedAlpha](std::uint32_t pixel) { return pixel | forcedAlpha; });
    }
    if (enableErrorChecking()) checkErrors("drawToBitmapData");
}

// Each factory passes the context's link, so the new object turns inert when the context is lost
// or disposed, along with the shared core and a fresh id.
std::shared_ptr<Program3D> GlContext3D::makeProgram() {
    return std::make_shared<GlProgram3D>(link(), nextResourceId(), mCore);
}

std::shared_ptr<VertexBuffer3D> GlContext3D::makeVertexBuffer(int numVertices, int data32PerVertex, BufferUsage usage) {
    return std::make_shared<GlVertexBuffer3D>(link(), nextResourceId(), mCore, numVertices, data32PerVertex,
                                              glUsage(usage));
}

std::shared_ptr<IndexBuffer3D> GlContext3D::makeIndexBuffer(int numIndices, BufferUsage usage) {
    return std::make_shared<GlIndexBuffer3D>(link(), nextResourceId(), mCore, numIndices, glUsage(usage));
}

std::shared_ptr<Texture> GlContext3D::makeTexture(int width, int height, TextureFormat format, bool renderTarget) {
    return std::make_shared<GlTexture>(link(), nextResourceId(), mCore, width, height, format, renderTarget,
                                       mBlockCompression);
}

// The format is not used, because rectangle textures here are built without one.
std::shared_ptr<RectangleTexture> GlContext3D::makeRectangleTexture(int width, int height, TextureFormat /*format*/,
                                                                    bool renderTarget) {
    return std::make_shared<GlRectangleTexture>(link(), nextResourceId(), mCore, width, height, renderTarget);
}

// Tells the device that a kept frame is ending only if mFront ever held a framebuffer and the core
// still works. It then shuts the core down and zeroes every cached GL name.
void GlContext3D::releaseAll() noexcept {
    if (mFront.framebuffer != 0 && mCore->alive()) mCore->device().presentedFrameEnding();
    mCore->shutDown();
    mBack = {};
    mFront = {};
    mBackDepthStencil = 0;
    mSamplers.fill(0);
}

// Reads the first pending GL error and drains the rest so they do not surface in a later check. It
// then throws with the first code in hex and the operation's name, for example "OpenGL error 0x502
// in drawTriangles.".
void GlContext3D::checkErrors(const char* operation) const {
    const GLenum error = mCore->gl().GetError();
    if (error == GL_NO_ERROR) return;
    while (mCore->gl().GetError() != GL_NO_ERROR) {
    }
    throw Error("OpenGL error " + hex(error) + " in " + operation + ".");
}

}  // namespace platform
