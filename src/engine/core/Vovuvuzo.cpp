/*
 * Runs one engine over a native stage and a Stage3D: it builds the engine stage, touch processor,
 * juggler and render support, listens to the native stage's pointer, key, resize and frame events,
 * and either shares a Stage3D context that already exists or requests one, trying profiles in
 * order. When the context arrives, initialize configures the back buffer, raises "context3DCreate"
 * and creates the root once. Each native frame advances time only after start() and draws only
 * when the scene or viewport changed since the last drawn frame. Statics track the live engines,
 * the current one and per-Stage3D context data holding the shader program registry, which is
 * shared by every engine on that Stage3D.
 */
#include "engine/core/Vovuvuzo.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "engine/animation/Juggler.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/CursorHook.h"
#include "engine/events/DiscTouchMarkerPicture.h"
#include "engine/events/Event.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/SceneChanges.h"
#include "engine/utils/SystemUtil.h"
#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFormat.h"
#include "platform/display/TextFormatAlign.h"
#include "platform/geom/Vector3D.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DCompareMode.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Context3DRenderMode.h"
#include "platform/gpu/Context3DTriangleFace.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/stage/Stage.h"
#include "platform/stage/StageAlign.h"
#include "platform/stage/StageScaleMode.h"
#include "platform/system/Capabilities.h"
#include "platform/system/Mouse.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;
using platform::NativeKeyboardEvent;
using platform::NativeMouseEvent;
using platform::NativeTouchEvent;

// The request's listeners outrank the engine's own on the same Stage3D, so onRequestError can stop
// a failed profile's event before onStage3DError sees it.
constexpr int REQUEST_PRIORITY = 100;
constexpr int ENGINE_PRIORITY = 10;
// Milliseconds for setTimeout, used both between profile attempts and before starting on a shared
// context.
constexpr double RETRY_DELAY_MS = 1.0;
// Seconds; a frame that follows a 2.3 second stall advances by 1.0.
constexpr double MAX_PASSED_TIME = 1.0;

// Every profile from the most capable down: what "auto" tries.
constexpr std::array<const char*, 6> AUTO_PROFILES = {
    platform::Context3DProfile::STANDARD_EXTENDED, platform::Context3DProfile::STANDARD,
    platform::Context3DProfile::STANDARD_CONSTRAINED, platform::Context3DProfile::BASELINE_EXTENDED,
    platform::Context3DProfile::BASELINE, platform::Context3DProfile::BASELINE_CONSTRAINED};

// The order matters: touchEventTypes takes the first three as the touch events and the last three
// as the mouse events.
constexpr std::array<const char*, 6> POINTER_EVENT_TYPES = {
    NativeTouchEvent::TOUCH_BEGIN, NativeTouchEvent::TOUCH_MOVE, NativeTouchEvent::TOUCH_END,
    NativeMouseEvent::MOUSE_DOWN,  NativeMouseEvent::MOUSE_MOVE, NativeMouseEvent::MOUSE_UP};

// The engine that the static accessors use; set by makeCurrent and cleared only when that engine
// detaches.
Vovuvuzo* sCurrent = nullptr;
// Read by onContextCreated; setHandleLostContext changes it only while no engine is current.
bool sHandleLostContext = true;

// Every engine from construction until detachFromNative, in construction order.
std::vector<Vovuvuzo*>& liveEngines() {
    static std::vector<Vovuvuzo*> engines;
    return engines;
}

// The context data of every Stage3D, keyed without keeping the Stage3D alive; the data of a
// Stage3D that has gone is dropped whenever an engine is made or goes.
using ContextDataMap = std::map<std::weak_ptr<platform::Stage3D>, Vovuvuzo::ContextData, std::owner_less<>>;

// Keyed by owner, so a map entry never keeps its Stage3D alive.
ContextDataMap& contextDataMap() {
    static ContextDataMap map;
    return map;
}

// An entry expires once the last shared_ptr to its Stage3D is released.
void dropDataOfLostStage3Ds() {
    std::erase_if(contextDataMap(), [](const auto& entry) { return entry.first.expired(); });
}

// The native pointer events the engine follows: touches while the platform delivers touch points,
// the mouse while it does not or where there is a cursor.
std::vector<const char*> touchEventTypes() {
    std::vector<const char*> types;
    const bool multitouch = Vovuvuzo::multitouchEnabled();
    if (multitouch) types.insert(types.end(), POINTER_EVENT_TYPES.begin(), POINTER_EVENT_TYPES.begin() + 3);
    // With multitouch and a cursor both types are followed; onTouch then drops the primary touch
    // point, which the mouse events already report.
    if (!multitouch || platform::Mouse::supportsCursor()) {
        types.insert(types.end(), POINTER_EVENT_TYPES.begin() + 3, POINTER_EVENT_TYPES.end());
    }
    return types;
}

// A mouse move is MOVED while the left button is down and HOVER otherwise; a touch move is always
// MOVED; an unknown type yields an empty view, which onTouch drops.
std::string_view phaseOf(std::string_view type, bool leftMouseDown) {
    if (type == NativeTouchEvent::TOUCH_BEGIN || type == NativeMouseEvent::MOUSE_DOWN) return TouchPhase::BEGAN;
    if (type == NativeTouchEvent::TOUCH_MOVE) return TouchPhase::MOVED;
    if (type == NativeTouchEvent::TOUCH_END || type == NativeMouseEvent::MOUSE_UP) return TouchPhase::ENDED;
    if (type == NativeMouseEvent::MOUSE_MOVE) return leftMouseDown ? TouchPhase::MOVED : TouchPhase::HOVER;
    return {};
}

// Installed as the CursorHook while an engine on a native stage lives.
void showPlatformCursor(std::string_view cursor) {
    platform::Mouse::setCursor(cursor);
}

}  // namespace

// The state of one context request: the profiles not tried yet (the next one first) and the one
// being tried.
struct Vovuvuzo::ContextRequest {
    // Kept so that every retry asks with the same render mode.
    std::string renderMode;
    std::vector<std::string> profiles;
    std::string currentProfile;
    // Zero while no retry is pending.
    std::uint32_t retryTimer = 0;
    // Set by finishRequest, so detachFromNative removes the request listeners only once.
    bool finished = false;
};

// A null stage throws before anything is registered; a missing viewport covers the whole native
// stage and a missing Stage3D becomes the native stage's first one. The engine joins the live list
// and becomes current before its parts are made.
Vovuvuzo::Vovuvuzo(RootClass rootClass, std::shared_ptr<platform::Stage> nativeStage,
                   std::optional<platform::Rectangle> viewPort, std::shared_ptr<platform::Stage3D> stage3D,
                   std::string renderMode, Profile profile)
    : mStage3D(std::move(stage3D)), mRootClass(std::move(rootClass)), mNativeStage(std::move(nativeStage)) {
    if (!mNativeStage) throw platform::ArgumentError("Stage must not be null");
    const platform::Rectangle area =
        viewPort.value_or(platform::Rectangle(0.0, 0.0, mNativeStage->stageWidth(), mNativeStage->stageHeight()));
    if (!mStage3D) mStage3D = mNativeStage->stage3Ds().front();

    SystemUtil::initialize();
    liveEngines().push_back(this);
    makeCurrent();
    try {
        createParts(area, mNativeStage->color());
        mNativeOverlay = std::make_shared<platform::Sprite>();
        mNativeStage->addChild(mNativeOverlay);
        mNativeStage->setScaleMode(platform::StageScaleMode::NO_SCALE);
        mNativeStage->setAlign(platform::StageAlign::TOP_LEFT);
        CursorHook::install(showPlatformCursor);
        listenToNativeStage();

        // A live context is shared: its owner configures, clears and presents it. Otherwise the
        // engine requests and owns its own context.
        const std::shared_ptr<platform::Context3D>& existing = mStage3D->context3D();
        if (existing && !existing->isDisposed()) {
            startWithSharedContext(profile);
        } else {
            if (!SystemUtil::supportsDepthAndStencil()) {
                platform::trace(
                    "[Vovuvuzo] Mask support requires 'depthAndStencil' to be enabled in the application descriptor.");
            }
            mShareContext = false;
            requestContext3D(renderMode, profile);
        }
    } catch (...) {
        detachFromNative();
        throw;
    }
}

// Without a native stage no listener, overlay or cursor hook is set up, the engine is not made
// current, and updateViewPort takes the viewport itself as the visible area.
Vovuvuzo::Vovuvuzo(const platform::Rectangle& viewPort, std::uint32_t stageColor)
    : mStage3D(std::make_shared<platform::Stage3D>(nullptr)) {
    liveEngines().push_back(this);
    createParts(viewPort, stageColor);
}

// The Stage3D is released before the sweep so that its context data goes too once no other holder
// is left.
Vovuvuzo::~Vovuvuzo() {
    detachFromNative();
    mStage3D.reset();
    dropDataOfLostStage3Ds();
}

// The previous viewport is emptied so the first updateViewPort always configures the back buffer.
// The context data of this Stage3D is cleared and given a fresh program registry, which also drops
// programs that another engine on the same Stage3D registered.
void Vovuvuzo::createParts(const platform::Rectangle& viewPort, std::uint32_t stageColor) {
    mViewPort = viewPort;
    mPreviousViewPort.setEmpty();
    mStage = std::make_shared<Stage>(platform::toInt32(viewPort.width), platform::toInt32(viewPort.height), stageColor);
    mTouchProcessor = std::make_shared<TouchProcessor>(mStage);
    mTouchProcessor->setMarkerPictureFactory([] { return std::make_unique<DiscTouchMarkerPicture>(); });
    mJuggler = std::make_shared<Juggler>();
    restartFrameTime();
    mSupport = std::make_unique<RenderSupport>();
    dropDataOfLostStage3Ds();
    ContextData& data = contextDataMap()[mStage3D];
    data.clear();
    data.emplace(PROGRAM_DATA_NAME, ProgramRegistry{});
}

// Which pointer types are followed depends on the multitouch mode at this moment.
void Vovuvuzo::listenToNativeStage() {
    for (const char* type : touchEventTypes()) {
        mNativeStage->addEventListener(type, NativeListener::member(this, &Vovuvuzo::onTouch));
    }
    mNativeStage->addEventListener(platform::Stage::ENTER_FRAME, NativeListener::member(this, &Vovuvuzo::onEnterFrame));
    mNativeStage->addEventListener(NativeKeyboardEvent::KEY_DOWN, NativeListener::member(this, &Vovuvuzo::onKey));
    mNativeStage->addEventListener(NativeKeyboardEvent::KEY_UP, NativeListener::member(this, &Vovuvuzo::onKey));
    mNativeStage->addEventListener(platform::Stage::RESIZE, NativeListener::member(this, &Vovuvuzo::onResize));
    mNativeStage->addEventListener(platform::Stage::MOUSE_LEAVE, NativeListener::member(this, &Vovuvuzo::onMouseLeave));
    // Below REQUEST_PRIORITY, so a running request decides first what the engine's handlers see.
    mStage3D->addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                               NativeListener::member(this, &Vovuvuzo::onContextCreated), ENGINE_PRIORITY);
    mStage3D->addEventListener(platform::ErrorEvent::ERROR, NativeListener::member(this, &Vovuvuzo::onStage3DError),
                               ENGINE_PRIORITY);
}

// Removes everything the engine registered with the platform: native stage and Stage3D listeners
// (every pointer type, whichever were registered), the overlay, pending timers and the cursor hook
// once no engine on a native stage is left.
void Vovuvuzo::detachFromNative() {
    // A pending retry must not fire into a detached engine; unfinished request listeners are
    // removed too.
    if (mRequest) {
        platform::clearTimeout(mRequest->retryTimer);
        if (!mRequest->finished) finishRequest();
    }
    platform::clearTimeout(mSharedStartTimer);
    mSharedStartTimer = 0;
    if (mNativeStage) {
        // All six pointer types are removed, whichever subset touchEventTypes gave when listening
        // began.
        for (const char* type : POINTER_EVENT_TYPES) {
            mNativeStage->removeEventListener(type, NativeListener::member(this, &Vovuvuzo::onTouch));
        }
        mNativeStage->removeEventListener(platform::Stage::ENTER_FRAME,
                                          NativeListener::member(this, &Vovuvuzo::onEnterFrame));
        mNativeStage->removeEventListener(NativeKeyboardEvent::KEY_DOWN, NativeListener::member(this, &Vovuvuzo::onKey));
        mNativeStage->removeEventListener(NativeKeyboardEvent::KEY_UP, NativeListener::member(this, &Vovuvuzo::onKey));
        mNativeStage->removeEventListener(platform::Stage::RESIZE, NativeListener::member(this, &Vovuvuzo::onResize));
        mNativeStage->removeEventListener(platform::Stage::MOUSE_LEAVE,
                                          NativeListener::member(this, &Vovuvuzo::onMouseLeave));
        // The overlay is removed only while it is still a child of this native stage.
        if (mNativeOverlay && mNativeOverlay->parent() == mNativeStage.get()) {
            mNativeStage->removeChild(mNativeOverlay.get());
        }
    }
    if (mStage3D) {
        mStage3D->removeEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                                      NativeListener::member(this, &Vovuvuzo::onContextCreated));
        mStage3D->removeEventListener(platform::ErrorEvent::ERROR,
                                      NativeListener::member(this, &Vovuvuzo::onStage3DError));
    }
    std::erase(liveEngines(), this);
    if (sCurrent == this) sCurrent = nullptr;
    // Headless engines do not count, since they never installed the hook.
    const bool nativeEngineLeft = std::any_of(liveEngines().begin(), liveEngines().end(),
                                              [](const Vovuvuzo* engine) { return engine->mNativeStage != nullptr; });
    if (mNativeStage && !nativeEngineLeft) CursorHook::install(nullptr);
}

// Runs once; later calls return at once. Rendering is suspended before detaching, and the context
// is disposed only when this engine owns it.
void Vovuvuzo::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    stop(true);
    detachFromNative();
    if (mStage) mStage->dispose();
    if (mSupport) mSupport->dispose();
    if (mTouchProcessor) mTouchProcessor->dispose();
    if (mContext && !mShareContext) mContext->dispose(false);
}

// Statics ----------------------------------------------------------------------------------------

Vovuvuzo* Vovuvuzo::current() noexcept {
    return sCurrent;
}

const std::vector<Vovuvuzo*>& Vovuvuzo::all() noexcept {
    return liveEngines();
}

platform::Context3D* Vovuvuzo::currentContext() noexcept {
    // Null when no engine is current or the current one has no context yet.
    return sCurrent ? sCurrent->context() : nullptr;
}

Juggler* Vovuvuzo::currentJuggler() noexcept {
    return sCurrent ? sCurrent->mJuggler.get() : nullptr;
}

double Vovuvuzo::currentContentScaleFactor() noexcept {
    // 1.0 when no engine is current.
    return sCurrent ? sCurrent->contentScaleFactor() : 1.0;
}

bool Vovuvuzo::multitouchEnabled() {
    return platform::Multitouch::inputMode() == platform::MultitouchInputMode::TOUCH_POINT;
}

// Throws only while an engine is current; the mode is read when an engine starts listening.
void Vovuvuzo::setMultitouchEnabled(bool enabled) {
    if (sCurrent) {
        throw platform::IllegalOperationError("'multitouchEnabled' must be set before Vovuvuzo instance is created");
    }
    platform::Multitouch::setInputMode(enabled ? platform::MultitouchInputMode::TOUCH_POINT
                                               : platform::MultitouchInputMode::NONE);
}

bool Vovuvuzo::handleLostContext() noexcept {
    return sHandleLostContext;
}

void Vovuvuzo::setHandleLostContext(bool handle) {
    if (sCurrent) {
        throw platform::IllegalOperationError("'handleLostContext' must be set before Vovuvuzo instance is created");
    }
    sHandleLostContext = handle;
}

// Game time: the platform timer's milliseconds as seconds.
double Vovuvuzo::now() {
    return platform::getTimer() / 1000.0;
}

double Vovuvuzo::realNow() {
    // The real clock's milliseconds go through toInt32 before being turned into seconds.
    return platform::toInt32(platform::Clock::realTime().milliseconds()) / 1000.0;
}

// Both timestamps are reset so the next advanceFrame counts only from here.
void Vovuvuzo::restartFrameTime() {
    mLastFrameTimestamp = now();
    mLastFrameRealTimestamp = realNow();
}

// Frames -----------------------------------------------------------------------------------------

void Vovuvuzo::start() {
    // Both flags are needed: mStarted gates advancing and input, mRendering gates drawing.
    mStarted = mRendering = true;
    restartFrameTime();
    mNativeStage->setAtRest(false);
}

// A stopped engine moves nothing: the native stage rests until an event starts it again.
void Vovuvuzo::stop(bool suspendRendering) {
    mStarted = false;
    mRendering = !suspendRendering;
    mNativeStage->setAtRest(true);
}

void Vovuvuzo::makeCurrent() noexcept {
    sCurrent = this;
}

// With a shared context the native frame neither advances nor draws; nextFrame has to be called
// for that. The overlay is repositioned either way.
void Vovuvuzo::onEnterFrame() {
    if (!mShareContext) {
        // A step that the run loop runs to catch up advances without drawing: its frame is not shown.
        const bool drawn = mNativeStage->drawsFrame();
        if (mStarted) advanceFrame();
        if (mRendering && drawn && sceneChangedSinceDrawn()) render();
    }
    updateNativeOverlay();
}

// Draws even when nothing changed; render still returns early without a valid context.
void Vovuvuzo::nextFrame() {
    advanceFrame();
    render();
}

// Game time and real time are tracked separately; passedRealTime is what StatsDisplay counts for
// its frame rate.
void Vovuvuzo::advanceFrame() {
    const double time = now();
    const double passedTime = std::min(time - mLastFrameTimestamp, MAX_PASSED_TIME);
    mLastFrameTimestamp = time;
    const double realTime = realNow();
    // Never negative, should another clock of real time have been installed meanwhile.
    mPassedRealTime = std::clamp(realTime - mLastFrameRealTimestamp, 0.0, MAX_PASSED_TIME);
    mLastFrameRealTimestamp = realTime;
    advanceTime(passedTime);
}

// Nothing advances until a valid context exists. Touches are processed first, so their listeners
// run before the stage and juggler advance.
void Vovuvuzo::advanceTime(double passedTime) {
    if (!contextValid()) return;
    makeCurrent();
    // A touch listener may replace the processor: the running one stays alive until it returns.
    if (const std::shared_ptr<TouchProcessor> processor = mTouchProcessor) processor->advanceTime(passedTime);
    mStage->advanceTime(passedTime);
    mJuggler->advanceTime(passedTime);
}

// Returns early without a valid context, before the viewport is updated.
void Vovuvuzo::render() {
    if (!contextValid()) return;
    // What changes while the stage is drawn (text laid out, batches filled) is in this frame.
    const SceneChanges::Drawing drawing;
    makeCurrent();
    updateViewPort();
    mSupport->nextFrame();

    // Stage points per viewport unit: a 1600 wide viewport over an 800 wide stage gives 2.
    const double scaleX = mViewPort.width / mStage->stageWidth();
    const double scaleY = mViewPort.height / mStage->stageHeight();
    mContext->setDepthTest(false, platform::Context3DCompareMode::ALWAYS);
    mContext->setCulling(platform::Context3DTriangleFace::NONE);
    mContext->setStencilReferenceValue(0, 255, 255);
    mSupport->setRenderTarget(nullptr);
    const platform::Vector3D camera = mStage->cameraPosition();
    // A viewport starting off screen is drawn from its visible part: at x = -100 with scale 2 the
    // projection starts at stage x 50 and spans the clipped width divided by 2.
    mSupport->setProjectionMatrix(mViewPort.x < 0.0 ? -mViewPort.x / scaleX : 0.0,
                                  mViewPort.y < 0.0 ? -mViewPort.y / scaleY : 0.0, mClippedViewPort.width / scaleX,
                                  mClippedViewPort.height / scaleY, mStage->stageWidth(), mStage->stageHeight(),
                                  &camera);
    // Only an owned context is cleared and presented; a shared one belongs to its owner.
    if (!mShareContext) RenderSupport::clearContext(mStage->color(), 1.0);
    mStage->render(*mSupport, 1.0);
    mSupport->finishQuadBatch();
    // Set after the last batch is finished, so the count includes it.
    if (mStatsDisplay) mStatsDisplay->setDrawCount(mSupport->drawCount());
    if (!mShareContext) mContext->present();
    // Compared by sceneChangedSinceDrawn on the next frame.
    mDrawnChanges = SceneChanges::count();
}

// A frame drawn after no change, on the same back buffer and viewport, would repeat the last one.
bool Vovuvuzo::sceneChangedSinceDrawn() const noexcept {
    // mDrawnChanges is empty before the first draw and after each back buffer configuration, so
    // those cases always draw.
    return !mDrawnChanges || *mDrawnChanges != SceneChanges::count() || mPreviousViewPort != mViewPort;
}

// Viewport and back buffer -----------------------------------------------------------------------

void Vovuvuzo::updateViewPort(bool forceUpdate) {
    // A forced update reconfigures even when the viewport is unchanged, as after a new context or
    // a new anti-aliasing value.
    if (!forceUpdate && mPreviousViewPort == mViewPort) return;
    mPreviousViewPort = mViewPort;
    // The viewport is clipped to the native stage; a headless engine clips it against itself,
    // which leaves it whole.
    const platform::Rectangle nativeArea =
        mNativeStage ? platform::Rectangle(0.0, 0.0, mNativeStage->stageWidth(), mNativeStage->stageHeight())
                     : mViewPort;
    RectangleUtil::intersect(mViewPort, nativeArea, mClippedViewPort);
    // With a shared context only the clipped viewport is kept; the owner sizes the back buffer.
    if (mShareContext) return;
    // Some drivers keep the previous size unless the buffer is first configured small.
    if (mProfile == platform::Context3DProfile::BASELINE_CONSTRAINED) configureBackBuffer(32, 32, mAntiAliasing, true);
    // The Stage3D sits at the clipped viewport's corner, so its back buffer holds only the visible
    // part.
    mStage3D->setX(mClippedViewPort.x);
    mStage3D->setY(mClippedViewPort.y);
    configureBackBuffer(platform::toInt32(mClippedViewPort.width), platform::toInt32(mClippedViewPort.height),
                        mAntiAliasing, true, mSupportHighResolutions);
    // The native stage's scale counts only when high resolutions are supported; otherwise one
    // pixel per point.
    mNativeStageContentScaleFactor =
        mSupportHighResolutions && mNativeStage ? mNativeStage->contentsScaleFactor() : 1.0;
}

// Depth and stencil are requested only when the system supports them, whatever the caller asks.
void Vovuvuzo::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                   bool wantsBestResolution) {
    // A configured back buffer holds nothing drawn yet.
    mDrawnChanges.reset();
    mContext->configureBackBuffer(width, height, antiAlias,
                                  enableDepthAndStencil && SystemUtil::supportsDepthAndStencil(), wantsBestResolution);
}

// The overlay gets the same mapping from stage points to the viewport as the rendered stage, so
// the fatal-error screen lines up with it.
void Vovuvuzo::updateNativeOverlay() {
    if (!mNativeOverlay) return;
    mNativeOverlay->setX(mViewPort.x);
    mNativeOverlay->setY(mViewPort.y);
    mNativeOverlay->setScaleX(mViewPort.width / mStage->stageWidth());
    mNativeOverlay->setScaleY(mViewPort.height / mStage->stageHeight());
}

bool Vovuvuzo::contextValid() const noexcept {
    return mContext && !mContext->isDisposed();
}

int Vovuvuzo::backBufferWidth() const noexcept {
    // The clipped viewport size goes through toInt32, as when the back buffer is configured.
    return platform::toInt32(mClippedViewPort.width);
}

int Vovuvuzo::backBufferHeight() const noexcept {
    return platform::toInt32(mClippedViewPort.height);
}

int Vovuvuzo::backBufferPixelsPerPoint() const noexcept {
    return platform::toInt32(mNativeStageContentScaleFactor);
}

double Vovuvuzo::contentScaleFactor() const noexcept {
    // With a 1600 wide viewport, an 800 wide stage and a native scale of 2 this gives 4.
    return mViewPort.width * mNativeStageContentScaleFactor / mStage->stageWidth();
}

// Input ------------------------------------------------------------------------------------------

void Vovuvuzo::onTouch(platform::NativeEvent& event) {
    // Pointer input is dropped until start() and while no touch processor is set.
    if (!mStarted || !mTouchProcessor) return;
    // A mouse reports touch ID 0 with full pressure and a 1 by 1 size.
    std::int32_t touchID = 0;
    double x = 0.0;
    double y = 0.0;
    double pressure = 1.0;
    double width = 1.0;
    double height = 1.0;
    if (const auto* mouse = dynamic_cast<const NativeMouseEvent*>(&event)) {
        x = mouse->stageX();
        y = mouse->stageY();
        // The button state decides whether a later mouse move is MOVED or HOVER.
        if (event.type() == NativeMouseEvent::MOUSE_DOWN) mLeftMouseDown = true;
        if (event.type() == NativeMouseEvent::MOUSE_UP) mLeftMouseDown = false;
    } else if (const auto* touch = dynamic_cast<const NativeTouchEvent*>(&event)) {
        // Where there is a cursor, the mouse events already report the primary finger.
        if (platform::Mouse::supportsCursor() && touch->isPrimaryTouchPoint()) return;
        touchID = touch->touchPointID();
        x = touch->stageX();
        y = touch->stageY();
        pressure = touch->pressure();
        width = touch->sizeX();
        height = touch->sizeY();
    } else {
        return;
    }
    const std::string_view phase = phaseOf(event.type(), mLeftMouseDown);
    if (phase.empty()) return;

    // Native stage coordinates become stage points: x 900 over a viewport at 100 that is 1600
    // wide, on an 800 wide stage, gives 800 * 800 / 1600 = 400.
    x = mStage->stageWidth() * (x - mViewPort.x) / mViewPort.width;
    y = mStage->stageHeight() * (y - mViewPort.y) / mViewPort.height;
    mTouchProcessor->enqueue(touchID, phase, x, y, pressure, width, height);
    // A released mouse goes on hovering where it was released.
    if (event.type() == NativeMouseEvent::MOUSE_UP) mTouchProcessor->enqueue(touchID, TouchPhase::HOVER, x, y);
}

void Vovuvuzo::onMouseLeave() {
    // Unlike onTouch, this does not wait for start().
    if (mTouchProcessor) mTouchProcessor->enqueueMouseLeftStage();
}

// Keys are dropped until start(); only native keyboard events are converted.
void Vovuvuzo::onKey(platform::NativeEvent& event) {
    if (!mStarted) return;
    auto* const native = dynamic_cast<NativeKeyboardEvent*>(&event);
    if (!native) return;
    KeyboardEvent keyEvent(native->type(), native->charCode(), native->keyCode(), native->keyLocation(),
                           native->ctrlKey(), native->altKey(), native->shiftKey());
    makeCurrent();
    // The event goes to every display object on the stage; a prevented default is passed back to
    // the native event.
    mStage->broadcastEvent(keyEvent);
    if (keyEvent.isDefaultPrevented()) native->preventDefault();
}

// Resizes that come before the context wait for it; only the latest size is dispatched then.
void Vovuvuzo::onResize() {
    // A later resize overwrites the size, so only the newest one is dispatched.
    mPendingResize = std::make_pair(mNativeStage->stageWidth(), mNativeStage->stageHeight());
    if (contextValid()) {
        dispatchResizeEvent();
    } else {
        addEventListener(Event::CONTEXT3D_CREATE, this, &Vovuvuzo::dispatchResizeEvent);
    }
}

// Runs either right away or once on "context3DCreate"; it removes its own listener first, and it
// clears the pending size before dispatching, so a resize that a listener causes is kept.
void Vovuvuzo::dispatchResizeEvent() {
    makeCurrent();
    removeEventListener(Event::CONTEXT3D_CREATE, this, &Vovuvuzo::dispatchResizeEvent);
    if (!mPendingResize) return;
    const auto [width, height] = *mPendingResize;
    mPendingResize.reset();
    ResizeEvent event(ResizeEvent::RESIZE, width, height);
    mStage->dispatchEvent(event);
}

// Context request --------------------------------------------------------------------------------

std::vector<std::string> Vovuvuzo::profileList(const Profile& profile) {
    // A list is used as given; "auto" means all six profiles, most capable first; any other name
    // is tried alone.
    if (const auto* list = std::get_if<std::vector<std::string>>(&profile)) return *list;
    const std::string& name = std::get<std::string>(profile);
    if (name == "auto") return {AUTO_PROFILES.begin(), AUTO_PROFILES.end()};
    return {name};
}

// Sharing needs a concrete profile name. The context's own profile wins when it reports one.
// Initialization waits 1 ms and is skipped if the engine is gone by then.
void Vovuvuzo::startWithSharedContext(const Profile& profile) {
    const std::string* const name = std::get_if<std::string>(&profile);
    if (!name || *name == "auto") {
        throw platform::ArgumentError("When sharing the context3D, the actual profile has to be supplied");
    }
    const std::string& contextProfile = mStage3D->context3D()->profile();
    mProfile = contextProfile.empty() ? *name : contextProfile;
    mShareContext = true;
    mSharedStartTimer = platform::setTimeout(
        [this, alive = lifetimeToken()] {
            if (alive.expired()) return;
            mSharedStartTimer = 0;
            initialize();
        },
        RETRY_DELAY_MS);
}

// Listeners are added before the first request, so a synchronous event from it is already caught.
void Vovuvuzo::requestContext3D(const std::string& renderMode, const Profile& profile) {
    mRequest = std::make_unique<ContextRequest>();
    mRequest->renderMode = renderMode;
    mRequest->profiles = profileList(profile);
    mStage3D->addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                               NativeListener::member(this, &Vovuvuzo::onRequestCreated), REQUEST_PRIORITY);
    mStage3D->addEventListener(platform::ErrorEvent::ERROR, NativeListener::member(this, &Vovuvuzo::onRequestError),
                               REQUEST_PRIORITY);
    requestNextProfile();
}

// Asks for the next profile. A request that throws is followed by the next profile 1 ms later;
// the last profile's error goes to the caller.
void Vovuvuzo::requestNextProfile() {
    // The first remaining profile is taken; once the list is empty the request asks with an empty
    // profile name.
    ContextRequest& request = *mRequest;
    request.currentProfile.clear();
    if (!request.profiles.empty()) {
        request.currentProfile = std::move(request.profiles.front());
        request.profiles.erase(request.profiles.begin());
    }
    try {
        mStage3D->requestContext3D(request.renderMode, request.currentProfile);
    } catch (const std::exception&) {
        // When the last profile throws synchronously, the listeners go and the error reaches the
        // caller, such as the constructor.
        if (request.profiles.empty()) {
            finishRequest();
            throw;
        }
        scheduleNextProfile();
    }
}

// The lifetime token keeps the timer from calling into a destroyed engine.
void Vovuvuzo::scheduleNextProfile() {
    mRequest->retryTimer = platform::setTimeout(
        [this, alive = lifetimeToken()] {
            if (!alive.expired()) retryRequest();
        },
        RETRY_DELAY_MS);
}

// Nobody waits for a retry: a failure of the last profile shows on the fatal-error screen.
void Vovuvuzo::retryRequest() {
    // The timer has fired, so detachFromNative has nothing to clear.
    mRequest->retryTimer = 0;
    try {
        requestNextProfile();
    } catch (const std::exception& error) {
        stopWithFatalError(error.what());
    }
}

// In auto render mode a software driver counts as a failure while profiles remain, so a more
// capable driver gets another try. Otherwise the profile is recorded and the engine's
// onContextCreated, of lower priority, handles the event next.
void Vovuvuzo::onRequestCreated(platform::NativeEvent& event) {
    ContextRequest& request = *mRequest;
    const std::shared_ptr<platform::Context3D>& context = mStage3D->context3D();
    const bool software = context && context->driverInfo().find("Software") != std::string::npos;
    if (request.renderMode == platform::Context3DRenderMode::AUTO && !request.profiles.empty() && software) {
        onRequestError(event);
        return;
    }
    mProfile = request.currentProfile;
    finishRequest();
}

// While profiles remain, the failure stays hidden from the engine's own handlers.
void Vovuvuzo::onRequestError(platform::NativeEvent& event) {
    // Stopping propagation keeps onStage3DError from showing a fatal error for a profile that will
    // be retried.
    if (!mRequest->profiles.empty()) {
        event.stopImmediatePropagation();
        scheduleNextProfile();
    } else {
        finishRequest();
    }
}

// mRequest itself is kept; only its listeners are removed.
void Vovuvuzo::finishRequest() {
    mRequest->finished = true;
    mStage3D->removeEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                                  NativeListener::member(this, &Vovuvuzo::onRequestCreated));
    mStage3D->removeEventListener(platform::ErrorEvent::ERROR, NativeListener::member(this, &Vovuvuzo::onRequestError));
}

// Context life -----------------------------------------------------------------------------------

void Vovuvuzo::onContextCreated(platform::NativeEvent& event) {
    // A create event while a context is held means a lost context came back. Without lost-context
    // handling this stops with the fatal-error screen and keeps the event from later listeners.
    if (!sHandleLostContext && mContext) {
        event.stopImmediatePropagation();
        stopWithFatalError("The application lost the device context!");
        platform::trace("[Vovuvuzo] Enable 'Vovuvuzo.handleLostContext' to avoid this error.");
        return;
    }
    initialize();
}

// The unavailable-context error names the setting to check: "renderMode" for desktop players,
// "wmode" otherwise.
void Vovuvuzo::onStage3DError(platform::NativeEvent& event) {
    const auto* const error = dynamic_cast<const platform::ErrorEvent*>(&event);
    if (error && error->errorID() == platform::Stage3D::CONTEXT_UNAVAILABLE_ID) {
        const std::string mode = platform::Capabilities::playerType() == "Desktop" ? "renderMode" : "wmode";
        stopWithFatalError("Context3D not available! Possible reasons: wrong " + mode + " or missing device support.");
    } else {
        stopWithFatalError("Stage3D error: " + (error ? error->text() : std::string()));
    }
}

// The graphics step comes first, so the root's constructor finds the context and the
// "context3DCreate" listeners have run.
void Vovuvuzo::initialize() {
    makeCurrent();
    initializeGraphicsAPI();
    initializeRoot();
    if (mTouchProcessor) mTouchProcessor->setSimulateMultitouch(mSimulateMultitouch);
    // The time spent waiting for the context does not count as a frame's time.
    restartFrameTime();
}

void Vovuvuzo::initializeGraphicsAPI() {
    // A context created later, as after a loss, gets a new program registry, since programs of the
    // old one are unusable.
    mContext = mStage3D->context3D();
    mContext->setEnableErrorChecking(mEnableErrorChecking);
    contextData().insert_or_assign(std::string(PROGRAM_DATA_NAME), ProgramRegistry{});
    platform::trace("[Vovuvuzo] Initialization complete.");
    platform::trace("[Vovuvuzo] Display Driver: " + mContext->driverInfo());
    // Forced, so the new context's back buffer is configured even when the viewport is unchanged.
    updateViewPort(true);
    dispatchEventWith(Event::CONTEXT3D_CREATE, false, platform::Value::reference(mContext));
}

// The root is made once; a later context reuses it. A null result throws.
void Vovuvuzo::initializeRoot() {
    if (mRoot || !mRootClass) return;
    std::shared_ptr<DisplayObject> root = mRootClass();
    if (!root) throw platform::Error("Invalid root class: null");
    mRoot = std::move(root);
    // Index 0 keeps the root below children added earlier, such as the stats display.
    mStage->addChildAt(mRoot, 0);
    dispatchEventWith(Event::ROOT_CREATED, false, platform::Value::reference(mRoot));
}

// Draws a black 80% veil over the stage and a centered text field three quarters of the stage wide
// on the native overlay, suspends rendering and raises "fatalError" with the message. Headless
// engines only trace and raise the event.
void Vovuvuzo::stopWithFatalError(const std::string& message) {
    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    auto background = std::make_shared<platform::Shape>();
    background->graphics().beginFill(0x000000, 0.8);
    background->graphics().drawRect(0.0, 0.0, stageWidth, stageHeight);

    auto textField = std::make_shared<platform::TextField>();
    textField->setDefaultTextFormat(platform::TextFormat("Verdana", 14.0, 0xFFFFFFu, std::nullopt,
                                                         std::string(platform::TextFormatAlign::CENTER)));
    textField->setWordWrap(true);
    textField->setWidth(stageWidth * 0.75);
    textField->setAutoSize(platform::TextFieldAutoSize::CENTER);
    textField->setText(message);
    textField->setX((stageWidth - textField->width()) * 0.5);
    textField->setY((stageHeight - textField->height()) * 0.5);
    textField->setBackground(true);
    textField->setBackgroundColor(0x550000);

    if (mNativeOverlay) {
        updateNativeOverlay();
        mNativeOverlay->addChild(background);
        mNativeOverlay->addChild(textField);
    }
    stop(true);
    platform::trace("[Vovuvuzo] " + message);
    dispatchEventWith(Event::FATAL_ERROR, false, message);
}

// Programs ---------------------------------------------------------------------------------------

Vovuvuzo::ContextData& Vovuvuzo::contextData() const {
    // Creates an empty entry for this Stage3D when none exists.
    ContextDataMap& map = contextDataMap();
    auto found = map.find(mStage3D);
    if (found == map.end()) found = map.emplace(mStage3D, ContextData{}).first;
    return found->second;
}

// An entry missing or holding another type is replaced by an empty registry.
Vovuvuzo::ProgramRegistry& Vovuvuzo::programs() const {
    ContextData& data = contextData();
    auto found = data.find(PROGRAM_DATA_NAME);
    if (found == data.end() || !std::any_cast<ProgramRegistry>(&found->second)) {
        found = data.insert_or_assign(std::string(PROGRAM_DATA_NAME), ProgramRegistry{}).first;
    }
    return *std::any_cast<ProgramRegistry>(&found->second);
}

std::shared_ptr<platform::Program3D> Vovuvuzo::registerProgram(std::string_view name,
                                                               std::span<const std::uint8_t> vertexProgram,
                                                               std::span<const std::uint8_t> fragmentProgram) {
    // An existing program of that name is disposed first, even when the missing context then makes
    // this throw.
    deleteProgram(name);
    if (!mContext) throw MissingContextError();
    std::shared_ptr<platform::Program3D> program = mContext->createProgram();
    program->upload(vertexProgram, fragmentProgram);
    programs().insert_or_assign(std::string(name), program);
    return program;
}

// The program comes from this engine's own context, also when another engine is current.
std::shared_ptr<platform::Program3D> Vovuvuzo::registerProgramFromSource(std::string_view name,
                                                                         std::string_view vertexShader,
                                                                         std::string_view fragmentShader) {
    deleteProgram(name);
    if (!mContext) throw MissingContextError();
    std::shared_ptr<platform::Program3D> program =
        RenderSupport::assembleAgal(vertexShader, fragmentShader, mContext->createProgram());
    programs().insert_or_assign(std::string(name), program);
    return program;
}

// Disposes the program before dropping it; an unknown name does nothing.
void Vovuvuzo::deleteProgram(std::string_view name) {
    ProgramRegistry& registry = programs();
    const auto found = registry.find(name);
    if (found == registry.end()) return;
    if (found->second) found->second->dispose();
    registry.erase(found);
}

std::shared_ptr<platform::Program3D> Vovuvuzo::getProgram(std::string_view name) const {
    const ProgramRegistry& registry = programs();
    const auto found = registry.find(name);
    // Null for an unknown name.
    return found == registry.end() ? nullptr : found->second;
}

bool Vovuvuzo::hasProgram(std::string_view name) const {
    return programs().contains(name);
}

// Properties -------------------------------------------------------------------------------------

void Vovuvuzo::setSimulateMultitouch(bool value) {
    // Without a context the value is kept and applied by initialize.
    mSimulateMultitouch = value;
    if (mContext && mTouchProcessor) mTouchProcessor->setSimulateMultitouch(value);
}

void Vovuvuzo::setEnableErrorChecking(bool value) noexcept {
    mEnableErrorChecking = value;
    if (mContext) mContext->setEnableErrorChecking(value);
}

// Only a change with a valid context reconfigures the back buffer.
void Vovuvuzo::setAntiAliasing(int value) {
    if (value == mAntiAliasing) return;
    mAntiAliasing = value;
    if (contextValid()) updateViewPort(true);
}

void Vovuvuzo::setSupportHighResolutions(bool value) {
    if (value == mSupportHighResolutions) return;
    mSupportHighResolutions = value;
    if (contextValid()) updateViewPort(true);
}

// Shown means the display exists and is on a parent.
bool Vovuvuzo::showStats() const noexcept { return mStatsDisplay && mStatsDisplay->parent(); }

// Turning stats on reuses an existing display or creates one with showStatsAt's default placement.
void Vovuvuzo::setShowStats(bool value) {
    if (value == showStats()) return;
    if (!value) {
        mStatsDisplay->removeFromParent();
    } else if (mStatsDisplay) {
        mStage->addChild(mStatsDisplay);
    } else {
        showStatsAt();
    }
}

void Vovuvuzo::showStatsAt(std::string_view horizontalAlign, std::string_view verticalAlign, double scale) {
    // StatsDisplay needs the context for its font texture, so without one the placement waits for
    // "rootCreated"; only the latest placement is kept.
    if (!mContext) {
        mStatsPlacement = StatsPlacement{std::string(horizontalAlign), std::string(verticalAlign), scale};
        addEventListener(Event::ROOT_CREATED, this, &Vovuvuzo::onRootCreated);
        return;
    }
    if (!mStatsDisplay) {
        mStatsDisplay = std::make_shared<StatsDisplay>();
        mStatsDisplay->setTouchable(false);
        mStage->addChild(mStatsDisplay);
    }
    const int stageWidth = mStage->stageWidth();
    const int stageHeight = mStage->stageHeight();
    mStatsDisplay->setScaleX(scale);
    mStatsDisplay->setScaleY(scale);
    // Measured after scaling: a scale of 2 makes the 50 point box 100 wide.
    const double width = mStatsDisplay->width();
    const double height = mStatsDisplay->height();
    // On an 800 wide stage with a 100 wide display, RIGHT gives x 700 and any other value than
    // LEFT or RIGHT centers at 350.
    if (horizontalAlign == HAlign::LEFT) {
        mStatsDisplay->setX(0.0);
    } else if (horizontalAlign == HAlign::RIGHT) {
        mStatsDisplay->setX(stageWidth - width);
    } else {
        mStatsDisplay->setX(platform::toInt32((stageWidth - width) * 0.5));
    }
    if (verticalAlign == VAlign::TOP) {
        mStatsDisplay->setY(0.0);
    } else if (verticalAlign == VAlign::BOTTOM) {
        mStatsDisplay->setY(stageHeight - height);
    } else {
        mStatsDisplay->setY(platform::toInt32((stageHeight - height) * 0.5));
    }
}

void Vovuvuzo::onRootCreated() {
    // One-shot: the listener goes before the placement is applied.
    removeEventListener(Event::ROOT_CREATED, this, &Vovuvuzo::onRootCreated);
    if (!mStatsPlacement) return;
    const StatsPlacement placement = *std::exchange(mStatsPlacement, std::nullopt);
    showStatsAt(placement.horizontalAlign, placement.verticalAlign, placement.scale);
}

void Vovuvuzo::setRootClass(RootClass value) {
    // Throws once the root exists; while a class is already set and no root exists, the new value
    // is ignored.
    if (mRootClass && mRoot) throw platform::Error("Root class may not change after root has been instantiated");
    if (mRootClass) return;
    mRootClass = std::move(value);
    if (mContext) initializeRoot();
}

// The previous processor is disposed; setting the same pointer again does nothing.
void Vovuvuzo::setTouchProcessor(std::shared_ptr<TouchProcessor> value) {
    if (value == mTouchProcessor) return;
    if (mTouchProcessor) mTouchProcessor->dispose();
    mTouchProcessor = std::move(value);
}

}  // namespace vovuvuzo
