/*
 * Returns a smoothing name's interned copy from a set seeded with the empty name, NONE, BILINEAR
 * and TRILINEAR.
 */
#include "engine/textures/TextureSmoothing.h"

#include "engine/utils/InternedNames.h"

namespace vovuvuzo {

const std::string& TextureSmoothing::intern(std::string_view smoothing) {
    static InternedNames names{"", NONE, BILINEAR, TRILINEAR};
    return names.intern(smoothing);
}

}  // namespace vovuvuzo
