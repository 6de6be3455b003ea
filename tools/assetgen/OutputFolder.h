#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// The folder the generator writes. A file is replaced only when its bytes change, through a
// temporary file renamed over it, so unchanged outputs keep their times (nothing that depends on
// them is rebuilt) and no reader ever sees half a file. Files of the managed subfolders that this
// run did not write are left over from earlier runs and are removed by removeLeftovers.
class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path root);

    const std::filesystem::path& root() const noexcept { return mRoot; }

    // `relativePath` uses "/" and stays inside the folder.
    void write(std::string_view relativePath, std::span<const std::uint8_t> bytes);
    void write(std::string_view relativePath, std::string_view text);
    // Removes the files below each subfolder that no write of this run produced.
    void removeLeftovers(const std::vector<std::string>& subfolders) const;

    // Writes one file outside any output folder, also only when its bytes change.
    static void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

private:
    std::filesystem::path mRoot;
    std::set<std::filesystem::path> mWritten;
};

}  // namespace assetgen
