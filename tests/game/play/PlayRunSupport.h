#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetManager.h"
#include "game/headless/HeadlessRun.h"
#include "platform/util/XmlDocument.h"
#include "support/AssetPack.h"
#include "support/FolderContents.h"
#include "toolkit/textures/TextureRouter.h"

namespace playtest {

// A headless run of the shipped asset pack with the given options (the pack's directory filled
// in).
inline std::unique_ptr<game::HeadlessRun> makeRun(game::HeadlessRun::Options options = {}) {
    options.assetDirectory = testsupport::assetPackDirectory();
    return std::make_unique<game::HeadlessRun>(std::move(options));
}

// The probe lines of a run that contain `word`.
inline std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(" " + word) != std::string::npos) found.push_back(line);
    }
    return found;
}

// The frame number of a probe line "frame <n> ...".
inline int frameOf(const std::string& line) { return std::stoi(line.substr(6)); }

// Puts, in the loaded assets, the configuration of the shipped effect `shipped` under the effect
// name `name`, its blend code changed to one the particle system does not support, and the
// shipped effect's texture beside it.
inline void addEffectWithUnsupportedBlend(const std::string& name, const std::string& shipped) {
    const std::string file = testsupport::assetPackDirectory() + "/pe/pe_" + shipped + ".xml";
    const std::string configuration = testsupport::contentOf(file);
    const std::string broken =
        std::regex_replace(configuration, std::regex("<blendFuncSource value=\"[0-9]+\""), "<blendFuncSource value=\"7\"");
    const std::shared_ptr<vovuvuzo::AssetManager>& assets = yolt::TextureRouter::assets();
    assets->addXml("pe_" + name, std::make_shared<platform::XmlDocument>(platform::XmlDocument::parse(broken)));
    assets->addTexture("pe_" + name, assets->getTexture("pe_" + shipped));
}

}  // namespace playtest

namespace playtest {

// A suite sharing one headless run that waits in its idle mode: the shipped assets loaded, the
// value objects, services and random streams set up, for tests of the play pieces themselves.
class LoadedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game::HeadlessRun::Options options;
        options.startPlaying = false;
        run = makeRun(options);
    }
    static void TearDownTestSuite() { run.reset(); }

    static inline std::unique_ptr<game::HeadlessRun> run;
};

}  // namespace playtest
