#pragma once

#include <string>

#include "platform/system/Settings.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"

namespace testsupport {

// The setting "vsync" given, for the scope, by QUARTZMEADOW_VSYNC (null: unset) and by the
// settings.json written into the storage folder, read again from there.
class VerticalSyncSources {
public:
    VerticalSyncSources(const TemporaryStorage& storage, const char* variable, const std::string& file)
        : mVariable("QUARTZMEADOW_VSYNC", variable),
          mLabel((variable ? "QUARTZMEADOW_VSYNC=\"" + std::string(variable) + "\"" : std::string("QUARTZMEADOW_VSYNC unset")) +
                 " over " + file) {
        storage.writeFile("settings.json", file);
        platform::Settings::reload();
    }

    // Says where the setting came from, for a failure's message.
    const std::string& label() const noexcept { return mLabel; }

private:
    ScopedEnvironment mVariable;
    std::string mLabel;
};

}  // namespace testsupport
