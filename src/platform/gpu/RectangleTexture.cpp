/*
 * Uploads a bitmap into the only level, level 0.
 */
#include "platform/gpu/RectangleTexture.h"

namespace platform {

void RectangleTexture::uploadFromBitmapData(const BitmapData& source) {
    uploadBitmapLevel(source, 0);
}

}  // namespace platform
