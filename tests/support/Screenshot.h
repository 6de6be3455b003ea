#pragma once

#include <filesystem>
#include <string>

#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngEncoder.h"

namespace testsupport {

// Writes a screenshot of a test as "<name>.png" in the folder "quartzmeadow-test-screenshots" of
// the system's temporary folder, where it can be looked at after the run (a test writes nothing
// into the working tree); returns the file's path. Each run writes over the pictures of the last.
inline std::filesystem::path saveScreenshot(const platform::BitmapData& picture, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quartzmeadow-test-screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    platform::PngEncoder::writeFile(picture, platform::File(path.string()));
    return path;
}

}  // namespace testsupport
