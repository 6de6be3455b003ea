// The side-by-side scene drawn by the engine: 10,000 moving 32 x 32 sprites as images of one
// premultiplied texture on a 750 x 1334 stage, moved with x and y, drawn on headless GL (EGL
// surfaceless, Mesa), as the peer programs of the comparison draw it with raw OpenGL, SDL2's renderer
// and SFML. It takes their options and prints their `key: value` lines, so that their runner adds it
// to each of its tables (ENGINE=<this program>); scripts/bench-instructions does that.
//
// qm_engine_sprites [--frames=N] [--warmup=N] [--sync=finish|pixel|none] [--dump=last-frame.ppm]
//                   [--look=plain|faded|tinted|turning|gradient|colours]
//
// The look changes the images alone, as the peers define it: plain (white, opaque), faded (every
// image at alpha 230 / 255), tinted (every image coloured 0xffcc99), turning (every image turning by a
// speed of its own each frame, about its top left corner), gradient (image i at alpha
// (64 + i % 192) / 255) or colours (image i opaque, coloured (128 + i * 53 % 128, 128 + i * 97 % 128,
// 128 + i * 29 % 128)).
//
// A frame: move the sprites and set the images' positions (t0..t1), the engine's frame (advance,
// tree walk, batching, upload, draw, present: t1..t2), then the wait for the GPU (t2..t3).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "platform/fs/File.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "sprites/FrameTimes.h"
#include "sprites/SpriteField.h"
#include "support/EngineStart.h"
#include "support/HeadlessGlBench.h"

namespace {

using sprites::SpriteField;

constexpr std::uint32_t CLEAR_COLOR = 0x202030;
// The stage is drawn through its camera's projection, which agrees with the peers' orthographic one
// on the stage's plane. With a focal length of a power of two, which the stage keeps exactly, the
// projection's scale is the peers' scaled by that power and its division exact, so the vertices land
// where the peers' do.
constexpr double EXACT_FOCAL_LENGTH = 1024.0;

constexpr std::array<std::string_view, 6> LOOKS = {"plain", "faded", "tinted", "turning", "gradient", "colours"};

struct Options {
    int frames = 600;
    int warmup = 60;
    std::string sync = "finish";
    std::string dump;
    std::string look = "plain";
};

[[noreturn]] void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--sync=finish|pixel|none] [--frames=N] [--warmup=N] [--dump=out.ppm] "
                 "[--look=plain|faded|tinted|turning|gradient|colours]\n",
                 program);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&argument](std::string_view key) {
            return argument.starts_with(key) ? argument.substr(key.size()) : std::string_view();
        };
        if (argument.starts_with("--frames=")) {
            options.frames = std::atoi(value("--frames=").data());
        } else if (argument.starts_with("--warmup=")) {
            options.warmup = std::atoi(value("--warmup=").data());
        } else if (argument.starts_with("--sync=")) {
            options.sync = value("--sync=");
        } else if (argument.starts_with("--dump=")) {
            options.dump = value("--dump=");
        } else if (argument.starts_with("--look=")) {
            options.look = value("--look=");
        } else {
            usage(argv[0]);
        }
    }
    if (options.frames <= options.warmup || options.warmup < 0) usage(argv[0]);
    if (options.sync != "finish" && options.sync != "pixel" && options.sync != "none") usage(argv[0]);
    if (std::find(LOOKS.begin(), LOOKS.end(), options.look) == LOOKS.end()) usage(argv[0]);
    return options;
}

// Gives image i its look's colour and alpha.
void applyLook(vovuvuzo::Image& image, std::string_view look, int i) {
    if (look == "faded") image.setAlpha(230.0 / 255.0);
    if (look == "tinted") image.setColor(0xFFCC99);
    if (look == "gradient") image.setAlpha(static_cast<double>(64 + i % 192) / 255.0);
    if (look == "colours") {
        const auto channel = [i](int step) { return static_cast<std::uint32_t>(128 + (i * step) % 128); };
        image.setColor(channel(53) << 16 | channel(97) << 8 | channel(29));
    }
}

// Radians a frame, -0.05..0.05 in steps of 0.005, both ways.
double turningSpeed(std::size_t image) {
    return 0.005 * (static_cast<double>(image % 21) - 10.0);
}

std::shared_ptr<platform::BitmapData> spritePicture() {
    const std::vector<std::uint8_t> rgba = SpriteField::picture();
    auto bitmap = std::make_shared<platform::BitmapData>(SpriteField::SIZE, SpriteField::SIZE, true, 0);
    auto pixels = bitmap->pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* const pixel = &rgba[i * 4];
        pixels[i] = static_cast<std::uint32_t>(pixel[3]) << 24 | static_cast<std::uint32_t>(pixel[0]) << 16 |
                    static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[2];
    }
    return bitmap;
}

// The stage drawn again as it stands (the last frame's picture), as top-down RGB bytes.
std::vector<std::uint8_t> lastFrame(vovuvuzo::Stage& stage) {
    const std::shared_ptr<platform::BitmapData> picture = stage.drawToBitmapData(nullptr, false);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture->pixels().size() * 3);
    for (const std::uint32_t pixel : picture->pixels()) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                               static_cast<std::uint8_t>(pixel)});
    }
    return rgb;
}

void writePpm(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    const std::string header = "P6\n" + std::to_string(SpriteField::TARGET_WIDTH) + " " +
                               std::to_string(SpriteField::TARGET_HEIGHT) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    platform::File(std::filesystem::absolute(path).string()).writeBytes(bytes);
}

int run(const Options& options) {
    const benchsupport::HeadlessGlBench gl;
    if (!gl.device()) {
        std::fprintf(stderr, "qm_engine_sprites: %s\n", benchsupport::HeadlessGlBench::NO_GL);
        return 1;
    }
    auto native = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named("iphone"),
        [device = gl.device()](const std::string&, const std::string& profile) {
            return std::make_shared<platform::GlContext3D>(device, profile);
        });
    auto engine = std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
    vovuvuzo::Stage& stage = *engine->stage();
    stage.setStageWidth(SpriteField::TARGET_WIDTH);
    stage.setStageHeight(SpriteField::TARGET_HEIGHT);
    stage.setColor(CLEAR_COLOR);
    stage.setFocalLength(EXACT_FOCAL_LENGTH);
    benchsupport::makeReadyAndCurrent(*engine);
    const auto texture = vovuvuzo::Texture::fromBitmapData(spritePicture(), false);
    SpriteField field;
    std::vector<std::shared_ptr<vovuvuzo::Image>> images;
    auto& root = static_cast<vovuvuzo::Sprite&>(*engine->root());
    for (int i = 0; i < SpriteField::COUNT; ++i) {
        images.push_back(std::make_shared<vovuvuzo::Image>(texture));
        applyLook(*images.back(), options.look, i);
        root.addChild(images.back());
    }
    const bool turning = options.look == "turning";
    engine->start();

    platform::Context3D& context = *engine->context();
    const auto onePixel = std::make_shared<platform::BitmapData>(1, 1);
    sprites::FrameTimes times(options.frames, options.warmup);
    for (int frame = 0; frame < options.frames; ++frame) {
        times.begin(frame);
        const double t0 = sprites::FrameTimes::now();
        field.step();
        for (std::size_t i = 0; i < images.size(); ++i) {
            images[i]->setX(field.sprites()[i].x);
            images[i]->setY(field.sprites()[i].y);
            if (turning) images[i]->setRotation(images[i]->rotation() + turningSpeed(i));
        }
        const double t1 = sprites::FrameTimes::now();
        engine->nextFrame();
        const double t2 = sprites::FrameTimes::now();
        if (options.sync == "finish") {
            gl.finish();
        } else if (options.sync == "pixel") {
            context.drawToBitmapData(*onePixel);
        }
        times.end(frame, t0, t1, t2, sprites::FrameTimes::now());
    }
    gl.finish();
    times.done();

    const std::vector<std::uint8_t> rgb = lastFrame(stage);
    times.report("engine", options.sync, context.driverInfo(),
                 "move + set 10,000 image positions (before the engine's frame), look " + options.look, rgb);
    if (!options.dump.empty()) writePpm(options.dump, rgb);
    engine->dispose();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    try {
        return run(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "qm_engine_sprites: %s\n", failure.what());
        return 1;
    }
}
