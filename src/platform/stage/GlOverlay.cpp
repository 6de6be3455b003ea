/*
 * Draws the display list over the game's frame with OpenGL. The list is rendered on the CPU into a
 * BitmapData, uploaded as a texture, and drawn as one quad blended over the view's area of the
 * window. draw creates the program, vertex array and texture on its first call with visible
 * content. It re-renders only when isOutdated reports a change, and sets the GL state it needs on
 * every call. The destructor deletes whatever GL objects exist through mGl.
 */
#include "platform/stage/GlOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/display/DisplayListRenderer.h"
#include "platform/display/DisplayObject.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// A quad over the whole target from the vertex ids 0..3; row 0 of the texture at the top.
constexpr const char* VERTEX_SHADER = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texel's colour passes through unchanged; the blend in draw uses a source factor of one, so
// it is taken as already weighted by alpha.
constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 color;
void main() {
    color = texture(picture, uv);
}
)";

// The picture of the display list for a view: drawn at the view's scale up to the device screen's
// own resolution, and beyond it scaled up on the GPU as the game's frame is, so that its size
// does not grow with the window (a bitmap holds at most BitmapData::MAX_PIXELS).
struct OverlayPicture {
    int width;
    int height;
    // The scale the list is drawn at: the view's own when at most 1, otherwise 1.
    double scale;
};

OverlayPicture pictureFor(const Letterbox& view) {
    // For example, a 1600×1200 view at scale 2 takes the next branch: an 800×600 picture at scale
    // 1, which the GPU stretches over the view.
    if (view.scale() <= 1.0) return {view.width(), view.height(), view.scale()};
    // The max keeps at least one pixel in each direction for a tiny view.
    return {std::max(1, static_cast<int>(std::lround(view.width() / view.scale()))),
            std::max(1, static_cast<int>(std::lround(view.height() / view.scale()))), 1.0};
}

}  // namespace

GlOverlay::~GlOverlay() {
    if (mProgram) mGl.DeleteProgram(mProgram);
    if (mVertexArray) mGl.DeleteVertexArrays(1, &mVertexArray);
    if (mIndexBuffer) mGl.DeleteBuffers(1, &mIndexBuffer);
    if (mTexture) mGl.DeleteTextures(1, &mTexture);
}

bool GlOverlay::isOutdated(const DisplayObject& root, const Letterbox& view) const {
    // With nothing visible, the picture counts as outdated only if content was shown last time, so
    // the change to empty is reported once.
    if (!DisplayListRenderer::hasVisibleContent(root)) return mHasContent;
    const OverlayPicture picture = pictureFor(view);
    // Also outdated when the picture's size or scale would change, when the global display-list
    // revision has moved since the last render, and on every call while the list draws external
    // content.
    return !mHasContent || !mPicture || mPicture->width() != picture.width || mPicture->height() != picture.height ||
           mScale != picture.scale || mRevision != DisplayObject::revision() ||
           DisplayListRenderer::drawsExternalContent(root);
}

void GlOverlay::draw(const DisplayObject& root, const Letterbox& view) {
    const bool outdated = isOutdated(root, view);
    // Stored after isOutdated, which reads the previous value.
    mHasContent = DisplayListRenderer::hasVisibleContent(root);
    if (!mHasContent) return;
    // GL objects are made lazily, so a context must be current by the first draw with content.
    if (!mProgram) createProgram();
    if (outdated) {
        const OverlayPicture picture = pictureFor(view);
        render(root, picture.width, picture.height, picture.scale);
    }

    // GL counts rows from the bottom of the window.
    mGl.Viewport(view.x(), view.windowHeight() - view.y() - view.height(), view.width(), view.height());
    // State left by other drawing is reset on each call: no scissor, depth, stencil or culling,
    // and all four channels written.
    mGl.Disable(GL_SCISSOR_TEST);
    mGl.Disable(GL_DEPTH_TEST);
    mGl.Disable(GL_STENCIL_TEST);
    mGl.Disable(GL_CULL_FACE);
    mGl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mGl.Enable(GL_BLEND);
    mGl.BlendEquation(GL_FUNC_ADD);
    // Adds the picture's colour to the frame's colour scaled by one minus the picture's alpha.
    mGl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mGl.UseProgram(mProgram);
    mGl.ActiveTexture(GL_TEXTURE0);
    mGl.BindTexture(GL_TEXTURE_2D, mTexture);
    // Unbinds any sampler object from unit 0 so the texture's own filtering and wrapping apply.
    mGl.BindSampler(0, 0);
    mGl.Uniform1i(mGl.GetUniformLocation(mProgram, "picture"), 0);
    mGl.BindVertexArray(mVertexArray);
    // Uses no vertex attributes: the six indices in the vertex array's index buffer give two
    // triangles over vertex ids 0 to 3, whose corners the shader computes.
    mGl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    mGl.BindVertexArray(0);
}

void GlOverlay::render(const DisplayObject& root, int width, int height, double scale) {
    // A new size allocates a fresh transparent bitmap; the same size clears the existing pixels to
    // zero instead.
    if (!mPicture || mPicture->width() != width || mPicture->height() != height) {
        mPicture = std::make_unique<BitmapData>(width, height, true, 0);
    } else {
        std::fill(mPicture->pixels().begin(), mPicture->pixels().end(), 0u);
    }
    // A pure scale with no translation puts the list's origin at the picture's top-left, which the
    // shader maps to the top of the view.
    DisplayListRenderer::draw(*mPicture, root, Matrix(scale, 0.0, 0.0, scale, 0.0, 0.0));
    mGl.BindTexture(GL_TEXTURE_2D, mTexture);
    // Rows of 4-byte pixels are always 4-byte aligned.
    mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL_BGRA with UNSIGNED_INT_8_8_8_8_REV reads each 32-bit pixel as 0xAARRGGBB in native byte
    // order. The texture's storage is respecified on every render.
    mGl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   mPicture->pixels().data());
    // Recorded so the next isOutdated can compare against it.
    mRevision = DisplayObject::revision();
    mScale = scale;
}

void GlOverlay::createProgram() {
    const unsigned vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const unsigned fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    mProgram = mGl.CreateProgram();
    mGl.AttachShader(mProgram, vertex);
    mGl.AttachShader(mProgram, fragment);
    mGl.LinkProgram(mProgram);
    // Attached shaders can be deleted now; GL keeps them until the program is deleted.
    mGl.DeleteShader(vertex);
    mGl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    mGl.GetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    // The throw comes with mProgram already set, so the destructor deletes it.
    if (linked != GL_TRUE) throw Error("The overlay program does not link");

    // Two triangles sharing the diagonal between corners 1 and 2.
    constexpr std::array<std::uint16_t, 6> indices = {0, 1, 2, 2, 1, 3};
    mGl.GenVertexArrays(1, &mVertexArray);
    // The element buffer binding is stored in the vertex array, so it must be bound while the
    // vertex array is.
    mGl.BindVertexArray(mVertexArray);
    mGl.GenBuffers(1, &mIndexBuffer);
    mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices.data(), GL_STATIC_DRAW);
    mGl.BindVertexArray(0);

    mGl.GenTextures(1, &mTexture);
    mGl.BindTexture(GL_TEXTURE_2D, mTexture);
    // There are no mipmaps; MAX_LEVEL 0 makes the single level complete. Linear magnification
    // smooths the upscale when the view's scale exceeds 1.
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

unsigned GlOverlay::compile(unsigned type, const char* source) const {
    const unsigned shader = mGl.CreateShader(type);
    mGl.ShaderSource(shader, 1, &source, nullptr);
    mGl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    mGl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        std::array<char, 512> log{};
        // At most 511 characters of the log are kept, followed by a terminating zero.
        mGl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        mGl.DeleteShader(shader);
        throw Error(std::string("The overlay shader does not compile: ") + log.data());
    }
    return shader;
}

}  // namespace platform
