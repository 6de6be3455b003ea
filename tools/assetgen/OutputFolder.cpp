/*
 * Writes generated files under a root folder, skipping unchanged ones and replacing changed ones
 * through a renamed temporary file. write records each target path so that removeLeftovers, called
 * after all writes, can delete the rest.
 */
#include "assetgen/OutputFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace assetgen {

namespace {

bool holdsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    // The size check avoids reading files of another length; a missing file sets error and counts
    // as different.
    if (std::filesystem::file_size(path, error) != bytes.size() || error) return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> existing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::equal(existing.begin(), existing.end(), bytes.begin(), bytes.end(),
                      [](char left, std::uint8_t right) { return static_cast<std::uint8_t>(left) == right; });
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path root) : mRoot(std::move(root)) {}

void OutputFolder::write(std::string_view relativePath, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path relative = std::filesystem::path(relativePath).lexically_normal();
    // After normalising, "a/../b" becomes "b", while absolute paths, empty paths and paths like
    // "../x" are refused.
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") {
        throw std::invalid_argument("output path outside the folder: " + std::string(relativePath));
    }
    const std::filesystem::path path = mRoot / relative;
    writeFile(path, bytes);
    // The path is recorded even when the bytes were unchanged, so the kept file is not treated as
    // a leftover; it is formed from mRoot, as the paths in removeLeftovers are.
    mWritten.insert(path);
}

void OutputFolder::write(std::string_view relativePath, std::string_view text) {
    write(relativePath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void OutputFolder::writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (holdsBytes(path, bytes)) return;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream closes at the end of this block, before the rename.
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
}

void OutputFolder::removeLeftovers(const std::vector<std::string>& subfolders) const {
    for (const std::string& subfolder : subfolders) {
        const std::filesystem::path folder = mRoot / subfolder;
        if (!std::filesystem::is_directory(folder)) continue;
        std::vector<std::filesystem::path> leftovers;
        // Files are collected first and removed afterwards, so nothing is deleted while the
        // directory is being iterated; only regular files go, and folders stay.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && !mWritten.contains(entry.path())) leftovers.push_back(entry.path());
        }
        for (const auto& leftover : leftovers) std::filesystem::remove(leftover);
    }
}

}  // namespace assetgen
