/*
 * Encodes a bitmap as PNG bytes held in memory. cairo writes its PNG stream through a callback
 * into a growing byte vector.
 */
#include "assetgen/PngEncoding.h"

#include <cairo.h>

#include <stdexcept>
#include <string>

#include "platform/display/CairoSurface.h"
#include "platform/media/BitmapData.h"

namespace assetgen {

namespace {

// cairo calls this once for each chunk of output, and appending the chunks in order rebuilds the
// whole file. Returning success each time lets the write go on.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* const bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> PngEncoding::encode(platform::BitmapData& bitmap) {
    const platform::CairoSurface surface(bitmap);
    std::vector<std::uint8_t> bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.surface(), appendBytes, &bytes);
    // Any cairo failure becomes an exception that carries cairo's own status text, so the caller
    // gets either the full bytes or an error.
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PNG encoding failed: ") + cairo_status_to_string(status));
    }
    return bytes;
}

}  // namespace assetgen
