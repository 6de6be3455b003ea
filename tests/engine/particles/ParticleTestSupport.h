#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/particles/Particle.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"

namespace particletest {

// A system of the given class that remembers every particle it starts, in order of birth, with the
// lifespan it was given. Slots keep their particle objects, so the pointers stay valid (a reused
// slot shows its newest particle).
template <class System>
class Probe : public System {
public:
    using System::System;

    std::vector<const vovuvuzo::Particle*> born;
    std::vector<double> lifespans;

protected:
    void initParticle(vovuvuzo::Particle& particle) override {
        System::initParticle(particle);
        born.push_back(&particle);
        lifespans.push_back(particle.totalTime);
    }
};

inline void expectErrorText(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// A configuration whose parameters give every particle the same start: no variance, no motion,
// white, lifespan 1 s, 10 particles, size 10, straight-alpha blending. Entries of `values` replace
// the value attribute of an element; an empty text leaves the element out, and so does any entry
// for the elements with other attributes (gravity, sourcePositionVariance, the colours), which the
// caller then writes into `extraElements` when it wants them.
inline platform::XmlDocument plainConfig(const std::map<std::string, std::string>& values = {},
                                         const std::string& extraElements = {}) {
    std::map<std::string, std::string> elements = {
        {"emitterType", "0"}, {"maxParticles", "10"}, {"particleLifeSpan", "1"},
        {"particleLifespanVariance", "0"}, {"startParticleSize", "10"}, {"startParticleSizeVariance", "0"},
        {"finishParticleSize", "10"}, {"FinishParticleSizeVariance", "0"}, {"angle", "0"},
        {"angleVariance", "0"}, {"rotationStart", "0"}, {"rotationStartVariance", "0"},
        {"rotationEnd", "0"}, {"rotationEndVariance", "0"}, {"speed", "0"}, {"speedVariance", "0"},
        {"radialAcceleration", "0"}, {"radialAccelVariance", "0"}, {"tangentialAcceleration", "0"},
        {"tangentialAccelVariance", "0"}, {"maxRadius", "0"}, {"maxRadiusVariance", "0"},
        {"minRadius", "0"}, {"minRadiusVariance", "0"}, {"rotatePerSecond", "0"},
        {"rotatePerSecondVariance", "0"}, {"blendFuncSource", "770"}, {"blendFuncDestination", "771"},
    };
    for (const auto& [name, value] : values) {
        if (elements.contains(name)) elements[name] = value;
    }
    std::string text = "<particleEmitterConfig>";
    for (const auto& [name, value] : elements) {
        if (!value.empty()) text += "<" + name + " value=\"" + value + "\"/>";
    }
    if (!values.contains("sourcePositionVariance")) text += R"(<sourcePositionVariance x="0" y="0"/>)";
    if (!values.contains("gravity")) text += R"(<gravity x="0" y="0"/>)";
    if (!values.contains("startColor")) text += R"(<startColor red="1" green="1" blue="1" alpha="1"/>)";
    if (!values.contains("finishColor")) text += R"(<finishColor red="1" green="1" blue="1" alpha="1"/>)";
    for (const char* variance : {"startColorVariance", "finishColorVariance"}) {
        if (!values.contains(variance)) text += "<" + std::string(variance) + R"( red="0" green="0" blue="0" alpha="0"/>)";
    }
    text += extraElements + "</particleEmitterConfig>";
    return platform::XmlDocument::parse(text);
}

}  // namespace particletest
