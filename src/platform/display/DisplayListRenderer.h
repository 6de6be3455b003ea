#pragma once

#include "platform/geom/Matrix.h"

namespace platform {

class BitmapData;
class DisplayObject;

// Draws native display objects with Cairo into premultiplied ARGB bitmaps.
class DisplayListRenderer {
public:
    DisplayListRenderer() = delete;

    // Draws `source`'s content and its children over `target`, mapped by `matrix`; the source's own
    // position, scale, alpha and visibility do not apply (as the runtime's bitmap draw). Children
    // are drawn with theirs.
    static void draw(BitmapData& target, const DisplayObject& source, const Matrix& matrix = Matrix());
    // Whether anything below `root` (root included) is visible and draws something.
    static bool hasVisibleContent(const DisplayObject& root);
    // Whether drawing `root` may change without the display list changing (a visible bitmap).
    static bool drawsExternalContent(const DisplayObject& root);
};

}  // namespace platform
