#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "diagnostics/console/go.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "engine/core/Vovuvuzo.h"
#include "game/app/OpenGame.h"
#include "game/app/VovuvuzoWorld.h"
#include "platform/app/RunLoop.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/stage/GamepadInput.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/system/DeviceProfile.h"
#include "support/AssetPack.h"
#include "support/DeviceSwitches.h"
#include "support/ManualTime.h"
#include "support/TemporaryStorage.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace apptest {

// The main object made as the runtime makes it, on a headless device with the shipped asset pack, a
// recording GPU context, a manual clock and a fresh storage directory. Another folder laid out as the
// pack may stand in for it.
class GameLaunch {
public:
    explicit GameLaunch(const std::string& device,
                        const std::string& applicationDirectory = testsupport::assetPackDirectory())
        : switches(device),
          pack(applicationDirectory),
          stage(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named(device),
                                                          platform::RecordingContext3D::provider())),
          loop(stage),
          game(game::OpenGame::create(stage)) {}
    ~GameLaunch() {
        game->shutDown();
        for (const auto& view : platform::UIWindow::keyWindow()->subviews()) view->removeFromSuperview();
        diagnostics::SWFProfiler::resetForTesting();
        diagnostics::go::setConsole(nullptr);
        game::VovuvuzoWorld::resetForTesting();
        yolt::TextureRouter::setAssets(nullptr);
        yolt::YoltCook::importData(nullptr, 0);
    }
    GameLaunch(const GameLaunch&) = delete;
    GameLaunch& operator=(const GameLaunch&) = delete;

    // Frames of 1/60 s until the game's initialisation ran, waiting for the background decoding.
    bool runUntilInitialised() {
        return runUntil([this] { return game->initialised(); });
    }
    // Frames of 1/60 s until the condition holds (false after a minute without it).
    template <class Condition>
    bool runUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop.runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A key going down or up on the keyboard, heard in the next frame.
    void key(std::uint32_t keyCode, bool down) {
        platform::NativeKeyboardEvent::Key key;
        key.keyCode = keyCode;
        if (down) {
            stage->keyDown(key);
        } else {
            stage->keyUp(key);
        }
        loop.runFrames(1);
    }

    // A button of the game controller 0 going down or up, heard in the next frame.
    void pad(platform::GamepadButton button, bool down) {
        stage->gamepadButton(0, button, down);
        loop.runFrames(1);
    }
    // The left stick of the game controller 0 moved up (-1) or down (1), heard in the next frame.
    void stick(double value) {
        stage->gamepadAxis(0, platform::GamepadAxis::LeftY, value);
        loop.runFrames(1);
    }

    testsupport::DeviceSwitches switches;
    testsupport::TemporaryStorage storage;
    testsupport::AssetPackDirectory pack;
    testsupport::ManualTime time;
    std::shared_ptr<platform::HeadlessStage> stage;
    platform::RunLoop loop;
    std::shared_ptr<game::OpenGame> game;
};

}  // namespace apptest
