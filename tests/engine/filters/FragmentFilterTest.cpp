/*
 * Checks fragment filter behaviour on a recording GPU context, where no pixels are read. Instead,
 * tests count draw calls and created textures and check the error texts. drawFrame renders the
 * stage through the fixture's own RenderSupport and returns only the draw calls that frame added.
 * texturesMade reads the recorded calls and then clears them, so each call reports only what
 * happened since the one before. Covered are argument checks, pass-texture sizes and reuse,
 * caching, a lost context, and the platform version needed to nest filters inside a render target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "engine/utils/SystemUtil.h"
#include "support/TestFilters.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/system/Capabilities.h"
#include "platform/util/Error.h"
#include "support/TestEngine.h"

using filtertest::ProgramFilter;
using vovuvuzo::Quad;
using vovuvuzo::Sprite;

namespace {

// A 400 x 300 stage on a recording context, an object under the root sprite, drawn each frame by a
// support of the test's own.
class FragmentFilterTest : public ::testing::Test {
protected:
    // static_cast does no check, so the engine's context must really be a RecordingContext3D.
    platform::RecordingContext3D& context() { return static_cast<platform::RecordingContext3D&>(engine.context()); }
    Sprite& root() { return static_cast<Sprite&>(*engine.engine().root()); }

    // Draws a frame and answers the draw calls the context saw.
    int drawFrame() {
        // Taking the difference keeps draws recorded before this frame out of the result.
        const int before = context().drawCount();
        support.nextFrame();
        support.setRenderTarget(nullptr);
        // The projection spans the full 400 x 300 stage in points.
        support.setOrthographicProjection(0, 0, 400, 300);
        engine.engine().stage()->render(support, 1.0);
        // Ends the last open batch, so its draw is counted in this frame.
        support.finishQuadBatch();
        return context().drawCount() - before;
    }

    // The sizes of the textures made since the last call, as "width x height".
    std::vector<std::string> texturesMade() {
        std::vector<std::string> made;
        for (const auto& call : context().calls()) {
            if (call.operation != "createTexture") continue;
            const std::string& arguments = call.arguments;
            // Takes the width from the text before the first ", " and the height from the text
            // between the first and second. For example, "128, 64, ..." gives "128 x 64". If there
            // is no second separator, the height runs to the end of the text.
            const auto first = arguments.find(", ");
            const auto second = arguments.find(", ", first + 2);
            made.push_back(arguments.substr(0, first) + " x " + arguments.substr(first + 2, second - first - 2));
        }
        // Clears every recorded call, not only createTexture, so later readers of calls() start
        // empty too.
        context().clearCalls();
        return made;
    }

    testsupport::TestEngine engine;
    vovuvuzo::RenderSupport support;
};

TEST_F(FragmentFilterTest, RefusesNoPassesAndAResolutionOfZeroOrLess) {
    try {
        // An empty pass list is refused in the constructor, before any drawing.
        ProgramFilter filter({});
        ADD_FAILURE() << "a filter needs a pass";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "At least one pass is required.");
    }
    ProgramFilter filter({filtertest::COPY});
    for (const double resolution : {0.0, -1.0}) {
        try {
            filter.setResolution(resolution);
            ADD_FAILURE() << "resolution " << resolution;
        } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Resolution must be > 0");
        }
    }
    // A refused resolution leaves the default 1.0 in place.
    EXPECT_EQ(filter.resolution(), 1.0);
    EXPECT_EQ(filter.mode(), vovuvuzo::FragmentFilterMode::REPLACE);
}

// The base filter fails only once a frame asks it for programs, not when it is built or set.
TEST_F(FragmentFilterTest, AFilterWithoutProgramsFailsWhenItDraws) {
    const auto object = std::make_shared<Quad>(10, 10);
    object->setFilter(std::make_shared<filtertest::BareFilter>());
    root().addChild(object);
    try {
        drawFrame();
        ADD_FAILURE() << "the base class has no programs";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Method has to be implemented in subclass!");
    }
}

// Each side in pixels rounds up to a power of two, and never below 64. 100 x 30 at scale 1 gives
// 128 x 64. 40 points at scale 2 is 80 pixels, which gives 128, and 10 points at scale 2 is 20
// pixels, which gives 64. Any count of passes beyond one still shares two textures.
TEST_F(FragmentFilterTest, PassTexturesArePowersOfTwoOfAtLeast64PixelsOneOrTwoOfThem) {
    struct Case {
        const char* name;
        double width, height;
        int stageWidth;  // 200 on the 400-pixel back buffer: content scale 2
        int passes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"10 x 10 points at scale 1", 10, 10, 400, 1, {"64 x 64"}},
        {"100 x 30 points at scale 1", 100, 30, 400, 1, {"128 x 64"}},
        {"10 x 10 points at scale 2: 32 points", 10, 10, 200, 1, {"64 x 64"}},
        {"40 x 40 points at scale 2", 40, 40, 200, 1, {"128 x 128"}},
        {"two passes: two textures", 10, 10, 400, 2, {"64 x 64", "64 x 64"}},
        {"three passes: still two", 10, 10, 400, 3, {"64 x 64", "64 x 64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.engine().stage()->setStageWidth(c.stageWidth);
        // Drops the previous case's object so only this case's filter makes textures.
        root().removeChildren();
        const auto object = std::make_shared<Quad>(c.width, c.height);
        object->setX(20);
        object->setFilter(std::make_shared<ProgramFilter>(std::vector<std::string>(c.passes, filtertest::COPY)));
        root().addChild(object);
        // Discards the creation records from setup and earlier cases.
        texturesMade();
        EXPECT_EQ(drawFrame(), 1 + c.passes) << "the object into the first pass texture, then the passes";
        EXPECT_EQ(texturesMade(), c.expected);
        drawFrame();
        EXPECT_TRUE(texturesMade().empty()) << "pass textures are kept between frames";
    }
}

// An empty sprite has no bounds to filter, so no pass runs and nothing is drawn.
TEST_F(FragmentFilterTest, AnObjectWithoutAreaDrawsNothingAndCachesAsAnEmptyBatch) {
    const auto empty = std::make_shared<Sprite>();
    const auto filter = std::make_shared<ProgramFilter>(std::vector<std::string>{filtertest::COPY});
    empty->setFilter(filter);
    root().addChild(empty);
    EXPECT_EQ(drawFrame(), 0);
    EXPECT_EQ(filter->activations, 0);
    // compile still returns a batch, with zero quads.
    EXPECT_EQ(filter->compile(*empty)->numQuads(), 0);
}

TEST_F(FragmentFilterTest, ACacheRunsThePassesOnceAtTheNextRender) {
    const auto object = std::make_shared<Quad>(10, 10);
    const auto filter = std::make_shared<ProgramFilter>(std::vector<std::string>{filtertest::COPY, filtertest::COPY});
    object->setFilter(filter);
    root().addChild(object);
    filter->cache();
    // The flag is set at request time, before any pass has run.
    EXPECT_TRUE(filter->isCached()) << "as soon as it is requested";
    EXPECT_EQ(filter->activations, 0);

    // Four draws: the object, two passes, then the cached output.
    EXPECT_EQ(drawFrame(), 4) << "the object, two passes, then the cached output";
    EXPECT_EQ(drawFrame(), 1) << "the cached output alone";
    // Both counts are two, one for each pass of the first frame. The second frame ran no pass.
    EXPECT_EQ(filter->activations, 2);
    EXPECT_EQ(filter->deactivations, 2);

    filter->clearCache();
    EXPECT_FALSE(filter->isCached());
    // Three draws, because without a cache there is no separate cached output to draw.
    EXPECT_EQ(drawFrame(), 3) << "the object and the passes every frame again";
}

TEST_F(FragmentFilterTest, ANewContextRemakesTheProgramsAndTheCache) {
    const auto object = std::make_shared<Quad>(10, 10);
    const auto filter = std::make_shared<ProgramFilter>(std::vector<std::string>{filtertest::COPY});
    object->setFilter(filter);
    root().addChild(object);
    filter->cache();
    drawFrame();
    EXPECT_EQ(filter->programCreations, 1);

    engine.loseContext();
    // Losing the context keeps the request to cache, so the next frame rebuilds the cache.
    EXPECT_TRUE(filter->isCached());
    EXPECT_EQ(drawFrame(), 3) << "the object and the pass again, into a new cache";
    EXPECT_EQ(filter->programCreations, 2);
    // Back to the cached output alone once the new cache exists.
    EXPECT_EQ(drawFrame(), 1);
}

TEST_F(FragmentFilterTest, FiltersNestInsideARenderToTextureOnlyWhereThePlatformAllows) {
    const auto object = std::make_shared<Quad>(10, 10);
    const auto filter = std::make_shared<ProgramFilter>(std::vector<std::string>{filtertest::COPY});
    root().addChild(object);
    // A 64 x 64 texture that serves as the render target while the filter renders.
    const auto target = vovuvuzo::Texture::empty(64, 64, true, false, true, 1.0);
    struct Case {
        const char* version;
        bool allowed;
    };
    for (const Case c : {Case{"IOS 14,0,0,0", false}, Case{"IOS 15,0,0,0", true}}) {
        SCOPED_TRACE(c.version);
        platform::Capabilities::setVersion(c.version);
        // Resets and initialises SystemUtil again so it reads the version just set.
        vovuvuzo::SystemUtil::resetForTesting();
        vovuvuzo::SystemUtil::initialize();
        support.nextFrame();
        support.setRenderTarget(target);
        if (c.allowed) {
            EXPECT_NO_THROW(filter->render(*object, support, 1.0));
        } else {
            try {
                filter->render(*object, support, 1.0);
                ADD_FAILURE() << "nesting needs version 15";
            } catch (const platform::IllegalOperationError& error) {
                EXPECT_STREQ(error.what(), "To nest filters, you need at least Flash Player / AIR version 15.");
            }
        }
        // Whether render succeeds or throws, the support's render target is the same afterwards.
        EXPECT_EQ(support.renderTarget(), target);
    }
    // Leaves the capabilities on a device profile and resets SystemUtil, so later tests initialise
    // it afresh.
    platform::Capabilities::setDeviceProfile("iphone");
    vovuvuzo::SystemUtil::resetForTesting();
}

}  // namespace
