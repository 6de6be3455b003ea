#include "platform/media/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/util/Error.h"

namespace platform {

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

[[noreturn]] void throwUnknownType() {
    throw Error("Error #2124: Loaded file is an unknown type.", ImageDecoder::UNKNOWN_TYPE_ID);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) noexcept {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

SurfacePtr load(ImageDecoder::ImageType type, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throwUnknownType();
    SDL_RWops* const stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) throwUnknownType();
    SDL_Surface* surface = nullptr;
    switch (type) {
        case ImageDecoder::ImageType::Png:
            surface = IMG_LoadPNG_RW(stream);
            break;
        case ImageDecoder::ImageType::Jpeg:
            surface = IMG_LoadJPG_RW(stream);
            break;
        case ImageDecoder::ImageType::Gif:
            surface = IMG_LoadGIF_RW(stream);
            break;
        case ImageDecoder::ImageType::Unknown:
            break;
    }
    SDL_RWclose(stream);
    if (!surface) throwUnknownType();
    return SurfacePtr(surface, SDL_FreeSurface);
}

std::uint32_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t littleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint64_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return std::uint64_t{bigEndian16(bytes, at)} << 16 | bigEndian16(bytes, at + 2);
}

bool beyondBitmapLimit(std::uint64_t width, std::uint64_t height) noexcept {
    return width * height > static_cast<std::uint64_t>(BitmapData::MAX_PIXELS);
}

// The size stands in the IHDR chunk, which must come first.
bool pngTooLarge(std::span<const std::uint8_t> bytes) noexcept {
    static constexpr std::array<std::uint8_t, 4> IHDR = {'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || !std::equal(IHDR.begin(), IHDR.end(), bytes.begin() + 12)) return false;
    return beyondBitmapLimit(bigEndian32(bytes, 16), bigEndian32(bytes, 20));
}

// The size stands in the frame header (an SOF marker segment) before the first scan. Like the
// decoder, the walk passes over stray bytes between segments and over fill bytes.
bool jpegTooLarge(std::span<const std::uint8_t> bytes) noexcept {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        const std::uint8_t marker = bytes[at + 1];
        if (bytes[at] != 0xFF || marker == 0xFF) {
            ++at;
            continue;
        }
        // Markers without a segment; FF 00 is a stuffed zero, which the decoder passes over as well.
        const bool standalone =
            marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // start of scan, end of image
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (at + 9 > bytes.size()) return false;
            return beyondBitmapLimit(bigEndian16(bytes, at + 7), bigEndian16(bytes, at + 5));
        }
        at += 2 + bigEndian16(bytes, at + 2);
    }
    return false;
}

// The logical screen and the first image each declare a size. Extension blocks may come between,
// and, as the decoder does, the walk passes over bytes that start no block.
bool gifTooLarge(std::span<const std::uint8_t> bytes) noexcept {
    if (bytes.size() < 13) return false;
    if (beyondBitmapLimit(littleEndian16(bytes, 6), littleEndian16(bytes, 8))) return true;
    const std::uint8_t flags = bytes[10];
    std::size_t at = 13 + ((flags & 0x80) != 0 ? 3u * (2u << (flags & 0x07)) : 0u);
    while (at < bytes.size()) {
        if (bytes[at] == 0x2C) {
            if (at + 9 > bytes.size()) return false;
            return beyondBitmapLimit(littleEndian16(bytes, at + 5), littleEndian16(bytes, at + 7));
        }
        if (bytes[at] == 0x3B) return false;  // the trailer
        if (bytes[at] != 0x21) {
            ++at;
            continue;
        }
        at += 2;  // introducer and label, then data sub-blocks up to an empty one
        while (at < bytes.size()) {
            const std::size_t length = bytes[at];
            at += 1 + length;
            if (length == 0) break;
        }
    }
    return false;
}

// Decoders allocate what the header declares before they read a pixel: a size beyond the bitmap
// limit is refused from the header, before a short file can claim gigabytes.
bool declaresTooManyPixels(ImageDecoder::ImageType type, std::span<const std::uint8_t> bytes) noexcept {
    switch (type) {
        case ImageDecoder::ImageType::Png:
            return pngTooLarge(bytes);
        case ImageDecoder::ImageType::Jpeg:
            return jpegTooLarge(bytes);
        case ImageDecoder::ImageType::Gif:
            return gifTooLarge(bytes);
        case ImageDecoder::ImageType::Unknown:
            break;
    }
    return false;
}

bool hasTransparency(SDL_Surface& surface) noexcept {
    if (SDL_ISPIXELFORMAT_ALPHA(surface.format->format) || SDL_HasColorKey(&surface)) return true;
    const SDL_Palette* const palette = surface.format->palette;
    if (!palette) return false;
    return std::any_of(palette->colors, palette->colors + palette->ncolors,
                       [](const SDL_Color& color) { return color.a != SDL_ALPHA_OPAQUE; });
}

}  // namespace

ImageDecoder::ImageType ImageDecoder::detect(std::span<const std::uint8_t> bytes) noexcept {
    static constexpr std::array<std::uint8_t, 8> PNG = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::array<std::uint8_t, 3> JPEG = {0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 6> GIF87 = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr std::array<std::uint8_t, 6> GIF89 = {'G', 'I', 'F', '8', '9', 'a'};
    if (startsWith(bytes, PNG)) return ImageType::Png;
    if (startsWith(bytes, JPEG)) return ImageType::Jpeg;
    if (startsWith(bytes, GIF87) || startsWith(bytes, GIF89)) return ImageType::Gif;
    return ImageType::Unknown;
}

std::shared_ptr<BitmapData> ImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    const ImageType type = detect(bytes);
    if (type == ImageType::Unknown || declaresTooManyPixels(type, bytes)) throwUnknownType();
    const SurfacePtr decoded = load(type, bytes);
    const bool transparent = hasTransparency(*decoded);
    // A colour key becomes alpha 0 on the way to a format with alpha.
    const SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    if (!argb) throwUnknownType();
    std::shared_ptr<BitmapData> bitmap;
    try {
        bitmap = std::make_shared<BitmapData>(argb->w, argb->h, transparent, 0);
    } catch (const ArgumentError&) {
        throwUnknownType();
    }
    std::span<std::uint32_t> pixels = bitmap->pixels();
    const auto* rows = static_cast<const std::uint8_t*>(argb->pixels);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * argb->pitch);
        auto target = pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w;
        if (transparent) {
            std::transform(row, row + argb->w, target, BitmapData::premultiply);
        } else {
            std::transform(row, row + argb->w, target, [](std::uint32_t pixel) { return pixel | 0xFF000000u; });
        }
    }
    return bitmap;
}

}  // namespace platform
