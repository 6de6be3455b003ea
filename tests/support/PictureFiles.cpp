/*
 * Writes picture files into memory for decoding tests, through several paths. PNG goes through the
 * platform encoder or, for a hand-described PngPicture, through libspng. JPEG goes through
 * TurboJPEG, and GIF through giflib with a palette built from the bitmap's own pixels. For a
 * PngPicture, the header, palette and transparency chunks are set on an encoder context first;
 * then the samples are packed into rows at the picture's bit depth and encoded in one call. The
 * GIF path gives each distinct colour a palette index, pads the palette to a power of two, and
 * writes rows in interlaced order when asked. The failures that are checked are thrown as
 * std::runtime_error carrying the library's message.
 */
#include "support/PictureFiles.h"

#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/fs/File.h"
#include "platform/media/PngEncoder.h"

namespace testsupport {

namespace {

// Samples per pixel: a palette pixel holds one index, so PALETTE counts one like GREY.
int channelCount(PngPicture::ColourType type) {
    switch (type) {
        case PngPicture::GREY:
        case PngPicture::PALETTE:
            return 1;
        case PngPicture::GREY_ALPHA:
            return 2;
        case PngPicture::RGB:
            return 3;
        case PngPicture::RGBA:
            return 4;
    }
    // Reached only by a ColourType value outside the five listed.
    return 0;
}

// Rows as the encoder takes them: samples below 8 bits packed from the high bits of each byte,
// 16-bit samples in the machine's byte order.
std::vector<std::uint8_t> packedRows(const PngPicture& picture) {
    // A 3-pixel GREY row at 2 bits has 3 samples and (6 + 7) / 8 = 1 byte; a 2-pixel RGB row at 16
    // bits has 6 samples and 12 bytes.
    const std::size_t rowSamples = static_cast<std::size_t>(picture.width) * channelCount(picture.colourType);
    const std::size_t rowBytes = (rowSamples * static_cast<std::size_t>(picture.bitDepth) + 7) / 8;
    // The buffer starts zeroed, because sub-byte samples are OR-ed in and unused bits at the end
    // of a row must stay 0.
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(picture.height));
    for (std::size_t index = 0; index < picture.samples.size(); ++index) {
        const std::size_t row = index / rowSamples;
        const std::size_t column = index % rowSamples;
        const std::uint16_t sample = picture.samples[index];
        if (picture.bitDepth == 16) {
            // The two bytes of the sample are copied in their in-memory order.
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&sample), 2, &rows[row * rowBytes + column * 2]);
        } else {
            const std::size_t bit = column * static_cast<std::size_t>(picture.bitDepth);
            // At 2 bits, column 1 starts at bit 2, so the shift is 8 - 2 - 2 = 4 and sample 3
            // becomes 0x30 in the row's first byte.
            rows[row * rowBytes + bit / 8] |= static_cast<std::uint8_t>(sample << (8 - picture.bitDepth - bit % 8));
        }
    }
    return rows;
}

void setPngChunks(spng_ctx* context, const PngPicture& picture) {
    // The two zeros are the compression and filter methods; an interlace method of 1 is Adam7.
    spng_ihdr header{static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height),
                     static_cast<std::uint8_t>(picture.bitDepth), picture.colourType, 0, 0,
                     static_cast<std::uint8_t>(picture.interlaced ? 1 : 0)};
    spng_set_ihdr(context, &header);
    // A PLTE chunk is written only when palette entries are given.
    if (!picture.palette.empty()) {
        spng_plte palette{};
        palette.n_entries = static_cast<std::uint32_t>(picture.palette.size());
        for (std::size_t index = 0; index < picture.palette.size(); ++index) {
            const std::uint32_t colour = picture.palette[index];
            // 0x336699 splits into 0x33, 0x66 and 0x99; each cast keeps the low 8 bits of its
            // shift, and the fourth field is set to 0xFF.
            palette.entries[index] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                      static_cast<std::uint8_t>(colour), 0xFF};
        }
        spng_set_plte(context, &palette);
    }
    // One tRNS chunk is built for either kind of transparency, set into the same struct.
    if (!picture.paletteAlpha.empty() || picture.transparentColour) {
        spng_trns transparency{};
        transparency.n_type3_entries = static_cast<std::uint32_t>(picture.paletteAlpha.size());
        std::copy(picture.paletteAlpha.begin(), picture.paletteAlpha.end(), transparency.type3_alpha);
        if (picture.transparentColour) {
            const std::vector<std::uint16_t>& colour = *picture.transparentColour;
            // The first value is always set as gray; only a three-value colour also sets red,
            // green and blue.
            transparency.gray = colour[0];
            if (colour.size() == 3) {
                transparency.red = colour[0];
                transparency.green = colour[1];
                transparency.blue = colour[2];
            }
        }
        spng_set_trns(context, &transparency);
    }
}

// giflib calls this for each block it writes, and the vector passed to EGifOpen arrives as
// UserData. Returning length reports every byte as written.
int appendGifBytes(GifFileType* file, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(file->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The order in which an interlaced GIF stores its rows: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<int> gifRowOrder(int height, bool interlaced) {
    // Interlaced with height 10, the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<int> order;
    if (!interlaced) {
        for (int row = 0; row < height; ++row) order.push_back(row);
        return order;
    }
    for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int row = first; row < height; row += step) order.push_back(row);
    }
    return order;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const platform::BitmapData& bitmap) {
    return platform::PngEncoder::encode(bitmap);
}

std::vector<std::uint8_t> encodePng(const PngPicture& picture) {
    // The unique_ptr frees the context on every return and every throw.
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    // The file is built in memory and fetched afterwards with spng_get_png_buffer.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    setPngChunks(context.get(), picture);
    std::vector<std::uint8_t> rows = packedRows(picture);
    const int encoded =
        spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (encoded != 0) throw std::runtime_error(spng_strerror(encoded));
    std::size_t length = 0;
    int failure = 0;
    // The buffer is handed to the caller, so it is released with std::free once copied.
    const std::unique_ptr<void, void (*)(void*)> buffer(spng_get_png_buffer(context.get(), &length, &failure),
                                                        std::free);
    if (!buffer) throw std::runtime_error(spng_strerror(failure));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::vector<std::uint8_t> encodeJpeg(const platform::BitmapData& bitmap, int quality, JpegKind kind) {
    // Pixels are collected as 0xAARRGGBB, row by row from the top; JPEG keeps no alpha.
    std::vector<std::uint32_t> straight;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) straight.push_back(bitmap.getPixel32(x, y));
    }
    // tjDestroy runs at scope end, after any error text has been read at the throw below.
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    // 0xAARRGGBB in the machine's (little-endian) byte order is B, G, R, A.
    const int failure = tjCompress2(compressor.get(), reinterpret_cast<const unsigned char*>(straight.data()),
                                    bitmap.width(), 0, bitmap.height(), TJPF_BGRA, &jpeg, &length,
                                    kind == JpegKind::Grey ? TJSAMP_GRAY : TJSAMP_420, quality,
                                    kind == JpegKind::Progressive ? TJFLAG_PROGRESSIVE : 0);
    // The output buffer is owned before the failure check, so tjFree runs on the throwing path
    // too.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (failure != 0) throw std::runtime_error(tjGetErrorStr2(compressor.get()));
    return std::vector<std::uint8_t>(jpeg, jpeg + length);
}

std::vector<std::uint8_t> encodeGif(const platform::BitmapData& bitmap, bool interlaced) {
    std::map<std::uint32_t, GifPixelType> indices;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> pixels;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t colour = bitmap.getPixel32(x, y);
            // Every pixel of alpha 0 shares key 0, whatever its colour, and any other alpha is
            // dropped: 0x00123456 becomes 0 and 0x80FF0000 becomes 0xFFFF0000.
            const std::uint32_t key = colour >> 24 == 0 ? 0 : colour | 0xFF000000u;
            // Only a new key takes the next index; a repeated colour reuses its first index.
            auto [entry, added] = indices.try_emplace(key, static_cast<GifPixelType>(colours.size()));
            if (added) {
                // The check comes before the push, so the 257th distinct colour throws while
                // indices 0 to 255 still fit a byte.
                if (colours.size() == 256) throw std::runtime_error("a GIF holds at most 256 colours");
                // The transparent index is wherever key 0 first appears, and that entry's colour
                // is black.
                if (key == 0) transparentIndex = entry->second;
                colours.push_back({static_cast<GifByteType>(key >> 16), static_cast<GifByteType>(key >> 8),
                                   static_cast<GifByteType>(key)});
            }
            pixels.push_back(entry->second);
        }
    }
    // GIF colour tables hold a power of two, at least 2, entries: 5 colours give 8 and 1 colour
    // gives 2. The padding entries are zeroed by resize.
    int tableSize = 2;
    while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
    colours.resize(static_cast<std::size_t>(tableSize));
    std::vector<std::uint8_t> out;
    int error = 0;
    // Output goes through appendGifBytes into out.
    GifFileType* const file = EGifOpen(&out, appendGifBytes, &error);
    if (!file) throw std::runtime_error(GifErrorString(error));
    ColorMapObject* const palette = GifMakeMapObject(tableSize, colours.data());
    // This selects GIF89, which the graphics control extension below needs.
    EGifSetGifVersion(file, true);
    // The arguments are 8 bits of colour resolution and background index 0.
    EGifPutScreenDesc(file, bitmap.width(), bitmap.height(), 8, 0, palette);
    if (transparentIndex != NO_TRANSPARENT_COLOR) {
        // Only the transparent index is set; every other field stays zero.
        GraphicsControlBlock control{};
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        // EGifGCBToExtension fills the 4 extension bytes and returns how many it wrote.
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE,
                         static_cast<int>(EGifGCBToExtension(&control, extension)), extension);
    }
    EGifPutImageDesc(file, 0, 0, bitmap.width(), bitmap.height(), interlaced, nullptr);
    // Pixels are stored top to bottom, so each row, taken in file order, starts at row * width.
    for (const int row : gifRowOrder(bitmap.height(), interlaced)) {
        EGifPutLine(file, &pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width())],
                    bitmap.width());
    }
    GifFreeMapObject(palette);
    // Closing flushes the remaining data into out and frees the file.
    if (EGifCloseFile(file, &error) != GIF_OK) throw std::runtime_error(GifErrorString(error));
    return out;
}

// These bytes are written by hand rather than produced by encodeGif.
std::vector<std::uint8_t> redAndTransparentGif() {
    return {
        'G', 'I', 'F', '8', '9', 'a',
        0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,        // 2 x 1, a global table of 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,              // red, blue
        0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00,  // colour 1 is transparent
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,
        0x02, 0x02, 0x44, 0x0A, 0x00,                    // codes: clear, 0, 1, end
        0x3B,
    };
}

std::vector<std::uint8_t> craftedPicture(const std::string& name) {
    // The file name is joined to the IMAGE_DECODE_CORPUS folder.
    return platform::File((std::filesystem::path(IMAGE_DECODE_CORPUS) / name).string()).readBytes();
}

}  // namespace testsupport
