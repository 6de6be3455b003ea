#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// One mip level as a recording context keeps it.
struct RecordedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;     // premultiplied ARGB, row 0 at the top
    std::vector<std::uint8_t> compressed;  // DXT blocks of a compressed upload

    bool empty() const noexcept { return width == 0; }
    // 0 outside the image.
    std::uint32_t pixel(int x, int y) const noexcept;
};

// The levels of a texture of the recording context.
class RecordingTextureStorage {
public:
    RecordingTextureStorage(int width, int height, int levelCount)
        : mWidth(width), mHeight(height), mLevels(static_cast<std::size_t>(levelCount)) {}

    const RecordedImage* level(int index) const noexcept;
    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength);
    void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks);
    void fillLevel0(int width, int height, std::uint32_t argb);

private:
    int mWidth;
    int mHeight;
    std::vector<RecordedImage> mLevels;
};

// Implemented by the recording texture classes so the context can reach their storage.
class RecordingTextureObject {
public:
    virtual RecordingTextureStorage& storage() noexcept = 0;
    virtual const RecordingTextureStorage& storage() const noexcept = 0;

protected:
    ~RecordingTextureObject() = default;
};

}  // namespace platform
