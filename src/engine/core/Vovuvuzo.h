#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "platform/geom/Rectangle.h"

namespace platform {
class Context3D;
class NativeEvent;
class Program3D;
class Sprite;
class Stage;
class Stage3D;
}  // namespace platform

namespace vovuvuzo {

class DisplayObject;
class Juggler;
class RenderSupport;
class Stage;
class StatsDisplay;
class TouchProcessor;

// The engine object. It binds the engine to a native stage and one of its Stage3D surfaces, owns
// the engine stage (which holds the root object), the main juggler, the render support and the
// touch processor, and runs the frames: on every native "enterFrame" it measures the time passed
// (at most 1 s), delivers the queued touches, sends "enterFrame" to the display tree, advances the
// juggler and draws the tree into the back buffer, which it presents. A frame after which nothing
// drawn changed (SceneChanges) is neither drawn nor presented: the last one shows on.
//
// Context life: the engine asks its Stage3D for a GPU context, trying the given profiles in turn
// (the next one 1 ms after a profile fails, or after a software driver was offered while better
// profiles remain). Once a context exists it configures the back buffer, raises "context3DCreate"
// (data: the context), creates the root object and raises "rootCreated" (data: the root), both on a
// later turn than the constructor's. A lost context stops the frames until the Stage3D delivers a
// new one, which is initialised again (the root stays) or, with handleLostContext() off, ends in
// the fatal-error screen: a text on the native overlay above the GPU view, and "fatalError"
// (data: the message).
//
// Shader programs are registered by name per Stage3D: every engine on one Stage3D sees the same
// registry, which starts empty with each new context. One engine is current at a time: frames, key
// and resize dispatches make their engine current, and code reached from them finds the context,
// the juggler and the content scale factor through current(). Main thread only.
class Vovuvuzo : public EventDispatcher {
public:
    static constexpr std::string_view VERSION = "1.6.1";
    // Key of the program registry in the context data.
    static constexpr std::string_view PROGRAM_DATA_NAME = "Vovuvuzo.programs";

    // Makes the root object once a context exists; it stands for the root's class.
    using RootClass = std::function<std::shared_ptr<DisplayObject>()>;
    // One profile name, "auto" for every profile from the most capable down, or a list of names
    // tried in order.
    using Profile = std::variant<std::string, std::vector<std::string>>;
    // Values bound to the GPU context of one Stage3D, by name (the program registry under
    // PROGRAM_DATA_NAME).
    using ContextData = std::map<std::string, std::any, std::less<>>;
    using ProgramRegistry = std::map<std::string, std::shared_ptr<platform::Program3D>, std::less<>>;

    // The engine on `nativeStage` (ArgumentError "Stage must not be null" for null), covering the
    // viewport (the whole native stage by default, in its pixels) with a stage of the viewport's
    // size, drawing through `stage3D` (the native stage's first by default). The engine becomes
    // current. It requests its context with the render mode and profile, or shares the context
    // the Stage3D already holds: that needs a single profile name (ArgumentError otherwise).
    Vovuvuzo(RootClass rootClass, std::shared_ptr<platform::Stage> nativeStage,
             std::optional<platform::Rectangle> viewPort = std::nullopt,
             std::shared_ptr<platform::Stage3D> stage3D = nullptr, std::string renderMode = "auto",
             Profile profile = "baselineConstrained");
    // An engine on no native stage: a stage of the viewport's size with its juggler, render support
    // and touch processor, which receives no native input or frames and never has a context. It is
    // not made current. Display-tree tests and benchmarks use it to provide the current stage.
    explicit Vovuvuzo(const platform::Rectangle& viewPort, std::uint32_t stageColor = 0);
    // Leaves the native stage and the Stage3D without disposing anything.
    ~Vovuvuzo() override;

    // The current engine, null when there is none.
    static Vovuvuzo* current() noexcept;
    // Every engine not yet disposed, in order of creation.
    static const std::vector<Vovuvuzo*>& all() noexcept;
    // The current engine's context, juggler and content scale factor (null, null and 1.0 without a
    // current engine).
    static platform::Context3D* currentContext() noexcept;
    static Juggler* currentJuggler() noexcept;
    static double currentContentScaleFactor() noexcept;
    // Whether the platform delivers touch points (Multitouch's input mode "touchPoint"). Setting it
    // while an engine is current raises IllegalOperationError.
    static bool multitouchEnabled();
    static void setMultitouchEnabled(bool enabled);
    // Whether a new context after a loss is initialised (true) or ends in the fatal-error screen.
    // Setting it while an engine is current raises IllegalOperationError.
    static bool handleLostContext() noexcept;
    static void setHandleLostContext(bool handle);

    // Stops, leaves the native stage and the Stage3D, disposes the stage, the render support and
    // the touch processor and, unless it is shared, the context.
    virtual void dispose();

    // Frames advance and draw from the next one on; the first measures its time from now.
    void start();
    // Frames stop advancing; they keep being drawn unless rendering is suspended. Meanwhile the
    // native stage rests (platform::Stage::atRest): a window draws again only when an event may
    // have changed the picture.
    void stop(bool suspendRendering = false);
    void makeCurrent() noexcept;
    // One frame: the time since the previous frame (at most 1.0 s), advance, render.
    virtual void nextFrame();
    // The real time (Clock::realTime), in seconds, that the latest frame the engine advanced itself
    // (on "enterFrame", or nextFrame) covered, measured as its passed time is: since the previous
    // such frame, start() or the context's initialisation, at most 1.0 s. Where real time is the
    // game's time (headless runs) it is that passed time; in a window the real time between two
    // drawn frames falls to the first of the steps run for the second. advanceTime() alone leaves
    // it as it was. The statistics display counts it.
    double passedRealTime() const noexcept { return mPassedRealTime; }
    // Touches, then the stage's "enterFrame", then the juggler; nothing without a valid context.
    virtual void advanceTime(double passedTime);
    // Draws the stage into the back buffer and presents it; nothing without a valid context.
    virtual void render();
    // Shows the message on the native overlay over a dark veil, stops with rendering suspended and
    // raises "fatalError".
    virtual void stopWithFatalError(const std::string& message);

    // Program registry of the current context; registering a name again disposes the program it
    // named. Registering needs a context (MissingContextError without one).
    std::shared_ptr<platform::Program3D> registerProgram(std::string_view name,
                                                         std::span<const std::uint8_t> vertexProgram,
                                                         std::span<const std::uint8_t> fragmentProgram);
    std::shared_ptr<platform::Program3D> registerProgramFromSource(std::string_view name, std::string_view vertexShader,
                                                                   std::string_view fragmentShader);
    void deleteProgram(std::string_view name);
    // Null when no program is registered under the name.
    std::shared_ptr<platform::Program3D> getProgram(std::string_view name) const;
    bool hasProgram(std::string_view name) const;
    // The data bound to the context of this engine's Stage3D; it belongs to the Stage3D.
    ContextData& contextData() const;

    bool isStarted() const noexcept { return mStarted; }
    const std::shared_ptr<Juggler>& juggler() const noexcept { return mJuggler; }
    // The GPU context, null until the engine has one.
    platform::Context3D* context() const noexcept { return mContext.get(); }
    // A context exists and is not lost.
    bool contextValid() const noexcept;
    const std::string& profile() const noexcept { return mProfile; }

    // The back buffer covers the viewport's part of the native stage (0 x 0 until the first
    // context); its size in native units and its pixels per unit.
    int backBufferWidth() const noexcept;
    int backBufferHeight() const noexcept;
    int backBufferPixelsPerPoint() const noexcept;
    // Back-buffer pixels per stage point.
    double contentScaleFactor() const noexcept;

    // The area of the native stage the engine covers. Changes, also through the mutable
    // reference, take effect from the next frame on.
    const platform::Rectangle& viewPort() const noexcept { return mViewPort; }
    platform::Rectangle& viewPort() noexcept { return mViewPort; }
    void setViewPort(const platform::Rectangle& value) noexcept { mViewPort = value; }

    bool simulateMultitouch() const noexcept { return mSimulateMultitouch; }
    void setSimulateMultitouch(bool value);
    bool enableErrorChecking() const noexcept { return mEnableErrorChecking; }
    void setEnableErrorChecking(bool value) noexcept;
    // Changing either reconfigures the back buffer at once while the context is valid.
    int antiAliasing() const noexcept { return mAntiAliasing; }
    void setAntiAliasing(int value);
    bool supportHighResolutions() const noexcept { return mSupportHighResolutions; }
    void setSupportHighResolutions(bool value);

    // Whether the statistics display is on the stage. Turning it on adds the display again, or
    // makes one with showStatsAt's defaults; turning it off removes it without disposing it.
    bool showStats() const noexcept;
    void setShowStats(bool value);
    // Shows the statistics display (made on first use, untouchable, on top of the stage) at the
    // scale, aligned to a side or the centre of the stage. Before a context exists, this happens
    // once "rootCreated" is raised.
    void showStatsAt(std::string_view horizontalAlign = HAlign::LEFT, std::string_view verticalAlign = VAlign::TOP,
                     double scale = 1.0);

    const std::shared_ptr<Stage>& stage() const noexcept { return mStage; }
    platform::Stage3D* stage3D() const noexcept { return mStage3D.get(); }
    const std::shared_ptr<platform::Stage>& nativeStage() const noexcept { return mNativeStage; }
    // A native layer above the GPU view, aligned and scaled to the viewport on every frame: it
    // shows in stage coordinates.
    const std::shared_ptr<platform::Sprite>& nativeOverlay() const noexcept { return mNativeOverlay; }
    const std::shared_ptr<DisplayObject>& root() const noexcept { return mRoot; }
    const RootClass& rootClass() const noexcept { return mRootClass; }
    // Ignored while a root class is set and the root does not exist yet; raises Error "Root class
    // may not change after root has been instantiated" once it exists. Without a root class, the
    // root is created at once when a context exists.
    void setRootClass(RootClass value);
    // A shared context belongs to the host: the engine then runs no frames on "enterFrame" and
    // neither clears, presents nor configures the back buffer.
    bool shareContext() const noexcept { return mShareContext; }
    void setShareContext(bool value) noexcept { mShareContext = value; }
    const std::shared_ptr<TouchProcessor>& touchProcessor() const noexcept { return mTouchProcessor; }
    // A different processor replaces the current one, which is disposed.
    void setTouchProcessor(std::shared_ptr<TouchProcessor> value);

private:
    struct ContextRequest;
    struct StatsPlacement {
        std::string horizontalAlign;
        std::string verticalAlign;
        double scale;
    };

    static double now();
    // The clock of real time, read as now() reads the game's.
    static double realNow();
    static std::vector<std::string> profileList(const Profile& profile);

    void createParts(const platform::Rectangle& viewPort, std::uint32_t stageColor);
    void listenToNativeStage();
    void detachFromNative();
    void startWithSharedContext(const Profile& profile);

    void requestContext3D(const std::string& renderMode, const Profile& profile);
    void requestNextProfile();
    void retryRequest();
    void scheduleNextProfile();
    void onRequestCreated(platform::NativeEvent& event);
    void onRequestError(platform::NativeEvent& event);
    void finishRequest();

    void initialize();
    void initializeGraphicsAPI();
    void initializeRoot();
    void updateViewPort(bool forceUpdate = false);
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                             bool wantsBestResolution = false);
    void updateNativeOverlay();
    ProgramRegistry& programs() const;

    void onStage3DError(platform::NativeEvent& event);
    void onContextCreated(platform::NativeEvent& event);
    // The next frame measures its time (and its real time) from now.
    void restartFrameTime();
    // Advances by the time since the previous frame (at most 1.0 s).
    void advanceFrame();
    // Whether anything drawn changed since the last frame was drawn, or nothing was drawn yet.
    bool sceneChangedSinceDrawn() const noexcept;
    void onEnterFrame();
    void onKey(platform::NativeEvent& event);
    void onResize();
    void dispatchResizeEvent();
    void onMouseLeave();
    void onTouch(platform::NativeEvent& event);
    void onRootCreated();

    std::shared_ptr<platform::Stage3D> mStage3D;
    std::shared_ptr<Stage> mStage;
    RootClass mRootClass;
    std::shared_ptr<DisplayObject> mRoot;
    std::shared_ptr<Juggler> mJuggler;
    std::unique_ptr<RenderSupport> mSupport;
    std::shared_ptr<TouchProcessor> mTouchProcessor;
    int mAntiAliasing = 0;
    bool mSimulateMultitouch = false;
    bool mEnableErrorChecking = false;
    double mLastFrameTimestamp = 0.0;
    double mLastFrameRealTimestamp = 0.0;
    double mPassedRealTime = 0.0;
    // The scene's change count when the last frame was drawn; none before the back buffer holds one.
    std::optional<std::uint64_t> mDrawnChanges;
    bool mLeftMouseDown = false;
    std::shared_ptr<StatsDisplay> mStatsDisplay;
    // The placement asked for before the context existed.
    std::optional<StatsPlacement> mStatsPlacement;
    bool mShareContext = false;
    std::string mProfile;
    std::shared_ptr<platform::Context3D> mContext;
    bool mStarted = false;
    bool mRendering = false;
    bool mSupportHighResolutions = false;
    platform::Rectangle mViewPort;
    platform::Rectangle mPreviousViewPort;
    platform::Rectangle mClippedViewPort;
    std::shared_ptr<platform::Stage> mNativeStage;
    std::shared_ptr<platform::Sprite> mNativeOverlay;
    double mNativeStageContentScaleFactor = 1.0;
    std::unique_ptr<ContextRequest> mRequest;
    std::uint32_t mSharedStartTimer = 0;
    // The latest native size while a resize waits for the context.
    std::optional<std::pair<int, int>> mPendingResize;
    bool mDisposed = false;
};

}  // namespace vovuvuzo
