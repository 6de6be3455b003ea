/*
 * A windowless stage. Each input method wraps a call into a closure and queues it on mInput,
 * stamped with the real-time clock; processNativeEvents later delivers those closures and then
 * dispatches any pending resize. GL contexts come from glProvider, which creates the headless
 * device on the first request through a DeviceSlot shared with the provider. The destructor clears
 * the slot's stage and detaches the device, so a provider that outlives the stage makes no device
 * and drops presented frames. captureFrame reads the device's screen and draws the native display
 * list over it.
 */
#include "platform/stage/HeadlessStage.h"

#include "platform/app/Clock.h"
#include "platform/display/DisplayListRenderer.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessScreenDevice.h"

namespace platform {

// The GL device, made on the first context request; shared by the stage and the provider its
// Stage3D holds, which may outlive the stage.
struct HeadlessStage::DeviceSlot {
    // Null once the stage is destroyed; the provider then creates no device.
    const Stage* stage = nullptr;
    std::shared_ptr<HeadlessScreenDevice> device;
    // Set on the first attempt, so a failed creation is not retried and every later request gets
    // null.
    bool tried = false;
};

HeadlessStage::HeadlessStage(const DeviceProfile& profile, Context3DProvider provider)
    : HeadlessStage(profile, std::move(provider), std::make_shared<DeviceSlot>()) {}

// The slot is made by the delegating constructor so that glProvider can capture it before the
// Stage base is built, which happens before mDevice is initialised.
HeadlessStage::HeadlessStage(const DeviceProfile& profile, Context3DProvider provider, std::shared_ptr<DeviceSlot> slot)
    : Stage(profile, provider ? std::move(provider) : glProvider(slot)), mDevice(std::move(slot)) {
    // Set only after the base is built, since `this` is not a complete HeadlessStage earlier.
    mDevice->stage = this;
}

HeadlessStage::~HeadlessStage() {
    mDevice->stage = nullptr;
    if (mDevice->device) mDevice->device->detachStage();
}

Context3DProvider HeadlessStage::glProvider(const std::shared_ptr<DeviceSlot>& slot) {
    return [slot](const std::string& /*renderMode*/, const std::string& profile) -> std::shared_ptr<Context3D> {
        if (!slot->tried && slot->stage) {
            slot->tried = true;
            slot->device = HeadlessScreenDevice::create(*slot->stage);
        }
        if (!slot->device) return nullptr;
        // Each request gets a new GlContext3D on the same shared device; renderMode is ignored and
        // profile is passed on.
        return std::make_shared<GlContext3D>(slot->device, profile);
    };
}

void HeadlessStage::touchBegin(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    // Arguments are captured by value, so the queued call keeps its own copies until delivery.
    queue([=, this] { beginTouch(touchPointID, x, y, pressure, sizeX, sizeY); });
}

void HeadlessStage::touchMove(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    queue([=, this] { moveTouch(touchPointID, x, y, pressure, sizeX, sizeY); });
}

void HeadlessStage::touchEnd(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    queue([=, this] { endTouch(touchPointID, x, y, pressure, sizeX, sizeY); });
}

void HeadlessStage::mouseDown(double x, double y) {
    queue([=, this] { pressMouse(x, y); });
}

void HeadlessStage::mouseMove(double x, double y) {
    // Pointer motion is queued as not changing the picture.
    queue([=, this] { moveMouse(x, y); }, false);
}

void HeadlessStage::mouseUp(double x, double y) {
    queue([=, this] { releaseMouse(x, y); });
}

void HeadlessStage::mouseLeave() {
    queue([this] { leaveStage(); });
}

void HeadlessStage::rightClick(double x, double y) {
    queue([=, this] { openContextMenu(x, y); });
}

void HeadlessStage::typeText(std::string text) {
    // The text is moved into the closure rather than copied.
    queue([text = std::move(text), this] { enterText(text); });
}

void HeadlessStage::keyDown(const NativeKeyboardEvent::Key& key) {
    queue([=, this] { pressKey(key, true); });
}

void HeadlessStage::keyUp(const NativeKeyboardEvent::Key& key) {
    queue([=, this] { pressKey(key, false); });
}

void HeadlessStage::gamepadButton(std::int32_t controller, GamepadButton button, bool down) {
    queue([=, this] { pressGamepadButton(controller, button, down); });
}

void HeadlessStage::gamepadAxis(std::int32_t controller, GamepadAxis axis, double value) {
    queue([=, this] { moveGamepadAxis(controller, axis, value); });
}

void HeadlessStage::resize(int width, int height) {
    queue([=, this] { requestResize(width, height); });
}

void HeadlessStage::setFocus(bool focused) {
    queue([=, this] { changeFocus(focused); });
}

void HeadlessStage::close() {
    queue([this] { requestClose(); });
}

// Input scripted by a listener during delivery waits for the next turn.
bool HeadlessStage::processNativeEvents() {
    // Resizes are dispatched after all queued input has been delivered; the result tells whether
    // any delivered event may change the picture.
    const bool changesPicture = mInput.deliverAll();
    dispatchPendingResize();
    return changesPicture;
}

bool HeadlessStage::processNativeEventsUntil(double time) {
    const bool changesPicture = mInput.deliverUntil(time);
    dispatchPendingResize();
    return changesPicture;
}

void HeadlessStage::queue(NativeEventQueue::Delivery input, bool changesPicture) {
    // Arrival is stamped in milliseconds of real time at the moment the input is scripted.
    mInput.push(Clock::realTime().milliseconds(), std::move(input), changesPicture);
}

std::shared_ptr<BitmapData> HeadlessStage::captureFrame() {
    // The alpha byte is forced to full, so a stage colour of 0x336699 fills the frame with
    // 0xFF336699.
    auto frame = std::make_shared<BitmapData>(stageWidth(), stageHeight(), false, 0xFF000000u | color());
    // Without a device (none requested, or creation failed) the frame stays the stage colour.
    if (mDevice->device) mDevice->device->readScreen(*frame);
    // The native display list is drawn last, over the GL picture.
    DisplayListRenderer::draw(*frame, *this);
    return frame;
}

}  // namespace platform
