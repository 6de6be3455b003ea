/*
 * Wraps one engine text field, added as the only child, and passes text, leading and both
 * alignments straight through to it. The widget keeps no copy of these values, so changes made
 * through tf() show up in its accessors.
 */
#include "toolkit/widgets/YoltTextfield.h"

#include "engine/text/TextField.h"

namespace yolt {

YoltTextfield::YoltTextfield(int width, int height, std::string_view text, std::string_view fontName, int fontSize,
                             std::uint32_t color, bool bold)
    : mTf(std::make_shared<vovuvuzo::TextField>(width, height, text, fontName, fontSize, color, bold)) {
    addChild(mTf);
    // This is set after the child is added, so the text field does not catch touches.
    setTouchable(false);
}

const std::string& YoltTextfield::text() const {
    return mTf->text();
}

void YoltTextfield::setText(std::string_view value) {
    mTf->setText(value);
}

std::int32_t YoltTextfield::leading() const {
    return mTf->leading();
}

void YoltTextfield::setLeading(std::int32_t value) {
    mTf->setLeading(value);
}

const std::string& YoltTextfield::hAlign() const {
    return mTf->hAlign();
}

void YoltTextfield::setHAlign(std::string_view value) {
    mTf->setHAlign(value);
}

const std::string& YoltTextfield::vAlign() const {
    return mTf->vAlign();
}

void YoltTextfield::setVAlign(std::string_view value) {
    mTf->setVAlign(value);
}

}  // namespace yolt
