/*
 * Builds the title screen from three named pictures, then cookXML fills them from the board
 * "SplashPanel" through the table boardFields gives, which maps board names to members.
 */
#include "game/ui/SplashPanel.h"

#include "engine/display/Image.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

SplashPanel::SplashPanel()
    : bg(yolt::getImage("SplashPanel_BG")),
      title(yolt::getImage("SplashPanel_Title")),
      btn_start(std::make_shared<yolt::YoltButton>(yolt::getImage("SplashPanel_btn_play"), nullptr)) {
    cookXML("SplashPanel");
    title->alignPivot("center", "top");
}

const yolt::BoardFieldTable& SplashPanel::boardFields() const {
    // Built once and shared by every panel, as its entries point to members rather than to one
    // panel's values.
    static const yolt::BoardFieldTable fields{
        {"bg", yolt::boardField(&SplashPanel::bg)},
        {"title", yolt::boardField(&SplashPanel::title)},
        {"btn_start", yolt::boardField(&SplashPanel::btn_start)},
    };
    return fields;
}

}  // namespace game
