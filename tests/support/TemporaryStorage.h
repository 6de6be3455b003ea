#pragma once

#include <filesystem>
#include <string>

#include "support/ScopedEnvironment.h"

namespace testsupport {

// A fresh user data home for the scope: XDG_DATA_HOME points at a new temporary folder, so the
// application storage directory (and what is read from it, such as the settings) lies inside it.
// The folder is removed afterwards, read-only folders inside it included.
class TemporaryStorage {
public:
    TemporaryStorage();
    // The temporary folder is made in `parent` instead of the system's temporary folder.
    explicit TemporaryStorage(const std::filesystem::path& parent);
    ~TemporaryStorage();
    TemporaryStorage(const TemporaryStorage&) = delete;
    TemporaryStorage& operator=(const TemporaryStorage&) = delete;

    const std::filesystem::path& dataHome() const noexcept { return mRoot; }
    // The application storage directory inside the temporary data home (made when first asked).
    std::filesystem::path storageDirectory() const;
    // Writes `content` to the file of that name in the storage directory.
    void writeFile(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path mRoot;
    ScopedEnvironment mDataHome;
};

}  // namespace testsupport
