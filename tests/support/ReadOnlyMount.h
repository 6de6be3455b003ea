#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Mounts a folder read-only over itself for the scope (a bind mount), so that every write into it
// fails with EROFS, the superuser's too, where read-only permissions do not stop the superuser.
// Mounting needs the privilege to mount: where this process lacks it, mounted() is false and the
// folder stays writable.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::filesystem::path& folder) : mFolder(folder.string()) {
        if (::mount(mFolder.c_str(), mFolder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mMounted = ::mount(nullptr, mFolder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!mMounted) ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    ~ReadOnlyMount() {
        if (mMounted) ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool mounted() const noexcept { return mMounted; }

private:
    std::string mFolder;
    bool mMounted = false;
};

}  // namespace testsupport
