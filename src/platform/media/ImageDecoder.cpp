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
    if (type == ImageType::Unknown) throwUnknownType();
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
