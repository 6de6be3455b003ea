#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gpu/Context3DResource.h"

namespace platform {

// A buffer of 16-bit vertex indices made by Context3D::createIndexBuffer; three per triangle.
class IndexBuffer3D : public Context3DResource {
public:
    static constexpr std::uint32_t MAX_INDEX = 65535;

    virtual ~IndexBuffer3D() = default;

    int numIndices() const noexcept { return static_cast<int>(mIndices.size()); }

    // Writes count indices from the start of data at startOffset. RangeError when the range leaves
    // the buffer, data is too short, or a value exceeds 65535 (nothing is written then).
    void uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count);

    // The largest index among count indices from first (a range inside the buffer).
    std::uint16_t highestIndex(int first, int count) const noexcept;

protected:
    IndexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numIndices)
        : Context3DResource(std::move(link), id), mIndices(static_cast<std::size_t>(numIndices), 0) {}

    virtual void write(int startOffset, std::span<const std::uint16_t> values) = 0;

    std::span<const std::uint16_t> storedIndices() const noexcept { return mIndices; }

private:
    struct RangeMaximum {
        int first = -1;
        int count = -1;
        std::uint16_t value = 0;
    };

    std::vector<std::uint16_t> mIndices;  // what the buffer holds, for checking draws
    mutable RangeMaximum mLastRange;
};

}  // namespace platform
