/*
 * Shared helpers for engine tests. LoggingAnimatable appends its name to a shared log and keeps
 * each time it was advanced with. loggingRoot builds a root class whose leaf logs "render" on each
 * draw. count tallies one entry in such a log, so a test can check the order and number of
 * advances and renders through a single log.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "support/DeviceSwitches.h"
#include "support/DisplayTestSupport.h"
#include "support/HeadlessEngine.h"
#include "support/TraceCapture.h"

namespace enginetest {

using Log = std::vector<std::string>;

using Switches = testsupport::DeviceSwitches;

// Logs every time it is advanced.
class LoggingAnimatable : public vovuvuzo::IAnimatable {
public:
    LoggingAnimatable(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void advanceTime(double time) override {
        times.push_back(time);
        mLog.push_back(mName);
    }
    std::vector<double> times;

private:
    // Held by reference: the log must outlive the animatable.
    Log& mLog;
    std::string mName;
};

// A root sprite holding one leaf that logs "render" whenever it is drawn.
inline vovuvuzo::Vovuvuzo::RootClass loggingRoot(Log& log) {
    return [&log] {
        auto root = displaytest::sprite("root");
        auto leaf = displaytest::leaf("leaf");
        leaf->onRender = [&log] { log.push_back("render"); };
        root->addChild(leaf);
        return std::shared_ptr<vovuvuzo::DisplayObject>(root);
    };
}

inline int count(const Log& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace enginetest
