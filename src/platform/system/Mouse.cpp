/*
 * Holds the Mouse state in one function-local static record: cursor support, the cursor name set,
 * whether the pointer is over a button, and the handler. Setters check and store, then call the
 * handler with shownCursor's result rather than the name set.
 */
#include "platform/system/Mouse.h"

#include <utility>

#include "platform/system/MouseCursor.h"
#include "platform/util/Error.h"

namespace platform {

namespace {
struct State {
    bool supportsCursor = false;
    std::string cursor = MouseCursor::AUTO;
    bool overButton = false;
    Mouse::CursorHandler handler;
};

State& state() {
    static State instance;
    return instance;
}

bool isCursorName(std::string_view name) {
    for (const char* known :
         {MouseCursor::AUTO, MouseCursor::ARROW, MouseCursor::BUTTON, MouseCursor::HAND, MouseCursor::IBEAM}) {
        if (name == known) return true;
    }
    return false;
}
}  // namespace

bool Mouse::supportsCursor() { return state().supportsCursor; }

const std::string& Mouse::cursor() { return state().cursor; }

void Mouse::setCursor(std::string_view cursor) {
    if (!isCursorName(cursor)) {
        throw ArgumentError("Error #2008: Parameter cursor must be one of the accepted values.", 2008);
    }
    state().cursor = cursor;
    // The handler is called even when the name is unchanged, and with "button" rather than "auto"
    // while the pointer is over a button.
    if (state().handler) state().handler(shownCursor());
}

std::string Mouse::shownCursor() {
    if (state().cursor == MouseCursor::AUTO && state().overButton) return MouseCursor::BUTTON;
    return state().cursor;
}

void Mouse::setPointerOverButton(bool overButton) {
    if (state().overButton == overButton) return;
    // Comparing before and after keeps a change under a fixed cursor such as "arrow" from calling
    // the handler.
    const std::string before = shownCursor();
    state().overButton = overButton;
    if (state().handler && shownCursor() != before) state().handler(shownCursor());
}

void Mouse::setSupportsCursor(bool supported) { state().supportsCursor = supported; }

Mouse::CursorHandler Mouse::setCursorHandler(CursorHandler handler) {
    // Returning the old handler lets a caller restore it.
    return std::exchange(state().handler, std::move(handler));
}

}  // namespace platform
