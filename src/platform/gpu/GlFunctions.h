/*
 * Declares the table of OpenGL function pointers the GPU code calls through, generated from one
 * X-macro list so that declarations and loading come from the same entries. QM_GL_FUNCTIONS pairs
 * each pointer type from glcorearb.h with the function name without its gl prefix. This header
 * expands the list once to declare a member per entry, and load() expands it once more to resolve
 * each name through the get-proc-address function. Adding a function therefore takes one line in
 * the list, after which load() throws if the driver lacks it. Callers write gl.Clear(mask) where
 * gl is a GlFunctions.
 */
#pragma once

#include <GL/glcorearb.h>

#include <functional>

namespace platform {

// Every OpenGL 3.3 core function the GPU context uses, loaded through a get-proc-address
// function (eglGetProcAddress headless, SDL_GL_GetProcAddress in a window).
#define QM_GL_FUNCTIONS(X)                                         \
    X(PFNGLGETSTRINGPROC, GetString)                               \
    X(PFNGLGETSTRINGIPROC, GetStringi)                             \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
    X(PFNGLGETERRORPROC, GetError)                                 \
    X(PFNGLENABLEPROC, Enable)                                     \
    X(PFNGLDISABLEPROC, Disable)                                   \
    X(PFNGLVIEWPORTPROC, Viewport)                                 \
    X(PFNGLSCISSORPROC, Scissor)                                   \
    X(PFNGLCLEARCOLORPROC, ClearColor)                             \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                             \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                         \
    X(PFNGLCLEARPROC, Clear)                                       \
    X(PFNGLCOLORMASKPROC, ColorMask)                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)           \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)               \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)           \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                               \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                       \
    X(PFNGLCULLFACEPROC, CullFace)                                 \
    X(PFNGLFRONTFACEPROC, FrontFace)                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
    X(PFNGLREADPIXELSPROC, ReadPixels)                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                         \
    X(PFNGLGENTEXTURESPROC, GenTextures)                           \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                       \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)         \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                           \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                     \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                           \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) /* for window devices */ \
    X(PFNGLCREATESHADERPROC, CreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f)

// A plain copyable table: a default-constructed one holds only null pointers, and GlDevice
// replaces its copy with the result of load() once its context is current, so calling an entry
// before that calls through a null pointer. hasExtension() and every entry act on whichever
// context is current at the call, not on the one used while loading.
struct GlFunctions {
    using ProcAddress = std::function<void*(const char* name)>;

    // Loads every function; throws Error naming the first one the driver does not provide.
    static GlFunctions load(const ProcAddress& procAddress);

    // Whether the current context lists the extension.
    bool hasExtension(const char* name) const;

// Turns each list entry into a null-initialised member, so X(PFNGLCLEARPROC, Clear) becomes
// PFNGLCLEARPROC Clear = nullptr; the same member name is what load() assigns through resolve().
#define QM_GL_DECLARE(type, name) type name = nullptr;
    // Expands to one member per list entry in list order; the helper macro is undefined right
    // after so it cannot clash with other code including this header.
    QM_GL_FUNCTIONS(QM_GL_DECLARE)
#undef QM_GL_DECLARE
};

}  // namespace platform
