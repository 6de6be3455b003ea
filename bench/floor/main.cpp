// The least a launch to the title panel can cost on this machine, for the launch benchmark to hold
// the game against: a process that starts decoding the pictures of the game's atlas folder on the
// decoding threads, creates the headless GL device the game draws with meanwhile (the game too
// decodes its atlases while its device is made), uploads each picture to a texture, presents one
// frame and exits. Like quartzmeadow --headless, it reports the milliseconds since its spawn on the
// standard error when it was given its spawn time (platform::LaunchStopwatch): "launch_floor_ms:
// <ms>". It prepares its heap as the game does (platform::ProcessHeapPolicy).
//
// qm_launch_floor <atlas folder>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/LaunchStopwatch.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ProcessHeapPolicy.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

std::shared_ptr<platform::Context3D> headlessContext(platform::Stage3D& surface) {
    surface.requestContext3D("auto", platform::Context3DProfile::BASELINE_CONSTRAINED);
    while (!surface.context3D() && platform::MainLoop::hasPending()) platform::MainLoop::runPending();
    return surface.context3D();
}

// The pictures of the folder on their way through the decoding threads.
struct Decoding {
    int pending = 0;
    bool failed = false;
    // Decoded and not uploaded yet.
    std::vector<std::shared_ptr<platform::BitmapData>> pictures;
};

// Starts decoding every PNG of the folder on the decoding threads; the pictures come back on later
// turns of the main loop.
void startDecoding(const std::filesystem::path& folder, Decoding& decoding) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        ++decoding.pending;
        platform::ImageDecodeWorkers::decode(
            readFile(entry.path()), [&decoding](std::shared_ptr<platform::BitmapData> picture, const std::string&) {
                --decoding.pending;
                if (picture) {
                    decoding.pictures.push_back(std::move(picture));
                } else {
                    decoding.failed = true;
                }
            });
    }
}

// Uploads each picture to a texture as it comes back, until every one has; false when one failed.
bool uploadPictures(platform::Context3D& context, Decoding& decoding,
                    std::vector<std::shared_ptr<platform::Texture>>& textures) {
    while (true) {
        for (const auto& picture : decoding.pictures) {
            textures.push_back(context.createTexture(picture->width(), picture->height(), "bgra", false, 0));
            textures.back()->uploadFromBitmapData(*picture, 0);
        }
        decoding.pictures.clear();
        if (decoding.pending == 0) break;
        if (platform::MainLoop::runPending() == 0) std::this_thread::yield();
    }
    return !decoding.failed && !textures.empty();
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProcessHeapPolicy::useOneGlibcHeapInHugePages();
    if (argc != 2) {
        std::cerr << "usage: qm_launch_floor <atlas folder>\n";
        return 2;
    }
    Decoding decoding;
    startDecoding(argv[1], decoding);
    const platform::DeviceProfile profile = platform::DeviceProfile::named("iphone");
    const auto stage = std::make_shared<platform::HeadlessStage>(profile);
    const std::shared_ptr<platform::Context3D> context = headlessContext(*stage->stage3Ds().front());
    if (!context) {
        std::cerr << "qm_launch_floor: no headless OpenGL context\n";
        return 1;
    }
    std::vector<std::shared_ptr<platform::Texture>> textures;
    if (!uploadPictures(*context, decoding, textures)) {
        std::cerr << "qm_launch_floor: the pictures of " << argv[1] << " did not decode\n";
        return 1;
    }
    context->configureBackBuffer(stage->stageWidth(), stage->stageHeight(), 0, false);
    context->clear();
    context->present();
    if (const auto elapsed = platform::LaunchStopwatch::millisecondsSinceSpawn()) {
        std::cerr << "launch_floor_ms: " << *elapsed << "\n";
    }
    return 0;
}
