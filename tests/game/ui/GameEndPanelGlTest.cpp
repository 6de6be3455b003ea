/*
 * Draws the game end panel through a real GL context in both locales and checks the read-back
 * pixels. Its global environment builds LoadedPack with contexts from the shared headless GL
 * device, so the stage is actually drawn. Each pass sets the locale, gives the record and grown
 * managers fresh state, ends a run and plays the panel's sequence out. Any trace line fails the
 * pass. The drawn frame must have more than 50 distinct colours and no placeholder-red pixel. The
 * juggler, the stage, the grown manager, the locale and the services are then restored for the
 * next pass.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/animation/Juggler.h"
#include "engine/render/RenderSupport.h"
#include "game/app/GameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/ui/EndedRun.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/PanelTestRig.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "support/GlTestDevice.h"
#include "support/RecordingGameServices.h"
#include "support/TraceCapture.h"

using paneltest::LoadedPack;

namespace {

// These match the 375 x 667 engine LoadedPack builds, so the projection and the read-back cover
// the whole stage.
constexpr int WIDTH = 375;
constexpr int HEIGHT = 667;
// A texture name that misses shows as opaque red.
constexpr std::uint32_t PLACEHOLDER_RED = 0xFFFF0000;

::testing::Environment* const loadedPack = ::testing::AddGlobalTestEnvironment(
    new LoadedPack(platform::GlContext3D::provider(testsupport::sharedGlDevice())));

// Draws one frame of the whole stage and reads it back. Depth testing is off and culling is none,
// so every 2D quad is drawn whatever its order or winding.
platform::BitmapData drawStage() {
    vovuvuzo::RenderSupport support;
    platform::Context3D& context = *LoadedPack::vovuvuzo().context();
    support.nextFrame();
    support.setOrthographicProjection(0, 0, WIDTH, HEIGHT);
    context.setRenderToBackBuffer();
    context.setDepthTest(false, "always");
    context.setCulling("none");
    // Opaque black gives every undrawn pixel one colour, so an empty stage adds just one entry to
    // the colour count.
    support.clear(0x000000, 1.0);
    LoadedPack::stage().render(support, 1.0);
    // Flushes the last batch of quads; without it the final quads could be missing from the
    // read-back.
    support.finishQuadBatch();
    platform::BitmapData frame(WIDTH, HEIGHT, true, 0);
    context.drawToBitmapData(frame);
    return frame;
}

}  // namespace

TEST(GameEndPanelGl, TheFinishedPanelDrawsWithoutAPlaceholderInEitherLocale) {
    // Without the device there is nothing to draw into, so the test stops here.
    ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device";
    game::GameServices::install(std::make_shared<testsupport::RecordingGameServices>());
    // The locale is switched before the panel is built, so each pass looks up that locale's
    // textures.
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese locale" : "English locale");
        LoadedPack::useLocale(chinese);
        // Null data gives the record and grown managers fresh state on each pass.
        services::GameRecordVO::init(platform::Value::null());
        game::GrownManagerVO::init(platform::Value::null());
        const testsupport::TraceCapture traces;
        auto panel = std::make_shared<game::GameEndPanel>();
        LoadedPack::stage().addChild(panel);
        paneltest::EndedRun{.score = 123, .lastScore = 95, .isNewRecord = true, .isNewRecordToday = true, .fromLV = 2,
                            .lv = 3, .playTime = 25, .bestScore = 123, .bestScoreToday = 123}
            .end();
        // The score count-up plus a margin of 240 frames. GameEndPanelTest shows the buttons
        // appear about 157 frames after the count ends, so the whole sequence has finished by the
        // time the frame is drawn.
        LoadedPack::runFrames(123 + 240);
        for (const std::string& line : traces.lines()) ADD_FAILURE() << line;

        const platform::BitmapData frame = drawStage();
        std::set<std::uint32_t> colours;
        int placeholderPixels = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const std::uint32_t pixel = frame.getPixel32(x, y);
                colours.insert(pixel);
                if (pixel == PLACEHOLDER_RED) ++placeholderPixels;
            }
        }
        // A drawn panel has many shades, while a blank frame has one colour, so more than 50
        // distinct colours is the floor for "drawn".
        EXPECT_GT(colours.size(), 50u) << "the frame is blank";
        EXPECT_EQ(placeholderPixels, 0) << "a texture is missing";
        // Purging the juggler before the panel leaves the stage stops its tweens from running into
        // the next pass.
        LoadedPack::vovuvuzo().juggler()->purge();
        LoadedPack::stage().removeChild(panel);
        game::GrownManagerVO::resetForTesting();
    }
    // Puts back the Chinese locale that LoadedPack::SetUp leaves, and uninstalls the services, for
    // later tests.
    LoadedPack::useLocale(true);
    game::GameServices::install(nullptr);
}
