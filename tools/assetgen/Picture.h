#pragma once

#include <memory>
#include <string>

#include "platform/media/BitmapData.h"

namespace assetgen {

// A finished picture under its texture name.
struct Picture {
    std::string name;
    std::shared_ptr<platform::BitmapData> bitmap;
};

}  // namespace assetgen
