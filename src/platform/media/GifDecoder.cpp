#include "platform/media/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/media/ImageDecoder.h"

namespace platform {

namespace {

// Where giflib reads the picture's bytes from.
struct ByteSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

int readBytes(GifFileType* file, GifByteType* target, int length) {
    auto* source = static_cast<ByteSource*>(file->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(length), source->bytes.size() - source->position);
    std::memcpy(target, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* file) const noexcept { DGifCloseFile(file, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Reads the screen descriptor; the source must outlive the file.
GifPtr open(ByteSource& source) {
    int error = 0;
    GifPtr file(DGifOpen(&source, readBytes, &error));
    if (!file) ImageDecoder::refuse();
    return file;
}

bool beyondBitmapLimit(int width, int height) noexcept {
    return static_cast<std::int64_t>(width) * height > BitmapData::MAX_PIXELS;
}

// Passes over the data sub-blocks of the extension or frame just read.
bool skipExtension(GifFileType* file) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
    while (block) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
    }
    return true;
}

bool skipFrameData(GifFileType* file) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &codeSize, &block) == GIF_ERROR) return false;
    while (block) {
        if (DGifGetCodeNext(file, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Walks the whole file, without decoding, and refuses it when the screen or any frame declares
// more pixels than a bitmap holds. The walk ends where giflib can read no further.
void requireDeclaredSizes(std::span<const std::uint8_t> bytes) {
    ByteSource source{bytes};
    const GifPtr file = open(source);
    if (beyondBitmapLimit(file->SWidth, file->SHeight)) ImageDecoder::refuse();
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(file.get(), &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            if (!skipExtension(file.get())) return;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(file.get()) == GIF_ERROR) return;
            if (beyondBitmapLimit(file->Image.Width, file->Image.Height)) ImageDecoder::refuse();
            if (!skipFrameData(file.get())) return;
        }
    }
}

// Takes the transparent colour (or NO_TRANSPARENT_COLOR) from a graphic control extension;
// other extensions are passed over.
void readExtension(GifFileType* file, int& transparentColour) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) == GIF_ERROR) ImageDecoder::refuse();
    GraphicsControlBlock control{};
    if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparentColour = control.TransparentColor;
    }
    while (block) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) ImageDecoder::refuse();
    }
}

// Premultiplied ARGB of each colour index; indices beyond the palette are opaque black.
std::array<std::uint32_t, 256> colourTable(const ColorMapObject& palette, int transparentColour) {
    std::array<std::uint32_t, 256> table;
    table.fill(0xFF000000u);
    for (int index = 0; index < std::min(palette.ColorCount, 256); ++index) {
        const GifColorType& colour = palette.Colors[index];
        table[static_cast<std::size_t>(index)] =
            0xFF000000u | static_cast<std::uint32_t>(colour.Red) << 16 | colour.Green << 8 | colour.Blue;
    }
    if (transparentColour >= 0 && transparentColour < 256) table[static_cast<std::size_t>(transparentColour)] = 0;
    return table;
}

// The rows of a frame in the order the file stores them: interlaced frames hold every 8th row
// from 0, then every 8th from 4, every 4th from 2 and every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int row = 0; row < height; ++row) order.push_back(row);
        return order;
    }
    static constexpr std::array<std::array<int, 2>, 4> PASSES = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [first, step] : PASSES) {
        for (int row = first; row < height; row += step) order.push_back(row);
    }
    return order;
}

std::shared_ptr<BitmapData> decodeFrame(GifFileType* file, int transparentColour) {
    if (DGifGetImageDesc(file) == GIF_ERROR) ImageDecoder::refuse();
    const GifImageDesc& frame = file->Image;
    const ColorMapObject* const palette = frame.ColorMap ? frame.ColorMap : file->SColorMap;
    if (!palette) ImageDecoder::refuse();
    const std::array<std::uint32_t, 256> colours = colourTable(*palette, transparentColour);
    const bool transparent = transparentColour != NO_TRANSPARENT_COLOR;
    std::shared_ptr<BitmapData> bitmap = ImageDecoder::newBitmap(static_cast<std::uint64_t>(std::max(frame.Width, 0)),
                                                                static_cast<std::uint64_t>(std::max(frame.Height, 0)),
                                                                transparent);
    const std::span<std::uint32_t> pixels = bitmap->pixels();
    std::vector<GifPixelType> indices(static_cast<std::size_t>(frame.Width));
    for (const int row : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(file, indices.data(), frame.Width) == GIF_ERROR) ImageDecoder::refuse();
        std::transform(indices.begin(), indices.end(),
                       pixels.begin() + static_cast<std::ptrdiff_t>(row) * frame.Width,
                       [&colours](GifPixelType index) { return colours[index]; });
    }
    return bitmap;
}

}  // namespace

std::shared_ptr<BitmapData> GifDecoder::decode(std::span<const std::uint8_t> bytes) {
    requireDeclaredSizes(bytes);
    ByteSource source{bytes};
    const GifPtr file = open(source);
    int transparentColour = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(file.get(), &record) == GIF_OK) {
        if (record == IMAGE_DESC_RECORD_TYPE) return decodeFrame(file.get(), transparentColour);
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) readExtension(file.get(), transparentColour);
    }
    ImageDecoder::refuse();
}

}  // namespace platform
