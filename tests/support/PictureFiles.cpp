#include "support/PictureFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <stdexcept>

#include "platform/media/PngEncoder.h"

namespace testsupport {

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

SurfacePtr straightSurface(const platform::BitmapData& bitmap) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, bitmap.width(), bitmap.height(), 32, SDL_PIXELFORMAT_ARGB8888),
                       SDL_FreeSurface);
    if (!surface) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < bitmap.width(); ++x) row[x] = bitmap.getPixel32(x, y);
    }
    return surface;
}

template <class Save>
std::vector<std::uint8_t> encode(const platform::BitmapData& bitmap, Save save) {
    const SurfacePtr surface = straightSurface(bitmap);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * 8 + 4096);
    SDL_RWops* const stream = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (save(surface.get(), stream) != 0) {
        SDL_RWclose(stream);
        throw std::runtime_error(SDL_GetError());
    }
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    return buffer;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const platform::BitmapData& bitmap) {
    return platform::PngEncoder::encode(bitmap);
}

std::vector<std::uint8_t> encodeJpeg(const platform::BitmapData& bitmap, int quality) {
    return encode(bitmap, [quality](SDL_Surface* surface, SDL_RWops* stream) {
        return IMG_SaveJPG_RW(surface, stream, 0, quality);
    });
}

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

}  // namespace testsupport
