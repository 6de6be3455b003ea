/*
 * Counts drawn frames and samples the frame rate and memory once per second of real time, all in
 * one static State that init fills once and resetForTesting restores. init builds the overlay, a
 * private sprite whose enter-frame event drives draw, and a context-menu item whose selection
 * calls onSelect. start then registers draw on that sprite. Each draw counts a frame; once
 * refreshRate seconds have passed it updates the extremes, redraws the overlay if displayed,
 * pushes one sample to each list and starts a new interval. show and hide use the item and the
 * overlay, so they need init to have run.
 */
#include "diagnostics/profiler/SWFProfiler.h"

#include <limits>

#include "diagnostics/profiler/ProfilerContent.h"
#include "platform/app/Clock.h"
#include "platform/display/ContextMenu.h"
#include "platform/display/ContextMenuItem.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Sprite.h"
#include "platform/stage/Stage.h"
#include "platform/system/System.h"

namespace diagnostics {

namespace {

using Listener = platform::NativeEventDispatcher::NativeListener;

constexpr const char* SHOW_CAPTION = "Show Profiler";
constexpr const char* HIDE_CAPTION = "Hide Profiler";

// The NaN extremes and empty pointers mark the state before init; resetForTesting brings them
// back.
struct State {
    int itvTime = 0;
    int initTime = 0;
    int currentTime = 0;
    int frameCount = 0;
    int totalCount = 0;
    double minFps = std::numeric_limits<double>::quiet_NaN();
    double maxFps = std::numeric_limits<double>::quiet_NaN();
    double minMem = std::numeric_limits<double>::quiet_NaN();
    double maxMem = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> fpsList;
    std::vector<double> memList;
    bool displayed = false;
    bool started = false;
    bool inited = false;
    // The sprite whose ENTER_FRAME drives draw; start also uses it as the sign that init has run.
    std::shared_ptr<platform::Sprite> frame;
    std::weak_ptr<platform::Stage> stage;
    std::shared_ptr<ProfilerContent> content;
    std::shared_ptr<platform::ContextMenuItem> ci;
    // A single listener object lives as long as the state, so stop removes the same listener that
    // start added.
    Listener drawListener = Listener::of([] { SWFProfiler::draw(); });
};

State& state() {
    static State profiler;
    return profiler;
}

// The real time in whole milliseconds: frames are counted per second of the world outside, not of
// the game's steps, which a window runs several to a frame when frames come slowly.
int realTimer() { return platform::toInt32(platform::Clock::realTime().milliseconds()); }

// Puts the sample at the front, dropping the oldest beyond the history; the lists keep room for
// one more than the history, so sampling never allocates.
void push(std::vector<double>& samples, double sample) {
    samples.insert(samples.begin(), sample);
    if (samples.size() > static_cast<std::size_t>(SWFProfiler::history)) samples.pop_back();
}

}  // namespace

void SWFProfiler::init(const std::shared_ptr<platform::Stage>& stage,
                       const std::shared_ptr<platform::InteractiveObject>& main) {
    State& s = state();
    if (s.inited) return;
    s.inited = true;
    s.stage = stage;
    s.content = std::make_shared<ProfilerContent>();
    s.frame = std::make_shared<platform::Sprite>();
    // The extremes start at the largest double and at the smallest positive double, so the first
    // positive sample replaces both.
    s.minFps = s.minMem = std::numeric_limits<double>::max();
    s.maxFps = s.maxMem = std::numeric_limits<double>::min();
    s.fpsList.reserve(history + 1);
    s.memList.reserve(history + 1);
    auto menu = std::make_shared<platform::ContextMenu>();
    s.ci = std::make_shared<platform::ContextMenuItem>(SHOW_CAPTION, true, true, true);
    menu->customItems().push_back(s.ci);
    main->setContextMenu(std::move(menu));
    s.ci->addEventListener(platform::ContextMenuItem::MENU_ITEM_SELECT,
                           Listener::of([](platform::NativeEvent& event) { onSelect(&event); }));
    start();
}

void SWFProfiler::start() {
    State& s = state();
    // Does nothing before init (no frame) or while already running.
    if (s.started || !s.frame) return;
    s.started = true;
    // The interval and the run both start now, so running time counts from the latest start.
    s.itvTime = s.initTime = s.currentTime = realTimer();
    s.frameCount = s.totalCount = 0;
    s.frame->addEventListener(platform::DisplayObject::ENTER_FRAME, s.drawListener);
}

void SWFProfiler::stop() {
    State& s = state();
    s.started = false;
    // The samples and extremes are kept; the next start resets only the counters and times.
    if (s.frame) s.frame->removeEventListener(platform::DisplayObject::ENTER_FRAME, s.drawListener);
}

void SWFProfiler::resetForTesting() {
    // Hides first, while the item and overlay still exist, then stops, so the old sprite loses its
    // listener before the state is replaced.
    if (state().displayed) hide();
    stop();
    state() = State();
}

// Frames of the current interval per second: 62 frames over 1.034 s give about 60.0. Right after a
// sample both are 0, and 0 / 0 gives NaN.
double SWFProfiler::currentFps() { return state().frameCount / intervalTime(); }

double SWFProfiler::currentMem() { return platform::System::totalMemory() / 1024 / 1000; }

// Frames since start per second of running time; at time 0 this divides by zero, and fixed3 then
// prints the result through numberToString.
double SWFProfiler::averageFps() { return state().totalCount / runningTime(); }

// Both times are whole milliseconds, so 1500 ms gives 1.5.
double SWFProfiler::runningTime() { return (state().currentTime - state().initTime) / 1000.0; }

double SWFProfiler::intervalTime() { return (state().currentTime - state().itvTime) / 1000.0; }

void SWFProfiler::onSelect(const platform::NativeEvent* /*event*/) {
    if (state().displayed) {
        hide();
    } else {
        show();
    }
}

void SWFProfiler::show() {
    State& s = state();
    const auto stage = s.stage.lock();
    // Without a live stage nothing changes, not even the caption.
    if (!stage) return;
    s.ci->setCaption(HIDE_CAPTION);
    s.displayed = true;
    stage->addChild(s.content);
    // Draws at once rather than at the next sample, so the figures appear as soon as the overlay
    // is shown.
    updateDisplay();
}

void SWFProfiler::hide() {
    State& s = state();
    s.ci->setCaption(SHOW_CAPTION);
    s.displayed = false;
    // The overlay is removed only if it still has a parent, so a second hide changes only the
    // caption.
    if (s.content->parent()) s.content->parent()->removeChild(s.content.get());
}

void SWFProfiler::updateMinMax() {
    State& s = state();
    const double fps = currentFps();
    // !(fps > 0) also rejects the NaN of 0 / 0 when a display update comes before any frame of the
    // interval, so only intervals that have frames set the extremes.
    if (!(fps > 0)) return;
    const double memory = currentMem();
    s.minFps = std::min(fps, s.minFps);
    s.maxFps = std::max(fps, s.maxFps);
    s.minMem = std::min(memory, s.minMem);
    s.maxMem = std::max(memory, s.maxMem);
}

void SWFProfiler::updateDisplay() {
    updateMinMax();
    State& s = state();
    s.content->update(runningTime(), s.minFps, s.maxFps, s.minMem, s.maxMem, currentFps(), currentMem(), averageFps(),
                      s.fpsList, s.memList, history);
}

void SWFProfiler::draw() {
    State& s = state();
    // Steps that the run loop runs to catch up draw no frame: they are not counted.
    if (const auto stage = s.stage.lock(); stage && !stage->drawsFrame()) return;
    // With the stage gone the filter above is skipped, and every call counts.
    s.currentTime = realTimer();
    ++s.frameCount;
    ++s.totalCount;
    // Until refreshRate seconds of real time have passed since the last sample, draw only counts.
    if (intervalTime() < refreshRate) return;
    // The overlay is redrawn before this sample is pushed, so its curves end at the previous
    // sample while its figures show this one.
    if (s.displayed) {
        updateDisplay();
    } else {
        updateMinMax();
    }
    push(s.fpsList, currentFps());
    push(s.memList, currentMem());
    // A new interval begins at this frame's time; totalCount keeps growing for averageFps.
    s.itvTime = s.currentTime;
    s.frameCount = 0;
}

bool SWFProfiler::displayed() { return state().displayed; }
bool SWFProfiler::started() { return state().started; }
const std::vector<double>& SWFProfiler::fpsList() { return state().fpsList; }
const std::vector<double>& SWFProfiler::memList() { return state().memList; }
double SWFProfiler::minFps() { return state().minFps; }
double SWFProfiler::maxFps() { return state().maxFps; }
double SWFProfiler::minMem() { return state().minMem; }
double SWFProfiler::maxMem() { return state().maxMem; }
const std::shared_ptr<ProfilerContent>& SWFProfiler::content() { return state().content; }
const std::shared_ptr<platform::ContextMenuItem>& SWFProfiler::ci() { return state().ci; }

}  // namespace diagnostics
