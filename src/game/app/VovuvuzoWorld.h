#pragma once

#include <memory>
#include <string_view>

#include "engine/display/Sprite.h"

namespace config {
class DeviceTypeVO;
}  // namespace config

namespace vovuvuzo {
class AssetManager;
class DisplayObject;
class Image;
class Texture;
}  // namespace vovuvuzo

namespace game {

// The engine's root object. While the asset queue loads it shows the launch picture over the whole
// stage; 0.15 s after the queue's progress reaches 1.0 it drops the picture and raises "E_INIT_OK"
// (once). It keeps the game's one asset manager and the device description, and offers three layers
// (background, content, cover; shifted right by 63 points on the iPad, where the stage is wider than
// the design) to which every screen is added. Main thread only.
class VovuvuzoWorld : public vovuvuzo::Sprite {
public:
    static constexpr std::string_view E_LOAD_ASSETS_OK = "E_INIT_OK";
    // How long the launch picture stays after loading ended, in seconds.
    static constexpr double LAUNCH_PICTURE_LINGER = 0.15;

    // A new world, which becomes the instance; the engine makes its root with this.
    static std::shared_ptr<VovuvuzoWorld> create();
    // The instance, made on the first call when the engine has not made one.
    static const std::shared_ptr<VovuvuzoWorld>& getInstance();
    // The game's asset manager and device description; null before start.
    static const std::shared_ptr<vovuvuzo::AssetManager>& assets() noexcept;
    static const std::shared_ptr<config::DeviceTypeVO>& deviceVO() noexcept;
    // Forgets the instance, the asset manager and the device description (tests).
    static void resetForTesting() noexcept;

    // Shows the launch texture over the stage rectangle, keeps the asset manager and the device
    // description, and loads the asset queue.
    void start(std::shared_ptr<vovuvuzo::Texture> launchTexture, std::shared_ptr<vovuvuzo::AssetManager> assets,
               std::shared_ptr<config::DeviceTypeVO> deviceVO);
    // The asset queue's progress: only the ratio 1.0 acts, starting the launch picture's last
    // 0.15 s.
    void onLoadProgress(double ratio);

    // Each adds the object on top of its layer, making all three layers on the first call.
    void addToBG(std::shared_ptr<vovuvuzo::DisplayObject> object);
    void addToContent(std::shared_ptr<vovuvuzo::DisplayObject> object);
    void addToCover(std::shared_ptr<vovuvuzo::DisplayObject> object);

    const std::shared_ptr<vovuvuzo::Image>& launchImage() const noexcept { return bg; }
    const std::shared_ptr<vovuvuzo::Sprite>& bgLayerSprite() const noexcept { return bgLayer; }
    const std::shared_ptr<vovuvuzo::Sprite>& contentLayerSprite() const noexcept { return contentLayer; }
    const std::shared_ptr<vovuvuzo::Sprite>& coverLayerSprite() const noexcept { return coverLayer; }

protected:
    VovuvuzoWorld() = default;

private:
    std::weak_ptr<VovuvuzoWorld> weakSelf();
    void finishLoading();
    void initLayer();

    std::shared_ptr<vovuvuzo::Image> bg;
    std::shared_ptr<vovuvuzo::Sprite> bgLayer;
    std::shared_ptr<vovuvuzo::Sprite> contentLayer;
    std::shared_ptr<vovuvuzo::Sprite> coverLayer;
    bool mLoadFinishing = false;
};

}  // namespace game
