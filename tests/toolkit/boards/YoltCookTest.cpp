/*
 * Tests of YoltCook, which lays a screen out from a board of an imported XML layout. Each sp entry
 * is matched to a field the screen declares in boardFields, and object lengths are divided by the
 * import divisor. Text fields are created from their attributes, and covers are sized but not
 * added. Entries that cannot be used are traced, and entries are stacked in the order
 * BoardEntrySort gives. FixtureScreen declares the fields and Imported installs the layout with
 * divisor 2 while it exists. The tests cover placement, text field settings, lookup by name,
 * missing boards, re-cooking, a bad alignment and the sort's order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/text/TextField.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "support/DisplayTestSupport.h"
#include "support/ErrorMessage.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"
#include "toolkit/animation/ZembGrammar.h"
#include "toolkit/boards/BoardEntrySort.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltTextfield.h"

using yolt::YoltCook;
using yolt::YoltCover;
using yolt::YoltTextfield;

namespace {

// Lengths in half points. "Fixture" is declared twice: the first one counts.
constexpr std::string_view LAYOUT = R"(<layout>
  <board name="Fixture">
    <sp name="icon" x="100" y="41"/>
    <sp name="label" type="TextField" x="10" y="20" width="301" height="61" text="Hi" font="Verdana"
        fontSize="25" color="0xFF00FF" hAlign="center" vAlign="top" leading="5"/>
    <sp name="score" type="TextField" width="100" height="40" fontSize="20" color="16711935"
        hAlign="left" vAlign="bottom" leading="5.9"/>
    <sp name="plain" type="TextField" x="oops" width="40" height="20" hAlign="right" vAlign="center"/>
    <sp name="box" x="20" y="40" width="200" height="80"/>
    <sp name="ghost" x="1" y="1"/>
    <sp name="empty" x="1" y="1"/>
  </board>
  <board name="Fixture"><sp name="icon" x="0" y="0"/></board>
  <board name="Icon"><sp name="icon" x="4" y="6"/><sp name="label" type="TextField" hAlign="left" vAlign="top"/></board>
  <board name="Bad">
    <sp name="icon" x="8" y="8"/>
    <sp name="label" type="TextField" hAlign="middle" vAlign="top"/>
  </board>
  <board name="Stacked">
    <sp name="icon"><depth>2</depth></sp>
    <sp name="badge"><depth>10</depth></sp>
    <sp name="extra"/>
  </board>
  <wrapper><board name="Nested"><sp name="icon" x="2"/></board></wrapper>
  <board><sp name="icon" x="2"/></board>
</layout>)";

// A screen declaring the fields of the fixture layout; "empty" stays null, "ghost" is undeclared.
class FixtureScreen : public YoltCook {
public:
    // Objects made up front are placed and restacked by the board; label, score and plain start
    // null for text field entries to fill, and empty stays null to draw its trace.
    std::shared_ptr<vovuvuzo::Quad> icon = named<vovuvuzo::Quad>("icon", 10, 10);
    std::shared_ptr<vovuvuzo::Quad> badge = named<vovuvuzo::Quad>("badge", 10, 10);
    std::shared_ptr<vovuvuzo::Quad> extra = named<vovuvuzo::Quad>("extra", 10, 10);
    std::shared_ptr<vovuvuzo::Quad> empty;
    std::shared_ptr<YoltTextfield> label;
    std::shared_ptr<YoltTextfield> score;
    std::shared_ptr<YoltTextfield> plain;
    std::shared_ptr<YoltCover> box = std::make_shared<YoltCover>();

protected:
    const yolt::BoardFieldTable& boardFields() const override {
        // Built once for every FixtureScreen; it maps entry names to member pointers, and "ghost"
        // is left out so its entry is reported as undeclared.
        static const yolt::BoardFieldTable fields = {
            {"icon", yolt::boardField(&FixtureScreen::icon)},   {"badge", yolt::boardField(&FixtureScreen::badge)},
            {"extra", yolt::boardField(&FixtureScreen::extra)}, {"empty", yolt::boardField(&FixtureScreen::empty)},
            {"label", yolt::boardField(&FixtureScreen::label)}, {"score", yolt::boardField(&FixtureScreen::score)},
            {"plain", yolt::boardField(&FixtureScreen::plain)}, {"box", yolt::boardField(&FixtureScreen::box)},
        };
        return fields;
    }

private:
    template <class T, class... Args>
    static std::shared_ptr<T> named(const std::string& name, Args... args) {
        // The arguments are passed on as copies to the object's constructor.
        auto object = std::make_shared<T>(args...);
        object->setName(name);
        return object;
    }
};

// The fixture layout imported with the divisor 2 for as long as it exists.
struct Imported {
    std::shared_ptr<platform::XmlDocument> layout =
        std::make_shared<platform::XmlDocument>(platform::XmlDocument::parse(LAYOUT));
    // The layout is static state shared by every YoltCook; the destructor clears it, so a screen
    // cooked with no Imported alive sees no layout.
    Imported() { YoltCook::importData(layout, 2); }
    ~Imported() { YoltCook::importData(nullptr, 0); }
};

std::vector<std::string> childNames(const vovuvuzo::DisplayObjectContainer& container) {
    std::vector<std::string> names;
    for (int index = 0; index < container.numChildren(); ++index) {
        // Unnamed children show as "?".
        names.push_back(container.getChildAt(index)->name().value_or("?"));
    }
    return names;
}

}  // namespace

TEST(YoltCook, ABoardPlacesObjectsCreatesTextFieldsAndSizesCovers) {
    testsupport::TestEngine engine;
    const Imported imported;
    FixtureScreen screen;
    testsupport::TraceCapture traces;
    screen.cookXML("Fixture");

    EXPECT_EQ(screen.name(), "Fixture");
    // With the divisor 2: 100 / 2 = 50 and 41 / 2 = 20.5. The second "Fixture" board would have
    // put icon at 0.
    EXPECT_DOUBLE_EQ(screen.icon->x(), 50.0) << "the first board of the name counts";
    EXPECT_DOUBLE_EQ(screen.icon->y(), 20.5);
    EXPECT_EQ(screen.icon->parent(), &screen);

    ASSERT_NE(screen.label, nullptr);
    EXPECT_EQ(screen.label->parent(), &screen);
    EXPECT_EQ(screen.label->name(), "label");
    EXPECT_DOUBLE_EQ(screen.label->x(), 5.0);
    EXPECT_DOUBLE_EQ(screen.label->y(), 10.0);
    // 301 / 2 = 150.5 and 61 / 2 = 30.5 are cut to 150 and 30; the font size 25 / 2 = 12.5 becomes
    // 12 and the leading 5 / 2 becomes 2.
    EXPECT_EQ(screen.label->tf()->bounds(), platform::Rectangle(0, 0, 150, 30)) << "sizes are truncated";
    EXPECT_EQ(screen.label->tf()->fontSize(), 12);
    EXPECT_EQ(screen.label->tf()->fontName(), "Verdana");
    EXPECT_EQ(screen.label->text(), "Hi");
    EXPECT_EQ(screen.label->hAlign(), "center");
    EXPECT_EQ(screen.label->leading(), 2);
    EXPECT_FALSE(screen.label->tf()->bold());

    ASSERT_NE(screen.score, nullptr);
    EXPECT_EQ(screen.score->tf()->color(), screen.label->tf()->color()) << "decimal and 0x forms agree";
    EXPECT_EQ(screen.label->tf()->color(), 0xFF00FFu);
    // 5.9 is cut to 5, divided to 2.5 and cut again to 2.
    EXPECT_EQ(screen.score->leading(), 2) << "5.9 is truncated before and after the division";
    EXPECT_EQ(screen.score->vAlign(), "bottom");
    ASSERT_NE(screen.plain, nullptr);
    EXPECT_EQ(screen.plain->tf()->color(), 0u) << "no colour is black";
    EXPECT_TRUE(std::isnan(screen.plain->x())) << "text that is not a number";
    EXPECT_EQ(screen.plain->text(), "");

    // 20, 40, 200, 80 halved.
    EXPECT_EQ(screen.box->bounds(), platform::Rectangle(10, 20, 100, 40));
    EXPECT_EQ(screen.box->parent(), nullptr) << "covers are not added";

    EXPECT_TRUE(traces.contains("[!][YoltCook] not property:[ ghost ] please declear in AS file ! in: Fixture"));
    EXPECT_TRUE(traces.contains("[!][ZembCook] property: empty is null, please generate it"));
    EXPECT_EQ(traces.lines().size(), 2u);
}

TEST(YoltCook, BoardObjectReadsADeclaredFieldByNameAndNothingElse) {
    testsupport::TestEngine engine;
    const Imported imported;
    FixtureScreen screen;
    screen.cookXML("Fixture");
    EXPECT_EQ(screen.boardObject("icon"), screen.icon);
    EXPECT_EQ(screen.boardObject("label"), screen.label) << "a text field the board created";
    EXPECT_EQ(screen.boardObject("box"), screen.box) << "a cover, which is not a child";
    EXPECT_EQ(screen.boardObject("empty"), nullptr) << "a declared field holding nothing";
    EXPECT_EQ(screen.boardObject("ghost"), nullptr) << "a board entry the screen does not declare";
    EXPECT_EQ(screen.boardObject("Icon"), nullptr) << "names are case-sensitive";
}

TEST(YoltCook, BoardsThatCannotBeFoundChangeNothingButTheName) {
    testsupport::TestEngine engine;
    {
        FixtureScreen screen;
        testsupport::TraceCapture traces;
        screen.cookXML("Fixture");
        // Cooked before any layout was imported, so the only result is this trace and the name
        // stays unset.
        EXPECT_EQ(traces.lines(),
                  (std::vector<std::string>{"[!][YoltCook] not init ! Please init with static function *YoltCook.init()*"}));
        EXPECT_FALSE(screen.name().has_value());
    }
    const Imported imported;
    // "Nested" sits inside a wrapper and the last board has no name; neither is found, yet the
    // screen still takes the asked name.
    for (const char* board : {"Nope", "Nested", ""}) {
        SCOPED_TRACE(board);
        FixtureScreen screen;
        testsupport::TraceCapture traces;
        screen.cookXML(board);
        EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[!][YoltCook] not board XML: " + std::string(board)}));
        EXPECT_EQ(screen.name(), board);
        EXPECT_EQ(screen.numChildren(), 0);
    }
}

TEST(YoltCook, CookingAgainRestacksObjectsAndLeavesOlderTextFieldsBeneath) {
    testsupport::TestEngine engine;
    const Imported imported;
    FixtureScreen screen;
    screen.addChild(screen.badge);
    screen.cookXML("Icon");
    const auto firstLabel = screen.label;
    // Added between the two cooks, so the second cook has to move icon above it.
    screen.addChild(screen.extra);
    testsupport::TraceCapture traces;
    screen.cookXML("Icon");
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[!][ZembCook] had exist: label"}));
    EXPECT_NE(screen.label, firstLabel);
    // The second cook moves icon to the top and adds a new label above it, while the first label
    // stays where it was.
    EXPECT_EQ(childNames(screen), (std::vector<std::string>{"badge", "label", "extra", "icon", "label"}));
    EXPECT_EQ(screen.getChildAt(1), firstLabel);
    EXPECT_EQ(screen.getChildAt(4), screen.label);
}

TEST(YoltCook, AnUnknownAlignmentEndsTheCookingAtItsEntry) {
    testsupport::TestEngine engine;
    const Imported imported;
    FixtureScreen screen;
    EXPECT_EQ(testsupport::messageOf<platform::ArgumentError>([&] { screen.cookXML("Bad"); }),
              "Invalid horizontal align: middle");
    // The icon entry comes before the bad label in the order cooked, so it is placed at 8 / 2 = 4
    // before the throw; no label is created.
    EXPECT_DOUBLE_EQ(screen.icon->x(), 4.0) << "the entry before it stays applied";
    EXPECT_EQ(screen.label, nullptr);
    EXPECT_EQ(screen.numChildren(), 1);
}

TEST(YoltCook, VerboseTracesTheMarkupOfEachAppliedEntry) {
    testsupport::TestEngine engine;
    const Imported imported;
    FixtureScreen screen;
    testsupport::TraceCapture traces;
    yolt::ZembGrammar::setVerbose(true);
    screen.cookXML("Stacked");
    yolt::ZembGrammar::setVerbose(false);
    // Entries are used in sorted order: extra has no key and comes first, and "10" sorts before
    // "2" as text, so icon ends on top.
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[YoltCook] [Stacked] use: <sp name=\"extra\" />",
                                                        "[YoltCook] [Stacked] use: <sp name=\"badge\">\n"
                                                        "  <depth>10</depth>\n</sp>",
                                                        "[YoltCook] [Stacked] use: <sp name=\"icon\">\n"
                                                        "  <depth>2</depth>\n</sp>"}));
    EXPECT_EQ(childNames(screen), (std::vector<std::string>{"extra", "badge", "icon"})) << "sorted order stacks";
}

TEST(BoardEntrySort, SortsByDepthTextWithTheQuicksortsOwnOrderOfEqualKeys) {
    struct Case {
        const char* name;
        std::string entries;
        std::vector<std::string> order;
    };
    // The orders for five and six keyless entries differ from the input, so these cases fix the
    // exact order the sort gives equal keys, not merely a sorted result.
    const Case cases[] = {
        {"keys compare as text, no key first", "<sp n='a'><depth>2</depth></sp><sp n='b'><depth>10</depth></sp><sp n='c'/>",
         {"c", "b", "a"}},
        {"three without keys keep their order", "<sp n='1'/><sp n='2'/><sp n='3'/>", {"1", "2", "3"}},
        {"five without keys", "<sp n='1'/><sp n='2'/><sp n='3'/><sp n='4'/><sp n='5'/>", {"3", "2", "1", "4", "5"}},
        {"six without keys", "<sp n='1'/><sp n='2'/><sp n='3'/><sp n='4'/><sp n='5'/><sp n='6'/>",
         {"4", "2", "3", "1", "5", "6"}},
        {"a depth attribute is no key", "<sp n='a' depth='9'/><sp n='b'><depth>1</depth></sp><sp n='c'/>",
         {"a", "c", "b"}},
        {"two out of order", "<sp n='b'><depth>b</depth></sp><sp n='a'><depth>a</depth></sp>", {"a", "b"}},
        {"many keys", "<sp n='e'><depth>5</depth></sp><sp n='c'><depth>3</depth></sp><sp n='a'><depth>1</depth></sp>"
                      "<sp n='d'><depth>4</depth></sp><sp n='b'><depth>2</depth></sp><sp n='f'><depth>6</depth></sp>",
         {"a", "b", "c", "d", "e", "f"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const platform::XmlDocument board = platform::XmlDocument::parse("<board>" + each.entries + "</board>");
        std::vector<platform::XmlElement> entries;
        for (const platform::XmlElement entry : board.root().children("sp")) entries.push_back(entry);
        yolt::BoardEntrySort::sort(entries);
        std::vector<std::string> order;
        // attributeOr reads the n attribute, which tells the entries apart.
        for (const platform::XmlElement& entry : entries) order.push_back(entry.attributeOr("n"));
        EXPECT_EQ(order, each.order);
    }
}
