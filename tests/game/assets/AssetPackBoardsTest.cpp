// The layout document of the asset pack: the seven boards the screens are filled from, each with
// exactly the entries its screen declares, distinct zero-padded depth keys in stacking order, text
// fields the text widget accepts and covers with a size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/assets/AssetPackTestSupport.h"
#include "platform/util/XmlDocument.h"

namespace {

using packtest::Board;
using packtest::boards;
using packtest::Kind;

// Gtest builds a new fixture for each test, so the layout document is read and parsed again from
// the pack every time.
class LayoutDocument : public ::testing::Test {
protected:
    platform::XmlDocument document =
        platform::XmlDocument::parse(packtest::readFile(packtest::packFile("data/layout.xml")));

    // Every board element with that name, in document order; an empty vector when there is none,
    // more than one when a name repeats.
    std::vector<platform::XmlElement> boardsNamed(std::string_view name) const {
        std::vector<platform::XmlElement> found;
        for (const platform::XmlElement board : document.root().children("board")) {
            if (board.attributeOr("name") == name) found.push_back(board);
        }
        return found;
    }

    // The first sp of that name in the first board so named. It throws std::out_of_range when the
    // board is absent, and returns an empty element when the entry is absent, which the tests
    // catch with ASSERT_TRUE.
    platform::XmlElement entry(std::string_view board, std::string_view name) const {
        for (const platform::XmlElement sp : boardsNamed(board).at(0).children("sp")) {
            if (sp.attributeOr("name") == name) return sp;
        }
        return platform::XmlElement();
    }
};

// A missing attribute is read as "nan", which stod turns into NaN, so every comparison on it fails
// instead of stod throwing on an empty string.
double number(const platform::XmlElement& element, std::string_view attribute) {
    return std::stod(element.attributeOr(attribute, "nan"));
}

// True only for a non-empty run of decimal digits: "007" passes, "" and "-1" do not.
bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

TEST_F(LayoutDocument, HoldsTheSevenBoardsEachOnce) {
    // A multiset keeps duplicates, so a board listed twice fails the comparison instead of
    // counting once.
    std::multiset<std::string> names;
    for (const platform::XmlElement board : document.root().children("board")) names.insert(board.attributeOr("name"));
    std::multiset<std::string> expected;
    for (const Board& board : boards()) expected.insert(board.name);
    EXPECT_EQ(names, expected);
}

TEST_F(LayoutDocument, EveryBoardHasExactlyItsEntriesWithDistinctPaddedDepthKeysInStackingOrder) {
    for (const Board& board : boards()) {
        SCOPED_TRACE(board.name);
        std::multiset<std::string> names;
        std::vector<std::string> keys;
        // Names and depth keys are gathered in document order, which the order checks below depend
        // on.
        for (const platform::XmlElement sp : boardsNamed(board.name).at(0).children("sp")) {
            names.insert(sp.attributeOr("name"));
            keys.emplace_back(sp.child("depth").text());
        }
        std::multiset<std::string> expected;
        for (const auto& [name, kind] : board.entries) expected.insert(name);
        EXPECT_EQ(names, expected);
        for (const std::string& key : keys) {
            EXPECT_TRUE(isDigits(key)) << "depth key '" << key << "'";
            // With all keys the same width, string order equals numeric order, so the sort check
            // compares numbers: "02" comes before "10", but "2" would come after "10".
            EXPECT_EQ(key.size(), keys.front().size()) << "depth key '" << key << "' is not padded like the others";
        }
        // Sorted alone allows equal neighbours; together with the distinct check below, the keys
        // must strictly increase down the board.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "entries are not listed in stacking order";
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "repeated depth key";
    }
}

TEST_F(LayoutDocument, TextFieldsCarryWhatTheTextWidgetAcceptsAndCoversHaveASize) {
    const std::set<std::string> horizontal{"left", "center", "right"};
    const std::set<std::string> vertical{"top", "center", "bottom"};
    for (const Board& board : boards()) {
        for (const auto& [name, kind] : board.entries) {
            SCOPED_TRACE(std::string(board.name) + "." + name);
            const platform::XmlElement sp = entry(board.name, name);
            ASSERT_TRUE(sp);
            // A TextField in the document exactly when the screen declares the entry as text: a
            // text entry of another type fails, and so does a placed entry or cover written as a
            // TextField.
            EXPECT_EQ(sp.attributeOr("type") == "TextField", kind == Kind::Text);
            if (kind == Kind::Text) {
                EXPECT_TRUE(horizontal.contains(sp.attributeOr("hAlign"))) << sp.attributeOr("hAlign");
                EXPECT_TRUE(vertical.contains(sp.attributeOr("vAlign"))) << sp.attributeOr("vAlign");
                EXPECT_FALSE(sp.attributeOr("font").empty());
                // Document values are in half points, so halving gives points; a fontSize of 2 is
                // the smallest that passes.
                EXPECT_GE(number(sp, "fontSize") / 2.0, 1.0);
            }
            // Text fields and covers take their size from the document; placed objects keep their
            // own.
            if (kind != Kind::Placed) {
                EXPECT_GE(number(sp, "width") / 2.0, 1.0);
                EXPECT_GE(number(sp, "height") / 2.0, 1.0);
            }
        }
    }
}

TEST_F(LayoutDocument, PlacesWhatThePicturesAreDrawnFor) {
    struct Position {
        const char* board;
        const char* entry;
        double x;  // half points, as the document holds them
        double y;
    };
    // Half points are pixels at the textures' scale: half the button's size is half its pixels.
    const packtest::PngSize rateButton = packtest::atlasRegion("BtnRate_BG").size;
    ASSERT_GT(rateButton.width, 0u);
    for (const Position& position : {
             Position{"GameView", "bg", -126.0, 0.0},  // the 501-point scene from x -63
             Position{"SplashPanel", "bg", -126.0, 0.0},
             Position{"character_chicken", "body", -58.0, -50.0},  // 58 x 50 around the origin
             Position{"BtnRate", "bg", -(rateButton.width / 2.0), -(rateButton.height / 2.0)},
             Position{"BtnRate", "title", 0.0, 0.0},
         }) {
        const platform::XmlElement sp = entry(position.board, position.entry);
        ASSERT_TRUE(sp) << position.board << "." << position.entry;
        // Exact equality is used; every expected value here is an integer or a half, which the
        // double parsed from the document holds exactly.
        EXPECT_EQ(number(sp, "x"), position.x) << position.board << "." << position.entry;
        EXPECT_EQ(number(sp, "y"), position.y) << position.board << "." << position.entry;
    }
    std::vector<std::string> keys;
    // The depth keys of GameView, to check that bg holds the smallest.
    for (const platform::XmlElement sp : boardsNamed("GameView").at(0).children("sp")) {
        keys.emplace_back(sp.child("depth").text());
    }
    // A minimum of strings; since another test requires all keys padded to one width, it is also
    // the numeric minimum.
    EXPECT_EQ(std::string(entry("GameView", "bg").child("depth").text()), *std::min_element(keys.begin(), keys.end()))
        << "the play layers go directly above bg, so bg must be lowest";
}

}  // namespace
