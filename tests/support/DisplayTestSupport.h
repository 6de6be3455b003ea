/*
 * Test helpers for the display engine's tree. RecordingSupport writes each render-support call
 * into one ordered string log before letting the base do its work. TestLeaf adds its own "draw"
 * line to that log when the support it renders with is a RecordingSupport, so a test can compare
 * matrix, mask, clip, blend and draw steps as one sequence. RecordingFilter keeps a separate log
 * and draws nothing. CurrentEngine keeps an engine current for a fixture's lifetime, and the
 * expectNear overloads compare geometry field by field within a tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/render/RenderSupport.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "support/GeometryPrinters.h"

namespace displaytest {

using Log = std::vector<std::string>;

// Log lines use "null" for a missing object and "?" for one whose optional name is unset, so an
// unnamed object is never mistaken for no object at all.
inline std::string nameOf(const vovuvuzo::DisplayObject* object) {
    if (!object) return "null";
    return object->name().value_or("?");
}

// A render support that logs the calls the display tree makes, then does what the base does.
class RecordingSupport : public vovuvuzo::RenderSupport {
public:
    // Lines are appended in call order and never cleared here; tests read the whole sequence or
    // filter it with only().
    Log log;

    void pushMatrix() override {
        log.push_back("pushMatrix");
        RenderSupport::pushMatrix();
    }
    void popMatrix() override {
        log.push_back("popMatrix");
        RenderSupport::popMatrix();
    }
    void transformMatrix(const vovuvuzo::DisplayObject& object) override {
        log.push_back("transform " + nameOf(&object));
        RenderSupport::transformMatrix(object);
    }
    // Logged with the same "transform <name>" text as transformMatrix, so an expected log reads
    // the same whichever path applied the object's matrix.
    void transformMatrixFromTop(const vovuvuzo::DisplayObject& object) override {
        log.push_back("transform " + nameOf(&object));
        RenderSupport::transformMatrixFromTop(object);
    }
    // Also logs "transform <name>", so batching an image from the top looks like a plain transform
    // in the log.
    void batchImageFromTop(const vovuvuzo::Image& image, double parentAlpha) override {
        log.push_back("transform " + nameOf(&image));
        RenderSupport::batchImageFromTop(image, parentAlpha);
    }
    void pushMatrix3D() override {
        log.push_back("pushMatrix3D");
        RenderSupport::pushMatrix3D();
    }
    void popMatrix3D() override {
        log.push_back("popMatrix3D");
        RenderSupport::popMatrix3D();
    }
    void transformMatrix3D(const vovuvuzo::DisplayObject& object) override {
        log.push_back("transform3D " + nameOf(&object));
        RenderSupport::transformMatrix3D(object);
    }
    void setBlendMode(std::string_view mode) override {
        log.push_back("blend " + std::string(mode));
        RenderSupport::setBlendMode(mode);
    }
    void pushMask(const std::shared_ptr<vovuvuzo::DisplayObject>& mask) override {
        log.push_back("pushMask " + nameOf(mask.get()));
        RenderSupport::pushMask(mask);
    }
    void popMask() override {
        log.push_back("popMask");
        RenderSupport::popMask();
    }
    platform::Rectangle pushClipRect(const platform::Rectangle& rectangle) override {
        // The base is called first, so the log shows the rectangle that ends up in force rather
        // than the one requested.
        const platform::Rectangle inForce = RenderSupport::pushClipRect(rectangle);
        std::ostringstream text;
        text << "pushClipRect " << inForce.x << "," << inForce.y << "," << inForce.width << "," << inForce.height;
        log.push_back(text.str());
        return inForce;
    }
    void popClipRect() override {
        log.push_back("popClipRect");
        RenderSupport::popClipRect();
    }
    void applyClipRect() override {
        log.push_back("applyClipRect");
        RenderSupport::applyClipRect();
    }
    void finishQuadBatch() override {
        log.push_back("finishQuadBatch");
        RenderSupport::finishQuadBatch();
    }
    void raiseDrawCount(std::uint32_t count) override {
        log.push_back("raiseDrawCount " + std::to_string(count));
        RenderSupport::raiseDrawCount(count);
    }

    // The log lines that start with one of the prefixes.
    Log only(std::initializer_list<std::string_view> prefixes) const {
        Log picked;
        for (const std::string& line : log) {
            for (std::string_view prefix : prefixes) {
                if (line.starts_with(prefix)) {
                    picked.push_back(line);
                    break;
                }
            }
        }
        return picked;
    }
};

// A leaf with fixed local bounds that logs its drawing into a recording support.
class TestLeaf : public vovuvuzo::DisplayObject {
public:
    // Bounds are fixed at construction; getBounds only maps them into another space.
    explicit TestLeaf(platform::Rectangle localBounds) : mLocalBounds(localBounds) {}

    // Runs after the draw line is logged, so a hook that changes the tree acts after this draw is
    // already recorded.
    std::function<void()> onRender;
    // Counts every render call, including those made with a support that is not recording.
    int renderCount = 0;

    // Maps all four local corners into targetSpace and takes their extremes, so rotated or skewed
    // bounds are enclosed. For example, local {0,0,10,10} under a matrix that rotates by 90° maps
    // the corners to (0,0), (0,10), (-10,0) and (-10,10), which gives x=-10, y=0, width 10, height
    // 10.
    platform::Rectangle& getBounds(const vovuvuzo::DisplayObject* targetSpace,
                                   platform::Rectangle& result) const override {
        const platform::Matrix toTarget = getTransformationMatrix(targetSpace);
        const platform::Point corners[] = {
            toTarget.transformPoint({mLocalBounds.left(), mLocalBounds.top()}),
            toTarget.transformPoint({mLocalBounds.right(), mLocalBounds.top()}),
            toTarget.transformPoint({mLocalBounds.left(), mLocalBounds.bottom()}),
            toTarget.transformPoint({mLocalBounds.right(), mLocalBounds.bottom()}),
        };
        // Starting from the first corner rather than from infinities means every extreme is an
        // actual mapped corner.
        double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const platform::Point& corner : corners) {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        result.setTo(minX, minY, maxX - minX, maxY - minY);
        return result;
    }

    // The logged alpha is the parent's alpha times the leaf's own: a parent alpha of 0.5 and an
    // own alpha of 0.5 log "alpha=0.25". The blend shown is the one the support holds at draw
    // time.
    void render(vovuvuzo::RenderSupport& support, double parentAlpha) override {
        ++renderCount;
        if (auto* recording = dynamic_cast<RecordingSupport*>(&support)) {
            std::ostringstream text;
            text << "draw " << nameOf(this) << " alpha=" << parentAlpha * alpha() << " blend=" << support.blendMode();
            recording->log.push_back(text.str());
        }
        if (onRender) onRender();
    }

    std::string_view className() const noexcept override { return "TestLeaf"; }

private:
    platform::Rectangle mLocalBounds;
};

// A filter that logs the objects drawn through it.
class RecordingFilter : public vovuvuzo::FragmentFilter {
public:
    Log log;
    // Records the object and the alpha it was given, but renders nothing, so the object's own
    // drawing never reaches the support.
    void render(vovuvuzo::DisplayObject& object, vovuvuzo::RenderSupport&, double parentAlpha) override {
        std::ostringstream text;
        text << "filter " << nameOf(&object) << " alpha=" << parentAlpha;
        log.push_back(text.str());
    }
    // Logged into the same list as the renders, so a test can see whether dispose came after them.
    void dispose() override { log.push_back("dispose"); }
};

// Defaults to a 10 by 10 square at the local origin.
inline std::shared_ptr<TestLeaf> leaf(const std::string& name, platform::Rectangle localBounds = {0, 0, 10, 10}) {
    auto object = std::make_shared<TestLeaf>(localBounds);
    object->setName(name);
    return object;
}

inline std::shared_ptr<vovuvuzo::Sprite> sprite(const std::string& name) {
    auto object = std::make_shared<vovuvuzo::Sprite>();
    object->setName(name);
    return object;
}

// A current engine with a stage of the given size for the lifetime of the fixture object.
class CurrentEngine {
public:
    // The engine is made current as soon as it is built, so any code run while the fixture is
    // alive sees it; the stage defaults to 375 by 667.
    explicit CurrentEngine(double width = 375, double height = 667) : mEngine({0, 0, width, height}) {
        mEngine.makeCurrent();
    }
    vovuvuzo::Vovuvuzo& engine() { return mEngine; }
    vovuvuzo::Stage& stage() { return *mEngine.stage(); }

private:
    vovuvuzo::Vovuvuzo mEngine;
};

// Appends "<event type> <name of the current target>(<name of the target>)" to the log.
inline vovuvuzo::EventListener logEvents(Log& log) {
    // The log is captured by reference and must outlive the listener. A target that is not a
    // display object shows as "null" because the cast fails; an event of type t that reaches
    // sprite a from leaf b logs "t a(b)".
    return vovuvuzo::EventListener::of([&log](vovuvuzo::Event& event) {
        log.push_back(event.type() + " " + nameOf(dynamic_cast<vovuvuzo::DisplayObject*>(event.currentTarget())) +
                      "(" + nameOf(dynamic_cast<vovuvuzo::DisplayObject*>(event.target())) + ")");
    });
}

// Each field is checked on its own, so a failure names the field and prints the whole rectangle.
inline void expectNear(const platform::Rectangle& actual, const platform::Rectangle& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of " << testing::PrintToString(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of " << testing::PrintToString(actual);
    EXPECT_NEAR(actual.width, expected.width, tolerance) << "width of " << testing::PrintToString(actual);
    EXPECT_NEAR(actual.height, expected.height, tolerance) << "height of " << testing::PrintToString(actual);
}

// The six matrix fields are checked in a fixed order, and each failure message names its field and
// prints both matrices.
inline void expectNear(const platform::Matrix& actual, const platform::Matrix& expected, double tolerance = 1e-9) {
    const double actualValues[] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const double expectedValues[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    const char* const names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(actualValues[i], expectedValues[i], tolerance)
            << "field " << names[i] << " of " << testing::PrintToString(actual) << ", expected "
            << testing::PrintToString(expected);
    }
}

// Compares the two coordinates separately, each to the same tolerance, and prints the actual point
// on failure.
inline void expectNear(const platform::Point& actual, const platform::Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << testing::PrintToString(actual);
}

}  // namespace displaytest
