#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The runtime's Mouse: whether the device has a cursor (set by DeviceProfile::apply; an iPhone,
// without one, until then) and which cursor shows. With the cursor "auto" the platform picks: a
// hand over a sprite in button mode, else the arrow. The window that draws the cursor installs a
// handler, called with the cursor to show; without one the name is only kept. Main thread only.
class Mouse {
public:
    using CursorHandler = std::function<void(const std::string& cursor)>;

    Mouse() = delete;

    static bool supportsCursor();
    // "auto" until set.
    static const std::string& cursor();
    // One of the MouseCursor names; ArgumentError 2008 otherwise. Calls the handler.
    static void setCursor(std::string_view cursor);
    // The cursor that shows: the one set, or what "auto" picks now.
    static std::string shownCursor();
    // The stage tells whether the pointer is over a button; calls the handler when that changes
    // what shows.
    static void setPointerOverButton(bool overButton);

    // Device side.
    static void setSupportsCursor(bool supported);
    // Installs the handler that shows cursors and returns the previous one.
    static CursorHandler setCursorHandler(CursorHandler handler);
};

}  // namespace platform
