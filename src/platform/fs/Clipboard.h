#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's general clipboard, for plain text (ClipboardFormats::TEXT_FORMAT). While SDL's
// video runs it is the desktop's clipboard; without it (tests, headless runs) a clipboard kept in
// the process stands in. Main thread only.
class Clipboard {
public:
    static Clipboard& generalClipboard();

    // Puts text on the clipboard in place of what it held; false for a format other than text.
    bool setData(std::string_view format, std::string text);
    // The text on the clipboard, null when it holds none or the format is not text.
    std::optional<std::string> getData(std::string_view format) const;
    bool hasFormat(std::string_view format) const;
    void clear();

private:
    Clipboard() = default;

    std::optional<std::string> mText;
};

}  // namespace platform
