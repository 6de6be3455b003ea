#pragma once

#include <filesystem>
#include <string>

#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngEncoder.h"

namespace testsupport {

// Writes a headless screenshot as "screenshots/<name>.png" below the test's working directory,
// where it can be looked at after the run; returns the file's path.
inline std::filesystem::path saveScreenshot(const platform::BitmapData& picture, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::absolute("screenshots");
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    platform::PngEncoder::writeFile(picture, platform::File(path.string()));
    return path;
}

}  // namespace testsupport
