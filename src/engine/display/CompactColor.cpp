#include "engine/display/CompactColor.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/utils/VertexData.h"

namespace vovuvuzo {

namespace {

constexpr int STRIDE = VertexData::ELEMENTS_PER_VERTEX;
constexpr int COLOR = VertexData::COLOR_OFFSET;

// Whether each of the quad's four vertices has the colour and alpha, bit for bit: the full form
// writes the same floats for those alone (it tells zero from minus zero). The differences are
// gathered channel by channel and tested once, which the compiler turns into a few vector
// operations without a branch.
bool allOf(const double* quadVertices, const std::array<std::uint64_t, 4>& color) noexcept {
    std::array<std::uint64_t, 4> differing{};
#pragma GCC unroll 4
    for (int vertex = 0; vertex < 4; ++vertex) {
        const double* const channels = quadVertices + vertex * STRIDE + COLOR;
        for (std::size_t channel = 0; channel < 4; ++channel) {
            differing[channel] |= std::bit_cast<std::uint64_t>(channels[channel]) ^ color[channel];
        }
    }
    return (differing[0] | differing[1] | differing[2] | differing[3]) == 0;
}

}  // namespace

bool CompactColor::take(const double* quadVertices, double alphaFactor, bool premultipliedAlpha) noexcept {
    if (!sharedBy(quadVertices)) return false;
    std::transform(quadVertices + COLOR, quadVertices + COLOR + 4, mSource.begin(),
                   [](double channel) { return std::bit_cast<std::uint64_t>(channel); });
    mAlphaFactor = std::bit_cast<std::uint64_t>(alphaFactor);
    mPremultipliedAlpha = premultipliedAlpha;
    // The full form holds an unscaled colour as it stands and a scaled one as the vertex data
    // scales it.
    std::array<double, 4> channels;
    std::copy(quadVertices + COLOR, quadVertices + COLOR + 4, channels.begin());
    if (alphaFactor != 1.0) VertexData::scaledColorAndAlpha(quadVertices, alphaFactor, premultipliedAlpha, channels.data());
    std::transform(channels.begin(), channels.end(), mGpuColor.begin(),
                   [](double channel) { return static_cast<float>(channel); });
    mWhite = std::all_of(mGpuColor.begin(), mGpuColor.end(), [](float channel) { return channel == 1.0f; });
    return true;
}

bool CompactColor::matches(const double* quadVertices, double alphaFactor, bool premultipliedAlpha) const noexcept {
    return std::bit_cast<std::uint64_t>(alphaFactor) == mAlphaFactor && premultipliedAlpha == mPremultipliedAlpha &&
           allOf(quadVertices, mSource);
}

std::array<double, 4> CompactColor::times(const std::array<double, 4>& renderAlpha) const noexcept {
    std::array<double, 4> product;
    for (std::size_t channel = 0; channel < 4; ++channel) {
        product[channel] = static_cast<double>(mGpuColor[channel] * static_cast<float>(renderAlpha[channel]));
    }
    return product;
}

}  // namespace vovuvuzo
