/*
 * Tests how the engine gets, shares, loses and gives up its GPU context. They cover when the
 * context and root arrive, profile fallback with delayed retries, lost contexts with and without
 * lost-context handling, the fatal error overlay, and sharing a Stage3D's context. They also cover
 * the program registry kept per Stage3D, disposal of listeners and contexts, and the class-level
 * switches. Each test first builds a DeviceSwitches and a TraceCapture, then usually a
 * HeadlessEngine whose runTurns drives the main loop so the asynchronous context request can
 * finish. ScriptedProvider decides for each profile whether a request throws, yields no context or
 * succeeds, and logs each request with its time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/agal/AgalAssembler.h"
#include "engine/animation/Juggler.h"
#include "engine/core/EngineTestSupport.h"
#include "engine/core/StatsDisplay.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"
#include "platform/util/Value.h"

namespace {

using enginetest::Log;
using enginetest::Switches;
using testsupport::HeadlessEngine;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Vovuvuzo;

// A vertex shader that copies the position and passes the second attribute on, and a fragment
// shader that outputs it: enough to assemble and upload a program.
const char* const VERTEX_SHADER = "mov op, va0\nmov v0, va1\n";
const char* const FRAGMENT_SHADER = "mov oc, v0\n";

// Logs the engine's own events: "context3DCreate", "rootCreated", "fatalError: <message>".
Log& logEngineEvents(Vovuvuzo& engine, Log& log) {
    // Context and root events log only their type; the fatal error below also logs its data, so
    // tests compare the exact message.
    for (const std::string_view type : {Event::CONTEXT3D_CREATE, Event::ROOT_CREATED}) {
        engine.addEventListener(type, EventListener::of([&log](Event& event) { log.push_back(event.type()); }));
    }
    engine.addEventListener(Event::FATAL_ERROR, EventListener::of([&log](Event& event, const platform::Value& data) {
                                log.push_back(event.type() + ": " + data.toString());
                            }));
    return log;
}

TEST(VovuvuzoContext, TheContextAndTheRootArriveAfterTheConstructorReturns) {
    Switches switches;
    testsupport::TraceCapture traces;
    Log renders;
    HeadlessEngine rig{HeadlessEngine::Options{.rootClass = enginetest::loggingRoot(renders)}};
    Vovuvuzo& engine = rig.engine();
    EXPECT_EQ(Vovuvuzo::current(), &engine);
    // The context request finishes in a later main loop turn, not during construction.
    EXPECT_EQ(engine.context(), nullptr) << "the context never comes inside the constructor";

    Log events;
    std::shared_ptr<platform::Context3D> contextData;
    std::shared_ptr<vovuvuzo::DisplayObject> rootData;
    engine.addEventListener(Event::CONTEXT3D_CREATE, EventListener::of([&](Event& event, const platform::Value& data) {
                                events.push_back(event.type());
                                contextData = data.asReference<platform::Context3D>();
                            }));
    engine.addEventListener(Event::ROOT_CREATED, EventListener::of([&](Event& event, const platform::Value& data) {
                                events.push_back(event.type());
                                rootData = data.asReference<vovuvuzo::DisplayObject>();
                            }));
    // One turn is enough for both events, with the context first and the root second.
    rig.runTurns(1);
    EXPECT_EQ(events, (Log{"context3DCreate", "rootCreated"}));
    ASSERT_NE(engine.context(), nullptr);
    EXPECT_EQ(contextData.get(), engine.context());
    ASSERT_NE(engine.root(), nullptr);
    EXPECT_EQ(rootData, engine.root());
    EXPECT_EQ(engine.stage()->getChildAt(0), engine.root()) << "the root is the stage's first child";
    EXPECT_EQ(engine.profile(), "baselineConstrained");
    // The rig's back buffer is 750 by 1334.
    EXPECT_EQ(engine.backBufferWidth(), 750);
    EXPECT_EQ(engine.backBufferHeight(), 1334);
    EXPECT_TRUE(traces.contains("[Vovuvuzo] Initialization complete."));
    EXPECT_TRUE(traces.contains("[Vovuvuzo] Display Driver: Recording"));
}

TEST(VovuvuzoContext, ALostContextIsInitialisedAgainKeepingTheRoot) {
    Switches switches;
    testsupport::TraceCapture traces;
    Log renders;
    HeadlessEngine rig{HeadlessEngine::Options{.rootClass = enginetest::loggingRoot(renders)}};
    Log events;
    logEngineEvents(rig.engine(), events);
    rig.runTurns(1);
    rig.engine().registerProgramFromSource("p", VERTEX_SHADER, FRAGMENT_SHADER);
    const auto root = rig.engine().root();

    // After the loss the context is invalid until the next turn brings a new one.
    rig.engine().stage3D()->simulateContextLoss();
    EXPECT_FALSE(rig.engine().contextValid());
    rig.runTurns(1);
    EXPECT_TRUE(rig.engine().contextValid());
    // The new context raises context3DCreate again, but the existing root is kept rather than
    // built anew.
    EXPECT_EQ(events, (Log{"context3DCreate", "rootCreated", "context3DCreate"})) << "no second root";
    EXPECT_EQ(rig.engine().root(), root);
    // Programs live in the context's data, so the new context starts without "p".
    EXPECT_FALSE(rig.engine().hasProgram("p")) << "the registry starts empty with each context";
}

TEST(VovuvuzoContext, WithoutLostContextHandlingALostContextShowsTheFatalErrorScreen) {
    Switches switches("iphone", false, false);
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    Log events;
    logEngineEvents(rig.engine(), events);
    rig.runTurns(1);
    // A 375 by 667 stage over the 750-pixel back buffer gives the overlay scale of 2 checked at
    // the end.
    rig.engine().stage()->setStageWidth(375);
    rig.engine().stage()->setStageHeight(667);
    // Started so that isStarted turning false shows the error stopped the engine.
    rig.engine().start();
    rig.runTurns(1);

    rig.engine().stage3D()->simulateContextLoss();
    rig.runTurns(1);
    EXPECT_EQ(events, (Log{"context3DCreate", "fatalError: The application lost the device context!"}));
    EXPECT_FALSE(rig.engine().isStarted());
    EXPECT_TRUE(traces.contains("[Vovuvuzo] The application lost the device context!"));
    EXPECT_TRUE(traces.contains("[Vovuvuzo] Enable 'Vovuvuzo.handleLostContext' to avoid this error."));
    EXPECT_FALSE(rig.engine().contextValid()) << "the new context is not taken";
    // The context may be null here, so present counts are compared with 0 as a fallback; equal
    // counts after two turns mean nothing was drawn.
    const int presents = rig.context() ? rig.context()->presentCount() : 0;
    rig.runTurns(2);
    EXPECT_EQ(rig.context() ? rig.context()->presentCount() : 0, presents) << "rendering is suspended";

    const platform::Sprite& overlay = *rig.engine().nativeOverlay();
    ASSERT_EQ(overlay.numChildren(), 2);
    const auto* veil = dynamic_cast<const platform::Shape*>(overlay.getChildAt(0).get());
    const auto* text = dynamic_cast<const platform::TextField*>(overlay.getChildAt(1).get());
    ASSERT_NE(veil, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(veil->contentBounds(), platform::Rectangle(0, 0, 375, 667)) << "the veil covers the engine stage";
    EXPECT_EQ(text->text(), "The application lost the device context!");
    // The message box is three quarters of the stage width, 281.25 points, and is centred on the
    // 375 by 667 stage.
    EXPECT_DOUBLE_EQ(text->width(), 375 * 0.75);
    EXPECT_DOUBLE_EQ(text->x(), (375 - text->width()) / 2);
    EXPECT_DOUBLE_EQ(text->y(), (667 - text->height()) / 2);
    EXPECT_TRUE(text->background());
    EXPECT_EQ(text->backgroundColor(), 0x550000u);
    EXPECT_EQ(text->textFormat().font, "Verdana");
    EXPECT_EQ(text->textFormat().size, 14.0);
    EXPECT_EQ(text->textFormat().color, 0xFFFFFFu);
    EXPECT_EQ(text->textFormat().align, "center");
    // 750 back-buffer pixels over a 375-point stage give 2.0.
    EXPECT_DOUBLE_EQ(overlay.scaleX(), 2.0) << "the overlay shows in stage coordinates";
}

// A provider that records every request as "<profile>@<ms>", throws for some profiles, has no
// context for others and otherwise hands out recording contexts with the given driver.
struct ScriptedProvider {
    // Profiles whose request throws.
    std::set<std::string> throwing;
    // Profiles whose request returns no context.
    std::set<std::string> unavailable;
    std::string driverInfo = "Recording";
    std::shared_ptr<Log> requests = std::make_shared<Log>();

    platform::Context3DProvider provider() const {
        // The lambda takes a copy of the script. requests is a shared_ptr, so the copy still
        // appends to the log the test reads.
        return [script = *this](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
            // The time in ms lets the test check the spacing of retries.
            script.requests->push_back(profile + "@" + std::to_string(platform::getTimer()));
            if (script.throwing.contains(profile)) throw platform::Error("no " + profile);
            if (script.unavailable.contains(profile)) return nullptr;
            return std::make_shared<platform::RecordingContext3D>(profile, script.driverInfo);
        };
    }
};

// Drops the "@<ms>" part of each request.
std::vector<std::string> profilesOf(const Log& requests) {
    std::vector<std::string> profiles;
    for (const std::string& request : requests) profiles.push_back(request.substr(0, request.find('@')));
    return profiles;
}

TEST(VovuvuzoContext, ProfilesAreTriedInTurnUntilOneGivesAContext) {
    const std::vector<std::string> all = {"standardExtended", "standard", "standardConstrained",
                                          "baselineExtended", "baseline", "baselineConstrained"};
    // Case one: four profiles throw or give nothing, so all six are tried and the last succeeds.
    // With auto render mode a software driver is passed over until the last profile, while the
    // software render mode takes it at once. In the last case "bogus" is refused with an
    // ArgumentError before the provider is asked, so only "baseline" is recorded.
    const struct {
        const char* name;
        Vovuvuzo::Profile profile;
        std::string renderMode;
        ScriptedProvider script;
        std::vector<std::string> tried;
        std::string outcome;
    } cases[] = {
        {"auto, the hardware only supports the last profile", "auto", "auto",
         {{"standardExtended", "baselineExtended"}, {"standard", "standardConstrained", "baseline"}},
         all, "baselineConstrained"},
        {"a list", std::vector<std::string>{"standard", "baseline"}, "auto", {{}, {"standard"}},
         {"standard", "baseline"}, "baseline"},
        {"auto with a software driver", "auto", "auto", {{}, {}, "Mesa Software Rasterizer"}, all,
         "baselineConstrained"},
        {"software render mode takes a software driver", "auto", "software", {{}, {}, "Mesa Software Rasterizer"},
         {"standardExtended"}, "standardExtended"},
        {"every profile fails", std::vector<std::string>{"baseline", "baselineConstrained"}, "auto",
         {{}, {"baseline", "baselineConstrained"}}, {"baseline", "baselineConstrained"},
         "fatalError: Context3D not available! Possible reasons: wrong renderMode or missing device support."},
        {"the last profile's request throws inside the retry", std::vector<std::string>{"baseline", "bogus"}, "auto",
         {{}, {"baseline"}}, {"baseline"},
         "fatalError: Parameter profile must be one of the accepted values."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Switches switches;
        testsupport::TraceCapture traces;
        HeadlessEngine rig{
            HeadlessEngine::Options{.renderMode = c.renderMode, .profile = c.profile, .provider = c.script.provider()}};
        Log events;
        logEngineEvents(rig.engine(), events);
        // Enough turns for every retry of the longest case.
        rig.runTurns(20);
        EXPECT_EQ(profilesOf(*c.script.requests), c.tried);
        if (c.outcome.starts_with("fatalError")) {
            // Failures before the last one are retried quietly; only the final error becomes a
            // fatal error event.
            EXPECT_EQ(events, Log{c.outcome}) << "only the last failure reaches the engine";
            EXPECT_EQ(rig.engine().context(), nullptr);
        } else {
            EXPECT_EQ(events, Log{"context3DCreate"}) << "failed profiles stay hidden from the engine";
            EXPECT_EQ(rig.engine().profile(), c.outcome);
            ASSERT_NE(rig.context(), nullptr);
            EXPECT_EQ(rig.context()->profile(), c.outcome);
        }
        const Log& requests = *c.script.requests;
        // Each request after a failure must be at least 1 ms after the one before it.
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const int before = std::stoi(requests[i - 1].substr(requests[i - 1].find('@') + 1));
            const int after = std::stoi(requests[i].substr(requests[i].find('@') + 1));
            EXPECT_GE(after - before, 1) << "a retry comes at least 1 ms after the failure: " << requests[i];
        }
    }
}

TEST(VovuvuzoContext, ConstructionErrorsLeaveNothingRegistered) {
    Switches switches;
    testsupport::TraceCapture traces;
    testsupport::ManualTime time;
    // Only "baseline" is scripted to throw.
    ScriptedProvider script{{"baseline"}, {}};
    auto native = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"), script.provider());
    platform::Stage3D& stage3D = *native->stage3Ds().front();

    try {
        // A null native stage is refused with an ArgumentError.
        std::make_shared<Vovuvuzo>(nullptr, nullptr);
        ADD_FAILURE() << "a null native stage is refused";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Stage must not be null");
    }
    // With a single profile there is no retry, so its request error leaves the constructor.
    EXPECT_THROW(std::make_shared<Vovuvuzo>(nullptr, native, std::nullopt, nullptr, "auto", "baseline"), platform::Error)
        << "the only profile's failed request reaches the caller";
    // The failed construction left no current engine, no registered engine, no native or Stage3D
    // listener and no overlay.
    EXPECT_EQ(Vovuvuzo::current(), nullptr);
    EXPECT_TRUE(Vovuvuzo::all().empty());
    EXPECT_FALSE(native->hasEventListener(platform::Stage::ENTER_FRAME));
    EXPECT_FALSE(stage3D.hasEventListener(platform::Stage3D::CONTEXT3D_CREATE));
    EXPECT_FALSE(stage3D.hasEventListener(platform::ErrorEvent::ERROR));
    EXPECT_EQ(native->numChildren(), 0) << "the overlay left the native stage";

    // The Stage3D gets a context of its own before any engine exists, so the next engine would
    // share it.
    stage3D.requestContext3D("auto", "baselineConstrained");
    platform::MainLoop::runPending();
    ASSERT_NE(stage3D.context3D(), nullptr);
    try {
        // When sharing an existing context, "auto" is refused because the actual profile must be
        // named.
        std::make_shared<Vovuvuzo>(nullptr, native, std::nullopt, nullptr, "auto", "auto");
        ADD_FAILURE() << "sharing a context needs the actual profile";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "When sharing the context3D, the actual profile has to be supplied");
    }
    EXPECT_TRUE(Vovuvuzo::all().empty());
}

TEST(VovuvuzoContext, AnEngineOnAStage3DWithAContextSharesIt) {
    Switches switches;
    testsupport::TraceCapture traces;
    testsupport::ManualTime time;
    auto native = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                            platform::RecordingContext3D::provider());
    platform::Stage3D& stage3D = *native->stage3Ds().front();
    stage3D.requestContext3D("auto", "baseline");
    platform::MainLoop::runPending();
    auto& context = dynamic_cast<platform::RecordingContext3D&>(*stage3D.context3D());
    // The host sets up the back buffer; the sharing engine later leaves it alone.
    context.configureBackBuffer(750, 1334, 0, true);

    const auto engine = std::make_shared<Vovuvuzo>(nullptr, native, std::nullopt, nullptr, "auto", "standard");
    EXPECT_TRUE(engine->shareContext());
    // "standard" was asked for, but the shared context's own profile wins.
    EXPECT_EQ(engine->profile(), "baseline") << "the shared context's own profile";
    EXPECT_EQ(engine->context(), nullptr);
    // Initialisation runs on a 1 ms timer, so the clock must move and the due timers must run
    // before the context appears.
    time.clock().advanceBy(1);
    platform::TimerQueue::runDue();
    ASSERT_EQ(engine->context(), &context) << "initialised 1 ms after construction";

    context.clearCalls();
    engine->start();
    time.clock().advanceBy(16);
    native->dispatchEnterFrame();
    // Enter-frame events draw nothing, since the host runs the frames of a shared context.
    EXPECT_TRUE(context.calls().empty()) << "the host runs the frames of a shared context";
    // An explicit render draws, but clearing, presenting and configuring the back buffer are left
    // to the host.
    engine->render();
    const Log operations = context.operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "clear"), 0);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "present"), 0);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "configureBackBuffer"), 0);
    engine->dispose();
    EXPECT_FALSE(context.isDisposed()) << "a shared context stays with its host";
}

TEST(VovuvuzoContext, ProgramsAreRegisteredPerStage3D) {
    Switches switches;
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    Vovuvuzo& engine = rig.engine();
    // Before the first turn there is no context, so both ways of registering throw
    // MissingContextError.
    EXPECT_THROW(engine.registerProgramFromSource("p", VERTEX_SHADER, FRAGMENT_SHADER), vovuvuzo::MissingContextError);
    EXPECT_THROW(engine.registerProgram("p", {}, {}), vovuvuzo::MissingContextError);
    rig.runTurns(1);

    const auto first = engine.registerProgramFromSource("p", VERTEX_SHADER, FRAGMENT_SHADER);
    ASSERT_TRUE(first->isUploaded());
    EXPECT_TRUE(engine.hasProgram("p"));
    // Registering a name again disposes the program stored under it.
    const auto second = engine.registerProgramFromSource("p", VERTEX_SHADER, FRAGMENT_SHADER);
    EXPECT_TRUE(first->isDisposed()) << "registering a name again disposes the program it named";
    EXPECT_EQ(engine.getProgram("p"), second);

    vovuvuzo::AgalAssembler assembler(false);
    const auto vertex = assembler.assemble(vovuvuzo::AgalAssembler::VERTEX, VERTEX_SHADER, 1, false);
    const auto fragment = assembler.assemble(vovuvuzo::AgalAssembler::FRAGMENT, FRAGMENT_SHADER, 1, false);
    const auto fromBytes = engine.registerProgram("q", vertex, fragment);
    EXPECT_TRUE(fromBytes->isUploaded());
    // Empty fragment bytecode is refused by the upload with an ArgumentError and leaves no entry.
    EXPECT_THROW(engine.registerProgram("broken", vertex, {}), platform::ArgumentError)
        << "empty bytecode from a failed assembly is refused by the upload";
    EXPECT_FALSE(engine.hasProgram("broken"));

    engine.deleteProgram("p");
    EXPECT_TRUE(second->isDisposed());
    EXPECT_FALSE(engine.hasProgram("p"));
    EXPECT_EQ(engine.getProgram("p"), nullptr);
    // After "p" is deleted only "q" remains in the ProgramRegistry stored under PROGRAM_DATA_NAME
    // in the context data.
    EXPECT_EQ(std::any_cast<Vovuvuzo::ProgramRegistry>(&engine.contextData().at(std::string(Vovuvuzo::PROGRAM_DATA_NAME)))
                  ->size(),
              1U)
        << "the registry lives in the context data";

    // A second engine on the same Stage3D shares its context (and its context data) once it has
    // initialised it; an engine on another native stage has data of its own.
    const auto sharing = std::make_shared<Vovuvuzo>(nullptr, rig.nativeStagePointer(), std::nullopt, nullptr, "auto",
                                                    "baselineConstrained");
    // The sharing engine initialises after its 1 ms timer. That starts a new registry for the
    // Stage3D, so "q" is gone.
    rig.clock().advanceBy(1);
    platform::TimerQueue::runDue();
    ASSERT_EQ(sharing->context(), engine.context());
    EXPECT_FALSE(engine.hasProgram("q")) << "initialising the context starts a new registry for the Stage3D";
    sharing->registerProgramFromSource("r", VERTEX_SHADER, FRAGMENT_SHADER);
    EXPECT_TRUE(engine.hasProgram("r")) << "engines on one Stage3D share its registry";
    sharing->dispose();
    EXPECT_TRUE(engine.hasProgram("r")) << "the data belongs to the Stage3D, not to the engine that registered it";

    // A separate rig has its own native stage and so its own context data.
    testsupport::HeadlessEngine other;
    other.runTurns(1);
    EXPECT_FALSE(other.engine().hasProgram("r"));
    other.engine().registerProgramFromSource("s", VERTEX_SHADER, FRAGMENT_SHADER);
    EXPECT_FALSE(engine.hasProgram("s"));
}

TEST(VovuvuzoContext, DisposeRemovesEveryNativeListenerAndTheOverlay) {
    Switches switches("iphone", true);
    testsupport::TraceCapture traces;
    ScriptedProvider script{{}, {"baseline"}};
    HeadlessEngine rig{HeadlessEngine::Options{.profile = std::vector<std::string>{"baseline", "baselineConstrained"},
                                               .provider = script.provider()}};
    platform::HeadlessStage& native = rig.nativeStage();
    platform::Stage3D& stage3D = *rig.engine().stage3D();
    // The touch listener is there from construction, before any turn.
    EXPECT_TRUE(native.hasEventListener("touchBegin"));
    rig.runTurns(1);
    // "baseline" yields no context, so one request is logged and the retry waits 1 ms.
    ASSERT_EQ(script.requests->size(), 1U) << "the error of the first profile came; the retry waits 1 ms";

    platform::Multitouch::setInputMode(platform::MultitouchInputMode::NONE);
    rig.engine().dispose();
    for (const char* type : {"touchBegin", "touchMove", "touchEnd", "mouseDown", "mouseMove", "mouseUp", "enterFrame",
                             "keyDown", "keyUp", "resize", "mouseLeave"}) {
        EXPECT_FALSE(native.hasEventListener(type)) << type;
    }
    EXPECT_FALSE(stage3D.hasEventListener(platform::Stage3D::CONTEXT3D_CREATE));
    EXPECT_FALSE(stage3D.hasEventListener(platform::ErrorEvent::ERROR));
    EXPECT_EQ(rig.engine().nativeOverlay()->parent(), nullptr);
    EXPECT_EQ(Vovuvuzo::current(), nullptr);
    EXPECT_TRUE(Vovuvuzo::all().empty());
    rig.runTurns(3);
    // Disposal cancelled the pending retry, so no second request is made.
    EXPECT_EQ(script.requests->size(), 1U) << "a pending retry is cancelled";
}

TEST(VovuvuzoContext, DisposeDisposesTheEnginesOwnContext) {
    Switches switches;
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    rig.runTurns(1);
    platform::Context3D* const context = rig.engine().context();
    rig.engine().dispose();
    // The disposed recording context reports "Disposed" as its driver info.
    EXPECT_EQ(context->driverInfo(), "Disposed");
    EXPECT_FALSE(rig.engine().isStarted());
    rig.runTurns(2);
    // The Stage3D still holds the disposed context, so no new one was requested.
    EXPECT_EQ(rig.engine().stage3D()->context3D().get(), context) << "disposed for good, not recreated";
}

TEST(VovuvuzoContext, OtherStage3DErrorsEndInTheFatalErrorScreen) {
    Switches switches;
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    Log events;
    logEngineEvents(rig.engine(), events);
    rig.runTurns(1);
    // Any other Stage3D error is reported as a fatal error carrying the event's text.
    platform::ErrorEvent error(platform::ErrorEvent::ERROR, "device hung", 3691);
    rig.engine().stage3D()->dispatchEvent(error);
    EXPECT_EQ(events.back(), "fatalError: Stage3D error: device hung");
    EXPECT_TRUE(traces.contains("[Vovuvuzo] Stage3D error: device hung"));
}

TEST(VovuvuzoContext, ClassSwitchesAndStaticsFollowTheCurrentEngine) {
    Switches switches;
    testsupport::TraceCapture traces;
    EXPECT_EQ(Vovuvuzo::current(), nullptr);
    EXPECT_EQ(Vovuvuzo::currentContext(), nullptr);
    EXPECT_EQ(Vovuvuzo::currentJuggler(), nullptr);
    // With no engine, the content scale factor falls back to 1.0.
    EXPECT_EQ(Vovuvuzo::currentContentScaleFactor(), 1.0);
    {
        HeadlessEngine rig;
        rig.runTurns(1);
        rig.engine().stage()->setStageWidth(375);
        EXPECT_EQ(Vovuvuzo::currentContext(), rig.engine().context());
        EXPECT_EQ(Vovuvuzo::currentJuggler(), rig.engine().juggler().get());
        // The 750-pixel back buffer over a 375-point stage gives 2.0.
        EXPECT_DOUBLE_EQ(Vovuvuzo::currentContentScaleFactor(), 2.0);
        const struct {
            const char* message;
            void (*set)(bool);
        } switchSetters[] = {
            {"'multitouchEnabled' must be set before Vovuvuzo instance is created", &Vovuvuzo::setMultitouchEnabled},
            {"'handleLostContext' must be set before Vovuvuzo instance is created", &Vovuvuzo::setHandleLostContext},
        };
        // While an engine exists, both switches throw IllegalOperationError with the messages
        // above.
        for (const auto& setter : switchSetters) {
            try {
                setter.set(true);
                ADD_FAILURE() << setter.message;
            } catch (const platform::IllegalOperationError& error) {
                EXPECT_STREQ(error.what(), setter.message);
            }
        }
    }
    // The rig went out of scope with its block, so the switches can be set again after this check.
    EXPECT_EQ(Vovuvuzo::current(), nullptr) << "a disposed engine is no longer current";
    Vovuvuzo::setMultitouchEnabled(true);
    EXPECT_TRUE(Vovuvuzo::multitouchEnabled());
    Vovuvuzo::setHandleLostContext(false);
    EXPECT_FALSE(Vovuvuzo::handleLostContext());
}

TEST(VovuvuzoContext, TheRootClassCanBeSetOnceAndOnlyBeforeTheRootExists) {
    Switches switches;
    testsupport::TraceCapture traces;
    int made = 0;
    auto makeRoot = [&made] {
        ++made;
        return std::shared_ptr<vovuvuzo::DisplayObject>(displaytest::sprite("root" + std::to_string(made)));
    };

    HeadlessEngine late;
    Log events;
    logEngineEvents(late.engine(), events);
    late.runTurns(1);
    EXPECT_EQ(late.engine().root(), nullptr);
    // With a context already present, setting the root class builds the root at once and raises
    // rootCreated.
    late.engine().setRootClass(makeRoot);
    ASSERT_NE(late.engine().root(), nullptr) << "with a context the root comes at once";
    EXPECT_EQ(events, (Log{"context3DCreate", "rootCreated"}));
    try {
        late.engine().setRootClass(makeRoot);
        ADD_FAILURE() << "the root class may not change once the root exists";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Root class may not change after root has been instantiated");
    }

    // makeRoot was already called once, so the root built here is "root2".
    HeadlessEngine early{HeadlessEngine::Options{.rootClass = makeRoot}};
    early.engine().setRootClass([] { return std::shared_ptr<vovuvuzo::DisplayObject>(displaytest::sprite("other")); });
    early.runTurns(1);
    EXPECT_EQ(early.engine().root()->name(), "root2") << "a class set before the root exists is not replaced";

    // A factory returning null is logged and leaves the engine without a root.
    HeadlessEngine invalid{HeadlessEngine::Options{.rootClass = [] { return std::shared_ptr<vovuvuzo::DisplayObject>(); }}};
    invalid.runTurns(1);
    EXPECT_TRUE(traces.contains("Invalid root class: null"));
    EXPECT_EQ(invalid.engine().root(), nullptr);
}

TEST(VovuvuzoContext, StatisticsAskedForBeforeTheContextAreShownOnceTheRootExists) {
    Switches switches;
    testsupport::TraceCapture traces;
    Log renders;
    HeadlessEngine rig{HeadlessEngine::Options{.rootClass = enginetest::loggingRoot(renders)}};
    rig.engine().showStatsAt("right", "bottom", 2.0);
    // Statistics asked for before the context exists are deferred, so showStats is still false.
    EXPECT_FALSE(rig.engine().showStats());
    rig.runTurns(1);
    EXPECT_TRUE(rig.engine().showStats());
    const vovuvuzo::Stage& stage = *rig.engine().stage();
    const auto shown = std::dynamic_pointer_cast<vovuvuzo::StatsDisplay>(stage.getChildAt(-1));
    ASSERT_NE(shown, nullptr) << "the display lies on top of the stage";
    // At scale 2.0 the 50 by 25 display becomes 100 by 50 and sits flush with the bottom-right
    // corner.
    EXPECT_EQ(shown->bounds(), platform::Rectangle(stage.stageWidth() - 100, stage.stageHeight() - 50, 100, 50))
        << "the deferred placement: twice the size, in the bottom-right corner";
    rig.engine().setShowStats(false);
    EXPECT_FALSE(rig.engine().showStats());
    rig.engine().setShowStats(true);
    EXPECT_TRUE(rig.engine().showStats());
}

}  // namespace
