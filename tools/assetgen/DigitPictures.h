#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assetgen/Picture.h"
#include "platform/media/BitmapData.h"

namespace assetgen {

// The digits the panels draw numbers with.
class DigitPictures {
public:
    // A bitmap font: its page picture and its description (root "font", sizes in pixels).
    struct BitmapFontFiles {
        std::shared_ptr<platform::BitmapData> page;
        std::string xml;
    };

    static constexpr const char* SCORE_FONT = "font_score";

    DigitPictures() = delete;

    // The digit frames of the number displays, "font_little_red0001" to "0010" and likewise
    // "font_little_yellow": frames 1 to 9 are the digits 1 to 9 and frame 10 is 0, all frames of
    // one size, the digit centred in it.
    static void drawLittleDigits(std::vector<Picture>& pictures);
    // The score font: the digits 0 to 9 and the space, white with a dark crystal outline, its page
    // named after the font ("font_score.png") so the asset manager registers it as "font_score".
    static BitmapFontFiles drawScoreFont();
};

}  // namespace assetgen
