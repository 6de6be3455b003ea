/*
 * Builds the rate button from its background and title pictures and the board "BtnRate", and maps
 * the board's names "bg" and "title" onto the button's own accessors.
 */
#include "game/ui/BtnRate.h"

#include "engine/display/Image.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

BtnRate::BtnRate() : YoltButton(yolt::getImage("BtnRate_BG"), yolt::getImage("BtnRate_Name")) { cookXML("BtnRate"); }

const yolt::BoardFieldTable& BtnRate::boardFields() const {
    static const yolt::BoardFieldTable fields{
        {"bg", yolt::boardField(&YoltButton::bg, &YoltButton::setBg)},
        {"title", yolt::boardField(&YoltButton::title, &YoltButton::setTitle)},
    };
    return fields;
}

}  // namespace game
