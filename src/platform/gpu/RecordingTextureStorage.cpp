/*
 * Keeps a recording texture's mip levels as plain pixel arrays or raw compressed blocks, one slot
 * per level, where a slot of width 0 is a level never written. Each write replaces its whole slot,
 * so a level holds either pixels or compressed blocks, never both.
 */
#include "platform/gpu/RecordingTextureStorage.h"

#include <algorithm>

namespace platform {

std::uint32_t RecordedImage::pixel(int x, int y) const noexcept {
    // A compressed level has no pixels, so it reads as 0 everywhere.
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

const RecordedImage* RecordingTextureStorage::level(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= mLevels.size()) return nullptr;
    const RecordedImage& image = mLevels[static_cast<std::size_t>(index)];
    return image.empty() ? nullptr : &image;
}

void RecordingTextureStorage::writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels,
                                         int rowLength) {
    // The level keeps its own size: an area smaller than the level leaves the rest transparent.
    const int levelWidth = std::max(1, mWidth >> level);
    // Each level halves the base size, never below 1: a 256x64 texture's level 7 is 2x1.
    const int levelHeight = std::max(1, mHeight >> level);
    RecordedImage& image = mLevels[static_cast<std::size_t>(level)];
    image = {levelWidth, levelHeight, {}, {}};
    image.pixels.assign(static_cast<std::size_t>(levelWidth) * static_cast<std::size_t>(levelHeight), 0u);
    for (int row = 0; row < height; ++row) {
        // Source rows are rowLength apart and target rows levelWidth apart; only width pixels of
        // each row are copied.
        const auto start = pixels.begin() + static_cast<std::ptrdiff_t>(row) * rowLength;
        std::copy(start, start + width, image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * levelWidth);
    }
}

void RecordingTextureStorage::writeCompressedLevel(int level, int width, int height,
                                                   std::span<const std::uint8_t> blocks) {
    mLevels[static_cast<std::size_t>(level)] = {
        width, height, {}, std::vector<std::uint8_t>(blocks.begin(), blocks.end())};
}

void RecordingTextureStorage::fillLevel0(int width, int height, std::uint32_t argb) {
    // Replaces only level 0 with a solid colour; other levels keep what they had.
    mLevels[0] = {width,
                  height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb),
                  {}};
}

}  // namespace platform
