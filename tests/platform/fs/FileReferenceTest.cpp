/*
 * Drives FileReference's save panel on a headless stage, with HOME pointed into temporary storage.
 * Buttons are pressed through simulated mouse events. Each test calls save, reaches the open panel
 * through panel(), edits its name field or presses a button, and then checks three things: the
 * event types the listeners recorded, the files under home, and the stage's children. The
 * fixture's members depend on each other, because home is built from storage and the HOME variable
 * is built from home. Their declaration order is therefore their initialisation order.
 */
#include "platform/fs/FileReference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/fs/SavePanel.h"
#include "platform/stage/HeadlessStage.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"
#include "support/FolderContents.h"

namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using platform::FileReference;
using Listener = platform::NativeEventDispatcher::NativeListener;

// A home folder of its own for each test, with the stage the panel shows on.
struct FileReferenceTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    // Built from storage.dataHome(), so storage has to be declared above it.
    fs::path home = storage.dataHome() / "home";
    // Keeps HOME at the temporary home for the fixture's lifetime, so every save lands inside
    // temporary storage.
    testsupport::ScopedEnvironment homeVariable{"HOME", home.c_str()};
    platform::HeadlessStage stage;
    FileReference reference;
    std::vector<std::string> events;

    FileReferenceTest() {
        fs::create_directories(home);
        // One listener for each of select, complete and cancel appends its type, so tests can
        // compare the exact order of events, for example {"select", "complete"}.
        for (const char* type : {FileReference::SELECT, FileReference::COMPLETE, FileReference::CANCEL}) {
            reference.addEventListener(type, Listener::of([this, type] { events.emplace_back(type); }));
        }
    }

    void press(const platform::Sprite& button) {
        // Maps the button's centre from its own coordinates to stage coordinates, so the press
        // hits it wherever the panel placed it.
        const platform::Point centre = button.localToGlobal({button.width() / 2.0, button.height() / 2.0});
        stage.mouseDown(centre.x, centre.y);
        stage.mouseUp(centre.x, centre.y);
        // Runs the pending native events, so the click's effects are visible before the caller's
        // checks.
        stage.processNativeEvents();
    }
};

TEST_F(FileReferenceTest, SaveWritesTheTextUnderTheTypedBaseNameWithoutReplacingAFile) {
    // With nothing typed and a Documents folder present, the proposed name is saved in Documents.
    // "../x" keeps only its base name "x". "/etc/.." has no base name, so the proposed
    // "TRACE-LOG.txt" is used. A typed "log.txt" that already exists is saved as "log (1).txt".
    const struct {
        const char* typed;
        bool documents;
        const char* existing;
        const char* saved;
    } cases[] = {
        {nullptr, true, nullptr, "Documents/TRACE-LOG.txt"},
        {"../x", false, nullptr, "x"},
        {"/etc/..", false, nullptr, "TRACE-LOG.txt"},
        {"log.txt", false, "log.txt", "log (1).txt"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.typed ? example.typed : "as proposed");
        // Each case starts from an empty home, so files saved by earlier cases cannot cause
        // renames.
        fs::remove_all(home);
        fs::create_directories(home);
        events.clear();
        if (example.documents) fs::create_directories(home / "Documents");
        // A file holding "old" takes the typed name, to check that the save picks another name
        // instead of replacing it.
        if (example.existing) std::ofstream(home / example.existing) << "old";

        reference.save("A ready\r\xE4\xB8\xAD\r", "TRACE-LOG.txt");
        ASSERT_TRUE(reference.panel());
        EXPECT_EQ(reference.panel()->stage(), &stage) << "the panel shows on the stage";
        // The name field opens holding the proposed name.
        EXPECT_EQ(reference.panel()->nameField()->text(), "TRACE-LOG.txt");
        if (example.typed) reference.panel()->nameField()->setText(example.typed);
        press(*reference.panel()->saveButton());

        EXPECT_EQ(events, (std::vector<std::string>{"select", "complete"}));
        EXPECT_EQ(contentOf(home / example.saved), "A ready\r\xE4\xB8\xAD\r");
        // name() reports only the final base name, for example "log (1).txt" rather than the typed
        // "log.txt".
        EXPECT_EQ(reference.name(), fs::path(example.saved).filename().string());
        EXPECT_FALSE(reference.panel());
        // The closed panel has left the stage, which the fixture keeps otherwise empty.
        EXPECT_EQ(stage.numChildren(), 0);
        if (example.existing) {
            EXPECT_EQ(contentOf(home / example.existing), "old");
        }
    }
}

TEST_F(FileReferenceTest, CancelWritesNothingAndAFailedWriteIsTraced) {
    reference.save("text", "a.txt");
    // A second save while a panel is open throws and leaves the first panel in place, which the
    // next line cancels.
    EXPECT_THROW(reference.save("again", "b.txt"), platform::IllegalOperationError);
    press(*reference.panel()->cancelButton());
    EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(fs::exists(home / "a.txt"));
    EXPECT_EQ(stage.numChildren(), 0);

    events.clear();
    fs::remove_all(home);
    // A plain file now sits at the home path, so the save cannot create its target beneath it.
    std::ofstream(home) << "a file where the home folder should be";
    testsupport::TraceCapture trace;
    reference.save("text", "a.txt");
    press(*reference.panel()->saveButton());
    // The press still selects, but complete is sent only after a successful write.
    EXPECT_EQ(events, (std::vector<std::string>{"select"})) << "no complete for a file that was not written";
    EXPECT_TRUE(trace.contains("[FileReference] Cannot save a.txt")) << testing::PrintToString(trace.lines());
}

TEST_F(FileReferenceTest, ThePanelKeepsThePointerFromWhatLiesBelow) {
    auto below = std::make_shared<platform::Sprite>();
    below->graphics().beginFill(0);
    // A filled rectangle of 750 by 1334 makes the sprite hit-testable under any press near the
    // stage origin.
    below->graphics().drawRect(0, 0, 750, 1334);
    int clicks = 0;
    below->addEventListener("click", Listener::of([&] { ++clicks; }));
    stage.addChild(below);
    reference.save("text", "a.txt");
    // The press at (5, 5) falls outside the panel's box but on the sprite, so it checks that the
    // panel, not the sprite, takes it.
    stage.mouseDown(5, 5);
    stage.mouseUp(5, 5);
    stage.processNativeEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(reference.panel()) << "a press beside the box leaves the panel open";
}

}  // namespace
