/*
 * Keeps the one root world, and the asset manager and device it is given, in file statics. While
 * the queued assets load, it shows the launch texture stretched over the design rectangle.
 * LAUNCH_PICTURE_LINGER after loading reaches 1.0, it removes that image and dispatches
 * E_LOAD_ASSETS_OK. Game objects go into three layers (background, content, cover), all created
 * together on first use and added to the world in that order. Callbacks capture weak references,
 * so progress or a delayed call arriving after the world is gone does nothing.
 */
#include "game/app/VovuvuzoWorld.h"

#include <utility>

#include "config/app/ConstantsGame.h"
#include "config/app/DeviceTypeVO.h"
#include "engine/animation/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "toolkit/utils/EngineJuggler.h"

namespace game {

namespace {

std::shared_ptr<VovuvuzoWorld> sInstance;
std::shared_ptr<vovuvuzo::AssetManager> sAssets;
std::shared_ptr<config::DeviceTypeVO> sDeviceVO;

// The design rectangle of the device; the phone's until the configuration is read.
platform::Rectangle stageRect() {
    return config::ConstantsGame::STAGE_RECT.value_or(platform::Rectangle(0, 0, 375, 667));
}

}  // namespace

std::shared_ptr<VovuvuzoWorld> VovuvuzoWorld::create() {
    // create always replaces the stored world, while getInstance makes one only when none exists.
    struct Made : VovuvuzoWorld {};
    sInstance = std::make_shared<Made>();
    return sInstance;
}

const std::shared_ptr<VovuvuzoWorld>& VovuvuzoWorld::getInstance() {
    if (!sInstance) create();
    return sInstance;
}

const std::shared_ptr<vovuvuzo::AssetManager>& VovuvuzoWorld::assets() noexcept { return sAssets; }

const std::shared_ptr<config::DeviceTypeVO>& VovuvuzoWorld::deviceVO() noexcept { return sDeviceVO; }

// Clears all three statics, so the next getInstance builds a fresh world and assets() and
// deviceVO() are null again.
void VovuvuzoWorld::resetForTesting() noexcept {
    sInstance.reset();
    sAssets.reset();
    sDeviceVO.reset();
}

void VovuvuzoWorld::start(std::shared_ptr<vovuvuzo::Texture> launchTexture,
                          std::shared_ptr<vovuvuzo::AssetManager> assets,
                          std::shared_ptr<config::DeviceTypeVO> deviceVO) {
    // assets() and deviceVO() stay null until this runs, and `assets` must not be null, since its
    // queue is loaded at once. Before the configuration is read, the launch image is sized 375 by
    // 667.
    const platform::Rectangle rect = stageRect();
    bg = std::make_shared<vovuvuzo::Image>(std::move(launchTexture));
    bg->setWidth(rect.width);
    bg->setHeight(rect.height);
    addChild(bg);
    sAssets = std::move(assets);
    sDeviceVO = std::move(deviceVO);
    sAssets->loadQueue([weak = weakSelf()](double ratio) {
        if (const auto self = weak.lock()) self->onLoadProgress(ratio);
    });
}

std::weak_ptr<VovuvuzoWorld> VovuvuzoWorld::weakSelf() {
    // shared_from_this gives a pointer of its base's type, so it is cast back to the world. It
    // works only once a shared_ptr owns the world, as create ensures.
    return std::static_pointer_cast<VovuvuzoWorld>(shared_from_this());
}

void VovuvuzoWorld::onLoadProgress(double ratio) {
    // Only an exact 1.0 counts as finished. mLoadFinishing makes a repeated 1.0 schedule
    // finishLoading just once.
    if (ratio != 1.0 || mLoadFinishing) return;
    mLoadFinishing = true;
    yolt::engineJuggler().delayCall(
        [weak = weakSelf()] {
            if (const auto self = weak.lock()) self->finishLoading();
        },
        LAUNCH_PICTURE_LINGER);
}

void VovuvuzoWorld::finishLoading() {
    if (bg) {
        bg->removeFromParent(true);
        bg.reset();
    }
    dispatchEventWith(E_LOAD_ASSETS_OK);
}

void VovuvuzoWorld::addToBG(std::shared_ptr<vovuvuzo::DisplayObject> object) {
    // A missing layer means none exist yet, because initLayer makes all three together; calling it
    // while they exist would add a second set.
    if (!bgLayer) initLayer();
    bgLayer->addChild(std::move(object));
}

void VovuvuzoWorld::addToContent(std::shared_ptr<vovuvuzo::DisplayObject> object) {
    if (!contentLayer) initLayer();
    contentLayer->addChild(std::move(object));
}

void VovuvuzoWorld::addToCover(std::shared_ptr<vovuvuzo::DisplayObject> object) {
    if (!coverLayer) initLayer();
    coverLayer->addChild(std::move(object));
}

void VovuvuzoWorld::initLayer() {
    // Each layer moves left by the rectangle's x. With x = 20, a child placed at 20 in a layer
    // lands at the world's 0.
    const double shift = -stageRect().x;
    for (auto* layer : {&bgLayer, &contentLayer, &coverLayer}) {
        *layer = std::make_shared<vovuvuzo::Sprite>();
        (*layer)->setX(shift);
        addChild(*layer);
    }
}

}  // namespace game
