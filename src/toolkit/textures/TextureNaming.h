#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace vovuvuzo {
class Image;
class Texture;
}  // namespace vovuvuzo

namespace yolt {

// The texture of a logical name: "_en" appended outside the Chinese locale for the names of
// TextureRouter::EN_IMG_NAME, then a frame index other than -1 appended with at least four digits
// ("word_checkPoint" frame 1 in English: "word_checkPoint_en0001"), looked up in the router's
// asset manager. A miss is traced and answered with a new placeholder nobody else holds: 2 x 2
// opaque red, or width x height white at alpha 102 when both are given. Raises the router's
// "do first" error before TextureRouter::init. Never null.
std::shared_ptr<vovuvuzo::Texture> getTexture(std::string_view name, int index = -1,
                                              double width = std::numeric_limits<double>::quiet_NaN(),
                                              double height = std::numeric_limits<double>::quiet_NaN());

// A new image of getTexture's texture for the same arguments, its pivot at (0, 0) less the
// placement shift of the name's English variant when that variant is the one shown.
std::shared_ptr<vovuvuzo::Image> getImage(std::string_view name, int index = -1,
                                          double width = std::numeric_limits<double>::quiet_NaN(),
                                          double height = std::numeric_limits<double>::quiet_NaN());

// The name getTexture looks up, written into `result` (whose storage is reused).
void resolveTextureName(std::string_view name, int index, std::string& result);

}  // namespace yolt
