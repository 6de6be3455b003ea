#pragma once

#include <memory>
#include <vector>

namespace vovuvuzo {

class BitmapChar;

// One glyph placed by a bitmap font's layout: the glyph, the scale it is drawn at and the top left
// of its image. Locations and the arrays that hold them come from shared pools and return there on
// rechargePool, so laying text out again allocates nothing once the pools are large enough. What
// the pools hand out is valid until the next rechargePool; layout is not re-entrant.
class CharLocation {
public:
    using Vector = std::vector<CharLocation*>;

    explicit CharLocation(const BitmapChar* bitmapChar) noexcept : bitmapChar(bitmapChar) {}

    CharLocation& reset(const BitmapChar* value) noexcept;

    // A pooled (or new) location for the glyph, lent until the next rechargePool.
    static CharLocation& instanceFromPool(const BitmapChar* bitmapChar);
    // A pooled (or new) empty array, lent until the next rechargePool.
    static Vector& vectorFromPool();
    // Returns every lent location and array to the pools.
    static void rechargePool();

    const BitmapChar* bitmapChar;
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;

private:
    static std::vector<std::unique_ptr<CharLocation>> sInstancePool;
    static std::vector<std::unique_ptr<CharLocation>> sInstanceLoan;
    static std::vector<std::unique_ptr<Vector>> sVectorPool;
    static std::vector<std::unique_ptr<Vector>> sVectorLoan;
};

}  // namespace vovuvuzo
