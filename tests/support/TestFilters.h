#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/filters/FragmentFilter.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Program3D.h"

namespace filtertest {

// Fragment programs of the test filters, reading the pass input on fs0 (premultiplied).
inline const std::string COPY;  // the standard program
inline const std::string INVERT = "tex ft0, v0, fs0 <2d, clamp, linear, mipnone>\n"
                                  "sub ft0.xyz, ft0.www, ft0.xyz\n"
                                  "mov oc, ft0\n";
// Keeps the red channel and alpha (fc0 = 1, 0, 0, 1).
inline const std::string RED_ONLY = "tex ft0, v0, fs0 <2d, clamp, linear, mipnone>\n"
                                    "mul oc, ft0, fc0\n";

// A filter with one pass per fragment program, in order; it counts program creations and passes.
class ProgramFilter : public vovuvuzo::FragmentFilter {
public:
    explicit ProgramFilter(std::vector<std::string> passes, double resolution = 1.0)
        : FragmentFilter(static_cast<int>(passes.size()), resolution), mSources(std::move(passes)) {}

    using FragmentFilter::setMarginX;
    using FragmentFilter::setMarginY;

    int programCreations = 0;
    int activations = 0;
    int deactivations = 0;

protected:
    void createPrograms() override {
        ++programCreations;
        mPrograms.clear();
        for (const std::string& source : mSources) {
            mPrograms.push_back(source.empty() ? assembleAgal() : assembleAgal(source));
        }
    }
    void activate(int pass, platform::Context3D& context, const std::shared_ptr<vovuvuzo::Texture>&) override {
        ++activations;
        static constexpr std::array<double, 4> RED_MASK = {1, 0, 0, 1};
        context.setProgram(mPrograms[static_cast<std::size_t>(pass)]);
        context.setProgramConstantsFromVector("fragment", 0, RED_MASK, 1);
    }
    void deactivate(int, platform::Context3D&, const std::shared_ptr<vovuvuzo::Texture>&) override {
        ++deactivations;
    }

private:
    std::vector<std::string> mSources;
    std::vector<std::shared_ptr<platform::Program3D>> mPrograms;
};

// A filter that provides no programs.
class BareFilter : public vovuvuzo::FragmentFilter {};

}  // namespace filtertest
