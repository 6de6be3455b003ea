/*
 * Lends CharLocation objects and pointer arrays from static pools. Each lend moves an owning
 * unique_ptr, taken from the free pool or newly made, into a loan list and returns a reference;
 * rechargePool moves every loan back. The heap objects themselves never move, so references stay
 * valid across further lends until the recharge.
 */
#include "engine/text/CharLocation.h"

#include <utility>

namespace vovuvuzo {

std::vector<std::unique_ptr<CharLocation>> CharLocation::sInstancePool;
std::vector<std::unique_ptr<CharLocation>> CharLocation::sInstanceLoan;
std::vector<std::unique_ptr<CharLocation::Vector>> CharLocation::sVectorPool;
std::vector<std::unique_ptr<CharLocation::Vector>> CharLocation::sVectorLoan;

CharLocation& CharLocation::reset(const BitmapChar* value) noexcept {
    // Only the glyph changes; x, y and scale keep the values of their last use until the caller
    // sets them.
    bitmapChar = value;
    return *this;
}

CharLocation& CharLocation::instanceFromPool(const BitmapChar* bitmapChar) {
    std::unique_ptr<CharLocation> instance;
    if (sInstancePool.empty()) {
        instance = std::make_unique<CharLocation>(bitmapChar);
    } else {
        instance = std::move(sInstancePool.back());
        sInstancePool.pop_back();
        instance->reset(bitmapChar);
    }
    sInstanceLoan.push_back(std::move(instance));
    return *sInstanceLoan.back();
}

CharLocation::Vector& CharLocation::vectorFromPool() {
    std::unique_ptr<Vector> vector;
    if (sVectorPool.empty()) {
        vector = std::make_unique<Vector>();
    } else {
        vector = std::move(sVectorPool.back());
        sVectorPool.pop_back();
        // A reused array is cleared here, so every lent array starts empty.
        vector->clear();
    }
    sVectorLoan.push_back(std::move(vector));
    return *sVectorLoan.back();
}

void CharLocation::rechargePool() {
    // Room for everything on loan first, so the moves below cannot fail half-way.
    sInstancePool.reserve(sInstancePool.size() + sInstanceLoan.size());
    sVectorPool.reserve(sVectorPool.size() + sVectorLoan.size());
    while (!sInstanceLoan.empty()) {
        sInstanceLoan.back()->bitmapChar = nullptr;
        sInstancePool.push_back(std::move(sInstanceLoan.back()));
        sInstanceLoan.pop_back();
    }
    while (!sVectorLoan.empty()) {
        sVectorLoan.back()->clear();
        sVectorPool.push_back(std::move(sVectorLoan.back()));
        sVectorLoan.pop_back();
    }
}

}  // namespace vovuvuzo
