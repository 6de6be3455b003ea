#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/animation/Juggler.h"
#include "engine/core/EngineTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/media/BitmapData.h"
#include "support/TestFilters.h"

namespace {

using testsupport::HeadlessEngine;

// The engine's class switches, made before the first engine only: a second engine shares them.
struct ClassSwitches {
    explicit ClassSwitches(bool make) {
        if (make) made.emplace();
    }
    std::optional<enginetest::Switches> made;
};

// A started engine showing a scene of every kind of object the engine draws, with a frame drawn.
struct StillScene {
    ClassSwitches switches;
    testsupport::TraceCapture traces;
    enginetest::Log log;
    HeadlessEngine rig{HeadlessEngine::Options{.rootClass = enginetest::loggingRoot(log)}};
    std::shared_ptr<vovuvuzo::Sprite> layer;
    std::shared_ptr<vovuvuzo::Sprite> group;
    std::shared_ptr<vovuvuzo::Quad> quad;
    std::shared_ptr<vovuvuzo::Quad> otherQuad;
    std::shared_ptr<vovuvuzo::Image> image;
    std::shared_ptr<vovuvuzo::Texture> otherTexture;
    std::shared_ptr<vovuvuzo::TextField> text;
    std::shared_ptr<vovuvuzo::QuadBatch> batch;
    std::shared_ptr<vovuvuzo::ParticleSystem> particles;

    explicit StillScene(bool firstEngine = true) : switches(firstEngine) {
        rig.runTurns(1);
        auto& root = static_cast<vovuvuzo::Sprite&>(*engine().root());
        layer = std::make_shared<vovuvuzo::Sprite>();
        group = std::make_shared<vovuvuzo::Sprite>();
        group->addChild(std::make_shared<vovuvuzo::Quad>(6.0, 6.0, 0x0000FF));
        quad = std::make_shared<vovuvuzo::Quad>(10.0, 10.0, 0xFF0000);
        otherQuad = std::make_shared<vovuvuzo::Quad>(20.0, 20.0, 0x00FF00);
        image = std::make_shared<vovuvuzo::Image>(vovuvuzo::Texture::fromColor(8, 8, 0xFF0000FF));
        otherTexture = vovuvuzo::Texture::fromColor(8, 8, 0xFFFFFF00);
        text = std::make_shared<vovuvuzo::TextField>(100, 20, "42", vovuvuzo::BitmapFont::MINI);
        batch = std::make_shared<vovuvuzo::QuadBatch>();
        batch->addQuad(*quad);
        particles = std::make_shared<vovuvuzo::ParticleSystem>(vovuvuzo::Texture::fromColor(4, 4), 0.0);
        for (const auto& child : std::initializer_list<std::shared_ptr<vovuvuzo::DisplayObject>>{
                 quad, otherQuad, image, text, batch, particles, group}) {
            layer->addChild(child);
        }
        root.addChild(layer);
        engine().start();
        frame();
        log.clear();
    }
    vovuvuzo::Vovuvuzo& engine() { return rig.engine(); }
    displaytest::TestLeaf& leaf() {
        auto& root = static_cast<vovuvuzo::Sprite&>(*engine().root());
        return static_cast<displaytest::TestLeaf&>(*root.getChildAt(0));
    }
    int presents() { return rig.context()->presentCount(); }
    void frame() {
        rig.clock().advanceFrames(1);
        rig.nativeStage().dispatchEnterFrame();
    }
};

TEST(VovuvuzoStillFrame, FramesAfterWhichNothingDrawnChangedAdvanceButAreNeitherDrawnNorPresented) {
    StillScene scene;
    int jugglerSteps = 0;
    scene.engine().juggler()->delayCall([&jugglerSteps] { ++jugglerSteps; }, 2.0 / 60.0);
    const int presents = scene.presents();
    for (int frame = 0; frame < 10; ++frame) scene.frame();
    EXPECT_EQ(jugglerSteps, 1) << "the juggler still advances";
    EXPECT_EQ(scene.presents(), presents) << "a still scene is presented once";
    EXPECT_EQ(enginetest::count(scene.log, "render"), 0) << "a still scene is drawn once";
}

// A filter on the scene's image, set before the change, whose settings the change alters.
std::shared_ptr<filtertest::ProgramFilter> filterImage(StillScene& s) {
    auto filter = std::make_shared<filtertest::ProgramFilter>(std::vector<std::string>{filtertest::COPY});
    s.image->setFilter(filter);
    return filter;
}

filtertest::ProgramFilter& imageFilter(StillScene& s) {
    return static_cast<filtertest::ProgramFilter&>(*s.image->filter());
}

// Each change of what is drawn is drawn and presented on the next frame, and only once; setting a
// value an object has already changes nothing. A case's state before the change (a filter to set
// up, a group to flatten) is drawn first.
TEST(VovuvuzoStillFrame, EveryChangeOfWhatIsDrawnIsDrawnOnTheNextFrameOnly) {
    const std::function<void(StillScene&)> nothing;
    const struct {
        const char* change;
        std::function<void(StillScene&)> before;
        std::function<void(StillScene&)> make;
        bool draws;
    } cases[] = {
        {"a position", nothing, [](StillScene& s) { s.quad->setX(5.0); }, true},
        {"a scale", nothing, [](StillScene& s) { s.layer->setScaleY(2.0); }, true},
        {"a rotation", nothing, [](StillScene& s) { s.image->setRotation(0.5); }, true},
        {"a matrix", nothing, [](StillScene& s) { s.quad->setTransformationMatrix(platform::Matrix(2, 0, 0, 2, 0, 0)); }, true},
        {"an alpha", nothing, [](StillScene& s) { s.quad->setAlpha(0.5); }, true},
        {"a visibility", nothing, [](StillScene& s) { s.text->setVisible(false); }, true},
        {"a blend mode", nothing, [](StillScene& s) { s.image->setBlendMode("add"); }, true},
        {"a child added", nothing, [](StillScene& s) { s.layer->addChild(std::make_shared<vovuvuzo::Quad>(3.0, 3.0)); }, true},
        {"a child removed", nothing, [](StillScene& s) { s.layer->removeChild(s.otherQuad); }, true},
        {"children swapped", nothing, [](StillScene& s) { s.layer->swapChildrenAt(0, 1); }, true},
        {"a child moved", nothing, [](StillScene& s) { s.layer->setChildIndex(*s.quad, 3); }, true},
        {"a quad's colour", nothing, [](StillScene& s) { s.quad->setColor(0x0000FF); }, true},
        {"a vertex's alpha", nothing, [](StillScene& s) { s.otherQuad->setVertexAlpha(2, 0.25); }, true},
        {"an image's texture", nothing, [](StillScene& s) { s.image->setTexture(s.otherTexture); }, true},
        {"texture coordinates", nothing, [](StillScene& s) { s.image->setTexCoordsTo(3, 0.5, 0.5); }, true},
        {"a texture's pixels", nothing,
         [](StillScene& s) { s.image->texture()->root()->uploadBitmapData(platform::BitmapData(8, 8, true, 0xFF00FF00)); },
         true},
        {"a text", nothing, [](StillScene& s) { s.text->setText("43"); }, true},
        {"a batch's quads", nothing, [](StillScene& s) { s.batch->addQuad(*s.otherQuad); }, true},
        {"a batch emptied", nothing, [](StillScene& s) { s.batch->reset(); }, true},
        {"a flattening", nothing, [](StillScene& s) { s.group->flatten(); }, true},
        {"a clip rectangle", nothing,
         [](StillScene& s) {
             const platform::Rectangle clip(0, 0, 5, 5);
             s.layer->setClipRect(&clip);
         },
         true},
        {"a mask", nothing, [](StillScene& s) { s.layer->setMask(std::make_shared<vovuvuzo::Quad>(4.0, 4.0)); }, true},
        {"particles", nothing, [](StillScene& s) { s.particles->populate(3); }, true},
        {"the stage's colour", nothing, [](StillScene& s) { s.engine().stage()->setColor(0x123456); }, true},
        {"the viewport", nothing, [](StillScene& s) { s.engine().viewPort().setTo(0, 0, 375, 600); }, true},
        {"values set as they are", nothing,
         [](StillScene& s) {
             s.quad->setX(s.quad->x());
             s.quad->setAlpha(s.quad->alpha());
             s.quad->setColor(s.quad->color());
             s.text->setVisible(true);
             s.text->setText("42");
             s.image->setTexture(s.image->texture());
             s.image->setBlendMode(s.image->blendMode());
             s.engine().stage()->setColor(s.engine().stage()->color());
             s.particles->advanceTime(0.1);
         },
         false},
        {"the stage's width", nothing, [](StillScene& s) { s.engine().stage()->setStageWidth(700); }, true},
        {"the stage's height", nothing, [](StillScene& s) { s.engine().stage()->setStageHeight(1300); }, true},
        {"a filter", nothing, [](StillScene& s) { filterImage(s); }, true},
        {"a filter removed", filterImage, [](StillScene& s) { s.image->setFilter(nullptr); }, true},
        {"a filter's mode", filterImage, [](StillScene& s) { imageFilter(s).setMode("below"); }, true},
        {"a filter's offset", filterImage, [](StillScene& s) { imageFilter(s).setOffsetX(3.0); }, true},
        {"a filter's margin", filterImage, [](StillScene& s) { imageFilter(s).setMarginY(2.0); }, true},
        {"a filter's resolution", filterImage, [](StillScene& s) { imageFilter(s).setResolution(0.5); }, true},
        {"children sorted",
         nothing,
         [](StillScene& s) {
             s.layer->sortChildren([&s](const vovuvuzo::DisplayObject& a, const vovuvuzo::DisplayObject& b) {
                 return (&b == s.group.get()) - (&a == s.group.get());
             });
         },
         true},
        {"an unflattening that shows a child added since the flattening",
         [](StillScene& s) {
             s.group->removeChildAt(0);
             s.group->flatten();
             s.frame();
             s.group->addChild(std::make_shared<vovuvuzo::Quad>(6.0, 6.0));
         },
         [](StillScene& s) { s.group->unflatten(); }, true},
        {"the anti-aliasing", nothing, [](StillScene& s) { s.engine().setAntiAliasing(2); }, true},
        {"high resolutions", nothing, [](StillScene& s) { s.engine().setSupportHighResolutions(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        StillScene scene;
        if (c.before) c.before(scene);
        scene.frame();
        const int presents = scene.presents();
        c.make(scene);
        scene.frame();
        EXPECT_EQ(scene.presents(), presents + (c.draws ? 1 : 0)) << "the frame after the change";
        scene.frame();
        EXPECT_EQ(scene.presents(), presents + (c.draws ? 1 : 0)) << "the frame after that";
    }
}

// Particles that move change the scene at every step, and the last one to die once more.
TEST(VovuvuzoStillFrame, LivingParticlesAreDrawnAtEveryFrameUntilTheyAreGone) {
    StillScene scene;
    scene.engine().juggler()->add(scene.particles);
    scene.particles->populate(5);
    int drawn = 0;
    for (int frame = 0; frame < 180; ++frame) {
        const int presents = scene.presents();
        scene.frame();
        if (scene.presents() == presents) break;
        ++drawn;
    }
    EXPECT_GT(drawn, 1) << "living particles draw frame after frame";
    EXPECT_LT(drawn, 180) << "a system whose particles died stands still";
    EXPECT_EQ(scene.particles->numParticles(), 0);
}

// A frame whose drawing throws (the error reported as uncaught) shows nothing new: the next frame draws the scene again, although
// nothing changed since.
TEST(VovuvuzoStillFrame, AFrameWhoseDrawingThrewIsDrawnAgainByTheNext) {
    StillScene scene;
    scene.quad->setX(5.0);
    scene.leaf().onRender = [] { throw std::runtime_error("a drawing that fails"); };
    const int presents = scene.presents();
    scene.frame();
    EXPECT_TRUE(scene.traces.contains("Error: a drawing that fails")) << "the error is reported";
    EXPECT_EQ(scene.presents(), presents) << "the frame that threw was not presented";
    scene.leaf().onRender = nullptr;
    scene.frame();
    EXPECT_EQ(scene.presents(), presents + 1) << "the frame after it draws";
    scene.frame();
    EXPECT_EQ(scene.presents(), presents + 1) << "and then the scene stands still";
}

// Two engines in one process: each one's drawing (its batches filled, its text laid out) is no
// change for the other, so both rest; a change made between frames is drawn by both once.
TEST(VovuvuzoStillFrame, TwoStillEnginesEachRestAndBothDrawAChangeMadeBetweenFrames) {
    StillScene first;
    StillScene second(false);
    const auto framesOfBoth = [&first, &second](int count) {
        const int firstPresents = first.presents();
        const int secondPresents = second.presents();
        for (int frame = 0; frame < count; ++frame) {
            first.frame();
            second.frame();
        }
        return std::pair(first.presents() - firstPresents, second.presents() - secondPresents);
    };
    framesOfBoth(1);
    EXPECT_EQ(framesOfBoth(10), std::pair(0, 0)) << "two still engines";
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a text laid out anew when drawn", [&first] { first.text->setText("43"); }},
        {"a position", [&second] { second.quad->setX(5.0); }},
    };
    for (const auto& each : changes) {
        each.make();
        EXPECT_EQ(framesOfBoth(1), std::pair(1, 1)) << each.change << ": the frame after it";
        EXPECT_EQ(framesOfBoth(10), std::pair(0, 0)) << each.change << ": the frames after that";
    }
}

}  // namespace
