/*
 * Drives the debug console through a headless stage, where each gesture ends with a call to
 * processNativeEvents before anything is checked, and timers fire only when the test advances the
 * manual clock and calls TimerQueue::runDue. The tests cover the console window's layout,
 * resizing, dragging, collapsing, function panel and autoscroll, then the installed singleton with
 * its corner-tap codes, log buttons and rendered frame, and finally the build counters kept in
 * shared objects. The singleton and the logger's console target live for the whole process, so
 * each fixture clears the logger's console when it ends, and the first test depends on running
 * before any install.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console/TrButton.h"
#include "diagnostics/console/TrConsole.h"
#include "diagnostics/console/TrConsoleCore.h"
#include "diagnostics/console/go.h"
#include "platform/app/TimerQueue.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ext/GADAdSize.h"
#include "platform/ext/GADBannerView.h"
#include "platform/ext/UIWindow.h"
#include "platform/fs/SharedObject.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/util/Error.h"
#include "support/ManualTime.h"
#include "support/PixelAssertions.h"
#include "support/Screenshot.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

using diagnostics::ConsoleFunction;
using diagnostics::go;
using diagnostics::TrButton;
using diagnostics::TrConsole;
using diagnostics::TrConsoleCore;
using platform::DisplayObject;
using Arguments = std::vector<std::optional<std::string>>;

// A tap is a press and a release at one stage point, followed by event processing so that
// listeners have run before the caller checks anything.
void tap(platform::HeadlessStage& stage, double x, double y) {
    stage.mouseDown(x, y);
    stage.mouseUp(x, y);
    stage.processNativeEvents();
}

// Aims at the object's centre, converted from its own coordinates to the stage's, so the tap still
// hits it after its parent has been moved or resized.
void tap(platform::HeadlessStage& stage, const DisplayObject& object) {
    const platform::Point centre = object.localToGlobal({object.width() / 2.0, object.height() / 2.0});
    tap(stage, centre.x, centre.y);
}

// Right edge in the parent's coordinates; the layout checks compare it against the panel width
// minus a margin.
double right(const DisplayObject& object) { return object.x() + object.width(); }

// Runs before any test of this file installs the console.
TEST(TrConsoleTest, BeforeInstallTheConsoleIsAnError) {
    // Without an install, getInstance and regFn throw, while show must not throw.
    EXPECT_THROW(TrConsole::getInstance(), platform::Error);
    EXPECT_THROW(TrConsole::regFn(TrConsole::G1, [] {}), platform::Error);
    EXPECT_NO_THROW(TrConsole::show());
}

// A stage with a console window on it, at the stage's origin.
struct ConsoleTest : ::testing::Test {
    std::shared_ptr<platform::HeadlessStage> stage = std::make_shared<platform::HeadlessStage>();
    // Asked for 600 x 300; the one-pixel outline makes the measured size 601 x 301.
    std::shared_ptr<TrConsoleCore> console = std::make_shared<TrConsoleCore>(600, 300);

    // The window sits at the stage origin, so its local coordinates equal stage coordinates in the
    // taps and drags below.
    ConsoleTest() { stage->addChild(console); }
    // The logger's console target is process-wide, so it is cleared whenever a fixture ends.
    ~ConsoleTest() override { go::setConsole(nullptr); }

    // Drags from one stage point to another in a few moves, as a pointer does.
    void drag(double fromX, double fromY, double toX, double toY) {
        stage->mouseDown(fromX, fromY);
        // Forty evenly spaced moves; on the last step step / 40.0 is exactly 1, so the pointer
        // ends on the target without rounding.
        for (int step = 1; step <= 40; ++step) {
            stage->mouseMove(fromX + (toX - fromX) * step / 40.0, fromY + (toY - fromY) * step / 40.0);
        }
        stage->mouseUp(toX, toY);
        stage->processNativeEvents();
    }
};

TEST_F(ConsoleTest, TheButtonsLineUpFromTheRightAboveTheTextAndTheGripSitsBottomRight) {
    const double w = console->width();
    const double h = console->height();
    EXPECT_DOUBLE_EQ(w, 601) << "the panel and its one-pixel outline";
    EXPECT_DOUBLE_EQ(h, 301);
    const std::vector<std::shared_ptr<TrButton>> row = {console->minimizeButton(), console->closeButton(),
                                                        console->clearButton(),    console->sortC(),
                                                        console->sortB(),          console->sortA(),
                                                        console->sortAll(),        console->cmdButton()};
    // The row starts at the outline's right edge, 601: the first button must end at 591, and each
    // later one 10 left of the previous button's x, truncated to an integer.
    double edge = 601;
    for (const auto& button : row) {
        SCOPED_TRACE(button->name());
        EXPECT_DOUBLE_EQ(right(*button), edge - 10) << "ten pixels left of the previous edge";
        EXPECT_DOUBLE_EQ(button->y(), 10);
        edge = static_cast<int>(button->x());
    }
    // The text field is inset 10 at the sides and the bottom and starts 40 down, under the button
    // row: for 601 x 301 it is 581 x 251.
    EXPECT_DOUBLE_EQ(console->textfield()->x(), 10);
    EXPECT_DOUBLE_EQ(console->textfield()->y(), 40);
    EXPECT_DOUBLE_EQ(console->textfield()->width(), w - 20);
    EXPECT_DOUBLE_EQ(console->textfield()->height(), h - 50);
    // The grip sits 5 pixels in from the right and bottom edges.
    EXPECT_DOUBLE_EQ(right(*console->resizeButton()), w - 5);
    EXPECT_DOUBLE_EQ(console->resizeButton()->y() + console->resizeButton()->height(), h - 5);

    // A smaller request is raised to the minimums, so the background measures the minimum plus the
    // outline, 381 x 201.
    TrConsoleCore small(100, 50);
    EXPECT_DOUBLE_EQ(small.background()->width(), TrConsoleCore::MINIMUM_WIDTH + 1) << "raised to 380 x 200";
    EXPECT_DOUBLE_EQ(small.background()->height(), TrConsoleCore::MINIMUM_HEIGHT + 1);
}

TEST_F(ConsoleTest, DraggingTheGripResizesDownTo380By200AndDraggingThePanelMovesIt) {
    const DisplayObject& grip = *console->resizeButton();
    // Pressed 3 pixels into the grip, so dragging to x 700 puts the grip's left edge at 697.
    const platform::Point pressed = grip.localToGlobal({3, 3});
    drag(pressed.x, pressed.y, 700, 800);
    // Expected width: grip left 697, plus the grip's width, plus the 5-pixel margin, truncated,
    // plus one for the outline.
    EXPECT_DOUBLE_EQ(console->background()->width(), static_cast<int>(697 + 5 + grip.width()) + 1)
        << "the grip follows the pointer, the panel the grip";

    // Pressing where the grip now is and moving to the origin without releasing: the check after
    // the move shows the layout is already updated while the button is down.
    stage->mouseDown(700, 800);
    stage->mouseMove(0, 0);
    stage->processNativeEvents();
    EXPECT_DOUBLE_EQ(right(*console->textfield()), 381 - 10) << "the text stays inside the panel";
    stage->mouseUp(0, 0);
    stage->processNativeEvents();
    // The panel is clamped to 380 x 200, so with the outline it measures 381 x 201.
    EXPECT_DOUBLE_EQ(console->background()->width(), 381) << "never below 380 x 200, outline included";
    EXPECT_DOUBLE_EQ(console->background()->height(), 201);
    EXPECT_DOUBLE_EQ(right(*console->resizeButton()), 381 - 5) << "the children follow the panel";
    EXPECT_DOUBLE_EQ(right(*console->minimizeButton()), 381 - 10);

    // Pressing at (5, 100) hits the panel away from its controls; moving by (50, 80) moves the
    // window from the origin by the same amount.
    drag(5, 100, 55, 180);
    EXPECT_DOUBLE_EQ(console->x(), 50) << "dragged by the panel, without clamping";
    EXPECT_DOUBLE_EQ(console->y(), 80);
    stage->mouseMove(400, 400);
    stage->processNativeEvents();
    EXPECT_DOUBLE_EQ(console->x(), 50) << "released: the pointer no longer drags";
}

TEST_F(ConsoleTest, CollapsingLeavesATabAndClosesTheFunctionPanelWhichExpandingDoesNotReopen) {
    console->setupFN("f", 0, [] {});
    // The command button opens the function panel under itself, 10 pixels below its bottom edge.
    tap(*stage, *console->cmdButton());
    ASSERT_EQ(console->fnSP()->parent(), console.get());
    EXPECT_DOUBLE_EQ(console->fnSP()->x(), console->cmdButton()->x());
    EXPECT_DOUBLE_EQ(console->fnSP()->y(), console->cmdButton()->y() + console->cmdButton()->height() + 10);

    const double w = console->width();
    const auto& minimize = console->minimizeButton();
    // Collapsing hides the text, the grip and every row button but minimize, detaches the function
    // panel and redraws the background as a tab around minimize.
    tap(*stage, *minimize);
    EXPECT_FALSE(console->showing());
    EXPECT_EQ(console->fnSP()->parent(), nullptr);
    EXPECT_FALSE(console->textfield()->visible());
    EXPECT_FALSE(console->resizeButton()->visible());
    for (const auto& button : console->btnArr()) EXPECT_FALSE(button->visible()) << button->name();
    EXPECT_TRUE(minimize->visible());
    const platform::Rectangle tab = console->background()->contentBounds();
    // The tab reaches 10 pixels past the minimize button on each side and is 41 high.
    EXPECT_DOUBLE_EQ(tab.x, static_cast<int>(w - minimize->width() - 10) - 0.5);
    EXPECT_DOUBLE_EQ(tab.width, static_cast<int>(minimize->width() + 20) + 1);
    EXPECT_DOUBLE_EQ(tab.height, 41);

    // A new colour while collapsed draws the full-size panel yet leaves the controls hidden, so
    // the colour and the collapsed state are kept apart.
    console->setBackgroundColour(0x202020);
    EXPECT_DOUBLE_EQ(console->background()->width(), w) << "a new colour redraws the full panel";
    EXPECT_FALSE(console->textfield()->visible()) << "behind the still hidden controls";

    // Expanding restores the controls and the full width but leaves the function panel closed.
    tap(*stage, *minimize);
    EXPECT_TRUE(console->showing());
    EXPECT_TRUE(console->textfield()->visible());
    EXPECT_DOUBLE_EQ(console->width(), w);
    EXPECT_EQ(console->fnSP()->parent(), nullptr);

    tap(*stage, *console->closeButton());
    EXPECT_EQ(console->parent(), nullptr) << "Close takes the window off its parent";
}

TEST_F(ConsoleTest, FunctionsRunWhenTheirEditedInputsMatchTheirParameters) {
    testsupport::TraceCapture trace;
    int zeroRuns = 0;
    Arguments received;
    std::string lastTwin;
    // zero takes no inputs, two declares two parameters and gets one text field per parameter, and
    // twin is registered twice under one name.
    console->setupFN("zero", 0, [&] { ++zeroRuns; });
    console->setupFN("two", 2, [&](const std::optional<std::string>& a, const std::optional<std::string>& b) {
        received = {a, b};
    });
    console->setupFN("twin", 0, [&] { lastTwin = "first"; });
    console->setupFN("twin", 0, [&] { lastTwin = "second"; });
    tap(*stage, *console->cmdButton());
    const auto& rows = console->fnSP()->children();
    // The panel holds: zero, two with its two fields, twin, twin.
    ASSERT_EQ(rows.size(), 6u);
    const auto& zero = *rows[0];
    const auto& two = dynamic_cast<const TrButton&>(*rows[1]);
    // rows[2] and rows[3] are the fields of two, each 60 wide; the next button sits 10 below two
    // itself, so the fields share its row.
    const auto& secondField = *rows[3];
    EXPECT_DOUBLE_EQ(secondField.width(), 60);
    EXPECT_DOUBLE_EQ(rows[4]->y(), two.y() + two.height() + 10) << "each row below the last";

    tap(*stage, zero);
    tap(*stage, zero);
    EXPECT_EQ(zeroRuns, 2);

    // With no field edited the input list is shorter than the two parameters, so the call is
    // refused with a trace message and the function does not run.
    tap(*stage, two);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(trace.contains("A input params num not match!"));

    // Editing only the second field sizes the input list to 2, with the first slot left empty.
    tap(*stage, secondField);
    stage->typeText("x");
    stage->processNativeEvents();
    EXPECT_EQ(two.inputArr().size(), 2u) << "one past the highest edited field";
    EXPECT_FALSE(two.inputArr()[0].has_value());
    tap(*stage, two);
    EXPECT_EQ(received, (Arguments{std::nullopt, "x"})) << "an unedited field arrives absent";

    // Both twin buttons exist, but each runs the function registered last under that name.
    tap(*stage, *rows[4]);
    EXPECT_EQ(lastTwin, "second");
    lastTwin.clear();
    tap(*stage, *rows[5]);
    EXPECT_EQ(lastTwin, "second") << "both buttons of a name run its last function";
}

TEST_F(ConsoleTest, TheFieldFollowsAppendedTextUnlessAutoscrollIsOff) {
    const auto& field = *console->textfield();
    // Forty lines overflow the field, so autoscroll keeps scrollV on the last page.
    for (int line = 0; line < 40; ++line) console->textfield()->appendText("line " + std::to_string(line) + "\n");
    EXPECT_GT(field.scrollV(), 1);
    EXPECT_EQ(field.scrollV(), field.maxScrollV());

    console->textfield()->setScrollV(1);
    // With autoscroll off, an append leaves the scroll position where it was set.
    console->setAutoscroll(false);
    console->textfield()->appendText("more\n");
    EXPECT_EQ(field.scrollV(), 1);
    console->setAutoscroll(true);
    // Appending an empty string still applies autoscroll once it is back on.
    console->textfield()->appendText("");
    EXPECT_EQ(field.scrollV(), field.maxScrollV()) << "even empty text announces itself";
}

// The installed console, its corner gesture and its log buttons, on the manual clock.
struct InstalledConsoleTest : ::testing::Test {
    // Declared first, so the manual clock exists before install and is destroyed after every other
    // member.
    testsupport::ManualTime time;
    std::shared_ptr<platform::HeadlessStage> stage = std::make_shared<platform::HeadlessStage>();
    std::shared_ptr<platform::Sprite> main = std::make_shared<platform::Sprite>();
    std::vector<std::string> codes;

    InstalledConsoleTest() {
        stage->addChild(main);
        // install places the collapsed singleton under main; each code registered below records
        // itself when its tap sequence completes.
        TrConsole::install(stage, main);
        // A code joins the zone numbers of one tap sequence with commas: "2" is one tap in zone 2,
        // "2,2" two such taps, "0,2" zone 0 and then zone 2.
        for (const char* code : {"2", "2,2", "0,2"}) {
            TrConsole::regFn(code, [this, code] { codes.emplace_back(code); });
        }
    }
    ~InstalledConsoleTest() override { go::setConsole(nullptr); }

    // Moves the manual clock forward and runs the timers now due, so timeouts fire at exact times.
    void after(double milliseconds) {
        time.clock().advanceBy(milliseconds);
        platform::TimerQueue::runDue();
    }
};

TEST_F(InstalledConsoleTest, InstallingAddsTheCollapsedConsoleAtTheTopRightAndShowMovesIt) {
    TrConsole& console = TrConsole::getInstance();
    EXPECT_EQ(console.parent(), main.get());
    // Installed collapsed, 10 pixels from the top.
    EXPECT_FALSE(console.showing());
    EXPECT_DOUBLE_EQ(console.y(), 10);
    EXPECT_EQ(go::console(), console.textfield()) << "the logger writes into the console";
    main->addChild(std::make_shared<platform::Sprite>());
    // Once another child has been added above it, show brings the console back to the top of main.
    TrConsole::show();
    EXPECT_EQ(main->getChildIndex(&console), main->numChildren() - 1) << "shown on top";
    TrConsole::show(false);
    EXPECT_EQ(console.parent(), nullptr);
    // A second hide on a detached console leaves it detached.
    TrConsole::show(false);
    EXPECT_EQ(console.parent(), nullptr);
}

TEST_F(InstalledConsoleTest, CornerTapsFormCodesEnded500MillisecondsAfterTheLastOne) {
    // Whatever is registered for a completed code runs when its sequence ends; here that shows the
    // console.
    TrConsole::regFn(TrConsole::G3, [] { TrConsole::show(); });
    TrConsole::show(false);
    tap(*stage, 10, 1300);
    after(400);
    tap(*stage, 10, 1300);
    // 499 ms after the second tap the sequence is still open: both taps are buffered and nothing
    // has run. One more millisecond ends it, runs the code and empties the buffer.
    after(499);
    EXPECT_EQ(TrConsole::getInstance().parent(), nullptr);
    EXPECT_EQ(TrConsole::getInstance().noArr(), (std::vector<int>{2, 2}));
    after(1);
    EXPECT_EQ(TrConsole::getInstance().parent(), main.get()) << "shown 500 ms after the second tap";
    EXPECT_TRUE(TrConsole::getInstance().noArr().empty());

    // Zone 3 is the bottom-right cell: 750 / 8 = 93.75 gives 93 and 1334 / 8 = 166.75 gives 166,
    // placed 6 pixels in from the edges, 750 - 93 - 6 = 651.
    const auto& zones = *TrConsole::getInstance().zoneArr();
    EXPECT_EQ(zones[3], platform::Rectangle(651, 1162, 93, 166)) << "an eighth of 750 x 1334, truncated";

    codes.clear();
    tap(*stage, 10, 1300);
    // 600 ms is past the 500 ms timeout, so each tap ends its own sequence.
    after(600);
    tap(*stage, 10, 1300);
    after(600);
    EXPECT_EQ(codes, (std::vector<std::string>{"2", "2"})) << "600 ms apart: two sequences";

    codes.clear();
    tap(*stage, 10, 1300);
    after(300);
    // The centre tap lies in no zone; the sequence still ends 500 ms after the corner tap, at 300
    // + 200.
    tap(*stage, 375, 667);
    after(200);
    EXPECT_EQ(codes, (std::vector<std::string>{"2"})) << "a tap outside the corners does not restart the timer";

    codes.clear();
    // A top-left tap followed at once by a bottom-left tap forms one sequence.
    tap(*stage, 10, 10);
    tap(*stage, 10, 1300);
    after(500);
    EXPECT_EQ(codes, (std::vector<std::string>{"0,2"}));
}

// A banner of the stand-in kit along the bottom of the screen takes the clicks on its left end,
// which lies in the bottom-left zone: they make no code. Above it the zone still counts.
TEST_F(InstalledConsoleTest, ClicksOnANativeViewOverTheBottomLeftCornerMakeNoCode) {
    platform::UIWindow::install(stage);
    const auto banner = std::make_shared<platform::GADBannerView>(platform::GADAdSize::smartBannerPortrait());
    // The banner spans the full 375 width along the bottom of a 667-high frame, half the stage's
    // 750 x 1334.
    banner->setFrame(platform::Rectangle(0, 667 - banner->frame().height, 375, banner->frame().height));
    int bannerTaps = 0;
    banner->addEventListener(platform::NativeMouseEvent::CLICK,
                             platform::NativeEventDispatcher::NativeListener::of([&bannerTaps] { ++bannerTaps; }));
    platform::UIWindow::keyWindow()->addSubview(banner);
    const auto twoClicksAt = [this](double y) {
        tap(*stage, 10, y);
        after(100);
        tap(*stage, 10, y);
        after(500);
    };
    // Both clicks reach the banner listener, so the corner zone never sees them.
    twoClicksAt(1300);
    EXPECT_TRUE(codes.empty()) << "two clicks on the banner";
    EXPECT_EQ(bannerTaps, 2);
    twoClicksAt(1180);
    EXPECT_EQ(codes, (std::vector<std::string>{"2,2"})) << "two clicks above the banner";
    // The banner and the window are taken down before the test ends.
    banner->removeFromSuperview();
    platform::UIWindow::install(nullptr);
}

TEST_F(InstalledConsoleTest, TheLogButtonsClearAndShowTheLogs) {
    TrConsole& console = TrConsole::getInstance();
    tap(*stage, *console.minimizeButton());
    ASSERT_TRUE(console.showing());
    go::clearLog();
    go::l("one");
    go::l2("two");
    // sortB shows only user b's log, with its stored carriage returns.
    tap(*stage, *console.sortB());
    EXPECT_EQ(console.textfield()->text(), "B two\r");
    go::l3("three");
    // An entry written while a log is shown is appended with a newline, while sortAll redraws the
    // whole log with carriage returns.
    EXPECT_EQ(console.textfield()->text(), "B two\rC three\n");
    tap(*stage, *console.sortAll());
    EXPECT_EQ(console.textfield()->text(), "A one\rB two\rC three\r");
    // Clear empties both the field and the core's log.
    tap(*stage, *console.clearButton());
    EXPECT_EQ(console.textfield()->text(), "");
    EXPECT_EQ(go::core().log(), "");
}

TEST_F(InstalledConsoleTest, AHeadlessScreenshotShowsTheConsoleWithLatinAndChineseText) {
    TrConsole& console = TrConsole::getInstance();
    tap(*stage, *console.minimizeButton());
    go::clearLog();
    go::l("Game:com.vorn.quartzmeadow");
    go::l2("\xE6\xB8\xB8\xE6\x88\x8F\xE6\xAC\xA1\xE6\x95\xB0 12");  // 游戏次数 12
    go::l3("Version:2.0.0 build-1");
    // Counts characters drawn without a glyph; zero means the font covers the Chinese text too.
    EXPECT_EQ(console.textfield()->unknownGlyphCount(), 0) << "every character, Chinese included, has a face";

    // Captures the stage to a bitmap and saves it under the given name.
    const auto frame = stage->captureFrame();
    testsupport::saveScreenshot(*frame, "console");
    const platform::Point corner = console.textfield()->localToGlobal({0, 0});
    const platform::Rectangle field(corner.x, corner.y, console.textfield()->width(), console.textfield()->height());
    // Counts non-white pixels in the top 60 rows of the text field, where the three lines sit;
    // more than 200 means text was drawn.
    int ink = 0;
    for (int y = static_cast<int>(field.y); y < static_cast<int>(field.y) + 60; ++y) {
        for (int x = static_cast<int>(field.x); x < static_cast<int>(field.x + field.width); ++x) {
            ink += frame->getPixel32(x, y) != 0xFFFFFFFF ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 200) << "the three lines are drawn on the white panel";
    // near compares with a tolerance, so a pixel slightly off pure white still passes.
    EXPECT_TRUE(testsupport::near(frame->getPixel32(static_cast<int>(field.x + field.width) - 5,
                                                    static_cast<int>(field.y + field.height) - 30),
                                  0xFFFFFFFF))
        << "the panel is white below the text";
}

TEST(TrConsoleTest, BuildNumbersCountPerNameAcrossRunsAndRestartAfterACorruptValue) {
    testsupport::TemporaryStorage storage;
    // Each call increments and stores the counter of its name, starting at 1.
    EXPECT_EQ(TrConsole::getBuildNO("count"), 1);
    EXPECT_EQ(TrConsole::getBuildNO("count"), 2);
    EXPECT_EQ(TrConsole::getBuildNO("other"), 1) << "another name counts on its own";

    // A later run reads what the last one saved at its exit.
    const auto folder = storage.storageDirectory() / platform::SharedObject::FOLDER;
    // Flushing writes count's object to disk; copying its file under another name stands for an
    // earlier run of restarted, which continues from the stored 2 to 3.
    platform::SharedObject::getLocal("count.TrConsole")->flush();
    std::filesystem::copy_file(folder / "count.TrConsole", folder / "restarted.TrConsole");
    EXPECT_EQ(TrConsole::getBuildNO("restarted"), 3);

    // A stored value that is not a number restarts the count at 1.
    platform::SharedObject::getLocal("corrupt.TrConsole")->data().set("buildNO", "seven");
    EXPECT_EQ(TrConsole::getBuildNO("corrupt"), 1);
    testsupport::TraceCapture trace;
    storage.writeFile(std::string(platform::SharedObject::FOLDER) + "/garbled.TrConsole", "\x0a\x0b");
    // A file whose content does not load also restarts the count at 1.
    EXPECT_EQ(TrConsole::getBuildNO("garbled"), 1);
}

}  // namespace
