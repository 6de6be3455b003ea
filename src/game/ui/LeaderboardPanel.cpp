#include "game/ui/LeaderboardPanel.h"

#include <cstdint>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "game/ui/OverlayParts.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace game {

namespace {

// The design is 375 points wide; the card lies in its middle, as far below the top as from the
// sides. It shows over the end panel, whose card (its title on top) starts 56 points down and whose
// tray of buttons starts 516 points down: the leaderboard's card, 500 points tall, covers the whole
// of the end panel's card and its restart button, so nothing of the end panel shows above it, and
// ends where the tray starts, which shows whole below it.
constexpr double DESIGN_WIDTH = 375.0;
constexpr double CARD_Y = 16.0;
constexpr double TITLE_Y = CARD_Y + 31.0;
constexpr double FIRST_ROW_Y = CARD_Y + 76.0;
constexpr double ROW_HEIGHT = 30.0;
constexpr int SCORE_HEIGHT = 44;
constexpr double CLOSE_Y = CARD_Y + 409.0;
// Within the card's inner edge: the highlight, then the three columns.
constexpr double ROW_X = 28.0;
constexpr double ROW_WIDTH = DESIGN_WIDTH - 2 * ROW_X;
constexpr int RANK_X = 34;
constexpr int RANK_WIDTH = 40;
constexpr int SCORE_X = 84;
constexpr int SCORE_WIDTH = 110;
constexpr int DATE_X = 196;
constexpr int DATE_WIDTH = 148;
constexpr std::uint32_t INK = 0x2B4A5C;
constexpr std::uint32_t LATEST_COLOUR = 0xFFC94A;
constexpr double LATEST_ALPHA = 0.55;
constexpr const char* SCORE_FONT = "font_score";
constexpr const char* TEXT_FONT = "Verdana";
constexpr std::array<std::string_view, 12> MONTHS{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A column's text for the row at `y`, centred on the row. The score font's lines are taller than its
// size, and a line that does not fit its field is not drawn, so the score's field is taller than
// the row.
std::shared_ptr<yolt::YoltTextfield> rowText(int x, int width, std::string_view font, int size, double y) {
    const int height = font == SCORE_FONT ? SCORE_HEIGHT : static_cast<int>(ROW_HEIGHT);
    auto text = std::make_shared<yolt::YoltTextfield>(width, height, "", font, size,
                                                      font == SCORE_FONT ? 0xFFFFFF : INK, false);
    text->setX(x);
    text->setY(y + (ROW_HEIGHT - height) / 2);
    text->setHAlign("right");
    text->setVAlign("center");
    return text;
}

}  // namespace

LeaderboardPanel::LeaderboardPanel()
    : card(yolt::getImage("LeaderboardPanel_BG")),
      title(yolt::getImage("LeaderboardPanel_Title")),
      empty(yolt::getImage("LeaderboardPanel_Empty")),
      btn_close(std::make_shared<yolt::YoltButton>(yolt::getImage("btn_close"), nullptr)) {
    veil = stageVeil(OVERLAY_DIMMING);
    // Named after their fields, as the board's objects can be found by theirs (scripted runs tap them).
    veil->setName("veil");
    btn_close->setName("btn_close");
    addChild(veil);
    card->setX((DESIGN_WIDTH - card->width()) / 2);
    card->setY(CARD_Y);
    addChild(card);
    for (const auto& word : {title, empty}) {
        word->alignPivot();
        word->setX(DESIGN_WIDTH / 2);
        word->setTouchable(false);
        addChild(word);
    }
    title->setY(TITLE_Y);
    empty->setY(FIRST_ROW_Y + ROW_HEIGHT * 2);
    latestMark = std::make_shared<vovuvuzo::Quad>(ROW_WIDTH, ROW_HEIGHT, LATEST_COLOUR);
    latestMark->setX(ROW_X);
    latestMark->setAlpha(LATEST_ALPHA);
    latestMark->setTouchable(false);
    addChild(latestMark);
    addRows();
    btn_close->setX((DESIGN_WIDTH - btn_close->width()) / 2);
    btn_close->setY(CLOSE_Y);
    addChild(btn_close);
}

void LeaderboardPanel::addRows() {
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const double y = FIRST_ROW_Y + ROW_HEIGHT * static_cast<double>(index);
        rows[index] = {rowText(RANK_X, RANK_WIDTH, TEXT_FONT, 18, y), rowText(SCORE_X, SCORE_WIDTH, SCORE_FONT, 26, y),
                       rowText(DATE_X, DATE_WIDTH, TEXT_FONT, 15, y)};
        for (const auto& text : {rows[index].rank, rows[index].score, rows[index].date}) addChild(text);
    }
}

void LeaderboardPanel::refresh(const std::vector<services::BestRuns::Run>& runs, bool chinese) {
    empty->setVisible(runs.empty());
    latestMark->setVisible(false);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const bool shown = index < runs.size();
        for (const auto& text : {rows[index].rank, rows[index].score, rows[index].date}) text->setVisible(shown);
        if (!shown) continue;
        rows[index].rank->setText(std::to_string(index + 1));
        rows[index].score->setText(std::to_string(runs[index].score));
        rows[index].date->setText(dateText(runs[index].date, chinese));
        if (runs[index].latest) {
            latestMark->setY(rows[index].rank->y());
            latestMark->setVisible(true);
        }
    }
}

std::string LeaderboardPanel::dateText(const platform::Date& date, bool chinese) {
    const int day = static_cast<int>(date.getDate());
    const int month = static_cast<int>(date.getMonth());
    const std::string year = std::to_string(static_cast<int>(date.getFullYear()));
    if (chinese) return year + "年" + std::to_string(month + 1) + "月" + std::to_string(day) + "日";
    return std::to_string(day) + " " + std::string(MONTHS.at(static_cast<std::size_t>(month))) + " " + year;
}

}  // namespace game
