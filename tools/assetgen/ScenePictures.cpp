/*
 * Draws the full-screen pictures. Two 501 x 667 point backgrounds are built from the meadow scene,
 * and the title background adds two crystal clusters. Two launch pictures also carry the game's
 * name as two lines of text. The backgrounds go to the caller's list as named pictures, while the
 * launch pictures are encoded straight to PNG bytes and returned as a pair.
 */
#include "assetgen/ScenePictures.h"

#include <cairo.h>

#include "assetgen/Canvas.h"
#include "assetgen/Decorations.h"
#include "assetgen/MeadowScene.h"
#include "assetgen/Palette.h"
#include "platform/media/PngEncoder.h"
#include "assetgen/TextPainter.h"

namespace assetgen {

namespace {

using namespace palette;

constexpr double BACKGROUND_WIDTH = 501.0;
constexpr double BACKGROUND_HEIGHT = 667.0;

// The play band (118 to 468 points) stays sky above low hills; the arrows sit on the meadow below.
Picture playBackground() {
    Canvas canvas = Canvas::points(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    MeadowScene::draw(canvas.context(), {BACKGROUND_WIDTH, BACKGROUND_HEIGHT, 410.0, 492.0});
    return Picture{"GameView_Scene0001", canvas.finish()};
}

Picture titleBackground() {
    Canvas canvas = Canvas::points(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    cairo_t* const c = canvas.context();
    MeadowScene::draw(c, {BACKGROUND_WIDTH, BACKGROUND_HEIGHT, 430.0, 540.0});
    // The clusters are drawn after the scene so they lie on top of it, one on each side near the
    // bottom.
    Decorations::crystalCluster(c, 118.0, 600.0, 64.0);
    Decorations::crystalCluster(c, 392.0, 628.0, 48.0);
    return Picture{"SplashPanel_BG", canvas.finish()};
}

std::vector<std::uint8_t> launchPicture(int pixelWidth, int pixelHeight, double scale, const std::string& chineseName,
                                        const std::string& englishName) {
    Canvas canvas(pixelWidth, pixelHeight, scale);
    cairo_t* const c = canvas.context();
    const double width = canvas.width();
    const double height = canvas.height();
    // Every position and size below is a fraction of the canvas width or height, so the same
    // layout fits both the phone and the iPad picture.
    MeadowScene::draw(c, {width, height, height * 0.66, height * 0.8});
    Decorations::crystalCluster(c, width / 2.0, height * 0.36, width * 0.3);
    const TextStyle title{true, width * 0.13, true, WHITE, CRYSTAL_DARK, width * 0.02};
    // The Chinese name is centred at 44% of the height, and the English name below it at 52%.
    TextPainter::drawCentred(c, chineseName, title, width / 2.0, height * 0.44);
    const TextStyle subtitle{false, width * 0.07, true, WHITE, CRYSTAL_DARK, width * 0.012};
    TextPainter::drawCentred(c, englishName, subtitle, width / 2.0, height * 0.52);
    return platform::PngEncoder::encode(*canvas.finish());
}

}  // namespace

void ScenePictures::drawBackgrounds(std::vector<Picture>& pictures) {
    pictures.push_back(playBackground());
    pictures.push_back(titleBackground());
}

ScenePictures::LaunchPictures ScenePictures::drawLaunchPictures(const std::string& chineseName,
                                                                const std::string& englishName) {
    // Both pictures use the same names. The phone picture is 750 x 1334 pixels at scale 2, and the
    // iPad picture is 1536 x 2048 pixels at scale 3.
    return LaunchPictures{launchPicture(750, 1334, 2.0, chineseName, englishName),
                          launchPicture(1536, 2048, 3.0, chineseName, englishName)};
}

}  // namespace assetgen
