/*
 * Tests the asset manager's naming, queueing and registry. They cover how a name comes from a
 * path, URL, file, list, bundle or other value, how enqueue walks folders and stores texture
 * options on each entry, and how textures, byte buffers and objects are replaced, removed,
 * disposed and purged. The free tests use OpenAssetManager to reach the protected queue, getName
 * and getExtensionFromUrl with no engine. The registry fixture builds a TestEngine first, then a
 * fresh manager and a trace capture for each test. Traces are matched by their exact text, so the
 * wording of each log line is pinned down here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/events/Event.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/fs/File.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"

namespace {

using assettest::OpenAssetManager;
using assettest::TempFolder;
using vovuvuzo::AssetManager;
using vovuvuzo::AssetSource;
using vovuvuzo::EmbeddedAsset;
using vovuvuzo::EmbeddedAssetBundle;
using vovuvuzo::Texture;

// Gathers the name of each queue entry in queue order, so a test can compare the whole queue with
// one vector.
std::vector<std::string> queuedNames(const OpenAssetManager& manager) {
    std::vector<std::string> names;
    for (const auto& entry : manager.queue()) names.push_back(entry.name);
    return names;
}

// Builds an embedded asset whose factory yields an OtherInstance tagged with the given class name.
// The naming test expects that class name in the "Cannot extract names" error, so it is an asset
// kind the manager cannot name.
EmbeddedAsset otherAsset(const std::string& className) {
    return EmbeddedAsset(className,
                         [className] { return EmbeddedAsset::Instance(EmbeddedAsset::OtherInstance{className}); });
}

// Each case gives either the expected name or, when the name is empty, the exact ArgumentError
// message. For example, "a/b.c.xml?v=2" gives "b.c": the query and only the last extension go.
// "my%20sound.mp3" is decoded to "my sound". The JSON URL's query holds a "/" yet its name is
// still "b", so the query is cut before the last path component is taken.
TEST(AssetManagerNames, NameIsTheLastPathComponentWithoutExtensionOrQuery) {
    struct Case {
        AssetManager::RawAsset asset;
        std::optional<std::string> name;
        std::string error;
    };
    const Case cases[] = {
        {std::string("textures/4x/atlas.png"), "atlas", ""},
        {std::string("a/b.c.xml?v=2"), "b.c", ""},
        {std::string("my%20sound.mp3"), "my sound", ""},
        {std::string("noext"), "noext", ""},
        {std::string("x.png?"), "x", ""},
        {std::string("C:\\assets\\file.jpg"), "file", ""},
        {std::string("https://host/a/b.json?path=1/2"), "b", ""},
        {std::string("app:/textures/4x/my picture.png"), "my picture", ""},
        {platform::URLRequest("http://host/img/hero.png"), "hero", ""},
        {std::string("textures/4x/"), std::nullopt, "Could not extract name from String 'textures/4x/'"},
        {std::string(""), std::nullopt, "Cannot extract names for objects of type 'String'"},
        {otherAsset("game::Logo"), std::nullopt, "Cannot extract names for objects of type 'game::Logo'"},
        {platform::Value(42), std::nullopt, "Cannot extract names for objects of type 'int'"},
    };
    OpenAssetManager manager;
    for (const Case& c : cases) {
        // The trace label is the expected name, or the expected message for failing cases, so a
        // failure report names its case.
        SCOPED_TRACE(c.name.value_or(c.error));
        if (c.name) {
            EXPECT_EQ(manager.getName(c.asset), *c.name);
        } else {
            // A nameless case must throw ArgumentError. Reaching ADD_FAILURE means getName
            // returned, and any other exception type escapes the loop and fails the test.
            try {
                manager.getName(c.asset);
                ADD_FAILURE() << "no error for an asset without a name";
            } catch (const platform::ArgumentError& error) {
                EXPECT_EQ(error.message(), c.error);
            }
        }
    }
    // The query is dropped but the case is kept: "a/b.c.XML?v=2" gives "XML", not "xml".
    EXPECT_EQ(manager.getExtensionFromUrl("a/b.c.XML?v=2"), "XML") << "the extension keeps its case";
    // A last component without a dot gives nullopt rather than an empty string.
    EXPECT_EQ(manager.getExtensionFromUrl("dir/noext"), std::nullopt);
}

TEST(AssetManagerQueue, FoldersAreWalkedInListingOrderSkippingHiddenEntries) {
    TempFolder folder;
    folder.write("atlas.png", "p");
    folder.write("atlas.xml", "x");
    folder.write(".hidden", "h");
    folder.write("sub/my picture.xml", "x");
    folder.write("sub/.git/config", "c");
    OpenAssetManager manager;
    testsupport::TraceCapture traces;

    // The missing folder comes second in the same call. It is only logged, and the call neither
    // throws nor loses the entries queued from the first folder.
    manager.enqueue(platform::File(folder.native()), platform::File(folder.native("missing")));

    // ".hidden" and everything under "sub/.git" are skipped. The two atlas files both queue as
    // "atlas", so the queue allows repeated names.
    EXPECT_EQ(queuedNames(manager), (std::vector<std::string>{"atlas", "atlas", "my picture"}));
    // std::get throws if the entry's asset is not held as a string, so this line also checks that
    // a file is queued as a URL string.
    const auto& last = std::get<std::string>(manager.queue().back().asset);
    EXPECT_NE(last.find("sub/my picture.xml"), std::string::npos) << "a file is queued as its decoded URL: " << last;
    // Counts not-found lines that end with the missing path; exactly one is expected, so a
    // repeated log of the same path fails.
    int notFound = 0;
    for (const std::string& line : traces.lines()) {
        if (line.starts_with("[AssetManager] File or directory not found: '") && line.ends_with("missing'")) ++notFound;
    }
    EXPECT_EQ(notFound, 1) << "the missing folder is logged once";
    // The enqueue trace shows the decoded name, with its space.
    EXPECT_TRUE(traces.contains("[AssetManager] Enqueuing 'my picture'"));
}

TEST(AssetManagerQueue, ListsBundlesAndValuesAreEnqueuedInOrder) {
    OpenAssetManager manager;
    testsupport::TraceCapture traces;
    const EmbeddedAssetBundle bundle("game::EmbeddedAssets", {{"Logo", otherAsset("game::Logo")}},
                                     {{"Launch", otherAsset("game::Launch")}});

    // Nested lists are flattened in place and the Value array is treated as a list. The bundle
    // adds its two assets in the order of its two lists, and the URLRequest is named from its URL.
    // The boolean is skipped with a log rather than an error.
    manager.enqueue(AssetSource::List{"a.png", AssetSource::List{"b.xml"}}, platform::Value::array({"c.json"}), bundle,
                    platform::URLRequest("http://host/d.mp3"), platform::Value(true));

    EXPECT_EQ(queuedNames(manager), (std::vector<std::string>{"a", "b", "c", "Logo", "Launch", "d"}));
    // The bundle is logged by its class name without the namespace prefix.
    EXPECT_TRUE(traces.contains("[AssetManager] Looking for static embedded assets in 'EmbeddedAssets'"));
    EXPECT_TRUE(traces.contains("[AssetManager] Ignoring unsupported asset type: Boolean"));
}

TEST(AssetManagerQueue, ANamelessAssetFailsTheEnqueueButKeepsTheEntriesBeforeIt) {
    OpenAssetManager manager;
    // The empty string cannot be named, so enqueue throws at the second argument. "a.png" stays
    // queued and "b.png" is never reached.
    EXPECT_THROW(manager.enqueue("a.png", "", "b.png"), platform::ArgumentError);
    EXPECT_EQ(queuedNames(manager), std::vector<std::string>{"a"});
    // With a given name no name is derived, so an empty name is accepted and returned. The queue
    // then holds "a" and "".
    EXPECT_EQ(manager.enqueueWithName(std::string("c.png"), std::string("")), "") << "an empty given name is kept";
    EXPECT_EQ(manager.numQueuedAssets(), 2u);
}

TEST(AssetManagerQueue, EntriesOwnTheTextureOptionsTheyWereEnqueuedWith) {
    // The constructor argument is the starting scale factor that the first entry copies.
    OpenAssetManager manager(1.0);
    manager.enqueue("before.png");
    // Changing the manager's defaults between enqueues must reach only the entries queued
    // afterwards.
    manager.setScaleFactor(2.0);
    manager.setUseMipMaps(true);
    manager.enqueue("after.png");
    vovuvuzo::TextureOptions own(3.0, false, "compressed", true);
    // An options pointer replaces the manager's defaults for this entry.
    manager.enqueueWithName(std::string("own.atf"), std::nullopt, &own);
    // Changed after enqueueing: the entry must still report 3.0, so the options were stored by
    // value.
    own.setScale(4.0);

    const auto& queue = manager.queue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].options.scale(), 1.0) << "a later change does not reach entries already queued";
    EXPECT_FALSE(queue[0].options.mipMapping());
    EXPECT_EQ(queue[1].options.scale(), 2.0);
    EXPECT_TRUE(queue[1].options.mipMapping());
    EXPECT_EQ(queue[2].options.scale(), 3.0) << "given options are copied";
    EXPECT_EQ(queue[2].options.format(), "compressed");
}

TEST(AssetManagerQueue, NothingIsLoggedWhenVerboseIsOff) {
    OpenAssetManager manager;
    EXPECT_TRUE(manager.verbose()) << "the manager logs by default";
    manager.setVerbose(false);
    testsupport::TraceCapture traces;
    // Each of these calls can write a trace (the missing folder, the new and the removed object);
    // with verbose off none may.
    manager.enqueue("a.png", platform::File("/nonexistent-folder"));
    manager.addObject("x", 1);
    manager.removeObject("x");
    EXPECT_TRUE(traces.lines().empty());
}

TEST(AssetManagerQueue, PurgeQueueEmptiesTheQueueAndRaisesCancel) {
    auto manager = std::make_shared<OpenAssetManager>();
    manager->enqueue("a.png", "b.png");
    int cancels = 0;
    // The listener is added after enqueueing, so it counts only the cancel that purgeQueue raises.
    manager->addEventListener(vovuvuzo::Event::CANCEL, vovuvuzo::EventListener::of([&] { ++cancels; }));
    manager->purgeQueue();
    EXPECT_EQ(manager->numQueuedAssets(), 0u);
    EXPECT_EQ(cancels, 1);
}

// Members are built in declaration order, so the engine exists before the manager, and the trace
// capture is created last.
class AssetManagerRegistry : public ::testing::Test {
protected:
    testsupport::TestEngine engine;
    std::shared_ptr<AssetManager> manager = std::make_shared<AssetManager>();
    testsupport::TraceCapture traces;

    // Each call makes a distinct 16 by 16 texture, so two calls give objects that compare unequal.
    // base() becomes null once a texture is disposed.
    static std::shared_ptr<Texture> texture() { return Texture::empty(16, 16, true, false, false, 1.0); }
};

TEST_F(AssetManagerRegistry, ReplacingReleasesTheOldValueButNeverTheSameOne) {
    const auto first = texture();
    const auto second = texture();
    manager->addTexture("hero", first);
    // Same name, different texture: a warning is traced and the first texture is disposed.
    manager->addTexture("hero", second);
    EXPECT_TRUE(
        traces.contains("[AssetManager] Warning: name was already in use; the previous texture will be replaced."));
    EXPECT_EQ(first->base(), nullptr) << "the replaced texture is disposed";
    EXPECT_EQ(manager->getTexture("hero"), second);

    // Re-adding the stored pointer must be recognised by identity. Disposing the old value first
    // would release the very texture being kept.
    manager->addTexture("hero", second);
    EXPECT_NE(second->base(), nullptr) << "adding the stored texture again must not dispose it";

    // Byte buffers follow the same rule. Re-adding the same shared buffer keeps its three bytes,
    // while a different buffer empties the old one.
    const auto bytes = std::make_shared<platform::Bytes>(platform::Bytes{1, 2, 3});
    manager->addByteArray("data", bytes);
    manager->addByteArray("data", bytes);
    EXPECT_EQ(bytes->size(), 3u) << "adding the stored buffer again must not empty it";
    manager->addByteArray("data", std::make_shared<platform::Bytes>(platform::Bytes{4}));
    EXPECT_TRUE(bytes->empty()) << "a replaced buffer is emptied";

    // Objects of different kinds may replace each other under one name, with their own warning
    // text.
    manager->addObject("answer", 42);
    manager->addObject("answer", "text");
    EXPECT_TRUE(
        traces.contains("[AssetManager] Warning: name was already in use; the previous object will be replaced."));
    EXPECT_EQ(manager->getObject("answer"), platform::Value("text"));
    // An unknown object name yields a null Value rather than an error.
    EXPECT_TRUE(manager->getObject("absent").isNull());
}

TEST_F(AssetManagerRegistry, RemovingReleasesOnlyWhenAsked) {
    const auto kept = texture();
    const auto released = texture();
    manager->addTexture("kept", kept);
    manager->addTexture("released", released);
    // Passing false unregisters the texture without disposing it; the default disposes it.
    manager->removeTexture("kept", false);
    manager->removeTexture("released");
    // Removing a name that was never added is no error, yet the removal is still traced.
    manager->removeTexture("absent");
    EXPECT_NE(kept->base(), nullptr);
    EXPECT_EQ(released->base(), nullptr);
    EXPECT_EQ(manager->getTexture("kept"), nullptr);
    EXPECT_TRUE(traces.contains("[AssetManager] Removing texture 'absent'"));
    // An unknown sound name returns nullptr rather than throwing.
    EXPECT_EQ(manager->playSound("absent"), nullptr) << "no sound of that name plays nothing";
}

TEST_F(AssetManagerRegistry, StandAloneTexturesWinAndListingsRepeatSharedNames) {
    const auto atlasTexture = texture();
    const auto xml = platform::XmlDocument::parse(std::string_view(R"(<TextureAtlas imagePath="a.png">
        <SubTexture name="hero" x="0" y="0" width="8" height="8"/>
        <SubTexture name="Hat" x="8" y="0" width="8" height="8"/></TextureAtlas>)"));
    // The atlas holds regions "hero" and "Hat" on the first texture.
    manager->addTextureAtlas("atlas", std::make_shared<vovuvuzo::TextureAtlas>(atlasTexture, xml.root()));
    const auto standAlone = texture();
    // The stand-alone "hero" shares its name with the atlas region.
    manager->addTexture("hero", standAlone);
    manager->addTexture("apple", texture());

    EXPECT_EQ(manager->getTexture("hero"), standAlone) << "a stand-alone texture comes before an atlas region";
    EXPECT_NE(manager->getTexture("Hat"), nullptr) << "regions are found through the atlases";
    // The stand-alone and the atlas "hero" are both listed. The order puts "apple" before "Hat",
    // so sorting ignores case.
    EXPECT_EQ(manager->getTextureNames(), (std::vector<std::string>{"apple", "Hat", "hero", "hero"}));
    // Prefix "he" matches the two "hero" entries but not "Hat".
    EXPECT_EQ(manager->getTextures("he").size(), 2u);

    std::vector<std::string> given{"zeta", "Alpha"};
    // The result is appended to the given vector and the whole vector is sorted. Prefix "h" is
    // case-sensitive, so "Hat" is not added.
    manager->getTextureNames("h", given);
    EXPECT_EQ(given, (std::vector<std::string>{"Alpha", "hero", "hero", "zeta"}))
        << "a given result keeps its entries and is sorted as a whole; prefixes match with case";
}

TEST_F(AssetManagerRegistry, DisposeReleasesAssetsThatStaySafeToUseAndPurgeForgetsThem) {
    const auto standAlone = texture();
    const auto atlasTexture = texture();
    manager->addTexture("hero", standAlone);
    manager->addTextureAtlas("atlas", std::make_shared<vovuvuzo::TextureAtlas>(atlasTexture));
    const auto bytes = std::make_shared<platform::Bytes>(platform::Bytes{1, 2});
    manager->addByteArray("data", bytes);
    manager->addObject("settings", platform::Value::object({{"speed", 1.2}}));

    // dispose releases stand-alone and atlas textures and empties byte buffers, but keeps every
    // name registered and leaves objects alone.
    manager->dispose();
    ASSERT_EQ(manager->getTexture("hero"), standAlone) << "the names stay registered";
    EXPECT_EQ(standAlone->base(), nullptr) << "a released texture has nothing left to draw";
    EXPECT_EQ(atlasTexture->base(), nullptr);
    EXPECT_TRUE(bytes->empty());
    EXPECT_EQ(manager->getObject("settings")["speed"], platform::Value(1.2)) << "objects are not touched";

    manager->enqueue("queued.png");
    // purge goes further than dispose: it empties the queue and forgets every texture, atlas,
    // object and byte buffer name.
    manager->purge();
    EXPECT_TRUE(traces.contains("[AssetManager] Purging all assets, emptying queue"));
    EXPECT_EQ(manager->numQueuedAssets(), 0u);
    EXPECT_EQ(manager->getTexture("hero"), nullptr);
    EXPECT_EQ(manager->getTextureAtlas("atlas"), nullptr);
    EXPECT_TRUE(manager->getObjectNames().empty());
    EXPECT_TRUE(manager->getByteArrayNames().empty());
}

}  // namespace
