#include "game/ui/QgroupPanel.h"

#include <array>
#include <string>

#include "engine/display/Quad.h"
#include "game/level/GrownManagerVO.h"
#include "game/ui/OverlayParts.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "services/save/GameRecordVO.h"

namespace game {

namespace {

constexpr double VEIL_ALPHA = 0.8;
constexpr std::array<std::string_view, 6> TIER_LABELS{"青铜次数：", "白银次数：", "黄金次数：",
                                                      "钻石次数：", "大神次数：", "超神次数："};
// Shown in place of the last tier's label until that tier has been reached.
constexpr std::string_view HIDDEN_TIER_LABEL = "????????：";

const services::GameRecordVO& recordVO() {
    const auto& record = services::GameRecordVO::getInstance();
    if (!record) throw platform::Error("[QgroupPanel] do first: GameRecordVO.init");
    return *record;
}

void appendLine(std::string& text, std::string_view label, int number) {
    if (!text.empty()) text += '\n';
    text += label;
    text += std::to_string(number);
}

}  // namespace

QgroupPanel::QgroupPanel() {
    blackQuad = stageVeil(VEIL_ALPHA);
    // Named after its field, as the board's objects can be found by theirs (scripted runs tap it).
    blackQuad->setName("blackQuad");
    addChild(blackQuad);
    cookXML("QgroupPanel");
}

void QgroupPanel::refresh() {
    const services::GameRecordVO& record = recordVO();
    const GrownManagerVO& tiers = GrownManagerVO::required();
    const int playTime = record.playTime();
    const int totalScore = record.totalScore();
    std::string text;
    appendLine(text, "游戏次数：", playTime);
    appendLine(text, "总计得分：", totalScore);
    // As the runtime's int(): no game gives 0, and no pair of stored values can overflow.
    appendLine(text, "平均得分：", platform::toInt32(static_cast<double>(totalScore) / playTime));
    for (int type = 1; type <= 6; ++type) {
        const int count = tiers.getExp(type);
        const bool hidden = type == 6 && count < 1;
        appendLine(text, hidden ? HIDDEN_TIER_LABEL : TIER_LABELS[type - 1], count);
    }
    tf2->setText(text);
}

const yolt::BoardFieldTable& QgroupPanel::boardFields() const {
    static const yolt::BoardFieldTable fields{
        {"tf1", yolt::boardField(&QgroupPanel::tf1)},
        {"tf2", yolt::boardField(&QgroupPanel::tf2)},
        {"tf3", yolt::boardField(&QgroupPanel::tf3)},
    };
    return fields;
}

}  // namespace game
