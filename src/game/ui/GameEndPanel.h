#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltImage.h"
#include "toolkit/widgets/YoltNumber.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace vovuvuzo {
class Image;
}  // namespace vovuvuzo

namespace yolt {
class NumberController;
}  // namespace yolt

namespace services {
class GameRecordVO;
}  // namespace services

namespace game {

class BtnRate;
class GrownVO;
class PlayVO;
class RatePlayTitle;

// The screen after every run, filled from the board "GameEndPanel". When the run state raises
// E_GAME_END it hides all but the background, the title and the score, counts the score up from 0
// and then runs a timed sequence on the engine's juggler: the score pops (with the new-record sound
// after a record), the tier's title, the tier's count and beat percentage, SHOW_OVER, and last the
// best scores, the record tips and the buttons. It raises nothing but SHOW_OVER; its owner routes
// the buttons by touch target and closes it. Built once and reused; held by std::shared_ptr.
class GameEndPanel : public yolt::YoltCook {
public:
    // Raised 2.3 s after the count has arrived, 0.3 s before the buttons appear; no data, no bubbling.
    static constexpr std::string_view SHOW_OVER = "SHOW_OVER";

    // Needs a current engine (the counter runs on its stage).
    GameEndPanel();
    ~GameEndPanel() override;

    std::shared_ptr<vovuvuzo::Image> bg;
    // Shown with the buttons.
    std::shared_ptr<vovuvuzo::Image> bg_add;
    std::shared_ptr<vovuvuzo::Image> title;
    std::shared_ptr<vovuvuzo::Image> tip_new_record;
    std::shared_ptr<vovuvuzo::Image> tip_new_record_today;
    std::shared_ptr<yolt::YoltButton> btn_restart;
    // Placed by the board and always hidden.
    std::shared_ptr<yolt::YoltButton> btn_play_small;
    std::shared_ptr<yolt::YoltButton> btn_weixin_share;
    std::shared_ptr<RatePlayTitle> rate_title;
    std::shared_ptr<yolt::YoltImage> rate_play_label;
    // Visible when the run lost a tier.
    std::shared_ptr<yolt::YoltImage> rate_play_down_label;
    std::shared_ptr<vovuvuzo::Image> rate_play_glow;
    std::shared_ptr<vovuvuzo::Image> rate_play_num_label;
    // Where the tier count goes; never shown.
    std::shared_ptr<yolt::YoltCover> rate_play_num_cover;
    // How often the tier has been reached.
    std::shared_ptr<yolt::YoltNumber> num_rate_play_time;
    std::shared_ptr<yolt::YoltButton> btn_back;
    std::shared_ptr<yolt::YoltButton> btn_gc;
    std::shared_ptr<yolt::YoltButton> btn_qgroup;
    std::shared_ptr<BtnRate> btn_rate;
    std::shared_ptr<vovuvuzo::Image> label_today_best;
    std::shared_ptr<vovuvuzo::Image> label_history_best;
    // Where the beat percentage goes; never shown.
    std::shared_ptr<yolt::YoltCover> next_need_num;
    // The tier's beat percentage.
    std::shared_ptr<yolt::YoltNumber> num_next_need;
    std::shared_ptr<yolt::YoltTextfield> tf_score;
    std::shared_ptr<yolt::YoltTextfield> tf_today_best;
    std::shared_ptr<yolt::YoltTextfield> tf_history_best;

    std::string_view className() const noexcept override { return "GameEndPanel"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;

private:
    static PlayVO& playVO();
    static const services::GameRecordVO& recordVO();
    static const GrownVO& tierRecord();

    void alignFields();
    void onEnd();
    void showScore(int score);
    void startEndSequence();
    void showTierTitle();
    void showTierCount();
    void showButtons();
    std::shared_ptr<GameEndPanel> shared();

    std::unique_ptr<yolt::NumberController> progressNum;
    // The score's text, reused from frame to frame of the count.
    std::string mScoreText;
};

}  // namespace game
