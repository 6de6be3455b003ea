/*
 * Wraps the new view size in a shared point held by reference as the event data, and reads width
 * and height back from that point as integers.
 */
#include "engine/events/ResizeEvent.h"

#include <memory>

#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

ResizeEvent::ResizeEvent(std::string_view type, std::int32_t width, std::int32_t height, bool bubbles)
    : Event(type, bubbles, platform::Value::reference(std::make_shared<platform::Point>(width, height))) {}

std::int32_t ResizeEvent::width() const {
    return platform::toInt32(size().x);
}

std::int32_t ResizeEvent::height() const {
    return platform::toInt32(size().y);
}

// asReference yields null when the data holds no point, which raises TypeError here; width and
// height both pass through this check before converting.
platform::Point ResizeEvent::size() const {
    const std::shared_ptr<platform::Point> point = data().asReference<platform::Point>();
    if (!point) throw platform::TypeError("Cannot access a property or method of a null object reference.");
    return *point;
}

}  // namespace vovuvuzo
