/*
 * Keeps a CPU copy of the 16-bit indices, checked and narrowed from 32-bit uploads, so draws can
 * be checked against the stored values. highestIndex caches the maximum of the last range asked
 * for, and each upload drops that cache.
 */
#include "platform/gpu/IndexBuffer3D.h"

#include <algorithm>
#include <string>

#include "platform/util/Error.h"

namespace platform {

void IndexBuffer3D::uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count) {
    requireUsable();
    // The check is written as count > numIndices() - startOffset so that no sum can overflow. With
    // 6 indices, offset 4 and count 3, 3 > 2 throws.
    if (startOffset < 0 || count < 0 || count > numIndices() - startOffset) {
        throw RangeError("Index upload of " + std::to_string(count) + " indices at " + std::to_string(startOffset) +
                         " leaves the buffer of " + std::to_string(numIndices()) + " indices.");
    }
    if (data.size() < static_cast<std::size_t>(count))
        throw RangeError("Index upload data holds fewer values than count.");
    const auto values = data.first(static_cast<std::size_t>(count));
    const auto tooLarge =
        std::find_if(values.begin(), values.end(), [](std::uint32_t value) { return value > MAX_INDEX; });
    if (tooLarge != values.end()) {
        throw RangeError("Index value " + std::to_string(*tooLarge) + " at position " +
                         std::to_string(tooLarge - values.begin()) + " exceeds 65535.");
    }
    std::uint16_t* target = mIndices.data() + startOffset;
    std::transform(values.begin(), values.end(), target,
                   [](std::uint32_t value) { return static_cast<std::uint16_t>(value); });
    // The stored indices change here, so a cached maximum may no longer hold.
    mLastRange = {};
    write(startOffset, std::span<const std::uint16_t>(target, values.size()));
}

std::uint16_t IndexBuffer3D::highestIndex(int first, int count) const noexcept {
    if (count <= 0) return 0;
    // Only a different first or count rescans; repeated draws of one range reuse the cached value.
    if (mLastRange.first != first || mLastRange.count != count) {
        const auto begin = mIndices.begin() + first;
        mLastRange = {first, count, *std::max_element(begin, begin + count)};
    }
    return mLastRange.value;
}

}  // namespace platform
