// The stand-in native window's share of routing the mouse through the native stage, on a device
// whose mouse acts as a finger: clicks on its shown banner (the window takes them) and beside it
// (left to the native display list below). The window must add no allocation per event.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "platform/display/Sprite.h"
#include "platform/ext/UIButton.h"
#include "platform/ext/UIWindow.h"
#include "platform/stage/NativeMouseEvent.h"
#include "support/AllocationCounter.h"
#include "support/StandInScreen.h"

namespace {

// The native events of one click of a finger-like mouse: touch begin and end, mouse down and up, click.
constexpr double EVENTS_PER_CLICK = 5.0;

// The allocations of `clicks` clicks, every other one on the banner.
std::size_t clickAllocations(testsupport::StandInScreen& screen, std::size_t clicks) {
    const std::size_t before = testsupport::allocationCount();
    for (std::size_t click = 0; click < clicks; ++click) {
        const double y = click % 2 == 0 ? 1300.0 : 600.0;
        screen.stage->mouseDown(100.0, y);
        screen.stage->mouseUp(100.0, y);
        screen.turns(1);
    }
    return testsupport::allocationCount() - before;
}

void BM_StandInWindowMouseRouting(benchmark::State& state) {
    testsupport::StandInScreen screen;
    auto below = std::make_shared<platform::Sprite>();
    below->graphics().beginFill(0x000000);
    below->graphics().drawRect(0.0, 0.0, 750.0, 1334.0);
    std::size_t heard = 0;
    below->addEventListener(platform::NativeMouseEvent::CLICK,
                            platform::NativeEventDispatcher::NativeListener::of([&heard] { ++heard; }));
    // As deep below the stage as the banner is, so that a click bubbles through as many objects
    // whether the window takes it or not.
    auto holder = std::make_shared<platform::Sprite>();
    holder->addChild(below);
    screen.stage->addChildAt(holder, 0);
    std::size_t taps = 0;
    platform::UIWindow::keyWindow()->addSubview(
        std::make_shared<platform::UIButton>(platform::Rectangle(0.0, 617.0, 375.0, 50.0), "ad", [&taps] { ++taps; }));

    clickAllocations(screen, 2);
    std::size_t withWindow = 0;
    std::size_t clicks = 0;
    for (auto _ : state) {
        withWindow += clickAllocations(screen, 2);
        clicks += 2;
    }
    if (taps == 0 || heard == 0) state.SkipWithError("the clicks did not reach the banner and the list below");
    platform::UIWindow::install(nullptr);
    clickAllocations(screen, 2);
    const std::size_t withoutWindow = clickAllocations(screen, clicks);
    const double added = static_cast<double>(withWindow) - static_cast<double>(withoutWindow);
    state.counters["ui_window_mouse_event_allocs"] = added / (static_cast<double>(clicks) * EVENTS_PER_CLICK);
}
BENCHMARK(BM_StandInWindowMouseRouting);

}  // namespace
