#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/geom/Rectangle.h"
#include "toolkit/textures/TextureRouter.h"

namespace testsupport {

// Header-only: toolkit test areas use it.
//
// The pictures the toolkit tests ask for, as regions (sizes in points) of one atlas in an asset
// manager that the texture router uses, in the given locale, while the fixture exists. Needs a
// current engine with a GPU context (TestEngine): digits "font_digits0001".."0010" of 20 x 30,
// "GameEnd_Title" 100 x 40 and its English variant 120 x 40, "GameEndPanel_rate_play_label" and
// its English variant 60 x 20, "word_checkPoint0001" and its English variant 30 x 30, "btn_bg"
// 80 x 40, "btn_title" 40 x 20, "narrow" 50 x 10 and "wide" 200 x 10.
class ToolkitAssets {
public:
    explicit ToolkitAssets(bool isCN = true) {
        auto atlas = std::make_shared<vovuvuzo::TextureAtlas>(vovuvuzo::Texture::fromColor(512, 512));
        for (int frame = 1; frame <= 10; ++frame) {
            std::string name = std::to_string(frame);
            name.insert(0, 4 - name.size(), '0');
            atlas->addRegion("font_digits" + name, {20.0 * (frame - 1), 0, 20, 30});
        }
        const std::vector<std::pair<std::string, platform::Rectangle>> regions = {
            {"GameEnd_Title", {0, 40, 100, 40}},
            {"GameEnd_Title_en", {100, 40, 120, 40}},
            {"GameEndPanel_rate_play_label", {0, 80, 60, 20}},
            {"GameEndPanel_rate_play_label_en", {60, 80, 60, 20}},
            {"word_checkPoint0001", {0, 100, 30, 30}},
            {"word_checkPoint_en0001", {30, 100, 30, 30}},
            {"btn_bg", {0, 140, 80, 40}},
            {"btn_title", {80, 140, 40, 20}},
            {"narrow", {0, 180, 50, 10}},
            {"wide", {0, 200, 200, 10}},
        };
        for (const auto& [name, region] : regions) atlas->addRegion(name, region);
        mAssets->setVerbose(false);
        mAssets->addTextureAtlas("fixture", std::move(atlas));
        yolt::TextureRouter::init(mAssets, isCN);
    }
    ~ToolkitAssets() { yolt::TextureRouter::setAssets(nullptr); }
    ToolkitAssets(const ToolkitAssets&) = delete;
    ToolkitAssets& operator=(const ToolkitAssets&) = delete;

    const std::shared_ptr<vovuvuzo::AssetManager>& assets() const noexcept { return mAssets; }

private:
    std::shared_ptr<vovuvuzo::AssetManager> mAssets = std::make_shared<vovuvuzo::AssetManager>();
};

}  // namespace testsupport
