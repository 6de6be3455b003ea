#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/utils/VertexData.h"

namespace vovuvuzo {

// The one colour every vertex of a quad batch's compact GPU form stands for. The compact form
// leaves the colours out while all its quads share one; the draw hands that colour to the program
// in the constant it multiplies the vertex colours (white, then) by.
//
// It keeps what the colour was worked out from (the quad's vertex colour, the alpha factor applied
// to it and the alpha mode), so that a quad of the same colour is told by comparing those, and the
// colour as the full GPU form would hold it.
class CompactColor {
public:
    // Whether a quad's four vertices (in VertexData's layout) have one colour and alpha, to the bit.
    // Inline: the batches ask it for every quad of another colour they take.
    static bool sharedBy(const double* quadVertices) noexcept {
        constexpr std::size_t stride = VertexData::ELEMENTS_PER_VERTEX;
        constexpr std::size_t color = VertexData::COLOR_OFFSET;
        std::uint64_t differing = 0;
        for (std::size_t vertex = 1; vertex < 4; ++vertex) {
            for (std::size_t channel = color; channel < color + 4; ++channel) {
                differing |= std::bit_cast<std::uint64_t>(quadVertices[vertex * stride + channel]) ^
                             std::bit_cast<std::uint64_t>(quadVertices[channel]);
            }
        }
        return differing == 0;
    }
    // Takes the colour of a quad's four vertices (in VertexData's layout) with their alpha scaled by
    // the factor, as the full form writes it; false, with nothing changed, when the four differ.
    bool take(const double* quadVertices, double alphaFactor, bool premultipliedAlpha) noexcept;
    // Whether a quad's four vertices with their alpha scaled by the factor give this colour.
    bool matches(const double* quadVertices, double alphaFactor, bool premultipliedAlpha) const noexcept;
    // Whether the colour is opaque white, the colour of a plain image.
    bool white() const noexcept { return mWhite; }
    // Red, green, blue and alpha as 32-bit floats, as the full GPU form holds them.
    const std::array<float, 4>& gpuColor() const noexcept { return mGpuColor; }
    // The draw's alpha constant multiplied by the colour, channel by channel in 32-bit floats as the
    // GPU multiplies a vertex colour by that constant: a white vertex times the product is what the
    // full form's vertex times the constant gives, to the bit.
    std::array<double, 4> times(const std::array<double, 4>& renderAlpha) const noexcept;

private:
    // The bits of the vertex colour and of the alpha factor.
    std::array<std::uint64_t, 4> mSource{};
    std::uint64_t mAlphaFactor = 0;
    bool mPremultipliedAlpha = true;
    bool mWhite = true;
    std::array<float, 4> mGpuColor{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace vovuvuzo
