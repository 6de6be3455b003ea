/*
 * Drives the end-of-run screen. On each E_GAME_END it hides the parts the sequence will reveal,
 * writes both best scores and has the number controller count tf_score up from 0 to the run's pass
 * count. When the count arrives, startEndSequence pops the score, plays the game-over sound after
 * a record and queues four delayed calls on the engine's juggler: the tier title, the tier count,
 * SHOW_OVER and the buttons. The delayed calls and the count's pop callback each hold a shared_ptr
 * to the panel, so the panel must be owned by one. Record and tier data are read from singletons
 * at every step, and the two checked accessors throw when theirs are absent.
 */
#include "game/ui/GameEndPanel.h"

#include <array>
#include <charconv>

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/level/GrownVO.h"
#include "game/play/PlayVO.h"
#include "game/ui/BtnRate.h"
#include "game/ui/RatePlayTitle.h"
#include "platform/util/Error.h"
#include "services/save/GameRecordVO.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/utils/EngineJuggler.h"
#include "toolkit/widgets/NumberController.h"

namespace game {

namespace {

// The end sequence, in seconds from the arrival of the count.
constexpr double TIER_TITLE_AT = 1.2;
// 0.6 s after the title, so the title's 0.5 s grow (1.2 + 0.5 = 1.7 s) has ended before the count
// appears.
constexpr double TIER_COUNT_AT = 1.8;
constexpr double SHOW_OVER_AT = 2.3;
constexpr double BUTTONS_AT = 2.6;

// Arguments to tf_score's popup when the count arrives.
constexpr double SCORE_POP_FACTOR = 3.0;
constexpr double SCORE_POP_TIME = 2.0;
constexpr double TIER_TITLE_GROW_TIME = 0.5;
// The tier count's pop, passed to popup after the count appears at 1.8 s.
constexpr double TIER_COUNT_POP_FACTOR = 1.6;
constexpr double TIER_COUNT_POP_TIME = 1.0;
constexpr double TIER_COUNT_POP_DELAY = 0.2;
// The rate button is offered from the 20th game on.
constexpr int RATE_FROM_PLAY_TIME = 20;

// A button with only a background picture; the null second argument gives it no title picture,
// unlike BtnRate, which passes one.
std::shared_ptr<yolt::YoltButton> button(std::string_view background) {
    return std::make_shared<yolt::YoltButton>(yolt::getImage(background), nullptr);
}

// The constructor calls this before it registers for E_GAME_END, so a panel built without a
// current engine throws and never listens.
std::shared_ptr<vovuvuzo::Stage> engineStage() {
    vovuvuzo::Vovuvuzo* engine = vovuvuzo::Vovuvuzo::current();
    if (!engine) throw platform::TypeError("[GameEndPanel] needs a current engine");
    return engine->stage();
}

}  // namespace

// tf_score, tf_today_best and tf_history_best are not built here; they appear only in the board
// table that cookXML is given.
GameEndPanel::GameEndPanel()
    : bg(yolt::getImage("GameEndPanel_BG")),
      bg_add(yolt::getImage("GameEndPanel_BG_add")),
      title(yolt::getImage("GameEnd_Title")),
      tip_new_record(yolt::getImage("tip_new_record")),
      tip_new_record_today(yolt::getImage("tip_new_record")),
      btn_restart(button("GameEndPanel_btn_restart")),
      btn_play_small(button("btn_play_small")),
      btn_weixin_share(button("btn_weixin_share")),
      rate_title(std::make_shared<RatePlayTitle>()),
      rate_play_label(std::make_shared<yolt::YoltImage>("GameEndPanel_rate_play_label")),
      rate_play_down_label(std::make_shared<yolt::YoltImage>("GameEndPanel_rate_play_down_label")),
      rate_play_glow(yolt::getImage("GameEndPanel_rate_play_glow")),
      rate_play_num_label(yolt::getImage("GameEndPanel_rate_play_num_label")),
      rate_play_num_cover(std::make_shared<yolt::YoltCover>()),
      btn_back(button("btn_back")),
      btn_gc(button("btn_gc")),
      btn_qgroup(button("btn_qgroup")),
      btn_rate(std::make_shared<BtnRate>()),
      label_today_best(yolt::getImage("GameEnd_TodayBest")),
      label_history_best(yolt::getImage("GameEnd_HistoryBest")),
      next_need_num(std::make_shared<yolt::YoltCover>()) {
    // Runs first, so the covers and images are laid out before the numbers are made from the
    // covers and the pivots are aligned.
    cookXML("GameEndPanel");
    // The two numbers are the panel's own children, made from the board's covers, which is why the
    // board table lists the covers and not the numbers.
    num_next_need = yolt::YoltNumber::genFromCover(*next_need_num, "font_little_red", 0);
    num_next_need->setHAlign("center");
    addChild(num_next_need);
    num_rate_play_time = yolt::YoltNumber::genFromCover(*rate_play_num_cover, "font_little_yellow", 0);
    num_rate_play_time->setHAlign("right");
    addChild(num_rate_play_time);
    alignFields();
    // The counter belongs to the panel, so its callbacks never outlive it.
    progressNum = std::make_unique<yolt::NumberController>(engineStage(), [this](int score) { showScore(score); });
    // The count's arrival starts the timed sequence; every delay in startEndSequence counts from
    // this moment.
    progressNum->onEnd = [this] { startEndSequence(); };
    // Fires on each run's end, so the single reused panel resets itself every time.
    playVO().addEventListener(GameEvent::E_GAME_END, this, &GameEndPanel::onEnd);
}

// Defined here, where NumberController is complete; unique_ptr cannot destroy the type through the
// header's forward declaration.
GameEndPanel::~GameEndPanel() = default;

PlayVO& GameEndPanel::playVO() { return *PlayVO::getInstance(); }

// Throws platform::Error until GameRecordVO has been initialised; onEnd and showButtons read it.
const services::GameRecordVO& GameEndPanel::recordVO() {
    const auto& record = services::GameRecordVO::getInstance();
    if (!record) throw platform::Error("[GameEndPanel] do first: GameRecordVO.init");
    return *record;
}

// Throws when the run has no grownVO; onEnd, showTierTitle, showTierCount and the count's pop
// callback all read it.
const GrownVO& GameEndPanel::tierRecord() {
    const auto& tier = playVO().grownVO;
    if (!tier) throw platform::Error("[GameEndPanel] the run has no tier record");
    return *tier;
}

// Centre pivots for the title and tips; the best-score labels pivot at their right middle, so
// their board positions mark where they end.
void GameEndPanel::alignFields() {
    title->alignPivot();
    rate_play_label->setAlignFactor(0.5, 0.5);
    label_history_best->alignPivot("right", "center");
    label_today_best->alignPivot("right", "center");
    tip_new_record->alignPivot();
    tip_new_record_today->alignPivot();
}

// Lets the delayed lambdas own the panel; the cast relies on self() referring to a GameEndPanel.
std::shared_ptr<GameEndPanel> GameEndPanel::shared() { return std::static_pointer_cast<GameEndPanel>(self()); }

void GameEndPanel::onEnd() {
    // Not in the hidden list below, so the down label is visible from the start of the screen
    // whenever the run lost a tier.
    rate_play_down_label->setVisible(tierRecord().isDownLevel);
    // Every part the sequence reveals later; it must be hidden here, or a previous run's state
    // would show before its moment.
    const std::array<vovuvuzo::DisplayObject*, 20> hiddenUntilShown{
        tip_new_record.get(),     tip_new_record_today.get(), rate_title.get(),      rate_play_glow.get(),
        rate_play_label.get(),    num_next_need.get(),        rate_play_num_label.get(), num_rate_play_time.get(),
        label_today_best.get(),   tf_today_best.get(),        label_history_best.get(),  tf_history_best.get(),
        btn_restart.get(),        btn_play_small.get(),       btn_weixin_share.get(),    btn_rate.get(),
        btn_back.get(),           btn_gc.get(),               btn_qgroup.get(),          bg_add.get()};
    for (vovuvuzo::DisplayObject* part : hiddenUntilShown) part->setVisible(false);
    // Written now although they appear only with the buttons, at 2.6 s.
    tf_history_best->setText(std::to_string(recordVO().bestScore()));
    tf_today_best->setText(std::to_string(recordVO().bestScoreToday()));
    // Reset, then the target: with passCount 37 the controller calls showScore on its way from 0
    // to 37 and then onEnd, which starts the sequence.
    progressNum->setTo(0);
    progressNum->moveTo(playVO().passCount());
}

// std::to_chars writes no terminator, so the text is taken from the buffer up to the returned
// pointer; 16 chars hold any int, as "-2147483648" is 11.
void GameEndPanel::showScore(int score) {
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), score).ptr;
    mScoreText.assign(digits.data(), end);
    tf_score->setText(mScoreText);
}

void GameEndPanel::startEndSequence() {
    tf_score->popup(nullptr, SCORE_POP_FACTOR, SCORE_POP_TIME, 0.0);
    // Either record flag is enough for the sound.
    if (playVO().isNewRecord || playVO().isNewRecordToday) GameServices::current().playGameover(true);
    // The delayed calls hold the panel until they have run; they are never cancelled, and the
    // buttons that let the player leave come last.
    vovuvuzo::Juggler& juggler = yolt::engineJuggler();
    // Each delayed call copies this pointer, keeping the panel alive until it has run, even if its
    // owner lets go.
    const std::shared_ptr<GameEndPanel> panel = shared();
    juggler.delayCall([panel] { panel->showTierTitle(); }, TIER_TITLE_AT);
    juggler.delayCall([panel] { panel->showTierCount(); }, TIER_COUNT_AT);
    juggler.delayCall([panel] { panel->dispatchEventWith(SHOW_OVER); }, SHOW_OVER_AT);
    juggler.delayCall([panel] { panel->showButtons(); }, BUTTONS_AT);
}

// Scale is set to 0 before the tween is added, so the title grows from nothing with a slight
// overshoot instead of flashing at full size.
void GameEndPanel::showTierTitle() {
    rate_title->setVisible(true);
    rate_play_glow->setVisible(true);
    rate_title->update(platform::Value(tierRecord().type()));
    rate_title->setScaleX(0.0);
    rate_title->setScaleY(0.0);
    auto grow = std::make_shared<vovuvuzo::Tween>(rate_title, TIER_TITLE_GROW_TIME,
                                                  vovuvuzo::Transitions::EASE_OUT_BACK);
    grow->scaleTo(1.0);
    yolt::engineJuggler().add(grow);
}

// Shows the count from before the run, then, through the pop's callback, the count after it.
void GameEndPanel::showTierCount() {
    rate_play_num_label->setVisible(true);
    num_rate_play_time->setVisible(true);
    num_rate_play_time->setNum(tierRecord().fromLV);
    num_rate_play_time->perfectAlign("center", "center");
    // At the peak of the pop the count before this run turns into the count after it.
    const std::shared_ptr<GameEndPanel> panel = shared();
    // The callback captures the panel, not this, so the pointer is still valid when the pop
    // reaches its peak.
    num_rate_play_time->popup([panel] { panel->num_rate_play_time->setNum(tierRecord().lv()); },
                              TIER_COUNT_POP_FACTOR, TIER_COUNT_POP_TIME, TIER_COUNT_POP_DELAY);
    num_next_need->setNum(tierRecord().beatNum());
    num_next_need->setVisible(true);
    rate_play_label->setVisible(true);
}

// Reveals the remaining parts; btn_play_small and btn_weixin_share are not among them.
void GameEndPanel::showButtons() {
    btn_restart->setVisible(true);
    tip_new_record->setVisible(playVO().isNewRecord);
    tip_new_record_today->setVisible(playVO().isNewRecordToday);
    for (vovuvuzo::DisplayObject* best : {static_cast<vovuvuzo::DisplayObject*>(label_today_best.get()),
                                          static_cast<vovuvuzo::DisplayObject*>(tf_today_best.get()),
                                          static_cast<vovuvuzo::DisplayObject*>(label_history_best.get()),
                                          static_cast<vovuvuzo::DisplayObject*>(tf_history_best.get())}) {
        best->setVisible(true);
    }
    // Offered from the 20th game on: a play time of 19 keeps the button hidden, 20 shows it.
    btn_rate->setVisible(recordVO().playTime() >= RATE_FROM_PLAY_TIME);
    btn_qgroup->setVisible(playVO().isShowQGroup());
    btn_back->setVisible(true);
    btn_gc->setVisible(true);
    bg_add->setVisible(true);
}

// Board names mapped to members; built on first call and shared by every panel, so it must hold no
// per-instance state.
const yolt::BoardFieldTable& GameEndPanel::boardFields() const {
    static const yolt::BoardFieldTable fields{
        {"bg", yolt::boardField(&GameEndPanel::bg)},
        {"bg_add", yolt::boardField(&GameEndPanel::bg_add)},
        {"title", yolt::boardField(&GameEndPanel::title)},
        {"tip_new_record", yolt::boardField(&GameEndPanel::tip_new_record)},
        {"tip_new_record_today", yolt::boardField(&GameEndPanel::tip_new_record_today)},
        {"btn_restart", yolt::boardField(&GameEndPanel::btn_restart)},
        {"btn_play_small", yolt::boardField(&GameEndPanel::btn_play_small)},
        {"btn_weixin_share", yolt::boardField(&GameEndPanel::btn_weixin_share)},
        {"rate_title", yolt::boardField(&GameEndPanel::rate_title)},
        {"rate_play_label", yolt::boardField(&GameEndPanel::rate_play_label)},
        {"rate_play_down_label", yolt::boardField(&GameEndPanel::rate_play_down_label)},
        {"rate_play_glow", yolt::boardField(&GameEndPanel::rate_play_glow)},
        {"rate_play_num_label", yolt::boardField(&GameEndPanel::rate_play_num_label)},
        {"rate_play_num_cover", yolt::boardField(&GameEndPanel::rate_play_num_cover)},
        {"btn_back", yolt::boardField(&GameEndPanel::btn_back)},
        {"btn_gc", yolt::boardField(&GameEndPanel::btn_gc)},
        {"btn_qgroup", yolt::boardField(&GameEndPanel::btn_qgroup)},
        {"btn_rate", yolt::boardField(&GameEndPanel::btn_rate)},
        {"label_today_best", yolt::boardField(&GameEndPanel::label_today_best)},
        {"label_history_best", yolt::boardField(&GameEndPanel::label_history_best)},
        {"next_need_num", yolt::boardField(&GameEndPanel::next_need_num)},
        {"tf_score", yolt::boardField(&GameEndPanel::tf_score)},
        {"tf_today_best", yolt::boardField(&GameEndPanel::tf_today_best)},
        {"tf_history_best", yolt::boardField(&GameEndPanel::tf_history_best)},
    };
    return fields;
}

}  // namespace game
