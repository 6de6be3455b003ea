/*
 * Draws an integer as a row of digit images inside a box. Each change of number or alignment calls
 * redraw. redraw formats the number, gives each character's texture to a pooled image, lays the
 * images out left to right in a container sprite, and aligns that sprite in the box. The box quad
 * is invisible and only supplies the size. Images past the current length are detached but kept
 * for later numbers.
 */
#include "toolkit/widgets/YoltNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "platform/util/NumberConversion.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltCover.h"

namespace yolt {

namespace {

constexpr int ZERO_FRAME = 10;
constexpr double ONE_NARROWING = 0.1;

// Alignment words and their fractions of the box.
constexpr std::array<std::pair<std::string_view, double>, 3> H_ALIGN_FACTOR{
    {{"left", 0.0}, {"center", 0.5}, {"right", 1.0}}};
constexpr std::array<std::pair<std::string_view, double>, 3> V_ALIGN_FACTOR{
    {{"top", 0.0}, {"center", 0.5}, {"bottom", 1.0}}};

double factorOf(const std::array<std::pair<std::string_view, double>, 3>& table, std::string_view word) noexcept {
    for (const auto& [name, factor] : table) {
        if (name == word) return factor;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Digits 1 to 9 use their own frame; '0' and any other character, such as a minus sign, use frame
// 10.
int frameOf(char character) noexcept {
    const int digit = character >= '0' && character <= '9' ? character - '0' : 0;
    return digit == 0 ? ZERO_FRAME : digit;
}

}  // namespace

YoltNumber::YoltNumber(int width, int height, std::string_view fontName, int numberInterval)
    : mFontName(fontName),
      mNumberInterval(numberInterval),
      mBg(std::make_shared<vovuvuzo::Quad>(width, height, 0xFFFFFF)),
      mImgSP(std::make_shared<vovuvuzo::Sprite>()) {
    // The box quad is made transparent and never added; it only gives redraw its width and height.
    mBg->setAlpha(0.0);
    addChild(mImgSP);
}

std::shared_ptr<YoltNumber> YoltNumber::genFromCover(const YoltCover& cover, std::string_view fontName,
                                                     int numberInterval) {
    auto number = std::make_shared<YoltNumber>(platform::toInt32(cover.width()), platform::toInt32(cover.height()),
                                               fontName, numberInterval);
    number->setX(cover.x());
    number->setY(cover.y());
    return number;
}

void YoltNumber::setNum(int value) {
    mNum = value;
    redraw();
}

void YoltNumber::setHAlign(std::string_view value) {
    mHAlign.assign(value);
    redraw();
}

void YoltNumber::setVAlign(std::string_view value) {
    mVAlign.assign(value);
    redraw();
}

vovuvuzo::Image& YoltNumber::digitImage(std::size_t position) {
    // Images are made only one past the end, in order, and each starts on the zero frame.
    if (position == mImgArr.size()) mImgArr.push_back(getImage(mFontName, ZERO_FRAME));
    return *mImgArr[position];
}

void YoltNumber::redraw() {
    // The text lives on the stack: redrawing allocates nothing once the images exist.
    char buffer[16];
    // Sixteen characters hold any 32-bit int, the longest of which is eleven characters.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, mNum);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    double pen = 0.0;
    for (std::size_t position = 0; position < text.size(); ++position) {
        vovuvuzo::Image& image = digitImage(position);
        const int frame = frameOf(text[position]);
        image.setTexture(getTexture(mFontName, frame));
        const double width = image.width();
        // With digit width 20 and interval 2, the number 10 puts its 1 at x -2 and moves the pen
        // to 20 + 2 - 4 = 18, where the 0 starts. The pen is cut to an integer, so a width of 23
        // gives 20.4, which becomes 20.
        const double narrowing = frame == 1 ? ONE_NARROWING : 0.0;
        image.setX(pen - narrowing * width);
        image.setY(0.0);
        pen = platform::toInt32(pen + width + mNumberInterval - 2.0 * narrowing * width);
        mImgSP->addChild(mImgArr[position]);
    }
    for (std::size_t position = text.size(); position < mImgArr.size(); ++position) {
        // Only images still in the container are removed; they stay in mImgArr for reuse.
        if (mImgArr[position]->parent() == mImgSP.get()) mImgSP->removeChild(mImgArr[position]);
    }
    // The container goes to the box point that the words name, and alignPivot puts the matching
    // point of the digits there; "right" puts the digits' right edge on the box's right edge. An
    // unknown word gives NaN here.
    mImgSP->setX(mBg->width() * factorOf(H_ALIGN_FACTOR, mHAlign));
    mImgSP->setY(mBg->height() * factorOf(V_ALIGN_FACTOR, mVAlign));
    mImgSP->alignPivot(mHAlign, mVAlign);
}

}  // namespace yolt
