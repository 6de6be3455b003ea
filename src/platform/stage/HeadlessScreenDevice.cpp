/*
 * Implements the headless GL device over its own EGL context. presentFrame only records the latest
 * frame's framebuffer, its size, the position of the stage's first Stage3D and the stage colour.
 * The copy onto mScreen happens later, in receivePresentedFrame, which runs when the screen is
 * read or when the presented framebuffer is about to end.
 */
#include "platform/stage/HeadlessScreenDevice.h"

#include <EGL/egl.h>

#include "platform/geom/Rectangle.h"
#include "platform/stage/Stage.h"
#include "platform/util/NumberConversion.h"

namespace platform {

std::shared_ptr<HeadlessScreenDevice> HeadlessScreenDevice::create(const Stage& stage) {
    auto context = EglHeadlessDevice::create();
    if (!context) return nullptr;
    return std::make_shared<HeadlessScreenDevice>(ConstructionKey(), std::move(context), stage);
}

HeadlessScreenDevice::HeadlessScreenDevice(ConstructionKey, std::shared_ptr<EglHeadlessDevice> context,
                                           const Stage& stage)
    : mContext(std::move(context)), mStage(&stage), mScreen(gl()) {
    // The context is made current before the GL functions are loaded through eglGetProcAddress.
    mContext->makeCurrent();
    loadFunctions([](const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); });
}

HeadlessScreenDevice::~HeadlessScreenDevice() { claim(nullptr); }

void HeadlessScreenDevice::makeCurrent() { mContext->makeCurrent(); }

void HeadlessScreenDevice::presentFrame(unsigned framebuffer, int width, int height) {
    if (!mStage) return;
    // Assumes the stage holds at least one Stage3D; its position places the frame on the screen.
    const Stage3D& surface = *mStage->stage3Ds().front();
    // Only the newest frame is kept: a later present replaces one not yet copied.
    mPresented = PresentedFrame{framebuffer, width, height, toInt32(surface.x()), toInt32(surface.y()), mStage->color()};
}

void HeadlessScreenDevice::presentedFrameEnding() {
    receivePresentedFrame();
    claim(nullptr);
}

void HeadlessScreenDevice::readScreen(BitmapData& target) {
    claim(nullptr);
    receivePresentedFrame();
    // Sizing the screen even with no frame waiting makes a read before any present give the stage
    // colour at stage size.
    if (mStage) ensureScreenSize(mStage->color());
    mScreen.read(target);
}

void HeadlessScreenDevice::receivePresentedFrame() {
    if (!mPresented || !mStage) return;
    makeCurrent();
    const PresentedFrame& frame = *mPresented;
    ensureScreenSize(frame.color);
    mScreen.receive(frame.framebuffer, frame.width, frame.height, frame.x, frame.y, frame.color);
    // Cleared so the same frame is not copied again on the next read.
    mPresented.reset();
}

void HeadlessScreenDevice::ensureScreenSize(std::uint32_t color) {
    mScreen.ensureSize(mStage->stageWidth(), mStage->stageHeight(), color);
}

}  // namespace platform
