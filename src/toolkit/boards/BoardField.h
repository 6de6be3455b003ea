#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display/DisplayObject.h"
#include "platform/util/Error.h"

namespace yolt {

class YoltCook;

// One display-object field of a screen that a board entry may fill: how to read it and how to
// assign it, given the screen. A field that is absent from a screen's table is not declared.
struct BoardField {
    std::function<std::shared_ptr<vovuvuzo::DisplayObject>(YoltCook& screen)> read;
    std::function<void(YoltCook& screen, std::shared_ptr<vovuvuzo::DisplayObject> value)> assign;
};

// A screen's declared fields by name.
using BoardFieldTable = std::map<std::string, BoardField, std::less<>>;

// A board's object as a field of type Field: platform::TypeError for an object of another type, as
// the runtime raises for a typed field.
template <class Field>
std::shared_ptr<Field> boardFieldValue(std::shared_ptr<vovuvuzo::DisplayObject> value) {
    auto typed = std::dynamic_pointer_cast<Field>(value);
    if (value && !typed) {
        throw platform::TypeError("Type Coercion failed: cannot convert " + std::string(value->className()) +
                                  " to the type of the field");
    }
    return typed;
}

// The field of a screen class held in the member `field`. Assigning an object of another type
// raises platform::TypeError, as the runtime does for a typed field.
template <class Screen, class Field>
BoardField boardField(std::shared_ptr<Field> Screen::*field) {
    return BoardField{
        [field](YoltCook& screen) -> std::shared_ptr<vovuvuzo::DisplayObject> {
            return static_cast<Screen&>(screen).*field;
        },
        [field](YoltCook& screen, std::shared_ptr<vovuvuzo::DisplayObject> value) {
            static_cast<Screen&>(screen).*field = boardFieldValue<Field>(std::move(value));
        },
    };
}

// The field of a screen class reached through its accessors, for fields a base class keeps
// private. Assigning raises platform::TypeError as above.
template <class Screen, class Field>
BoardField boardField(const std::shared_ptr<Field>& (Screen::*read)() const noexcept,
                      void (Screen::*assign)(std::shared_ptr<Field>)) {
    return BoardField{
        [read](YoltCook& screen) -> std::shared_ptr<vovuvuzo::DisplayObject> {
            return (static_cast<Screen&>(screen).*read)();
        },
        [assign](YoltCook& screen, std::shared_ptr<vovuvuzo::DisplayObject> value) {
            (static_cast<Screen&>(screen).*assign)(boardFieldValue<Field>(std::move(value)));
        },
    };
}

}  // namespace yolt
