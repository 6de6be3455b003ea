#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/util/XmlDocument.h"
#include "support/AssetPack.h"

namespace packtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path packFile(const std::string& relative) {
    return std::filesystem::path(testsupport::assetPackDirectory()) / relative;
}

// A texture name as the game forms it: the locale suffix, then the frame index in four digits.
inline std::string textureName(const std::string& logicalName, bool english, int frame) {
    std::string name = logicalName + (english ? "_en" : "");
    if (frame > 0) {
        const std::string digits = std::to_string(frame);
        name += std::string(4 - digits.size(), '0') + digits;
    }
    return name;
}

// Every texture the game asks for by its logical name: `frames` 0 for a name without a frame
// index, else the frames 1 to `frames`; `english` when outside the Chinese locale it is looked up
// with "_en".
struct RequiredTexture {
    const char* name;
    int frames;
    bool english;
};

inline const std::vector<RequiredTexture>& requiredTextures() {
    static const std::vector<RequiredTexture> textures{
        {"GameView_Scene", 1, false},
        {"touch_arrow_up", 0, false},
        {"touch_arrow_down", 0, false},
        {"word_checkPoint", 0, true},
        {"character_chicken_body_1", 0, false},
        {"block_wind_bg", 0, false},
        {"powerup_up", 0, false},
        {"powerup_down", 0, false},
        {"powerup_gravity", 0, false},
        {"powerup_gravity_off", 0, false},
        {"scene_blue_cloud", 0, false},
        {"scene_little_cloud", 0, false},
        {"SplashPanel_BG", 0, false},
        {"SplashPanel_Title", 0, true},
        {"SplashPanel_btn_play", 0, false},
        {"word_waiting", 0, true},
        {"word_paused", 0, true},
        {"word_paused_hint", 0, true},
        {"GameEndPanel_BG", 0, false},
        {"GameEndPanel_BG_add", 0, false},
        {"GameEnd_Title", 0, true},
        {"tip_new_record", 0, false},
        {"GameEndPanel_btn_restart", 0, false},
        {"btn_play_small", 0, false},
        {"btn_weixin_share", 0, false},
        {"btn_back", 0, false},
        {"btn_gc", 0, false},
        {"btn_qgroup", 0, false},
        {"GameEnd_TodayBest", 0, true},
        {"GameEnd_HistoryBest", 0, true},
        {"GameEndPanel_rate_play_label", 0, true},
        {"GameEndPanel_rate_play_down_label", 0, false},
        {"GameEndPanel_rate_play_glow", 0, false},
        {"GameEndPanel_rate_play_num_label", 0, true},
        {"GameEndPanel_rate_play_name", 6, true},
        {"RatePlayTitle_label", 0, true},
        {"BtnRate_BG", 0, false},
        {"BtnRate_Name", 0, true},
        {"LeaderboardPanel_BG", 0, false},
        {"LeaderboardPanel_Title", 0, true},
        {"LeaderboardPanel_Empty", 0, true},
        {"btn_close", 0, false},
        {"font_little_red", 10, false},
        {"font_little_yellow", 10, false},
    };
    return textures;
}

// One lookup the game makes: a logical name and frame (-1 for none) in a locale, and the texture
// name it resolves to there.
struct Lookup {
    std::string logicalName;
    int frame;
    bool chineseLocale;
    std::string textureName;
};

// Every lookup of every required texture, in the Chinese and in another locale.
inline std::vector<Lookup> everyLookup() {
    std::vector<Lookup> lookups;
    for (const RequiredTexture& texture : requiredTextures()) {
        std::vector<int> frames;
        if (texture.frames == 0) frames.push_back(-1);
        for (int frame = 1; frame <= texture.frames; ++frame) frames.push_back(frame);
        for (const bool chinese : {true, false}) {
            for (const int frame : frames) {
                lookups.push_back({texture.name, frame, chinese, textureName(texture.name, !chinese && texture.english,
                                                                             frame)});
            }
        }
    }
    return lookups;
}

// Width and height from a PNG file's header.
struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

inline PngSize pngSize(const Bytes& png) {
    auto bigEndian = [&png](std::size_t at) {
        return static_cast<std::uint32_t>(png[at]) << 24 | static_cast<std::uint32_t>(png[at + 1]) << 16 |
               static_cast<std::uint32_t>(png[at + 2]) << 8 | static_cast<std::uint32_t>(png[at + 3]);
    };
    return png.size() < 24 ? PngSize{} : PngSize{bigEndian(16), bigEndian(20)};
}

// The boards of the layout document and the entries each screen declares: objects it places,
// text fields the board creates, and covers the board only positions and sizes.
enum class Kind { Placed, Text, Cover };

struct Board {
    const char* name;
    std::map<std::string, Kind> entries;
};

inline const std::vector<Board>& boards() {
    constexpr Kind P = Kind::Placed;
    constexpr Kind T = Kind::Text;
    constexpr Kind C = Kind::Cover;
    static const std::vector<Board> all{
        {"GameView",
         {{"bg", P}, {"touch_arrow_up", P}, {"touch_arrow_down", P}, {"tip_checkPoint", P}, {"tf_game_score", T}}},
        {"character_chicken", {{"body", P}}},
        {"SplashPanel", {{"bg", P}, {"title", P}, {"btn_start", P}}},
        {"GameEndPanel",
         {{"bg", P},
          {"bg_add", P},
          {"title", P},
          {"tip_new_record", P},
          {"tip_new_record_today", P},
          {"btn_restart", P},
          {"btn_play_small", P},
          {"btn_weixin_share", P},
          {"rate_title", P},
          {"rate_play_label", P},
          {"rate_play_down_label", P},
          {"rate_play_glow", P},
          {"rate_play_num_label", P},
          {"rate_play_num_cover", C},
          {"btn_back", P},
          {"btn_gc", P},
          {"btn_qgroup", P},
          {"btn_rate", P},
          {"label_today_best", P},
          {"label_history_best", P},
          {"next_need_num", C},
          {"tf_score", T},
          {"tf_today_best", T},
          {"tf_history_best", T}}},
        {"QgroupPanel", {{"tf1", T}, {"tf2", T}, {"tf3", T}}},
        {"RatePlayTitle", {{"label", P}, {"title", P}}},
        {"BtnRate", {{"bg", P}, {"title", P}}},
    };
    return all;
}

// Where an atlas region of the pack's textures lies: its atlas picture and its rectangle in
// pixels, found through the atlas descriptions; an empty picture path when no atlas has it.
struct AtlasRegion {
    std::filesystem::path picture;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    PngSize size;
};

inline AtlasRegion atlasRegion(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(packFile("textures/4x"))) {
        if (entry.path().extension() != ".xml") continue;
        const platform::XmlDocument atlas = platform::XmlDocument::parse(readFile(entry.path()));
        if (atlas.root().name() != "TextureAtlas") continue;
        for (const platform::XmlElement region : atlas.root().children("SubTexture")) {
            if (region.attributeOr("name") != name) continue;
            auto number = [&region](const char* attribute) {
                return static_cast<std::uint32_t>(std::stoul(region.attributeOr(attribute)));
            };
            return AtlasRegion{entry.path().parent_path() / atlas.root().attributeOr("imagePath"), number("x"),
                               number("y"), PngSize{number("width"), number("height")}};
        }
    }
    return AtlasRegion{};
}

}  // namespace packtest
