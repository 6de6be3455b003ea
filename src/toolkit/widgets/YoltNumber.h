#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Image;
class Quad;
class Sprite;
}  // namespace vovuvuzo

namespace yolt {

class YoltCover;

// A non-negative integer drawn with one image per digit from a digit font (a texture name whose
// frames 1 to 9 are the digits 1 to 9 and frame 10 is 0), aligned inside a fixed box. Every digit
// is drawn in the rectangle of the zero digit; a 1 is moved left by a tenth of that width and
// takes only 0.8 of it. Digit images are kept and reused: redrawing a number of no more digits than
// before makes nothing new. The widget's only child is the container of the digits.
class YoltNumber : public YoltCook {
public:
    // Draws nothing until the first change. The box is width x height (neither 0: the box is an
    // engine quad, which refuses a zero size).
    YoltNumber(int width, int height, std::string_view fontName, int numberInterval);

    // A number display whose box has the cover's width and height (each cut to an integer), at the
    // cover's position. The cover is not touched; the caller adds the display.
    static std::shared_ptr<YoltNumber> genFromCover(const YoltCover& cover, std::string_view fontName,
                                                    int numberInterval);

    int num() const noexcept { return mNum; }
    void setNum(int value);
    // "left", "center" or "right" / "top", "center" or "bottom"; other words make the digits'
    // alignment raise the engine's platform::ArgumentError.
    const std::string& hAlign() const noexcept { return mHAlign; }
    void setHAlign(std::string_view value);
    const std::string& vAlign() const noexcept { return mVAlign; }
    void setVAlign(std::string_view value);

    std::string_view className() const noexcept override { return "YoltNumber"; }

private:
    void redraw();
    vovuvuzo::Image& digitImage(std::size_t position);

    int mNum = 0;
    std::string mFontName;
    int mNumberInterval;
    std::shared_ptr<vovuvuzo::Quad> mBg;
    std::string mHAlign = "left";
    std::string mVAlign = "top";
    std::vector<std::shared_ptr<vovuvuzo::Image>> mImgArr;
    std::shared_ptr<vovuvuzo::Sprite> mImgSP;
};

}  // namespace yolt
