/*
 * Checks how AssetManager loads a queue from local files, embedded bundles and other values inside
 * a TestEngine. It then reads the manager's registries, error events, trace lines and progress
 * reports. The fixture gives each test a temp folder, a manager, a trace capture and a
 * ProgressLog. load() starts loadQueue with that log's callback and pumps until the log has its
 * final 1.0 or runUntil gives up. Cases cover classification by extension or leading byte,
 * pictures decoded ahead, cancelling, queue order, context loss, engine disposal, MPEG files
 * without audio and the checks loadQueue makes before it starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/fs/File.h"
#include "platform/gpu/Stage3D.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/media/Sound.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"

namespace assetmanagerloadingtest {

namespace {

using namespace std::chrono_literals;
using assettest::Bytes;
using assettest::ProgressLog;
using assettest::TempFolder;
using vovuvuzo::AssetManager;
using vovuvuzo::EmbeddedAsset;
using vovuvuzo::EmbeddedAssetBundle;
using vovuvuzo::Event;
using vovuvuzo::EventListener;

// Event types and data the manager raised.
struct EventLog {
    // Each entry is the event type, a space, then the event data as text; only the three error
    // types are recorded.
    std::vector<std::string> entries;

    explicit EventLog(AssetManager& manager) {
        for (const auto type : {Event::IO_ERROR, Event::SECURITY_ERROR, Event::PARSE_ERROR}) {
            manager.addEventListener(type, EventListener::of([this](Event& event) {
                                         entries.push_back(event.type() + " " + event.data().toString());
                                     }));
        }
    }
    // The type must be followed by a space, so one type cannot match a longer one that starts with
    // it; the fragment may sit anywhere in the data.
    bool has(const std::string& type, const std::string& dataFragment) const {
        return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
            return entry.starts_with(type + " ") && entry.find(dataFragment) != std::string::npos;
        });
    }
};

std::vector<std::string> linesStartingWith(const testsupport::TraceCapture& traces, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : traces.lines()) {
        if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
}

class AssetManagerLoading : public ::testing::Test {
protected:
    testsupport::TestEngine engine;
    TempFolder folder;
    // Tests may swap this pointer for another manager before calling load().
    std::shared_ptr<AssetManager> manager = std::make_shared<AssetManager>(1.0);
    testsupport::TraceCapture traces;
    ProgressLog progress;

    // Returns runUntil's result, which tests assert so that a run that never reports 1.0 fails.
    bool load() {
        manager->loadQueue(progress.callback(*manager));
        return assettest::runUntil([&] { return progress.finished(); });
    }
};

// Texture names come back sorted, uppercase first. The atlas picture leaves the texture registry,
// but its base must stay because the atlas draws from it.
TEST_F(AssetManagerLoading, TheFixtureFolderEndsInItsRegistriesWithProgressUpToOneFinalOne) {
    assettest::writeFixture(folder);
    EventLog events(*manager);
    manager->enqueue(platform::File(folder.native()));
    ASSERT_TRUE(load()) << "the run never reported 1.0";

    SCOPED_TRACE("registries");
    EXPECT_EQ(manager->getTextureNames(),
              (std::vector<std::string>{"Enemy", "glyphs", "hero", "my picture", "pe_star"}));
    const auto atlas = manager->getTextureAtlas("atlas");
    ASSERT_NE(atlas, nullptr) << "the atlas is built under its picture's name";
    EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"Enemy", "glyphs", "hero"}));
    EXPECT_EQ(manager->getTexture("atlas"), nullptr) << "the atlas picture is no stand-alone texture any more";
    EXPECT_NE(atlas->texture()->base(), nullptr) << "unregistering the atlas picture must not dispose it";
    EXPECT_DOUBLE_EQ(manager->getTexture("hero")->width(), 16.0);
    EXPECT_EQ(manager->getXmlNames(), (std::vector<std::string>{"layout", "pe_star"}))
        << "atlas and font XML are released, the damaged XML is not registered";
    EXPECT_EQ(manager->getXml("layout")->root().name(), "layout");
    EXPECT_EQ(manager->getObjectNames(), std::vector<std::string>{"settings"});
    EXPECT_EQ(manager->getObject("settings")["tiers"][1], platform::Value(20));
    ASSERT_NE(manager->getSound("tone"), nullptr);
    EXPECT_NEAR(manager->getSound("tone")->length(), 100.0, 1.0);
    EXPECT_TRUE(manager->getByteArrayNames().empty());

    SCOPED_TRACE("fonts");
    // Bitmap fonts go into TextField's static registry, which is why both fonts are unregistered
    // at the end; left there they would reach later tests.
    const auto font = vovuvuzo::TextField::getBitmapFont("font");
    ASSERT_NE(font, nullptr) << "the bitmap font is registered under its picture's name";
    EXPECT_NE(font->getChar(65), nullptr);
    EXPECT_NE(vovuvuzo::TextField::getBitmapFont("glyphs"), nullptr)
        << "a font whose page is an atlas region finds it: atlases are built first";
    EXPECT_EQ(manager->getTexture("font"), nullptr);
    EXPECT_TRUE(traces.contains("[AssetManager] Adding bitmap font 'font'"));

    SCOPED_TRACE("errors");
    EXPECT_TRUE(events.has("ioError", "broken.png")) << "the damaged picture fails with its URL";
    EXPECT_EQ(linesStartingWith(traces, "[AssetManager] IO error: ").size(), 1u);
    EXPECT_TRUE(events.has("parseError", "malformed"));
    EXPECT_EQ(linesStartingWith(traces, "[AssetManager] Could not parse JSON: ").size(), 1u);
    EXPECT_EQ(linesStartingWith(traces, "[AssetManager] Could not parse XML: ").size(), 1u);
    EXPECT_TRUE(linesStartingWith(traces, "[AssetManager] Enqueuing 'hidden").empty()) << "hidden files are skipped";

    SCOPED_TRACE("progress");
    const std::vector<double>& ratios = progress.ratios;
    EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end())) << "the ratio never decreases";
    EXPECT_EQ(std::count(ratios.begin(), ratios.end(), 1.0), 1) << "exactly one final 1.0";
    EXPECT_EQ(std::count(ratios.begin(), ratios.end(), 0.9), 1) << "0.9 once every entry is processed";
    // Three steps above 0.9 match the one atlas and the two font descriptions, each handled after
    // every entry is processed.
    const auto described = std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 0.9 && r < 1.0; });
    EXPECT_EQ(described, 3) << "one step per atlas or font description";
    EXPECT_EQ(progress.loadingAtEnd, false) << "isLoading is false when 1.0 arrives";
    // Pumps on after 1.0 to show that no late report follows.
    assettest::runFor(30ms);
    EXPECT_EQ(std::count(ratios.begin(), ratios.end(), 1.0), 1) << "nothing is reported after 1.0";
    vovuvuzo::TextField::unregisterBitmapFont("font");
    vovuvuzo::TextField::unregisterBitmapFont("glyphs", false);
}

// Before the first byte is judged, the bytes ahead of '<' in bom.dat, line breaks and spaces are
// skipped: '<' means XML and '[' JSON. A tab is not skipped, so the '{' after it goes unseen and
// the file stays bytes. A PNG under an unknown extension never becomes a texture. Only the last
// extension is dropped, so atlas.png.txt becomes atlas.png, a description whose texture atlas does
// not exist.
TEST_F(AssetManagerLoading, ContentWithoutAKnownExtensionIsClassifiedByItsFirstMeaningfulByte) {
    struct Case {
        const char* file;
        const char* name;
        Bytes content;
        const char* kind;
    };
    const Case cases[] = {
        {"bom.dat", "bom", Bytes{0xEF, 0xBB, 0xBF, '\r', '\n', '\n', ' ', '<', 'r', '/', '>'}, "xml"},
        {"spaced.txt", "spaced", assettest::bytesOf("\n  [1, 2]"), "object"},
        {"tabbed.dat", "tabbed", assettest::bytesOf("\t{\"a\": 1}"), "bytes"},
        {"blank.dat", "blank", assettest::bytesOf("\n\r  "), "bytes"},
        {"picture.bin", "picture", assettest::png(4, 4), "bytes"},
        {"atlas.png.txt", "atlas.png", assettest::bytesOf(assettest::ATLAS_XML), "a description"},
    };
    for (const Case& c : cases) folder.write(c.file, c.content);
    // Even with atlas XML kept, the description ends up as none of the three kinds, as the last
    // case checks.
    manager->setKeepAtlasXmls(true);
    manager->enqueue(platform::File(folder.native()));
    ASSERT_TRUE(load());

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " should be " + c.kind);
        const std::string kind = c.kind;
        EXPECT_EQ(manager->getXml(c.name) != nullptr, kind == "xml");
        EXPECT_EQ(!manager->getObject(c.name).isNull(), kind == "object");
        EXPECT_EQ(manager->getByteArray(c.name) != nullptr, kind == "bytes");
        EXPECT_EQ(manager->getTexture(c.name), nullptr);
    }
    EXPECT_TRUE(traces.contains("[AssetManager] Cannot create atlas: texture 'atlas' is missing."))
        << "a description without its texture is skipped";
}

// A picture file starts decoding when it is enqueued; changed before its load, it loads as it is then.
TEST_F(AssetManagerLoading, APictureChangedAfterItWasEnqueuedLoadsAsItIsAtTheLoad) {
    folder.write("picture.png", assettest::png(16, 16));
    manager->enqueue(platform::File(folder.native("picture.png")));
    // The rewrite has a different size, so the loaded width and height show which content was
    // used.
    folder.write("picture.png", assettest::png(32, 8));
    ASSERT_TRUE(load());
    const auto texture = manager->getTexture("picture");
    ASSERT_NE(texture, nullptr);
    EXPECT_DOUBLE_EQ(texture->width(), 32.0);
    EXPECT_DOUBLE_EQ(texture->height(), 8.0);
}

// Only as many enqueued pictures as the workers decode ahead are read at once; every one loads.
TEST_F(AssetManagerLoading, PicturesBeyondThoseDecodedAheadAreReadByTheirLoads) {
    constexpr std::size_t AHEAD = platform::ImageDecodeWorkers::MAX_DECODED_AHEAD;
    // Two more pictures than are decoded ahead, so at least two are read only when their entries
    // load.
    constexpr int PICTURES = static_cast<int>(AHEAD) + 2;
    for (int index = 0; index < PICTURES; ++index) {
        // Width 8 + index makes every picture tell apart after loading.
        folder.write("p" + std::to_string(index) + ".png", assettest::png(8 + index, 4));
    }
    // OpenAssetManager exposes the queue, so the read-ahead count can be checked right after
    // enqueue, before any load.
    const auto open = std::make_shared<assettest::OpenAssetManager>(1.0);
    open->enqueue(platform::File(folder.native()));
    const auto& entries = open->queue();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return entry.readAhead != nullptr; }),
              static_cast<std::ptrdiff_t>(AHEAD));
    // load() uses the fixture's manager, so the open one replaces it.
    manager = open;
    ASSERT_TRUE(load());
    for (int index = 0; index < PICTURES; ++index) {
        const auto texture = manager->getTexture("p" + std::to_string(index));
        ASSERT_NE(texture, nullptr) << index;
        EXPECT_DOUBLE_EQ(texture->width(), 8.0 + index);
    }
}

// With one connection the JSON files load one at a time, so purging as soon as the first object
// appears leaves three unstarted. purgeQueue must end isLoading at once, and the 100 ms wait
// confirms that nothing more is registered or reported.
TEST_F(AssetManagerLoading, CancellingStopsTheRunWithoutAFinalOne) {
    for (const char* file : {"a.json", "b.json", "c.json", "d.json"}) folder.write(file, "{}");
    manager->setNumConnections(1);
    manager->enqueue(platform::File(folder.native()));
    manager->loadQueue(progress.callback(*manager));
    ASSERT_TRUE(manager->isLoading());
    ASSERT_TRUE(assettest::runUntil([&] { return !manager->getObjectNames().empty(); }));
    manager->purgeQueue();
    EXPECT_FALSE(manager->isLoading()) << "a cancelled run stops loading at once";
    assettest::runFor(100ms);
    EXPECT_FALSE(progress.finished()) << "a cancelled run never reports 1.0";
    EXPECT_EQ(manager->getObjectNames().size(), 1u) << "no further entry starts or is registered";
}

TEST_F(AssetManagerLoading, EntriesLoadOneAfterAnotherInQueueOrderWithOneConnectionOrFewer) {
    // Reverse alphabetical order keeps queue order distinct from sorted order.
    const std::vector<std::string> names{"e", "d", "c", "b", "a"};
    // Zero connections must behave like one. The manager and folder serve both runs, so the
    // progress log is reset and only trace lines after before are read.
    for (const int connections : {1, 0}) {
        SCOPED_TRACE("numConnections " + std::to_string(connections));
        for (const std::string& name : names) {
            folder.write(name + ".json", "{}");
            manager->enqueue(platform::File(folder.native(name + ".json")));
        }
        manager->setNumConnections(connections);
        progress = ProgressLog();
        const auto before = traces.lines().size();
        ASSERT_TRUE(load()) << "the run must finish";
        std::vector<std::string> added;
        for (auto line = traces.lines().begin() + static_cast<std::ptrdiff_t>(before); line != traces.lines().end();
             ++line) {
            // The prefix is 30 characters long, so substr(30, 1) takes the first character of the
            // name, which is the whole one-letter name.
            if (line->starts_with("[AssetManager] Adding object '")) added.push_back(line->substr(30, 1));
        }
        EXPECT_EQ(added, names);
    }
}

// The Damaged bytes lead to an attempted ATF texture that fails, and the int value has no asset
// type and is skipped with a trace. Neither failure keeps the run from reaching 1.0, and the JSON
// bytes of Config come back as a parsed object.
TEST_F(AssetManagerLoading, EmbeddedAssetsAndUnloadableValuesStillLetTheRunFinish) {
    static const Bytes picture = assettest::png(8, 4);
    static const Bytes json = assettest::bytesOf(R"({"level": 3})");
    static const Bytes damagedAtf = assettest::bytesOf("ATF");
    const EmbeddedAssetBundle bundle("game::Embedded",
                                     {{"Logo", EmbeddedAsset::picture("game::Logo", picture)},
                                      {"Config", EmbeddedAsset::bytes("game::Config", json)}},
                                     {{"Damaged", EmbeddedAsset::bytes("game::Damaged", damagedAtf)}});
    manager->enqueue(bundle);
    manager->enqueueWithName(platform::Value(42), std::string("answer"));
    ASSERT_TRUE(load());

    ASSERT_NE(manager->getTexture("Logo"), nullptr);
    EXPECT_DOUBLE_EQ(manager->getTexture("Logo")->width(), 8.0);
    EXPECT_EQ(manager->getObject("Config")["level"], platform::Value(3));
    EXPECT_EQ(manager->getTexture("Damaged"), nullptr);
    EXPECT_TRUE(traces.contains("[AssetManager] Cannot create texture 'Damaged': Invalid ATF data"));
    EXPECT_TRUE(manager->getObject("answer").isNull());
    EXPECT_TRUE(traces.contains("[AssetManager] Ignoring unsupported asset type: int"));
}

// Context loss is simulated after loadQueue starts. The manager must trace a retry, and the Logo
// texture must have a base from the restored context.
TEST_F(AssetManagerLoading, ProcessingWaitsForALostContextToComeBack) {
    static const Bytes picture = assettest::png(4, 4);
    manager->enqueueWithName(EmbeddedAsset::picture("game::Logo", picture), std::string("Logo"));
    manager->loadQueue(progress.callback(*manager));
    engine.stage3D().simulateContextLoss();
    // The picture is due before the new context arrives.
    std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(assettest::runUntil([&] { return progress.finished(); }));
    EXPECT_TRUE(traces.contains("[AssetManager] Context lost while processing assets, retrying ..."));
    ASSERT_NE(manager->getTexture("Logo"), nullptr);
    EXPECT_NE(manager->getTexture("Logo")->base(), nullptr) << "the texture is made on the new context";
}

TEST_F(AssetManagerLoading, MpegFilesWithoutAudioFailWithIoErrorAndTheRestOfTheQueueLoads) {
    const Bytes id3TagAlone = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes noise(4096);
    // A fixed seed and the shift-and-xor steps make the noise the same on every run.
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    folder.write("noise.mp3", noise);
    folder.write("tag.mp3", id3TagAlone);
    folder.write("empty.mp3", Bytes{});
    folder.write("tone.mp3", assettest::toneMp3());
    folder.write("picture.png", assettest::png(4, 4));
    EventLog events(*manager);
    manager->enqueue(platform::File(folder.native()));
    ASSERT_TRUE(load()) << "the run never reported 1.0";

    // Random bytes, a header-only file and an empty file each raise IO_ERROR with their URL and
    // trace one IO error line, three in all, while tone and picture still load.
    for (const char* file : {"noise.mp3", "tag.mp3", "empty.mp3"}) {
        EXPECT_TRUE(events.has("ioError", file)) << file << " fails with its URL";
    }
    EXPECT_EQ(linesStartingWith(traces, "[AssetManager] IO error: Error #2124").size(), 3u);
    EXPECT_EQ(manager->getSoundNames(), std::vector<std::string>{"tone"}) << "only the sound with audio is registered";
    EXPECT_NE(manager->getTexture("picture"), nullptr);
}

// Disposing the engine mid-run must end the load rather than take the context-loss retry path. The
// test expects one trace, no retry line, no 1.0 and no textures.
TEST_F(AssetManagerLoading, DisposingTheEngineEndsTheLoadInsteadOfRetrying) {
    static const Bytes picture = assettest::png(4, 4);
    manager->enqueueWithName(EmbeddedAsset::picture("game::Logo", picture), std::string("Logo"));
    manager->enqueueWithName(EmbeddedAsset::picture("game::Icon", picture), std::string("Icon"));
    manager->loadQueue(progress.callback(*manager));
    engine.engine().dispose();
    assettest::runFor(30ms);

    EXPECT_FALSE(manager->isLoading());
    EXPECT_EQ(linesStartingWith(traces, "[AssetManager] Vovuvuzo instance disposed while processing assets").size(),
              1u)
        << "traced once";
    EXPECT_FALSE(traces.contains("[AssetManager] Context lost while processing assets, retrying ..."));
    EXPECT_FALSE(progress.finished()) << "an ended load reports no final 1.0";
    EXPECT_TRUE(manager->getTextureNames().empty());
}

// No TestEngine exists here, so no engine is current, and an empty queue still completes at once
// with 1.0. With an entry queued, the null-callback ArgumentError wins over the missing engine, so
// that check comes first. After both refusals the entry is still queued and nothing is loading.
TEST(AssetManagerLoadQueue, RefusesToStartWithoutCallbackOrEngine) {
    const auto manager = std::make_shared<AssetManager>();
    double reported = -1;
    manager->loadQueue([&](double ratio) { reported = ratio; });
    EXPECT_EQ(reported, 1.0) << "an empty queue is done at once, even without an engine";

    manager->enqueue("a.png");
    try {
        manager->loadQueue(nullptr);
        ADD_FAILURE() << "no error for a missing callback";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Argument 'onProgress' must not be null");
    }
    ASSERT_EQ(vovuvuzo::Vovuvuzo::current(), nullptr);
    try {
        manager->loadQueue([](double) {});
        ADD_FAILURE() << "no error without an engine";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "The Vovuvuzo instance needs to be ready before assets can be loaded.");
    }
    EXPECT_EQ(manager->numQueuedAssets(), 1u) << "a refused run keeps the queue";
    EXPECT_FALSE(manager->isLoading());
}

}  // namespace

}  // namespace assetmanagerloadingtest
