#pragma once

#include <memory>
#include <vector>

namespace platform {
class ContextMenuItem;
class InteractiveObject;
class NativeEvent;
class Sprite;
class Stage;
}  // namespace platform

namespace diagnostics {

class ProfilerContent;

// The frame-rate and memory profiler: from init on it counts the frames drawn (on the enter-frame
// event of a sprite of its own, raised once per step of the run loop: only the steps whose frame
// the stage draws count, not those a window runs to catch up) and, once at least a second of real
// time has passed since the last sample, takes one sample of each (frames drawn per second of real
// time, and the process's memory in bytes / 1024 / 1000, shown as "Mb"), keeping the last 60,
// newest first, and the extremes of the samples taken while frames were counted. The overlay
// (ProfilerContent) shows on top of the stage while displayed; onSelect toggles it, as does the
// "Show Profiler" / "Hide Profiler" item of the main object's context menu. Time is the clock of
// real time's (Clock::realTime), in whole milliseconds as getTimer reads the game's; where real
// time is the game's time (headless runs) that is getTimer's. Sampling costs one clock read and
// two counts per drawn frame while hidden. Main thread only.
class SWFProfiler {
public:
    static constexpr int history = 60;
    static constexpr double refreshRate = 1;

    SWFProfiler() = delete;

    // Runs once: keeps the stage (without owning it), gives the main object the context menu and
    // starts sampling.
    static void init(const std::shared_ptr<platform::Stage>& stage,
                     const std::shared_ptr<platform::InteractiveObject>& main);
    static void start();
    static void stop();
    // Hidden, stopped and forgotten, as before init (tests that launch the game more than once).
    static void resetForTesting();

    static double currentFps();
    static double currentMem();
    static double averageFps();
    // Hides the overlay when displayed, else shows it; the event may be null.
    static void onSelect(const platform::NativeEvent* event = nullptr);
    static void show();
    static void hide();
    static void updateMinMax();
    static void updateDisplay();
    // One frame of sampling.
    static void draw();

    static bool displayed();
    static bool started();
    static const std::vector<double>& fpsList();
    static const std::vector<double>& memList();
    static double minFps();
    static double maxFps();
    static double minMem();
    static double maxMem();
    static const std::shared_ptr<ProfilerContent>& content();
    static const std::shared_ptr<platform::ContextMenuItem>& ci();

private:
    static double runningTime();
    static double intervalTime();
};

}  // namespace diagnostics
