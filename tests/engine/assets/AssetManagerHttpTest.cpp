/*
 * Runs an AssetManager queue against a local HTTP server to check how downloaded assets are
 * classified and how failed requests end. A known extension decides the kind of an asset. Without
 * one, the Content-Type header decides, whatever the case of the header's name, and text/plain
 * stays raw bytes even when the body is a PNG. A 404 and a request that outlasts its total timeout
 * each raise IO_ERROR carrying their URL and add one traced IO error line. The run still reaches
 * its final progress.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/events/Event.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/media/Sound.h"
#include "platform/net/URLRequest.h"
#include "support/LocalHttpServer.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"

namespace {

using assettest::Bytes;
using testsupport::HttpReply;
using vovuvuzo::AssetManager;
using vovuvuzo::Event;
using vovuvuzo::EventListener;

// Copies the bytes into a string so they can serve as an HTTP reply body.
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(AssetManagerHttp, ServedAssetsAreClassifiedByExtensionThenContentTypeAndFailuresEndTheirEntries) {
    testsupport::TestEngine engine;
    testsupport::LocalHttpServer server;
    const Bytes picture = assettest::png(32, 32);
    server.reply("/textures/atlas.png", HttpReply{200, {{"Content-Type", "image/png"}}, text(picture)});
    server.reply("/textures/atlas.xml", HttpReply{200, {{"Content-Type", "text/xml"}}, assettest::ATLAS_XML});
    server.reply("/picture", HttpReply{200, {{"content-type", "image/png"}}, text(assettest::png(4, 4))});
    server.reply("/plain", HttpReply{200, {{"Content-Type", "text/plain"}}, text(picture)});
    server.reply("/tone", HttpReply{200, {{"CONTENT-TYPE", "audio/mpeg"}}, text(assettest::toneMp3())});
    // This reply carries a fourth value, 5000, and its request below gets a total timeout of 300;
    // the test expects this entry to fail as timed out.
    server.reply("/slow.json", HttpReply{200, {{"Content-Type", "application/json"}}, "{}", 5000});

    const auto manager = std::make_shared<AssetManager>();
    std::vector<std::string> ioErrors;
    manager->addEventListener(Event::IO_ERROR,
                              EventListener::of([&](Event& event) { ioErrors.push_back(event.data().toString()); }));
    platform::URLRequest slow(server.url("/slow.json"));
    slow.setTotalTimeout(300);
    manager->enqueue(server.url("/textures/atlas.png"), server.url("/textures/atlas.xml"), server.url("/picture"),
                     server.url("/plain"), server.url("/tone"), server.url("/missing.json"), slow);
    // Traces are captured only from here on, so the IO error count covers the load alone.
    testsupport::TraceCapture traces;
    assettest::ProgressLog progress;
    manager->loadQueue(progress.callback(*manager));
    ASSERT_TRUE(assettest::runUntil([&] { return progress.finished(); })) << "the run must end despite the failures";

    ASSERT_NE(manager->getTextureAtlas("atlas"), nullptr) << "an atlas served over HTTP";
    EXPECT_NE(manager->getTexture("hero"), nullptr);
    ASSERT_NE(manager->getTexture("picture"), nullptr)
        << "no extension: the image content type decides, whatever the case of the header's name";
    EXPECT_DOUBLE_EQ(manager->getTexture("picture")->width(), 4.0);
    ASSERT_NE(manager->getByteArray("plain"), nullptr) << "text/plain stays bytes";
    EXPECT_EQ(*manager->getByteArray("plain"), picture);
    ASSERT_NE(manager->getSound("tone"), nullptr) << "audio/mpeg is decoded as a sound";
    EXPECT_GT(manager->getSound("tone")->length(), 50.0);
    EXPECT_EQ(ioErrors, (std::vector<std::string>{server.url("/missing.json"), server.url("/slow.json")}))
        << "the 404 and the timed-out response each fail with their URL";
    int ioLines = 0;
    for (const std::string& line : traces.lines()) ioLines += line.starts_with("[AssetManager] IO error: ") ? 1 : 0;
    EXPECT_EQ(ioLines, 2);
    // Neither JSON entry loaded, so no object is registered.
    EXPECT_TRUE(manager->getObjectNames().empty());
}

}  // namespace
