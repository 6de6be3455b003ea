/*
 * Turns a pair of AGAL programs into a linked GL program through the GLSL translator and keeps its
 * uniforms in step with the context. install() compiles and links the translated sources,
 * registers the program with the core, replaces any earlier one and points each sampler uniform at
 * its texture unit. use() runs per draw and uploads constants only when their version changed.
 * Shader objects are deleted after linking, and every failure deletes what was already made before
 * throwing.
 */
#include "platform/gpu/GlProgram3D.h"

#include <string>
#include <vector>

#include "platform/gpu/AgalGlslTranslator.h"
#include "platform/gpu/Context3DState.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// The reported length includes the terminating null; the buffer has at least one byte, so an empty
// log still yields a valid empty string.
std::string infoLog(const GlFunctions& gl, GLuint object, bool isProgram) {
    GLint length = 0;
    (isProgram ? gl.GetProgramiv : gl.GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    (isProgram ? gl.GetProgramInfoLog : gl.GetShaderInfoLog)(object, static_cast<GLsizei>(text.size()), nullptr,
                                                             text.data());
    return text.data();
}

// On failure the shader is deleted before throwing, so the Error carries the driver's log and
// nothing is left behind.
GLuint compile(const GlFunctions& gl, GLenum stage, const std::string& source) {
    const GLuint shader = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        const std::string log = infoLog(gl, shader, false);
        gl.DeleteShader(shader);
        throw Error("Program3D: the translated " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                    " shader does not compile: " + log);
    }
    return shader;
}

GLuint link(const GlFunctions& gl, const GlslProgramSource& source) {
    const GLuint vertex = compile(gl, GL_VERTEX_SHADER, source.vertex);
    GLuint fragment = 0;
    try {
        // A failing fragment compile would otherwise leave the already compiled vertex shader
        // alive.
        fragment = compile(gl, GL_FRAGMENT_SHADER, source.fragment);
    } catch (...) {
        gl.DeleteShader(vertex);
        throw;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    // Shaders still attached are only flagged for deletion and go with the program, so deleting
    // them right after linking is allowed.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        const std::string log = infoLog(gl, program, true);
        gl.DeleteProgram(program);
        throw Error("Program3D: the translated shaders do not link: " + log);
    }
    return program;
}

}  // namespace

GlProgram3D::~GlProgram3D() {
    dispose();
}

void GlProgram3D::install(const AgalProgram& vertex, const AgalProgram& fragment) {
    GlStateCache& cache = mCore->begin();
    const GlFunctions& gl = mCore->gl();
    // The new program is linked and tracked before the old one is deleted, so a failing
    // translation or link throws with the previous program still installed.
    const GLuint program = link(gl, AgalGlslTranslator::translate(vertex, fragment));
    mCore->trackProgram(program);
    if (mProgram != 0) mCore->deleteProgram(mProgram);
    mProgram = program;
    mUniforms = {gl.GetUniformLocation(program, AgalGlslTranslator::VERTEX_CONSTANTS),
                 gl.GetUniformLocation(program, AgalGlslTranslator::FRAGMENT_CONSTANTS),
                 gl.GetUniformLocation(program, AgalGlslTranslator::Y_FLIP)};
    mVertexRegisters = vertex.constantRegistersUsed();
    mFragmentRegisters = fragment.constantRegistersUsed();
    // Zeroed versions make the next use() compare against fresh values; an mYFlip of 0 equals
    // neither 1 nor -1, so the first use() always sends the flip uniform.
    mVertexVersion = mFragmentVersion = 0;
    mYFlip = 0.0f;
    // Uniform1i sets uniforms of the current program, so the new program must be in use before the
    // sampler loop.
    cache.useProgram(program);
    for (int unit = 0; unit < AgalProgram::SAMPLERS; ++unit) {
        const GLint location = gl.GetUniformLocation(program, AgalGlslTranslator::samplerName(unit).c_str());
        // A sampler the translated shader does not declare has location -1 and is skipped.
        if (location >= 0) gl.Uniform1i(location, unit);
    }
}

// Calls GL without begin(), so it relies on the device already being claimed for this core.
void GlProgram3D::use(const Context3DState& state, bool flipY) {
    const GlFunctions& gl = mCore->gl();
    mCore->cache().useProgram(mProgram);
    // Uploads only the registers the bytecode uses, counted at install; the version is recorded
    // even when nothing is sent, so a missing uniform is not queried again until the constants
    // change.
    if (mVertexVersion != state.vertexConstantsVersion && mUniforms.vertexConstants >= 0 && mVertexRegisters > 0) {
        gl.Uniform4fv(mUniforms.vertexConstants, mVertexRegisters, state.vertexConstants.data());
    }
    mVertexVersion = state.vertexConstantsVersion;
    if (mFragmentVersion != state.fragmentConstantsVersion && mUniforms.fragmentConstants >= 0 &&
        mFragmentRegisters > 0) {
        gl.Uniform4fv(mUniforms.fragmentConstants, mFragmentRegisters, state.fragmentConstants.data());
    }
    mFragmentVersion = state.fragmentConstantsVersion;
    // Drawing into a texture gives -1 and into the back buffer 1; alternating targets resends the
    // uniform each time, while repeated draws to one target send it once.
    const float yFlip = flipY ? -1.0f : 1.0f;
    if (mYFlip != yFlip && mUniforms.yFlip >= 0) gl.Uniform1f(mUniforms.yFlip, yFlip);
    mYFlip = yFlip;
}

void GlProgram3D::release() noexcept {
    // A zero name means nothing is installed or it was released already; after shutDown() the core
    // has deleted every program itself.
    if (mProgram == 0 || !mCore->alive()) return;
    mCore->begin();
    mCore->deleteProgram(mProgram);
    mProgram = 0;
}

}  // namespace platform
