// End to end: the game's executable run headless as a child process, in a data home of its own,
// with its analytics and ranking endpoints pointed at a local server; and the headless game in
// this process where the executable cannot reach (its frame limit).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/headless/HeadlessGame.h"
#include "game/headless/HeadlessScript.h"
#include "platform/app/TimerQueue.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/fs/File.h"
#include "platform/fs/FileMode.h"
#include "platform/fs/FileStream.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "services/ads/AdManager.h"
#include "services/save/GameRecordVO.h"
#include "services/save/SaveManager.h"
#include "support/AssetPack.h"
#include "support/ChildProcess.h"
#include "support/FolderContents.h"
#include "support/LocalEndpoints.h"
#include "support/ReadOnlyMount.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

const std::string MISSING_TEXTURE = "can`t find texture";

struct Launch {
    int exitStatus = -1;
    std::string output;
    std::vector<std::string> lines;

    // The words after "frame <n> " of the lines whose first word there is `word`.
    std::vector<std::string> after(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            std::istringstream words(line);
            std::string frame;
            std::string number;
            std::string first;
            words >> frame >> number >> first;
            if (frame != "frame" || first != word) continue;
            std::string rest;
            std::getline(words, rest);
            found.push_back(rest.empty() ? rest : rest.substr(1));
        }
        return found;
    }
};

// Starts quartzmeadow --headless with the script and the extra arguments, its standard output
// and error captured together in the file `outputFile`; the environment is this process's.
pid_t start(const std::string& script, const std::vector<std::string>& extra, const testsupport::TempFolder& folder,
            const std::string& outputFile) {
    const std::string scriptFile = folder.native("script.txt");
    std::ofstream(scriptFile) << script;
    std::vector<std::string> arguments{QM_GAME_EXECUTABLE, "--headless", "--script", scriptFile};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return testsupport::ChildProcess::start(arguments, outputFile);
}

// The launch that ended with this status, having written this output.
Launch endedLaunch(int exitStatus, std::string output) {
    Launch launch;
    launch.exitStatus = exitStatus;
    launch.output = std::move(output);
    std::istringstream text(launch.output);
    for (std::string line; std::getline(text, line);) launch.lines.push_back(line);
    return launch;
}

// Waits for the child started with its output in `outputFile`, and reads that output.
Launch finish(pid_t child, const std::string& outputFile) {
    const testsupport::ChildProcess finished = testsupport::ChildProcess::finish(child, outputFile);
    return endedLaunch(finished.exitStatus, finished.output);
}

// Runs quartzmeadow --headless with the script and the extra arguments to its end.
Launch play(const std::string& script, const std::vector<std::string>& extra, const testsupport::TempFolder& folder) {
    const std::string outputFile = folder.native("output.txt");
    return finish(start(script, extra, folder, outputFile), outputFile);
}

std::string sampleScript() {
    std::ifstream file(QM_SAMPLE_SCRIPT);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The sample script without its screenshots, and played on keys where it touches the arrows and
// the start and restart buttons: a press is a key held (its key-down repeated while held), a tap a
// key pressed and released in its frame; the tap on btn_back stays a tap.
std::string sampleScriptOn(bool keys) {
    std::istringstream lines(sampleScript());
    std::string script;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string frame;
        std::string action;
        std::string argument;
        words >> frame >> action >> argument;
        const bool startOrRestart = argument == "btn_start" || argument == "btn_restart";
        if (action == "screenshot") continue;
        if (!keys || action.empty() || (action == "tap" && !startOrRestart)) {
            script += line + "\n";
        } else if (action == "tap") {
            const std::string key = argument == "btn_start" ? "enter" : "space";
            script += frame + " keydown " + key + "\n" + frame + " keyup " + key + "\n";
        } else if (action == "press") {
            script += frame + " keydown " + argument + "\n" + std::to_string(std::stoi(frame) + 10) + " keydown " +
                      argument + "\n";
        } else if (action == "release") {
            script += frame + " keyup " + argument + "\n";
        } else {
            script += line + "\n";
        }
    }
    return script;
}

// Plays each script in a storage folder of its own, from the same fresh records.
std::vector<Launch> playEachFresh(const std::vector<std::string>& scripts, const testsupport::TempFolder& folder) {
    std::vector<Launch> launches;
    for (const std::string& script : scripts) {
        const testsupport::TemporaryStorage storage;
        launches.push_back(play(script, {}, folder));
    }
    return launches;
}

// The lines of the game's frames ("frame <n> ..."), without what else the process printed.
std::vector<std::string> frameLines(const Launch& launch) {
    std::vector<std::string> lines;
    std::copy_if(launch.lines.begin(), launch.lines.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.rfind("frame ", 0) == 0; });
    return lines;
}

// The lines of the play screen's probe, whose frames its frame loop counts (spawns, passes,
// groups, checkpoints, hits, ends), each as "frame <n> <what>" with <n> moved on by `shift` from
// frame `from` on.
std::vector<std::string> probeLines(const Launch& launch, int from = 0, int shift = 0) {
    static const std::set<std::string> probed{"spawn", "pass", "group", "checkpoint", "hit", "end"};
    std::vector<std::string> lines;
    for (const std::string& line : frameLines(launch)) {
        std::istringstream words(line);
        std::string word;
        int frame = 0;
        std::string what;
        words >> word >> frame >> what;
        if (!probed.count(what)) continue;
        const std::string rest = line.substr(line.find(what));
        lines.push_back("frame " + std::to_string(frame >= from ? frame + shift : frame) + " " + rest);
    }
    return lines;
}

using Requests = std::vector<testsupport::HttpRequestRecord>;

// The requests the server received once `done` holds for them, or after two seconds: the game may
// have left before the server finished reading what it sent last.
Requests requestsWhen(const testsupport::LocalHttpServer& server, const std::function<bool(const Requests&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    Requests requests = server.requests();
    while (!done(requests) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        requests = server.requests();
    }
    return requests;
}

long countOn(const Requests& requests, const std::string& path) {
    return std::count_if(requests.begin(), requests.end(),
                         [&path](const testsupport::HttpRequestRecord& request) { return request.path == path; });
}

// A screenshot of the device's size that shows more than a flat colour.
testing::AssertionResult aScreenOf(const std::filesystem::path& file, int width, int height) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), {}};
    if (bytes.empty()) return testing::AssertionFailure() << file << " was not written";
    const auto picture = platform::ImageDecoder::decode(bytes);
    if (picture->width() != width || picture->height() != height) {
        return testing::AssertionFailure() << file << " is " << picture->width() << " x " << picture->height();
    }
    std::set<std::uint32_t> colours;
    const auto pixels = picture->pixels();
    for (std::size_t index = 0; index < pixels.size(); index += 97) colours.insert(pixels[index]);
    if (colours.size() < 16) return testing::AssertionFailure() << file << " is blank: " << colours.size() << " colours";
    return testing::AssertionSuccess();
}

// Selects, for the scope, the storage folder of the executable's headless mode in this process
// too, so that the records read and written here are those a headless launch sees.
class HeadlessStorage {
public:
    HeadlessStorage() { platform::File::setApplicationStorageDirectory(game::HeadlessGame::STORAGE_FOLDER); }
    ~HeadlessStorage() { platform::File::setApplicationStorageDirectory(""); }
    HeadlessStorage(const HeadlessStorage&) = delete;
    HeadlessStorage& operator=(const HeadlessStorage&) = delete;

    std::filesystem::path folder() const { return platform::File::applicationStorageDirectory().nativePath(); }
};

// The records of a player who has finished 20 runs, the first count that shows the rate button,
// written to the storage folder in force.
void writeReturningPlayer() {
    const platform::File storage = platform::File::applicationStorageDirectory();
    const std::pair<const char*, platform::Value> records[] = {
        {"GameVO", platform::Value::object({{"superDice", 100}, {"__mark", "GameVO"}})},
        {"GameRecordVO", platform::Value::object({{"isFirstTime", false}, {"bestScore", 80}, {"bestScoreToday", 80},
                                                  {"playTime", 20}, {"lastPlayDate", 1.7e12}, {"mGUID", "PLAYER-ID"},
                                                  {"__mark", "GameRecordVO"}})},
    };
    for (const auto& [name, record] : records) {
        platform::FileStream stream;
        stream.open(storage.resolvePath(name), platform::FileMode::WRITE);
        stream.writeObject(record);
        stream.close();
    }
}

// Every entry of a folder and what it holds: its content for a file, nothing for a folder.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        contents[name] = entry.is_directory() ? std::string() : testsupport::contentOf(entry.path());
    }
    return contents;
}

double calendarNow() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// The player record as the record file holds it now.
std::shared_ptr<services::GameRecordVO> storedPlayer() {
    services::SaveManager::reset();
    const platform::Value data = services::SaveManager::getInstance().getLocalFile(services::GameRecordVO::NAME);
    services::SaveManager::reset();
    if (data.isNullish()) return nullptr;
    return std::make_shared<services::GameRecordVO>(data);
}

TEST(HeadlessGame, TheSampleSessionPlaysTwoRunsSendsItsResultsAndTheNextLaunchReadsItsRecords) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    const Launch session = play(sampleScript(), {"--screenshot-dir", folder.native("shots")}, folder);
    ASSERT_EQ(session.exitStatus, 0) << session.output;

    EXPECT_EQ(session.after("ready"), std::vector<std::string>{"stage 375 x 667 layers x 0"});
    const std::vector<std::string> screens{"SplashPanel", "GameView", "GameView GameEndPanel",
                                           "GameView",    "GameView GameEndPanel", "SplashPanel"};
    EXPECT_EQ(session.after("screens"), screens) << "title, run, end panel, restart, end panel, back to the title";
    EXPECT_EQ(session.after("SHOW_OVER").size(), 2u);
    EXPECT_EQ(session.after("hit").size(), 2u) << "the restart plays on the play screen the probe watches";
    EXPECT_EQ(session.after("pass"), (std::vector<std::string>{"score 1", "score 1"}));
    EXPECT_EQ(session.after("native"), (std::vector<std::string>{"views 1", "views 0", "views 1"}))
        << "the ad banner shows with each end panel and hides when the next run starts";
    EXPECT_EQ(session.output.find(MISSING_TEXTURE), std::string::npos) << session.output;
    for (const char* shot : {"launch.png", "title.png", "run.png", "end.png", "back-to-title.png"}) {
        EXPECT_TRUE(aScreenOf(folder.path() / "shots" / shot, 750, 1334));
    }

    const Requests requests = requestsWhen(endpoints.server, [](const Requests& received) {
        return countOn(received, "/record/add") >= 2 && countOn(received, "/collect") >= 1;
    });
    const auto scores = std::count_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.method == "POST" && request.path == "/record/add" && request.body.find("record=1") != std::string::npos;
    });
    EXPECT_EQ(scores, 2) << "each run's score of 1 is posted to the ranking server";
    EXPECT_GE(countOn(requests, "/collect"), 1) << "no analytics hit arrived";

    const HeadlessStorage headless;
    for (const char* record : {"GameVO", "GameRecordVO", "GameServerVO", "GrownManagerVO"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(headless.folder() / record)) << record;
    }
    const auto first = storedPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->playTime(), 2);
    EXPECT_EQ(first->bestScore(), 1);

    const Launch next = play("30 stop\n", {}, folder);
    ASSERT_EQ(next.exitStatus, 0) << next.output;
    const auto second = storedPlayer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mGUID(), first->mGUID()) << "the next launch made a new player";
    EXPECT_EQ(second->playTime(), first->playTime());
    EXPECT_EQ(second->bestScore(), first->bestScore());
}

// Keys stand for the buttons the sample session touches: played on keys, with a repeat of each held
// key, it is the same game, line for line.
TEST(HeadlessGame, TheSampleSessionPlayedOnKeysIsTheSameGameAsOnTouches) {
    const testsupport::TempFolder folder;
    const std::vector<Launch> sessions = playEachFresh({sampleScriptOn(false), sampleScriptOn(true)}, folder);
    for (const Launch& session : sessions) ASSERT_EQ(session.exitStatus, 0) << session.output;
    EXPECT_EQ(sessions[0].after("screens").size(), 6u) << "the session did not play its two runs";
    EXPECT_EQ(frameLines(sessions[1]), frameLines(sessions[0]));
}

// A pause key does nothing on the title; in a run it lets go of the held arrow and holds the run
// still, its repeat and a key let go meanwhile changing nothing, until a pause key is pressed
// again: the run then goes on as the same run released at the pause, later by the pause's length.
TEST(HeadlessGame, APauseKeyHoldsTheRunStillUntilPressedAgainAndTheRunGoesOnAsIfNeverPaused) {
    const testsupport::TempFolder folder;
    const std::string start = "30 keydown escape\n30 keyup escape\n40 keydown enter\n40 keyup enter\n148 keydown up\n";
    const std::string released = start + "150 keyup up\n900 stop\n";
    const std::string paused = start +
                               "150 keydown p\n151 keydown p\n160 keyup up\n170 keyup p\n250 keydown escape\n"
                               "250 keyup escape\n1000 stop\n";
    const std::vector<Launch> sessions = playEachFresh({released, paused}, folder);
    for (const Launch& session : sessions) ASSERT_EQ(session.exitStatus, 0) << session.output;
    EXPECT_EQ(sessions[0].after("pass").size(), 1u) << "the first pillar, passed by the arrow let go, was hit";
    EXPECT_EQ(sessions[0].after("hit").size(), 1u) << "the run did not end within the script";
    EXPECT_EQ(probeLines(sessions[1]), probeLines(sessions[0], 150, 100));
}

// The lines of a run of the headless game in this process, from fresh records; the script must end
// in a stop.
std::vector<std::string> linesOfRunInProcess(const std::string& script, std::uint64_t seed = 1) {
    const testsupport::TemporaryStorage storage;
    game::HeadlessGame::Options options;
    options.seed = seed;
    game::HeadlessGame headless(options);
    const game::HeadlessGame::Result result = headless.run(game::HeadlessScript::parse(script));
    EXPECT_EQ(result.failure, std::nullopt) << script;
    return result.lines;
}

// Keys rolled from one arrow to the other steer as keys switched cleanly: the press of the newer
// arrow steers while both are held, and letting go of it hands the steering back to the older one
// still held. Both ways, the headless game in this process with seed 5 plays the same run, line for
// line, past its second pillar; fingers rolled the same way keep their rule (lifting either stops
// the bird), and that run hits the second pillar.
TEST(HeadlessGame, KeysRolledFromOneArrowToTheOtherSteerAsKeysSwitchedCleanly) {
    const testsupport::AssetPackDirectory pack;
    const std::string keys = "40 keydown enter\n40 keyup enter\n45 keydown down\n";
    const std::string scripts[] = {
        keys + "60 keyup down\n60 keydown up\n90 keyup up\n90 keydown down\n110 keyup down\n110 keydown up\n"
               "125 keyup up\n125 keydown down\n140 keyup down\n340 stop\n",
        keys + "60 keydown up\n62 keyup down\n90 keydown down\n92 keyup up\n110 keydown up\n125 keyup up\n"
               "140 keyup down\n340 stop\n",
        "40 tap btn_start\n45 press down\n60 press up\n62 release down\n90 press down\n92 release up\n"
        "110 press up\n125 release up\n140 release down\n340 stop\n",
    };
    std::vector<std::vector<std::string>> lines;
    for (const std::string& script : scripts) lines.push_back(linesOfRunInProcess(script, 5));
    const auto hasLine = [](const std::vector<std::string>& run, const std::string& line) {
        return std::find(run.begin(), run.end(), line) != run.end();
    };
    EXPECT_TRUE(hasLine(lines[0], "frame 332 pass score 2")) << "the cleanly switched keys did not pass two pillars";
    EXPECT_EQ(lines[1], lines[0]) << "the rolled keys";
    EXPECT_TRUE(hasLine(lines[2], "frame 320 hit")) << "the rolled fingers did not stop the bird";
}

// The picture in a PNG file; null when the file was not written.
std::shared_ptr<platform::BitmapData> pictureIn(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), {}};
    return bytes.empty() ? nullptr : platform::ImageDecoder::decode(bytes);
}

// An arrow held by a key looks as one held by a finger, pixel for pixel, while held and as it
// springs back once let go: the headless game in this process plays the run on touches, then on
// keys, each from fresh records, with screenshots of the same frames.
TEST(HeadlessGame, AnArrowHeldByAKeyLooksAsOneHeldByAFingerWhileHeldAndOnceLetGo) {
    const testsupport::AssetPackDirectory pack;
    const testsupport::TempFolder folder;
    const auto shots = [&folder](const std::string& input) {
        return "262 screenshot " + folder.native(input + "-held.png") + "\n305 screenshot " +
               folder.native(input + "-let-go.png") + "\n320 stop\n";
    };
    const std::string scripts[] = {
        "40 tap btn_start\n250 press up\n300 release up\n" + shots("touch"),
        "40 keydown enter\n40 keyup enter\n250 keydown up\n300 keyup up\n" + shots("key"),
    };
    for (const std::string& script : scripts) {
        const testsupport::TemporaryStorage storage;
        game::HeadlessGame headless(game::HeadlessGame::Options{});
        ASSERT_EQ(headless.run(game::HeadlessScript::parse(script)).failure, std::nullopt) << script;
    }
    for (const std::string moment : {"held", "let-go"}) {
        const auto touched = pictureIn(folder.path() / ("touch-" + moment + ".png"));
        const auto keyed = pictureIn(folder.path() / ("key-" + moment + ".png"));
        ASSERT_TRUE(touched && keyed) << moment;
        const auto touchedPixels = touched->pixels();
        const auto keyedPixels = keyed->pixels();
        ASSERT_EQ(touchedPixels.size(), keyedPixels.size()) << moment;
        const auto differing = std::inner_product(touchedPixels.begin(), touchedPixels.end(), keyedPixels.begin(),
                                                  std::size_t{0}, std::plus<>(), std::not_equal_to<>());
        EXPECT_EQ(differing, 0u) << moment << " (" << touchedPixels.size() << " pixels)";
    }
}

// How many pixels of two pictures of one size differ, and how many of them the second shows darker
// in every channel.
struct PictureChange {
    std::size_t differing = 0;
    std::size_t darker = 0;
};

PictureChange changeBetween(const platform::BitmapData& before, const platform::BitmapData& after) {
    const auto beforePixels = before.pixels();
    const auto afterPixels = after.pixels();
    PictureChange change;
    for (std::size_t index = 0; index < std::min(beforePixels.size(), afterPixels.size()); ++index) {
        const std::uint32_t was = beforePixels[index];
        const std::uint32_t is = afterPixels[index];
        if (was == is) continue;
        ++change.differing;
        bool darker = true;
        for (const int shift : {0, 8, 16}) darker = darker && ((is >> shift) & 0xFFu) <= ((was >> shift) & 0xFFu);
        change.darker += darker;
    }
    return change;
}

// A pause shows itself: from the frame a pause key took it, the pause panel lies over the run, which
// is drawn on frozen and dimmed (nearly every pixel darker than the frame before), until the frame
// Enter resumed it, when the panel goes at once.
TEST(HeadlessGame, APausedRunIsDrawnFrozenAndDimmedUnderThePausePanelUntilEnterResumesIt) {
    const testsupport::AssetPackDirectory pack;
    const testsupport::TempFolder folder;
    const std::string script = "40 keydown enter\n40 keyup enter\n100 screenshot " + folder.native("before.png") +
                               "\n101 keydown p\n101 keyup p\n101 screenshot " + folder.native("paused.png") +
                               "\n140 screenshot " + folder.native("still.png") +
                               "\n150 keydown enter\n150 keyup enter\n151 stop\n";
    const std::vector<std::string> lines = linesOfRunInProcess(script);
    const auto hasLine = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(hasLine("frame 101 screens GameView PausePanel")) << "the pause panel did not show";
    EXPECT_TRUE(hasLine("frame 150 screens GameView")) << "Enter did not take the pause panel away";

    const auto before = pictureIn(folder.path() / "before.png");
    const auto paused = pictureIn(folder.path() / "paused.png");
    const auto still = pictureIn(folder.path() / "still.png");
    ASSERT_TRUE(before && paused && still);
    const std::size_t pixels = before->pixels().size();
    const PictureChange pausing = changeBetween(*before, *paused);
    EXPECT_GT(pausing.darker, pixels * 9 / 10) << "pixels dimmed of " << pixels;
    EXPECT_EQ(changeBetween(*paused, *still).differing, 0u) << "the paused run moved";
}

// A pause asked between a hit and the end panel, while the screen flashes and while it is covered,
// is not taken: the run ends and the end panel comes as without it.
TEST(HeadlessGame, APauseAskedBetweenAHitAndTheEndPanelIsNotTaken) {
    const testsupport::AssetPackDirectory pack;
    const std::string start = "40 keydown enter\n40 keyup enter\n";
    const std::vector<std::string> unpaused = linesOfRunInProcess(start + "700 stop\n");
    const auto endingIn = [&unpaused](const std::string& end) {
        return std::find_if(unpaused.begin(), unpaused.end(), [&end](const std::string& line) {
            return line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
        });
    };
    const auto hit = endingIn(" hit");
    ASSERT_NE(hit, unpaused.end()) << "the run without steering hit nothing";
    ASSERT_NE(endingIn(" SHOW_OVER"), unpaused.end()) << "the end panel did not show within the script";
    const int hitFrame = std::stoi(hit->substr(std::string("frame ").size()));
    std::string pauses;
    // The flash of the hit; then the cover, the end of the run counted after the hit.
    for (const int frame : {hitFrame + 1, hitFrame + 95}) {
        pauses += std::to_string(frame) + " keydown escape\n" + std::to_string(frame) + " keyup escape\n";
    }
    EXPECT_EQ(linesOfRunInProcess(start + pauses + "700 stop\n"), unpaused);
}

TEST(HeadlessGame, ARunLeavesThePlayersRecordsAloneDatesItsOwnByTheCalendarAndOpensNothing) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    // The desktop's opener, standing in: started, it leaves a mark.
    folder.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > \"" + folder.native("opened") + "\"\n");
    std::filesystem::permissions(folder.path() / "bin/xdg-open", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string path = folder.native("bin") + ":" + std::getenv("PATH");
    const testsupport::ScopedEnvironment openerFirst("PATH", path.c_str());
    writeReturningPlayer();
    const std::filesystem::path window = endpoints.storage.storageDirectory();
    const auto windowRecords = contentsOf(window);
    {
        const HeadlessStorage headless;
        writeReturningPlayer();
    }

    const double launched = calendarNow();
    const Launch launch = play("40 tap btn_start\n250 press up\n300 release up\n600 tap btn_rate\n660 stop\n", {}, folder);
    const double ended = calendarNow();
    ASSERT_EQ(launch.exitStatus, 0) << launch.output;

    EXPECT_EQ(launch.after("open"), std::vector<std::string>{"http://apps.example.com/app/id1000000000"})
        << "the rate button's store page, printed: " << launch.output;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "opened")) << "the desktop's opener was started";
    EXPECT_EQ(contentsOf(window), windowRecords) << "the window's records changed";
    const HeadlessStorage headless;
    const auto player = storedPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playTime(), 21) << "the headless player's records are read back and kept";
    EXPECT_EQ(player->mGUID(), "PLAYER-ID");
    EXPECT_GE(player->lastPlayDate().getTime(), launched) << "dated by the calendar";
    EXPECT_LE(player->lastPlayDate().getTime(), ended);
}

// On the desktop profile the end panel's leaderboard button, tapped or pressed as L, shows the game's
// own leaderboard, which Enter does not pass and Escape or its close button closes, and the records
// keep the run; the rate button (offered from the 20th run) opens the software centre's page.
TEST(HeadlessGame, OnTheDesktopTheLeaderboardIsTheGamesOwnAndTheRateButtonOpensTheSoftwareCentre) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    {
        const HeadlessStorage headless;
        writeReturningPlayer();
    }
    const Launch launch = play("40 tap btn_start\n250 press up\n300 release up\n600 keydown l\n600 keyup l\n"
                               "605 keydown enter\n605 keyup enter\n610 keydown escape\n610 keyup escape\n"
                               "620 tap btn_gc\n630 tap btn_close\n640 tap btn_rate\n650 stop\n",
                               {"--device", "desktop"}, folder);
    ASSERT_EQ(launch.exitStatus, 0) << launch.output;

    const std::string end = "GameView GameEndPanel";
    EXPECT_EQ(launch.after("screens"),
              (std::vector<std::string>{"SplashPanel", "GameView", end, end + " LeaderboardPanel", end,
                                        end + " LeaderboardPanel", end, end + " WaitingPanel"}));
    EXPECT_EQ(launch.after("open"), std::vector<std::string>{"appstream://com.vorn.quartzmeadow"});
    EXPECT_TRUE(launch.after("native").empty()) << "a stand-in of the iOS services showed";
    const HeadlessStorage headless;
    services::SaveManager::reset();
    const platform::Value best = services::SaveManager::getInstance().getLocalFile("BestRuns");
    services::SaveManager::reset();
    ASSERT_TRUE(best["runs"].isArray()) << "no best runs were saved";
    EXPECT_EQ(best["runs"].asArray().size(), 1u);
    EXPECT_EQ(best["latest"].toInt(), 0);
}

struct DeviceCase {
    const char* device;
    const char* language;
    const char* ready;
    int width;
    int height;
    // Plays a run to the end panel and taps the leaderboard button, which shows the waiting panel
    // (and, where the leaderboard runs, its page over the game) on the iOS profiles, the game's own
    // leaderboard on the desktop.
    const char* script;
    std::vector<std::string> screens;
    // The ad, store and leaderboard stand-ins put views over the game only on the iOS profiles.
    bool nativeViews;
};

class HeadlessGameDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(HeadlessGameDevices, ARunReachesTheEndPanelAndTheWaitingPanelWithEveryTextureOfTheLocale) {
    const DeviceCase& device = GetParam();
    testsupport::LocalEndpoints endpoints;
    const testsupport::ScopedEnvironment language("LANGUAGE", device.language);
    const testsupport::TempFolder folder;
    const Launch launch = play(device.script, {"--device", device.device, "--screenshot-dir", folder.native()}, folder);
    ASSERT_EQ(launch.exitStatus, 0) << launch.output;

    EXPECT_EQ(launch.after("ready"), std::vector<std::string>{device.ready});
    EXPECT_EQ(launch.after("screens"), device.screens);
    EXPECT_EQ(launch.after("SHOW_OVER").size(), 1u);
    EXPECT_EQ(launch.output.find(MISSING_TEXTURE), std::string::npos) << launch.output;
    for (const char* shot : {"title.png", "end.png", "leaderboard-button.png"}) {
        EXPECT_TRUE(aScreenOf(folder.path() / shot, device.width, device.height));
    }
    EXPECT_EQ(!launch.after("native").empty(), device.nativeViews) << launch.output;
    const Requests requests = requestsWhen(endpoints.server, [](const Requests& received) {
        return countOn(received, "/record/add") >= 1 && countOn(received, "/collect") >= 1;
    });
    EXPECT_EQ(countOn(requests, "/record/add"), 1);
    EXPECT_GE(countOn(requests, "/collect"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ProfilesAndLocales, HeadlessGameDevices,
    testing::Values(
        DeviceCase{"ipad", "zh_CN", "stage 501 x 667 layers x 63", 1536, 2048,
                   "39 screenshot title.png\n40 tap btn_start\n282 press up\n332 release up\n"
                   "639 screenshot end.png\n640 tap btn_gc\n660 screenshot leaderboard-button.png\n661 stop\n",
                   {"SplashPanel", "GameView", "GameView GameEndPanel", "GameView GameEndPanel WaitingPanel"},
                   true},
        DeviceCase{"desktop", "en_US", "stage 375 x 667 layers x 0", 750, 1334,
                   "39 screenshot title.png\n40 tap btn_start\n250 press up\n300 release up\n"
                   "599 screenshot end.png\n600 tap btn_gc\n620 screenshot leaderboard-button.png\n"
                   "630 keydown escape\n630 keyup escape\n850 tap btn_back\n851 stop\n",
                   {"SplashPanel", "GameView", "GameView GameEndPanel", "GameView GameEndPanel LeaderboardPanel",
                    "GameView GameEndPanel", "SplashPanel"},
                   false}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.device); });

TEST(HeadlessGame, ARunThatReachesTheFrameLimitWithoutStopFails) {
    const testsupport::TemporaryStorage storage;
    const testsupport::AssetPackDirectory pack;
    game::HeadlessGame::Options options;
    options.maxFrames = 30;
    game::HeadlessGame headless(options);
    const game::HeadlessGame::Result result = headless.run(game::HeadlessScript());
    EXPECT_EQ(result.frames, 30);
    EXPECT_EQ(result.failure, "frame limit 30 reached without stop");
}

// The headless game made and destroyed twice in one process, each time after a run that showed
// the ad banner: its services go with it, so nothing of it is left to run (nor to run while the
// process's statics are destroyed), and the next game starts them anew.
TEST(HeadlessGame, AGameMadeTwiceLeavesNothingOfItRunningAfterEach) {
    const testsupport::TemporaryStorage storage;
    const testsupport::AssetPackDirectory pack;
    const game::HeadlessScript script =
        game::HeadlessScript::parse("40 tap btn_start\n250 press up\n300 release up\n460 stop\n");
    for (int round = 1; round <= 2; ++round) {
        {
            const testsupport::TraceCapture traces;
            game::HeadlessGame headless(game::HeadlessGame::Options{});
            const game::HeadlessGame::Result result = headless.run(script);
            ASSERT_EQ(result.failure, std::nullopt) << round;
            EXPECT_FALSE(traces.contains("Error")) << round << ": an error was traced, as when something of the last game is used";
            const auto views = std::count_if(result.lines.begin(), result.lines.end(), [](const std::string& line) {
                return line.ends_with("native views 1");
            });
            ASSERT_EQ(views, 1) << round << ": the banner showed";
        }
        EXPECT_EQ(platform::TimerQueue::nextDueTime(), std::nullopt) << round << ": a timer of the game is left";
        EXPECT_THROW(services::AdManager::getInstance(), platform::Error) << round << ": the ad manager is left";
        EXPECT_TRUE(platform::UIWindow::keyWindow()->subviews().empty()) << round << ": a view of an extension is left";
    }
}

// Runs quartzmeadow --headless with the script file at `scriptFile` to its end.
testsupport::ChildProcess playFile(const std::string& scriptFile, const testsupport::TempFolder& folder) {
    return testsupport::ChildProcess::run(
        {QM_GAME_EXECUTABLE, "--headless", "--script", scriptFile, "--screenshot-dir", folder.native("shots")},
        folder.native("output.txt"));
}

bool holdsControlBytes(const std::string& output) {
    return std::any_of(output.begin(), output.end(), [](char byte) {
        return byte != '\n' && (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F);
    });
}

TEST(HeadlessGame, AnActionThatFailsEndsTheRunNamingTheScriptLineAndQuotingItsArgumentSafely) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    const std::string hostile = "\x1B]0;title\x07\x1B[2J" + std::string(100, 'n');
    const std::string quotedHostile = "\"\\x1B]0;title\\x07\\x1B[2J" + std::string(66, 'n') + "\"...";
    std::filesystem::create_directories(folder.path() / "shots" / hostile);
    const std::string scriptFile = folder.native("run\x1B[2J.txt");
    const std::string shownFile = folder.native("run\\x1B[2J.txt");
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"30 tap btn_restart\n40 stop\n", shownFile + ":1: frame 30: nothing named \"btn_restart\" is on screen"},
        {"# a tap\n\n30 tap " + hostile + "\n40 stop\n",
         shownFile + ":3: frame 30: nothing named " + quotedHostile + " is on screen"},
        {"30 tap a\\x1B\x1B\n40 stop\n",
         shownFile + ":1: frame 30: nothing named \"a\\\\x1B\\x1B\" is on screen\n"},
        {"20 screenshot " + hostile + "\n40 stop\n", shownFile + ":1: frame 20: the screenshot \""},
    };
    for (const auto& [script, error] : cases) {
        std::ofstream(scriptFile) << script;
        const testsupport::ChildProcess launch = playFile(scriptFile, folder);
        EXPECT_EQ(launch.exitStatus, 1);
        EXPECT_NE(launch.output.find("quartzmeadow: " + error), std::string::npos) << launch.output;
        EXPECT_FALSE(holdsControlBytes(launch.output)) << launch.output;
        EXPECT_LT(launch.output.size(), 2000u) << launch.output;
    }
}

TEST(HeadlessGame, AScreenshotFolderThatCannotBeMadeOrABadDeviceIsRefusedAndShownSafely) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    folder.write("file", "not a folder");
    const std::string hostileFolder = "file/\x1B]0;x\x07" "dir";
    const std::string shownFolder = folder.native("file/\\x1B]0;x\\x07dir");
    const std::string scriptFile = folder.native("run\x1B[2J.txt");
    const std::string shownFile = folder.native("run\\x1B[2J.txt");
    const std::string cannotBeMade = "\": its folder cannot be made: Not a directory\n";
    const struct {
        const char* behaviour;
        std::string script;
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {"a folder named by the script", "# a shot\n30 screenshot " + hostileFolder + "/s.png\n40 stop\n",
         {"--screenshot-dir", folder.native()},
         shownFile + ":2: frame 30: the screenshot \"" + shownFolder + "/s.png" + cannotBeMade},
        {"a folder given on the command line", "30 screenshot s.png\n40 stop\n",
         {"--screenshot-dir", folder.native(hostileFolder)},
         shownFile + ":1: frame 30: the screenshot \"" + shownFolder + "/s.png" + cannotBeMade},
        {"a device that is none", "40 stop\n", {"--device", "\x1B[31mx\xC2\x9B" "2J"},
         "--device is iphone, ipad or desktop, not \"\\x1B[31mx\\u009B2J\"\n"},
    };
    for (const auto& [behaviour, script, arguments, error] : cases) {
        std::ofstream(scriptFile) << script;
        std::vector<std::string> command{QM_GAME_EXECUTABLE, "--headless", "--script", scriptFile};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const testsupport::ChildProcess launch = testsupport::ChildProcess::run(command, folder.native("output.txt"));
        EXPECT_EQ(launch.exitStatus, 2) << behaviour << ": " << launch.output;
        EXPECT_TRUE(launch.output.starts_with("quartzmeadow: " + error)) << behaviour << ": " << launch.output;
        EXPECT_FALSE(holdsControlBytes(launch.output)) << behaviour << ": " << launch.output;
        EXPECT_EQ(launch.output.find("frames:"), std::string::npos) << behaviour << ": the game ran";
    }
}

TEST(HeadlessGame, AScriptThatIsNoRegularFileOrCannotStopIsRefusedBeforeAnythingRuns) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.native("pipe").c_str(), 0600), 0);
    folder.write("no-stop\x1B[2J.txt", "# comments only\n");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.native("pipe"), "the script " + folder.native("pipe") + " is not a regular file"},
        {folder.native("no-stop\x1B[2J.txt"),
         "the script " + folder.native("no-stop\\x1B[2J.txt") + " has no stop line, so its run could never end"},
    };
    for (const auto& [path, error] : cases) {
        const testsupport::ChildProcess launch = playFile(path, folder);
        EXPECT_EQ(launch.exitStatus, 2);
        EXPECT_EQ(launch.output, "quartzmeadow: " + error + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(endpoints.storage.dataHome())) << "the refused scripts ran";
}

namespace fs = std::filesystem;

const std::vector<std::string> RECORDS{"GameVO", "GameRecordVO", "GameServerVO", "GrownManagerVO", "BestRuns"};

// Starts the game, plays one run to a hit and leaves once the end panel shows.
const std::string ONE_RUN = "40 tap btn_start\n250 press up\n300 release up\n440 stop\n";

// The folder under the data home that holds the record "GameVO", or an empty path.
fs::path recordsFolderUnder(const fs::path& dataHome) {
    std::error_code error;
    for (fs::recursive_directory_iterator entry(dataHome, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename() == "GameVO" && entry->is_regular_file(error)) return entry->path().parent_path();
    }
    return {};
}

platform::Value storedRecord(const fs::path& file) {
    return platform::Amf3Reader::decode(platform::File(file.string()).readBytes());
}

// A value a record must hold after a launch and a run, unless that record was damaged.
struct KeptValue {
    const char* record;
    const char* key;
    platform::Value value;
};

TEST(HeadlessGame, ADamagedRecordIsSetAsideAndEveryOtherRecordComesBack) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    ASSERT_EQ(play("30 stop\n", {}, folder).exitStatus, 0);
    const fs::path records = recordsFolderUnder(endpoints.storage.dataHome());
    ASSERT_FALSE(records.empty()) << "the launch saved no records";
    using platform::Value;
    const std::map<std::string, Value> played{
        {"GameVO", Value::object({{"superDice", 7}})},
        {"GameRecordVO", Value::object({{"isFirstTime", false}, {"bestScore", 80}, {"playTime", 7},
                                        {"totalScore", 300}, {"lastScore", 0}, {"mGUID", "ID-FROM-THE-FILE"}})},
        {"GameServerVO", Value::object({{"server_version", 3}, {"inter_interval", 90}, {"game_global_factor", 120}})},
        {"GrownManagerVO", Value::object({{"exp_1", 2}, {"exp_3", 4}})},
        {"BestRuns", Value::object({{"runs", Value::array({Value::object({{"score", 90}, {"date", 1.7e12}})})},
                                    {"latest", 0}})},
    };
    const std::vector<KeptValue> kept{
        {"GameVO", "superDice", Value(7)},
        {"GameRecordVO", "mGUID", Value("ID-FROM-THE-FILE")},
        {"GameRecordVO", "bestScore", Value(80)},
        {"GameRecordVO", "playTime", Value(8)},
        {"GameServerVO", "server_version", Value(3)},
        {"GameServerVO", "inter_interval", Value(90)},
        {"GrownManagerVO", "exp_1", Value(3)},
        {"GrownManagerVO", "exp_3", Value(4)},
        {"BestRuns", "latest", Value(1)},
    };
    for (const std::string& damaged : RECORDS) {
        SCOPED_TRACE("damaged: " + damaged);
        for (const auto& [name, record] : played) {
            platform::Bytes bytes = platform::Amf3Writer::encode(record);
            if (name == damaged) bytes.resize(bytes.size() / 2);
            platform::File((records / name).string()).writeBytes(bytes);
        }
        const Launch launch = play(ONE_RUN, {}, folder);
        ASSERT_EQ(launch.exitStatus, 0) << launch.output;
        EXPECT_EQ(launch.after("screens"), (std::vector<std::string>{"SplashPanel", "GameView", "GameView GameEndPanel"}))
            << "the run did not end";
        EXPECT_TRUE(fs::is_regular_file(records / (damaged + ".corrupt"))) << "not set aside";
        fs::remove(records / (damaged + ".corrupt"));
        for (const KeptValue& value : kept) {
            if (value.record == damaged) continue;
            EXPECT_EQ(storedRecord(records / value.record)[value.key].toString(), value.value.toString())
                << value.record << " " << value.key;
        }
    }
}

TEST(HeadlessGame, ChildRecordsFoundWithoutTheRootRecordAreSetAsideBeforeANewPlayerStarts) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    ASSERT_EQ(play("30 stop\n", {}, folder).exitStatus, 0);
    const fs::path records = recordsFolderUnder(endpoints.storage.dataHome());
    ASSERT_FALSE(records.empty()) << "the launch saved no records";
    fs::remove(records / "GameVO");
    const platform::Value player =
        platform::Value::object({{"isFirstTime", false}, {"bestScore", 80}, {"mGUID", "ID-FROM-THE-FILE"}});
    platform::File((records / "GameRecordVO").string()).writeBytes(platform::Amf3Writer::encode(player));
    std::map<std::string, std::string> children;
    for (const std::string name : {"GameRecordVO", "GameServerVO", "GrownManagerVO"}) {
        children[name] = testsupport::contentOf(records / name);
    }

    const Launch launch = play("30 stop\n", {}, folder);
    ASSERT_EQ(launch.exitStatus, 0) << launch.output;
    for (const auto& [name, content] : children) {
        EXPECT_EQ(testsupport::contentOf(records / (name + ".orphan")), content) << name << " was not kept";
        EXPECT_NE(launch.output.find("set aside as " + name + ".orphan"), std::string::npos) << launch.output;
    }
    EXPECT_EQ(storedRecord(records / "GameRecordVO")["bestScore"].toInt(), 0) << "a new player starts";
}

// Every file under `folder` with its content and the time it was last written.
std::map<fs::path, std::pair<std::string, fs::file_time_type>> filesUnder(const fs::path& folder) {
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path()] = {std::string(std::istreambuf_iterator<char>(in), {}), entry.last_write_time()};
    }
    return files;
}

// Whether the process holds an exclusive lock (flock) of the file or folder, as /proc/locks lists
// the locks held: "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", the device's
// numbers in hexadecimal; a process waiting for a lock has "->" before FLOCK.
bool holdsLock(pid_t process, const fs::path& locked) {
    struct stat status {};
    if (::stat(locked.c_str(), &status) != 0) return false;
    std::ostringstream file;
    file << std::hex << std::setfill('0') << std::setw(2) << major(status.st_dev) << ':' << std::setw(2)
         << minor(status.st_dev) << ':' << std::dec << status.st_ino;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number;
        std::string kind;
        std::string advisory;
        std::string mode;
        std::string holder;
        std::string held;
        fields >> number >> kind >> advisory >> mode >> holder >> held;
        if (kind == "FLOCK" && mode == "WRITE" && holder == std::to_string(process) && held == file.str()) return true;
    }
    return false;
}

// Waits up to two minutes for the child to hold the lock of the folder; false when it does not or
// the child ends first.
bool awaitLock(pid_t child, const fs::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline && !testsupport::ChildProcess::hasEnded(child)) {
        if (holdsLock(child, folder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// quartzmeadow --headless with the script, its output going into a pipe that the test has filled:
// the launch's first write of output (its engine says so as it starts, after the lock of its
// records is taken, or it says the lock file cannot be opened) waits until finish() reads. So the
// launch cannot end, nor let go of its lock, before the test lets it, however fast it runs.
class HeldLaunch {
public:
    HeldLaunch(const std::string& script, const testsupport::TempFolder& folder) {
        const std::string pipe = folder.native("held-output.pipe");
        if (::mkfifo(pipe.c_str(), 0600) != 0) return;
        // Open before the launch opens its end, which would wait for a reader.
        mReader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (mReader < 0 || !fill(pipe)) return;
        mProcess = start(script, {}, folder, pipe);
    }
    // A launch the test did not finish (an assertion failed first) is killed.
    ~HeldLaunch() {
        if (mProcess > 0 && !mFinished) {
            ::kill(mProcess, SIGKILL);
            ::waitpid(mProcess, nullptr, 0);
        }
        if (mReader >= 0) ::close(mReader);
    }
    HeldLaunch(const HeldLaunch&) = delete;
    HeldLaunch& operator=(const HeldLaunch&) = delete;

    // 0 when it could not be started.
    pid_t process() const noexcept { return mProcess; }

    // Reads what the launch writes until it has ended, and waits for it.
    Launch finish() {
        if (mProcess <= 0) return {};
        std::string output;
        char bytes[4096];
        pollfd readable{mReader, POLLIN, 0};
        // Until the launch has closed its end of the pipe.
        for (ssize_t count = ::read(mReader, bytes, sizeof(bytes)); count != 0;
             count = ::read(mReader, bytes, sizeof(bytes))) {
            if (count > 0) {
                output.append(bytes, static_cast<std::size_t>(count));
            } else {
                ::poll(&readable, 1, -1);
            }
        }
        int status = 0;
        const bool exited = ::waitpid(mProcess, &status, 0) == mProcess && WIFEXITED(status);
        mFinished = true;
        return endedLaunch(exited ? WEXITSTATUS(status) : -1, output.substr(std::min(mFiller, output.size())));
    }

private:
    // Writes filler into the pipe until it takes no more.
    bool fill(const std::string& pipe) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return false;
        const char filler[4096] = {};
        // Whole pages, then single bytes into the room left.
        for (const std::size_t size : {sizeof(filler), std::size_t{1}}) {
            for (ssize_t count = ::write(writer, filler, size); count > 0; count = ::write(writer, filler, size)) {
                mFiller += static_cast<std::size_t>(count);
            }
        }
        ::close(writer);
        return mFiller > 0;
    }

    int mReader = -1;
    std::size_t mFiller = 0;
    pid_t mProcess = 0;
    bool mFinished = false;
};

TEST(HeadlessGame, ASecondLaunchOnRecordsInUseSaysSoTouchesNothingAndAKilledFirstLeavesNoLock) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    ASSERT_EQ(play("30 stop\n", {}, folder).exitStatus, 0);
    const fs::path records = recordsFolderUnder(endpoints.storage.dataHome());
    ASSERT_FALSE(records.empty()) << "the launch saved no records";
    HeldLaunch first("20000 stop\n", folder);
    ASSERT_GT(first.process(), 0);
    ASSERT_TRUE(awaitLock(first.process(), records)) << first.finish().output;
    // Stopped, the first launch changes nothing while the second one tries; its lock file deleted,
    // it still holds the folder. A stop takes effect after kill() returns: a write under way on
    // another core would still land, so the test waits until every thread of it has stopped.
    ::kill(first.process(), SIGSTOP);
    int stopped = 0;
    ASSERT_EQ(::waitpid(first.process(), &stopped, WUNTRACED), first.process());
    ASSERT_TRUE(WIFSTOPPED(stopped));
    fs::remove(records / ".lock");
    const auto before = filesUnder(endpoints.storage.dataHome());
    const Launch second =
        play("1 screenshot shot.png\n30 stop\n", {"--screenshot-dir", folder.native("shots")}, folder);
    const auto after = filesUnder(endpoints.storage.dataHome());
    ::kill(first.process(), SIGKILL);
    first.finish();

    EXPECT_NE(second.exitStatus, 0);
    EXPECT_NE(second.output.find("Quartz Meadow is already running with the records in " + records.string() + "\n"),
              std::string::npos)
        << second.output;
    EXPECT_TRUE(before == after) << "the second launch changed a file under the data home";
    EXPECT_FALSE(fs::exists(folder.path() / "shots")) << "the second launch made its screenshot folder";

    // What killed writes of every kind left: of the killed launch, and of a writer still running
    // (this one).
    const std::string killedWriter = std::to_string(first.process());
    const std::vector<std::string> leftovers{".GameRecordVO." + killedWriter + "-9.tmp",
                                             ".leaderboard.json." + killedWriter + "-4.tmp",
                                             ".settings.json." + killedWriter + "-5.tmp",
                                             "shared-objects/.log.TrConsole." + killedWriter + "-6.tmp",
                                             ".GameVO." + std::to_string(::getpid()) + "-0.tmp"};
    fs::create_directories(records / "shared-objects");
    for (const std::string& name : leftovers) std::ofstream(records / name) << "part";
    const Launch next = play("30 stop\n", {}, folder);
    EXPECT_EQ(next.exitStatus, 0) << next.output;
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(records / name)) << name << " was left";
}

// How many lines of the output hold `text`.
long linesWith(const Launch& launch, const std::string& text) {
    return std::count_if(launch.lines.begin(), launch.lines.end(),
                         [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(HeadlessGame, ALaunchOnReadOnlyRecordsKeepsASecondOutAndTracesEachRecordNotSavedOnce) {
    testsupport::LocalEndpoints endpoints;
    const testsupport::TempFolder folder;
    ASSERT_EQ(play("30 stop\n", {}, folder).exitStatus, 0);
    const fs::path records = recordsFolderUnder(endpoints.storage.dataHome());
    ASSERT_FALSE(records.empty());
    fs::remove(records / ".lock");
    const testsupport::ReadOnlyMount readOnly(records);
    if (!readOnly.mounted()) GTEST_SKIP() << "this process may not mount a folder read-only";

    // The first launch saves three times on its timer and once at exit.
    HeldLaunch first("600 stop\n", folder);
    ASSERT_GT(first.process(), 0);
    const bool firstLocked = awaitLock(first.process(), records);
    const Launch second = play("30 stop\n", {}, folder);
    const Launch firstLaunch = first.finish();
    ASSERT_TRUE(firstLocked) << firstLaunch.output;
    const std::string locked = "quartzmeadow: the records folder " + records.string() +
                               " is locked, but its .lock file cannot be opened for writing: Read-only file system";

    EXPECT_NE(second.exitStatus, 0);
    EXPECT_NE(second.output.find("Quartz Meadow is already running with the records in " + records.string() + "\n"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(firstLaunch.exitStatus, 0) << firstLaunch.output;
    EXPECT_EQ(linesWith(firstLaunch, locked), 1) << firstLaunch.output;
    for (const std::string name : {"GameRecordVO", "GameServerVO", "GameVO", "GrownManagerVO"}) {
        EXPECT_EQ(linesWith(firstLaunch, "[SaveManager] " + name + " not saved: "), 1) << firstLaunch.output;
    }
}

}  // namespace
