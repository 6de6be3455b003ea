/*
 * Lays out the tier title from the board "RatePlayTitle" and swaps the tier's name picture for
 * each tier number it is given.
 */
#include "game/ui/RatePlayTitle.h"

#include "engine/display/Image.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

RatePlayTitle::RatePlayTitle()
    : label(std::make_shared<yolt::YoltImage>("RatePlayTitle_label")), title(std::make_shared<yolt::YoltImage>()) {
    cookXML("RatePlayTitle");
    // Set after cookXML, so these anchors replace any that the board gave.
    label->setAlignFactor(1.0, 0.5);
    title->setAlignFactor(0.0, 0.5);
}

void RatePlayTitle::update(const platform::Value& data) {
    title->setImg(yolt::getImage("GameEndPanel_rate_play_name", data.toInt()));
}

// Board names mapped to the two members; built once and shared by every instance.
const yolt::BoardFieldTable& RatePlayTitle::boardFields() const {
    static const yolt::BoardFieldTable fields{
        {"label", yolt::boardField(&RatePlayTitle::label)},
        {"title", yolt::boardField(&RatePlayTitle::title)},
    };
    return fields;
}

}  // namespace game
