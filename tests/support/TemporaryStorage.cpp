/*
 * Makes a uniquely named folder with mkdtemp and points XDG_DATA_HOME at it for the object's life;
 * mRoot is declared, and so set, before mDataHome, which takes its path.
 */
#include "support/TemporaryStorage.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/fs/File.h"

namespace testsupport {

namespace {

std::filesystem::path makeTemporaryFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "qm-storage-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern becomes the new folder's path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

}  // namespace

TemporaryStorage::TemporaryStorage() : TemporaryStorage(std::filesystem::temp_directory_path()) {}

TemporaryStorage::TemporaryStorage(const std::filesystem::path& parent)
    : mRoot(makeTemporaryFolder(parent)), mDataHome("XDG_DATA_HOME", mRoot.c_str()) {}

TemporaryStorage::~TemporaryStorage() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(mRoot, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored)) {
        // Giving each folder owner rights before the iterator enters it lets it, and then
        // remove_all, reach inside read-only folders.
        if (entry->is_directory(ignored)) fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(mRoot, ignored);
}

std::filesystem::path TemporaryStorage::storageDirectory() const {
    // The platform's own lookup is used, so it follows XDG_DATA_HOME as this object set it.
    return platform::File::applicationStorageDirectory().nativePath();
}

void TemporaryStorage::writeFile(const std::string& name, const std::string& content) const {
    std::ofstream(storageDirectory() / name, std::ios::binary) << content;
}

}  // namespace testsupport
