// Feeds arbitrary text as a layout document to the board reader: every named board of it is cooked
// into a new screen that declares a generic set of fields (objects, a cover, text-field targets, a
// field left null). Cooking must neither crash nor break its rules, whatever the entries, their
// order keys and their attributes hold; a malformed board may only raise the runtime's errors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "platform/app/Trace.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace {

using fuzzsupport::check;

// Fields: "icon" and "badge" hold quads, "group" a sprite, "box" a cover, "label" and "title"
// receive text fields, "empty" stays null.
class GenericScreen : public yolt::YoltCook {
public:
    std::shared_ptr<vovuvuzo::Quad> icon = std::make_shared<vovuvuzo::Quad>(10, 10);
    std::shared_ptr<vovuvuzo::Quad> badge = std::make_shared<vovuvuzo::Quad>(4, 8);
    std::shared_ptr<vovuvuzo::Sprite> group = std::make_shared<vovuvuzo::Sprite>();
    std::shared_ptr<yolt::YoltCover> box = std::make_shared<yolt::YoltCover>();
    std::shared_ptr<yolt::YoltTextfield> label;
    std::shared_ptr<yolt::YoltTextfield> title;
    std::shared_ptr<vovuvuzo::Quad> empty;

protected:
    const yolt::BoardFieldTable& boardFields() const override {
        static const yolt::BoardFieldTable fields = {
            {"icon", yolt::boardField(&GenericScreen::icon)},   {"badge", yolt::boardField(&GenericScreen::badge)},
            {"group", yolt::boardField(&GenericScreen::group)}, {"box", yolt::boardField(&GenericScreen::box)},
            {"label", yolt::boardField(&GenericScreen::label)}, {"title", yolt::boardField(&GenericScreen::title)},
            {"empty", yolt::boardField(&GenericScreen::empty)},
        };
        return fields;
    }
};

void checkScreen(const GenericScreen& screen, std::string_view boardName) {
    check(screen.name() == boardName, "the screen is not named after its board");
    check(screen.box->parent() == nullptr, "a cover was added");
    check(screen.empty == nullptr, "a null field was filled");
    for (int index = 0; index < screen.numChildren(); ++index) {
        check(screen.getChildAt(index)->parent() == &screen, "a child does not know its parent");
    }
    const std::pair<std::shared_ptr<yolt::YoltTextfield>, std::string_view> texts[] = {{screen.label, "label"},
                                                                                          {screen.title, "title"}};
    for (const auto& [text, fieldName] : texts) {
        if (!text) continue;
        check(text->parent() == &screen, "a created text field is not on the screen");
        check(text->name() == fieldName, "a created text field is not named after its field");
    }
}

void cookBoard(std::string_view boardName) {
    GenericScreen screen;
    try {
        screen.cookXML(boardName);
    } catch (const platform::ArgumentError&) {
        return;  // an unknown alignment name ends the cooking at its entry
    } catch (const platform::TypeError&) {
        return;  // so does a text field for a field of another type
    }
    checkScreen(screen, boardName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vovuvuzo::Vovuvuzo engine{platform::Rectangle(0, 0, 375, 667)};
    static const platform::Trace::Sink silenced = platform::Trace::setSink([](std::string_view) {});
    engine.makeCurrent();
    std::shared_ptr<platform::XmlDocument> layout;
    try {
        layout = std::make_shared<platform::XmlDocument>(
            platform::XmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const platform::Error&) {
        return 0;
    }
    yolt::YoltCook::importData(layout, 2);
    std::vector<std::string> boardNames;
    for (const platform::XmlElement board : layout->root().children("board")) {
        if (const auto name = board.attribute("name")) boardNames.emplace_back(*name);
    }
    boardNames.emplace_back("no such board");
    for (const std::string& name : boardNames) cookBoard(name);
    yolt::YoltCook::importData(nullptr, 0);
    return 0;
}
