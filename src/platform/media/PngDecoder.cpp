/*
 * Decodes a PNG with libspng into a new bitmap. The header is read and its size checked first, and
 * transparency is decided from the colour type and any tRNS chunk. libspng then writes RGBA8 bytes
 * over the bitmap's words, which toBitmapPixels rewrites in place as ARGB, premultiplied or forced
 * opaque.
 */
#include "platform/media/PngDecoder.h"

#include <spng.h>

#include <algorithm>
#include <bit>

#include "platform/media/ImageDecoder.h"

namespace platform {

namespace {

// Four RGBA bytes read as one little-endian word give 0xAABBGGRR, which toBitmapPixels depends on.
static_assert(std::endian::native == std::endian::little, "decoded bytes are read as little-endian pixels");

using ContextPtr = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

// The most one ancillary chunk, and all those kept together (text, colour profile, once
// inflated), may take: far above what a picture needs, far below what a crafted file could claim.
constexpr std::size_t ANCILLARY_CHUNK_LIMIT = std::size_t{64} << 20;

bool isTransparent(spng_ctx* context, const spng_ihdr& header) {
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA) {
        return true;
    }
    spng_trns transparency{};
    if (spng_get_trns(context, &transparency) != 0) return false;
    // On a grey or RGB picture, a tRNS chunk names a transparent colour.
    if (header.color_type != SPNG_COLOR_TYPE_INDEXED) return true;
    const std::uint8_t* const alphas = transparency.type3_alpha;
    return std::any_of(alphas, alphas + transparency.n_type3_entries, [](std::uint8_t alpha) { return alpha != 0xFF; });
}

// libspng writes R, G, B, A bytes; the bitmap keeps 0xAARRGGBB words, premultiplied.
void toBitmapPixels(std::span<std::uint32_t> pixels, bool transparent) noexcept {
    for (std::uint32_t& pixel : pixels) {
        // Example: the bytes 11 22 33 44 read as 0x44332211. A and G stay where they are, the low
        // byte moves up and byte 2 moves down, giving 0x44112233.
        const std::uint32_t argb = (pixel & 0xFF00FF00u) | (pixel & 0xFFu) << 16 | (pixel >> 16 & 0xFFu);
        pixel = transparent ? BitmapData::premultiply(argb) : argb | 0xFF000000u;
    }
}

}  // namespace

std::shared_ptr<BitmapData> PngDecoder::decode(std::span<const std::uint8_t> bytes) {
    const ContextPtr context(spng_ctx_new(0), spng_ctx_free);
    if (!context) ImageDecoder::refuse();
    const auto sideLimit = static_cast<std::uint32_t>(BitmapData::MAX_PIXELS);
    // This bounds each side only; requireBitmapSize checks the real dimensions.
    spng_set_image_limits(context.get(), sideLimit, sideLimit);
    spng_set_chunk_limits(context.get(), ANCILLARY_CHUNK_LIMIT, ANCILLARY_CHUNK_LIMIT);
    spng_ihdr header{};
    if (spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) != 0 ||
        spng_get_ihdr(context.get(), &header) != 0) {
        ImageDecoder::refuse();
    }
    ImageDecoder::requireBitmapSize(header.width, header.height);
    const bool transparent = isTransparent(context.get(), header);
    std::shared_ptr<BitmapData> bitmap = ImageDecoder::newBitmap(header.width, header.height, transparent);
    const std::span<std::uint32_t> pixels = bitmap->pixels();
    // The bitmap's words are exactly the RGBA8 output size. SPNG_DECODE_TRNS turns a tRNS colour
    // into zero alpha.
    if (spng_decode_image(context.get(), pixels.data(), pixels.size_bytes(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        ImageDecoder::refuse();
    }
    toBitmapPixels(pixels, transparent);
    return bitmap;
}

}  // namespace platform
