#pragma once

#include <memory>

#include "game/app/KeyControls.h"
#include "platform/display/Sprite.h"

namespace config {
class DeviceTypeVO;
}  // namespace config

namespace platform {
class Bitmap;
class BitmapData;
class NativeEvent;
class Stage;
class TextField;
}  // namespace platform

namespace vovuvuzo {
class AssetManager;
class EmbeddedAsset;
class Vovuvuzo;
}  // namespace vovuvuzo

namespace game {

class GameManager;
class VovuvuzoWorld;

// The application's main object on the native display list. Its constructor reads the device from
// the native stage, sets the engine's switches, queues the asset folders "textures/4x", "data" and
// "pe" of the application directory, shows the launch picture as a native bitmap and creates the
// engine with the root VovuvuzoWorld; once the root exists the world shows the picture as an engine
// image while the assets load, and "E_INIT_OK" starts the game's initialisation (handle_start_init).
// Unless the runtime is a debugger build, the application's deactivation stops the engine and the
// sound, ending the touches, letting go of the arrows and counting every key as released (no
// release of one is heard without the focus), and its activation starts both again. A pause key
// (Escape or P, KeyControls) or a controller's pause button (Back, Guide or Start, PadControls)
// pressed while a run can still be played pauses it in the same way; pressed again, or with the
// main button (Enter, Space, the controller's south button), it resumes the run. The keys and
// controllers' inputs holding an arrow when the run goes on steer at once. The main object
// hears these on the native stage, as the engine takes no keys while it is stopped, and a paused
// run stays paused through a change of focus. It hears a controller's buttons before the game
// manager, and a press it took to pause or resume reaches nothing else: Start, the main button
// where no run can be played, does not also press the title's start or the end panel's restart,
// nor start a run it then pauses. While a run is paused, by a key or by the
// focus, the engine draws it frozen under the pause panel; otherwise a stopped engine draws
// nothing. The initialisation also installs the profiler and the log console (hidden; two taps in
// the bottom-left corner show it) on the main object. Main thread only.
class OpenGame : public platform::Sprite, public std::enable_shared_from_this<OpenGame> {
public:
    // The main object as the runtime makes it: the application's native extensions (ads, rating)
    // registered, the object constructed and added to the native stage, and the stand-in kit's
    // window laid over the stage for the extensions' views.
    static std::shared_ptr<OpenGame> create(const std::shared_ptr<platform::Stage>& nativeStage);
    ~OpenGame() override;

    // Ends what the main object started for the process, by its owner before it lets go of it:
    // the game's services (ServiceShutdown) while everything they use still exists, the particle
    // systems of the play screen, then the engine, disposed; the main object and the stand-in
    // window leave the native stage. Afterwards
    // nothing of the game runs, not even while the process's statics are destroyed.
    void shutDown();

    // The on-screen log field of log mode; null outside it.
    static const std::shared_ptr<platform::TextField>& tf_log() noexcept;

    const std::shared_ptr<vovuvuzo::Vovuvuzo>& engine() const noexcept { return mVovuvuzo; }
    // Null until the engine raised "rootCreated".
    const std::shared_ptr<VovuvuzoWorld>& world() const noexcept { return mVovuvuzoWorld; }
    const std::shared_ptr<vovuvuzo::AssetManager>& assetManager() const noexcept { return mAssets; }
    // The native launch picture; null once the engine's root exists.
    const std::shared_ptr<platform::Bitmap>& launchBitmap() const noexcept { return mLaunchBitmap; }
    // Made by the last step of handle_start_init; null until then.
    const std::shared_ptr<GameManager>& gameManager() const noexcept { return mGameManager; }
    // Whether handle_start_init ran to its end.
    bool initialised() const noexcept { return mGameManager != nullptr; }

private:
    explicit OpenGame(const std::shared_ptr<platform::Stage>& nativeStage);

    static void registerExtensions();
    void enqueueAssetFolders();
    void showLaunchBitmap();
    void receiveLaunchPixels(std::shared_ptr<platform::BitmapData> pixels);
    void createEngine(const std::shared_ptr<platform::Stage>& nativeStage);
    void hookActivation();
    void hookPauseKeys(platform::Stage& nativeStage);

    void onRootCreated();
    void handle_start_init();
    void initConsole();
    void createLogField();
    void onActivate();
    void onDeactivate();
    void onPauseKey(platform::NativeEvent& event);
    void onPauseButton(platform::NativeEvent& event);
    // A first press of a key or a controller's button that stands for the control: the pause, the
    // main button or both. True when it paused or resumed the run.
    bool onPauseControl(KeyControls::Control control);
    void resume();
    void halt();

    // Held without owning it: the stage holds the main object.
    std::weak_ptr<platform::Stage> mNativeStage;
    std::shared_ptr<config::DeviceTypeVO> mDeviceVO;
    std::shared_ptr<vovuvuzo::AssetManager> mAssets;
    std::unique_ptr<vovuvuzo::EmbeddedAsset> mLaunchPicture;
    std::shared_ptr<platform::Bitmap> mLaunchBitmap;
    std::shared_ptr<vovuvuzo::Vovuvuzo> mVovuvuzo;
    std::shared_ptr<VovuvuzoWorld> mVovuvuzoWorld;
    std::shared_ptr<GameManager> mGameManager;
    // The pause and main-button keys held (only their first press pauses or resumes).
    KeyControls mPauseKeys;
    // Whether the application has the focus, and whether a pause key paused the run.
    bool mActive = true;
    bool mPausedByKey = false;
};

}  // namespace game
