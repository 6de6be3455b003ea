// The least a launch to the title panel can cost on this machine, for the launch benchmark to hold
// the game against: a process that does the pictures' part of the game's start-up as the game does
// it and nothing else. It reads the pictures of the game's atlas folder on the main thread with the
// game's reads (platform::File::readBytes, as the asset manager reads its folders when the game
// enqueues them) and starts decoding each on the decoding threads; it starts decoding the launch
// picture compiled into the game (game::LaunchPictures, on a platform::PendingPicture) and creates
// the headless GL device the game draws with meanwhile, then waits for the launch picture, as the
// game does before its engine starts. It uploads the launch picture and each atlas to a texture,
// presents one frame and exits. Like quartzmeadow --headless, it reports the milliseconds since its
// spawn on the standard error when it was given its spawn time (platform::LaunchStopwatch):
// "launch_floor_ms: <ms>". It prepares its heap as the game does (platform::ProcessHeapPolicy).
//
// qm_launch_floor <atlas folder>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/utils/MathFunctions.h"
#include "game/app/LaunchPictures.h"
#include "platform/app/LaunchStopwatch.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ProcessHeapPolicy.h"
#include "platform/fs/File.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/media/PendingPicture.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"

namespace {

// The game's default device, whose screen and launch picture the floor has.
constexpr const char* DEVICE = "iphone";
constexpr bool DEVICE_IS_IPAD = false;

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

// Reads every PNG of the folder and starts decoding it on the decoding threads; the pictures come
// back on later turns of the main loop.
void startDecoding(const platform::File& folder, Decoding& decoding) {
    for (const platform::File& file : folder.getDirectoryListing()) {
        if (file.extension() != "png") continue;
        ++decoding.pending;
        platform::ImageDecodeWorkers::decode(
            file.readBytes(), [&decoding](std::shared_ptr<platform::BitmapData> picture, const std::string&) {
                --decoding.pending;
                if (picture) {
                    decoding.pictures.push_back(std::move(picture));
                } else {
                    decoding.failed = true;
                }
            });
    }
}

// Into a texture of the next power-of-two size, at its top left, as the engine uploads a picture
// without mipmaps on the game's GPU profile.
void upload(platform::Context3D& context, const platform::BitmapData& picture,
            std::vector<std::shared_ptr<platform::Texture>>& textures) {
    textures.push_back(context.createTexture(vovuvuzo::getNextPowerOfTwo(picture.width()),
                                             vovuvuzo::getNextPowerOfTwo(picture.height()), "bgra", false, 0));
    textures.back()->uploadTopLeftFromBitmapData(picture);
}

// Uploads each picture to a texture as it comes back, until every one has; false when one failed
// or there was none.
bool uploadPictures(platform::Context3D& context, Decoding& decoding,
                    std::vector<std::shared_ptr<platform::Texture>>& textures) {
    const std::size_t uploadedBefore = textures.size();
    while (true) {
        for (const auto& picture : decoding.pictures) upload(context, *picture, textures);
        decoding.pictures.clear();
        if (decoding.pending == 0) break;
        if (platform::MainLoop::runPending() == 0) std::this_thread::yield();
    }
    return !decoding.failed && textures.size() > uploadedBefore;
}

// The pictures' part of the game's start-up, in the game's order; the exit status.
int launch(const std::filesystem::path& atlasFolder) {
    Decoding decoding;
    startDecoding(platform::File(std::filesystem::absolute(atlasFolder).string()), decoding);
    platform::PendingPicture launchPicture(game::LaunchPictures::encoded(DEVICE_IS_IPAD));
    const auto stage = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named(DEVICE));
    const std::shared_ptr<platform::Context3D> context = headlessContext(*stage->stage3Ds().front());
    if (!context) {
        std::cerr << "qm_launch_floor: no headless OpenGL context\n";
        return 1;
    }
    std::vector<std::shared_ptr<platform::Texture>> textures;
    upload(*context, *launchPicture.take(), textures);
    if (!uploadPictures(*context, decoding, textures)) {
        std::cerr << "qm_launch_floor: the pictures of " << atlasFolder << " did not decode\n";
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

}  // namespace

int main(int argc, char** argv) {
    platform::ProcessHeapPolicy::useOneGlibcHeapInHugePages();
    if (argc != 2) {
        std::cerr << "usage: qm_launch_floor <atlas folder>\n";
        return 2;
    }
    try {
        return launch(argv[1]);
    } catch (const platform::Error& error) {
        std::cerr << "qm_launch_floor: " << argv[1] << ": " << error.message() << "\n";
        return 1;
    }
}
