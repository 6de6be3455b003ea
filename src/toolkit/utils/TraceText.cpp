/*
 * Builds the strings that trace output uses: each helper turns one kind of value into the text the
 * runtime prints for it, and joined puts several such texts on one line.
 */
#include "toolkit/utils/TraceText.h"

#include "engine/display/DisplayObject.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/NumberConversion.h"

namespace yolt::tracetext {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string line;
    bool first = true;
    for (std::string_view part : parts) {
        // A blank goes only between parts, so one part yields itself and an empty list yields an
        // empty string.
        if (!first) line += ' ';
        line += part;
        first = false;
    }
    return line;
}

std::string object(const vovuvuzo::DisplayObject* object) {
    if (!object) return "null";
    return "[object " + std::string(object->className()) + "]";
}

std::string rectangle(const platform::Rectangle& rectangle) {
    return "(x=" + number(rectangle.x) + ", y=" + number(rectangle.y) + ", w=" + number(rectangle.width) +
           ", h=" + number(rectangle.height) + ")";
}

std::string number(double value) {
    return platform::numberToString(value);
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace yolt::tracetext
