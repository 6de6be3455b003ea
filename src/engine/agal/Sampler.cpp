/*
 * Builds a sampler option from its name, bit position and value, and renders it for debugging.
 */
#include "engine/agal/Sampler.h"

#include <utility>

namespace vovuvuzo {

Sampler::Sampler(std::string name, std::uint32_t flag, std::uint32_t mask) : mFlag(flag), mMask(mask), mName(std::move(name)) {}

std::string Sampler::toString() const {
    return "[Sampler name=\"" + mName + "\", flag=\"" + std::to_string(mFlag) + "\", mask=" + std::to_string(mMask) + "]";
}

}  // namespace vovuvuzo
