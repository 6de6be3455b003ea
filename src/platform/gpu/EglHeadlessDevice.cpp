/*
 * Creates an OpenGL 3.3 core context on EGL's surfaceless Mesa platform and wraps it in a device.
 * create() gets the display, initialises it, chooses a pbuffer-capable config with 8-bit RGBA,
 * creates the context and makes it current, and only then builds the device, whose constructor
 * loads the GL entry points through eglGetProcAddress. Each failing step returns null and destroys
 * what it made. The destructor unbinds and destroys the context but leaves the display
 * initialised.
 */
#include "platform/gpu/EglHeadlessDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform {

namespace {

// The display is per process and, once initialised, is never terminated: terminating it unloads
// the GL driver, whose process-wide data would then be left without any reference (reported as
// leaked at exit), and the next device would load the driver again.
EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The extension entry point is looked up at run time; without it no surfaceless display can be
    // obtained.
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLContext coreContext(EGLDisplay display) {
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // Only one matching config is requested; found below 1 means none matched the attributes.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1) {
        return EGL_NO_CONTEXT;
    }
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No share context is passed, so this context shares its objects with no other.
    return eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
}

}  // namespace

std::shared_ptr<EglHeadlessDevice> EglHeadlessDevice::create() {
    EGLDisplay display = surfacelessDisplay();
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return nullptr;
    EGLContext context = coreContext(display);
    if (context == EGL_NO_CONTEXT) return nullptr;
    // No draw or read surface is bound, so the context can render only into framebuffer objects.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        return nullptr;
    }
    // If building the device throws, including while loading functions, the context is unbound and
    // destroyed before null is returned.
    try {
        return std::make_shared<EglHeadlessDevice>(ConstructionKey(), display, context);
    } catch (...) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        return nullptr;
    }
}

EglHeadlessDevice::EglHeadlessDevice(ConstructionKey, void* display, void* context)
    : mDisplay(display), mContext(context) {
    loadFunctions([](const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); });
}

EglHeadlessDevice::~EglHeadlessDevice() {
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mDisplay, mContext);
}

void EglHeadlessDevice::makeCurrent() {
    // The EGL call is skipped when this context is already current on the calling thread.
    if (eglGetCurrentContext() != mContext) eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
}

void EglHeadlessDevice::presentFrame(unsigned /*framebuffer*/, int /*width*/, int /*height*/) {}

}  // namespace platform
