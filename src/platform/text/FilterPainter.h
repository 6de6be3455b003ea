#pragma once

#include <functional>
#include <vector>

#include "platform/text/BitmapFilter.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace platform {

// Draws content through bitmap filters: the content is drawn into an offscreen picture at the
// target's scale, with room around it for blurs and shadows, the filters are applied to that
// picture in order, and the result is painted onto the target. Blurs are single box passes of
// blurX x blurY pixels (the runtime's low quality).
class FilterPainter {
public:
    using Content = std::function<void(cairo_t*)>;

    FilterPainter() = delete;

    // `content` draws into the box (0, 0, width, height) of the target's current space. Content
    // too large for an offscreen picture (over 16,777,216 pixels) is drawn without its filters.
    static void paint(cairo_t* target, const std::vector<BitmapFilter>& filters, double width, double height,
                      const Content& content);
};

}  // namespace platform
