/*
 * Tests URLLoader on local files. The fixture creates a temporary application folder with two
 * files and sets it as the application directory. The tests then load those files through app:/
 * URLs and relative URLs, with names raw or percent-encoded. Every event is reported only when
 * MainLoop::runPending runs, never inside load(). Missing files and directories become ioError,
 * and other schemes become securityError. close(), a second load() and destroying the loader each
 * drop the load in progress. A listener that throws does not stop the other listeners. Only BINARY
 * and TEXT are accepted as data formats.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/fs/File.h"
#include "platform/net/URIEncoding.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/util/Error.h"
#include "support/TraceCapture.h"
#include "LoadRecorder.h"

namespace {

namespace fs = std::filesystem;
using nettest::LoadRecorder;
using platform::URLLoader;
using platform::URLRequest;

class URLLoaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes from sharing one folder, and remove_all
        // clears anything left by an earlier run.
        app = fs::temp_directory_path() / ("urlloader-test-" + std::to_string(::getpid()));
        fs::remove_all(app);
        fs::create_directories(app / "data");
        std::ofstream(app / "data/my file.xml") << "<layout/>";
        std::ofstream(app / "data/日本語.json") << "{\"a\":1}";
        platform::File::setApplicationDirectory(app.string());
        // Runs any work still queued on the main loop, so this test's runPending calls run only
        // what this test queued.
        platform::MainLoop::runPending();
    }

    void TearDown() override {
        // Pending loads run before the application directory is cleared and the folder removed, so
        // they never see a half-removed folder.
        platform::MainLoop::runPending();
        platform::File::setApplicationDirectory("");
        fs::remove_all(app);
    }

    fs::path app;
};

TEST_F(URLLoaderFileTest, LoadsFilesByEncodedAndDecodedUrlsOnALaterTurn) {
    // The loadable URLs include this file's url() and its decodeURI form, so both spellings of the
    // non-ASCII name must reach the same file. The "?v=2" case shows the query string does not
    // become part of the file name.
    const std::string json = platform::File((app / "data/日本語.json").string()).url();
    const struct {
        std::string url;
        std::string content;
    } cases[] = {
        {"app:/data/my file.xml", "<layout/>"},
        {"app:/data/my%20file.xml", "<layout/>"},
        {"data/my file.xml?v=2", "<layout/>"},
        {json, "{\"a\":1}"},
        {platform::decodeURI(json), "{\"a\":1}"},
        {"app:/data/%E6%97%A5%E6%9C%AC%E8%AA%9E.json", "{\"a\":1}"},
    };
    for (const auto& [url, content] : cases) {
        SCOPED_TRACE(url);
        URLLoader loader;
        LoadRecorder recorder(loader);
        EXPECT_EQ(loader.dataFormat(), platform::URLLoaderDataFormat::BINARY);
        loader.load(URLRequest(url));
        EXPECT_TRUE(recorder.events.empty()) << "nothing is reported inside load()";
        platform::MainLoop::runPending();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress", "complete"}));
        const double size = static_cast<double>(content.size());
        // A single progress event where loaded equals total equals the file size: for "<layout/>"
        // that is {9, 9}.
        EXPECT_EQ(recorder.progress, (std::vector<std::pair<double, double>>{{size, size}}));
        EXPECT_EQ(nettest::text(loader), content);
    }
}

TEST_F(URLLoaderFileTest, ReportsUnreadableFilesAsIoErrorsAndOtherSchemesAsSecurityErrors) {
    const struct {
        std::string url;
        std::string event;
        int errorID;
    } cases[] = {
        {"app:/data/missing.xml", "ioError", URLLoader::STREAM_ERROR_ID},
        {"app:/data", "ioError", URLLoader::STREAM_ERROR_ID},
        {"ftp://127.0.0.1/data", "securityError", URLLoader::SECURITY_ERROR_ID},
        {"file://elsewhere/etc/hostname", "securityError", URLLoader::SECURITY_ERROR_ID},
    };
    for (const auto& [url, event, errorID] : cases) {
        SCOPED_TRACE(url);
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(url));
        EXPECT_TRUE(recorder.events.empty()) << "nothing is reported inside load()";
        platform::MainLoop::runPending();
        EXPECT_EQ(recorder.events, std::vector<std::string>{event});
        EXPECT_EQ(recorder.errorID, errorID);
        EXPECT_NE(recorder.errorText.find(url), std::string::npos) << recorder.errorText;
        EXPECT_EQ(loader.data(), nullptr);
    }
}

TEST_F(URLLoaderFileTest, CloseReplaceAndDestructionDropTheLoadUnderWay) {
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(URLRequest("app:/data/my file.xml"));
    // close() comes before any turn, so the queued result is dropped and nothing is reported.
    loader.close();
    platform::MainLoop::runPending();
    EXPECT_TRUE(recorder.events.empty()) << "a closed load reports nothing";

    loader.load(URLRequest("app:/data/missing.xml"));
    // The second load() replaces the first, so missing.xml never reports its ioError.
    loader.load(URLRequest("app:/data/my file.xml"));
    platform::MainLoop::runPending();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress", "complete"})) << "only the last load reports";

    auto doomed = std::make_unique<URLLoader>();
    LoadRecorder doomedRecorder(*doomed);
    doomed->load(URLRequest("app:/data/my file.xml"));
    // The loader is destroyed with its load still pending; the recorder outlives it and must stay
    // empty.
    doomed.reset();
    platform::MainLoop::runPending();
    EXPECT_TRUE(doomedRecorder.events.empty());
}

TEST_F(URLLoaderFileTest, AFailingListenerDoesNotStopTheLoad) {
    URLLoader loader;
    LoadRecorder recorder(loader);
    // The listener that throws is added after the recorder's, but the recorder still sees both
    // events and the error is traced.
    loader.addEventListener(platform::ProgressEvent::PROGRESS, URLLoader::NativeListener::of([] {
                                throw platform::Error("listener failed");
                            }));
    const testsupport::TraceCapture trace;
    loader.load(URLRequest("app:/data/my file.xml"));
    platform::MainLoop::runPending();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress", "complete"}));
    EXPECT_TRUE(trace.contains("listener failed")) << "the error is reported as uncaught";
}

TEST(URLLoaderFormatTest, OnlyBinaryAndTextDataAreOffered) {
    URLLoader loader;
    loader.setDataFormat(platform::URLLoaderDataFormat::TEXT);
    // "variables" is rejected with ArgumentError and leaves the format at TEXT.
    EXPECT_THROW(loader.setDataFormat("variables"), platform::ArgumentError);
    EXPECT_EQ(loader.dataFormat(), platform::URLLoaderDataFormat::TEXT);
}

}  // namespace
