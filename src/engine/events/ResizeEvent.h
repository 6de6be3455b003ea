#pragma once

#include <cstdint>
#include <string_view>

#include "engine/events/Event.h"
#include "platform/geom/Point.h"

namespace vovuvuzo {

// Tells the stage's listeners the new size of the view; its data is a platform::Point holding
// (width, height).
class ResizeEvent : public Event {
public:
    static constexpr std::string_view RESIZE = "resize";

    ResizeEvent(std::string_view type, std::int32_t width, std::int32_t height, bool bubbles = false);

    // The point's coordinates as integers; TypeError when the data is not a point.
    std::int32_t width() const;
    std::int32_t height() const;
    std::string_view className() const noexcept override { return "ResizeEvent"; }

private:
    platform::Point size() const;
};

}  // namespace vovuvuzo
