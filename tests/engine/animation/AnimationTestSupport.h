/*
 * Test helpers for the animation tests. Target is an event dispatcher that serves a fixed set of
 * named numbers through getNumber and setNumber and counts successful writes, so tweens can
 * animate it like a display object. makeTarget builds one with the usual display properties. Probe
 * is an animatable dispatcher that appends its name to a shared log on each advance and then runs
 * an optional action, letting tests watch the order of a juggler's passes.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "support/ErrorMessage.h"

namespace animationtest {

// A dispatcher with the numeric properties it is made with, standing in for a display object.
class Target : public vovuvuzo::EventDispatcher {
public:
    Target(std::initializer_list<std::pair<const std::string, double>> properties) : mProperties(properties) {}

    bool getNumber(std::string_view name, double& out) const override {
        const auto found = mProperties.find(name);
        // Names outside the map are passed to the base dispatcher, which decides whether an
        // unknown property is found.
        if (found == mProperties.end()) return EventDispatcher::getNumber(name, out);
        out = found->second;
        return true;
    }
    bool setNumber(std::string_view name, double value) override {
        const auto found = mProperties.find(name);
        if (found == mProperties.end()) return EventDispatcher::setNumber(name, value);
        found->second = value;
        // Counts only writes to known properties, so tests can prove that a rejected tween changed
        // nothing.
        ++writes;
        return true;
    }
    // The name must be one of the properties given at construction: the result of find is used
    // without a check.
    double get(std::string_view name) const { return mProperties.find(name)->second; }
    void set(std::string_view name, double value) { mProperties.find(name)->second = value; }

    int writes = 0;

private:
    // std::less<> allows lookup by std::string_view without building a std::string.
    std::map<std::string, double, std::less<>> mProperties;
};

inline std::shared_ptr<Target> makeTarget() {
    // Seven properties with neutral values: alpha and the scales start at 1, everything else at 0.
    return std::make_shared<Target>(std::initializer_list<std::pair<const std::string, double>>{
        {"x", 0.0}, {"y", 0.0}, {"alpha", 1.0}, {"rotation", 0.0}, {"scaleX", 1.0}, {"scaleY", 1.0}, {"color", 0.0}});
}

// An animated dispatcher that logs its name on every advance and then runs an optional action.
class Probe : public vovuvuzo::EventDispatcher, public vovuvuzo::IAnimatable {
public:
    // The log is held by reference and must outlive the probe.
    Probe(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}

    // The time is ignored: only the order of calls matters to the tests using it.
    void advanceTime(double) override {
        mLog.push_back(mName);
        if (action) action();
    }

    std::function<void()> action;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

using testsupport::messageOf;

}  // namespace animationtest
