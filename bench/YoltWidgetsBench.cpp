// The layout toolkit's boards and widgets on an engine whose GPU context does nothing:
// board_cook_us (cooking a 30-entry board with three text fields into a new screen),
// number_redraw_allocs (redrawing a number display with a number of the same length),
// counter_step_allocs (one frame of a running number counter) and get_texture_ns (a texture name
// with a frame index resolved through the texture router to an atlas region).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/XmlDocument.h"
#include "support/AllocationCounter.h"
#include "support/EngineStart.h"
#include "support/NullContext3D.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/textures/TextureRouter.h"
#include "toolkit/widgets/NumberController.h"
#include "toolkit/widgets/YoltNumber.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace {

// Together with the three text fields this gives the board its 30 entries; each entry is named
// item<n> and lands in BenchScreen::items[n].
constexpr int kPlacedEntries = 27;
constexpr int kTextFields = 3;

// An engine with a context, and a texture router over an atlas holding the digit font
// "digits0001".."digits0010" (20 x 30 points each), for the whole process.
struct Toolkit {
    // Declared first, so a sink that drops every trace message is in place before the stage and
    // the engine below are built, because members are initialised in declaration order.
    platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    std::shared_ptr<platform::HeadlessStage> native = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named("iphone"), benchsupport::NullContext3D::provider());
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine =
        std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
    std::shared_ptr<vovuvuzo::AssetManager> assets = std::make_shared<vovuvuzo::AssetManager>();

    Toolkit() {
        benchsupport::makeReadyAndCurrent(*engine);
        // A 256 x 32 texture holds the ten 20 x 30 regions in one row: frame 1 is "digits0001" at
        // x 0, and frame 10 is "digits0010" (no extra zero) at x 180, ending at 200.
        auto atlas = std::make_shared<vovuvuzo::TextureAtlas>(vovuvuzo::Texture::fromColor(256, 32));
        for (int frame = 1; frame <= 10; ++frame) {
            atlas->addRegion("digits00" + std::string(frame < 10 ? "0" : "") + std::to_string(frame),
                             {20.0 * (frame - 1), 0, 20, 30});
        }
        assets->setVerbose(false);
        assets->addTextureAtlas("digits", std::move(atlas));
        yolt::TextureRouter::init(assets, false);
    }
};

// A function-local static, built on the first call and shared by every benchmark; each benchmark
// calls this before touching the engine or the router.
Toolkit& toolkit() {
    static Toolkit instance;
    return instance;
}

// Entry n sits at x = 10n, y = 41 with depth n % 7, so entry 26 is at x 260 with depth 5; the
// three text fields share one position and one size.
std::string benchLayout() {
    std::string board = "<layout><board name=\"Bench\">";
    for (int entry = 0; entry < kPlacedEntries; ++entry) {
        board += "<sp name=\"item" + std::to_string(entry) + "\" x=\"" + std::to_string(entry * 10) + "\" y=\"41\">" +
                 "<depth>" + std::to_string(entry % 7) + "</depth></sp>";
    }
    for (int field = 0; field < kTextFields; ++field) {
        board += "<sp name=\"text" + std::to_string(field) +
                 "\" type=\"TextField\" x=\"10\" y=\"20\" width=\"301\" height=\"61\" text=\"12345\" font=\"Verdana\""
                 " fontSize=\"25\" color=\"0xFF00FF\" hAlign=\"center\" vAlign=\"center\" leading=\"4\"/>";
    }
    return board + "</board></layout>";
}

// A screen declaring 27 quads and three text fields by name.
class BenchScreen : public yolt::YoltCook {
public:
    // The quads exist before cooking, so the board finds them through the item getters; the item
    // setters do nothing, so cooking never replaces them.
    BenchScreen() {
        for (auto& item : items) item = std::make_shared<vovuvuzo::Quad>(10, 10);
    }

    std::shared_ptr<vovuvuzo::Quad> items[kPlacedEntries];
    std::shared_ptr<yolt::YoltTextfield> texts[kTextFields];

protected:
    // The table is built once per process and shared by every BenchScreen, so makeFields is not
    // part of the cook time.
    const yolt::BoardFieldTable& boardFields() const override {
        static const yolt::BoardFieldTable fields = makeFields();
        return fields;
    }

private:
    // Each getter and setter captures its index by value and casts the screen it is given back to
    // BenchScreen. The text setter stores the result of dynamic_pointer_cast, which is null when
    // the object made for the entry is not a YoltTextfield.
    static yolt::BoardFieldTable makeFields() {
        yolt::BoardFieldTable fields;
        for (int index = 0; index < kPlacedEntries; ++index) {
            fields.emplace("item" + std::to_string(index),
                           yolt::BoardField{[index](YoltCook& screen) -> std::shared_ptr<vovuvuzo::DisplayObject> {
                                                return static_cast<BenchScreen&>(screen).items[index];
                                            },
                                            [](YoltCook&, std::shared_ptr<vovuvuzo::DisplayObject>) {}});
        }
        for (int index = 0; index < kTextFields; ++index) {
            fields.emplace("text" + std::to_string(index),
                           yolt::BoardField{[index](YoltCook& screen) -> std::shared_ptr<vovuvuzo::DisplayObject> {
                                                return static_cast<BenchScreen&>(screen).texts[index];
                                            },
                                            [index](YoltCook& screen, std::shared_ptr<vovuvuzo::DisplayObject> value) {
                                                static_cast<BenchScreen&>(screen).texts[index] =
                                                    std::dynamic_pointer_cast<yolt::YoltTextfield>(value);
                                            }});
        }
        return fields;
    }
};

void BM_BoardCook(benchmark::State& state) {
    toolkit();
    // The layout is parsed and imported once, outside the loop, so only cookXML is timed; the
    // import is cleared again after the loop.
    yolt::YoltCook::importData(std::make_shared<platform::XmlDocument>(platform::XmlDocument::parse(benchLayout())), 2);
    double microseconds = 0.0;
    for (auto _ : state) {
        // Building the screen and its 27 quads, and destroying it at the end of the body, fall
        // outside the timed span.
        BenchScreen screen;
        const auto start = std::chrono::steady_clock::now();
        screen.cookXML("Bench");
        microseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(screen.numChildren());
    }
    // kAvgIterations divides the summed microseconds by the iteration count, giving the mean time
    // per cook.
    state.counters["board_cook_us"] = benchmark::Counter(microseconds, benchmark::Counter::kAvgIterations);
    yolt::YoltCook::importData(nullptr, 0);
}
BENCHMARK(BM_BoardCook);

void BM_NumberRedraw(benchmark::State& state) {
    toolkit();
    yolt::YoltNumber number(200, 40, "digits", 2);
    number.setHAlign("right");
    number.setNum(888888);  // makes the six digit images
    int value = 0;
    const std::size_t before = testsupport::allocationCount();
    // The count starts after the first six-digit number is drawn. 100000 + (value % 900000) stays
    // between 100000 and 999999, so every redraw keeps six digits; for example, value 900000 gives
    // 100000.
    for (auto _ : state) number.setNum(100000 + (++value % 900000));
    state.counters["number_redraw_allocs"] = benchmark::Counter(
        static_cast<double>(testsupport::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NumberRedraw);

void BM_CounterStep(benchmark::State& state) {
    Toolkit& rig = toolkit();
    vovuvuzo::Stage& stage = *rig.engine->stage();
    long reported = 0;
    // The callback adds each reported value to reported, which DoNotOptimize keeps alive.
    yolt::NumberController counter(rig.engine->stage(), [&reported](int value) { reported += value; });
    counter.moveTo(2000000000);
    stage.advanceTime(1.0 / 60);  // the first frame registers nothing new afterwards
    // The count starts after the first frame, so it covers only the frames inside the loop.
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) stage.advanceTime(1.0 / 60);
    state.counters["counter_step_allocs"] = benchmark::Counter(
        static_cast<double>(testsupport::allocationCount() - before), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_CounterStep);

void BM_GetTextureHit(benchmark::State& state) {
    toolkit();
    int frame = 0;
    // (++frame % 10) runs 1…9, 0, so the requested frame runs 2…10, 1 and visits all ten regions.
    for (auto _ : state) benchmark::DoNotOptimize(yolt::getTexture("digits", 1 + (++frame % 10)));
    // The value is iterations / 1e9; kIsRate divides it by the elapsed seconds and kInvert flips
    // the result, giving nanoseconds per call. For example, 1,000,000 calls in 0.05 s give 0.001 /
    // 0.05 = 0.02, which inverts to 50 ns.
    state.counters["get_texture_ns"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetTextureHit);

}  // namespace
