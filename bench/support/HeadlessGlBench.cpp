/*
 * Swaps in an empty trace sink for the object's lifetime and restores the previous one on
 * destruction. glFinish is looked up only when a device exists, so finish does nothing otherwise.
 */
#include "support/HeadlessGlBench.h"

#include <EGL/egl.h>

#include <string_view>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/SoftwareGlDriver.h"

namespace benchsupport {

HeadlessGlBench::HeadlessGlBench() : mPreviousSink(platform::Trace::setSink([](std::string_view) {})) {
    platform::SoftwareGlDriver::keepLoaded();
    mDevice = platform::EglHeadlessDevice::create();
    if (mDevice) mFinish = reinterpret_cast<void (*)()>(eglGetProcAddress("glFinish"));
}

HeadlessGlBench::~HeadlessGlBench() {
    platform::Trace::setSink(mPreviousSink);
}

void HeadlessGlBench::finish() const {
    if (mFinish) mFinish();
}

}  // namespace benchsupport
