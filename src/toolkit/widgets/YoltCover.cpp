/*
 * Builds the small translucent black placeholder quad; close removes and disposes it.
 */
#include "toolkit/widgets/YoltCover.h"

namespace yolt {

namespace {

constexpr double SIZE = 8.0;
constexpr std::uint32_t COLOR = 0x000000;
constexpr double ALPHA = 0.2;

}  // namespace

YoltCover::YoltCover() : vovuvuzo::Quad(SIZE, SIZE, COLOR) {
    setAlpha(ALPHA);
}

void YoltCover::close() {
    removeFromParent(true);
}

}  // namespace yolt
