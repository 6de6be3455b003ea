#include "platform/system/Mouse.h"

#include <utility>

#include "platform/system/MouseCursor.h"
#include "platform/util/Error.h"

namespace platform {

namespace {
struct State {
    bool supportsCursor = false;
    std::string cursor = MouseCursor::AUTO;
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
    if (state().handler) state().handler(state().cursor);
}

void Mouse::setSupportsCursor(bool supported) { state().supportsCursor = supported; }

Mouse::CursorHandler Mouse::setCursorHandler(CursorHandler handler) {
    return std::exchange(state().handler, std::move(handler));
}

}  // namespace platform
