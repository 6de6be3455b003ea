#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/util/Value.h"

namespace platform {

// The user's settings: addresses and identifiers that differ between installations (endpoints,
// tracking and ad unit ids), each with a built-in default kept by its reader, and switches. A
// setting comes from the environment variable QUARTZMEADOW_<KEY> (the key in upper case, other
// characters than letters and digits as "_") when that is set, else from the file "settings.json"
// of the application storage directory: one JSON object whose members are strings, numbers or
// booleans. A file that cannot be read, is larger than MAX_FILE_SIZE or is not such an object is
// ignored, traced in one line that names it and says what is wrong (for text that is not JSON,
// where: its line and column); a member of another kind is traced and ignored alone. The file is
// read on first use and again after reload(). Main thread only.
class Settings {
public:
    static constexpr std::string_view FILE_NAME = "settings.json";
    static constexpr std::string_view ENVIRONMENT_PREFIX = "QUARTZMEADOW_";
    static constexpr std::size_t MAX_FILE_SIZE = 1u << 20;

    // A setting's value as given, and where it came from.
    struct Setting {
        // The environment variable's text, or the file's member as it is: a string, a number or a
        // boolean.
        Value value;
        bool fromEnvironment = false;
        // Names the source in a message: the environment variable, or the member and the file.
        std::string origin;
    };

    Settings() = delete;

    // The setting's text (a number or a boolean in the file as the runtime writes them), or none
    // when neither the environment nor the file gives it. An environment variable that is set
    // counts, even empty: an empty QUARTZMEADOW_GA_URL turns off the endpoint that the file names.
    static std::optional<std::string> get(std::string_view key);
    // The setting as given and where it came from, an empty value counting as unset: an empty
    // environment variable leaves the file's value, and an empty text in the file gives none. For
    // settings whose empty value means nothing (a switch such as "vsync").
    static std::optional<Setting> findNonEmpty(std::string_view key);
    // The name of the environment variable that overrides `key` ("ga_id" gives QUARTZMEADOW_GA_ID).
    static std::string environmentName(std::string_view key);
    // Reads the file again on next use (after the storage directory or the file changed).
    static void reload();
};

}  // namespace platform
