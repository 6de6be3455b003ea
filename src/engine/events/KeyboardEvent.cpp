/*
 * Stores the key event's codes and modifier states; the base event never bubbles and carries the
 * key code as its data value.
 */
#include "engine/events/KeyboardEvent.h"

namespace vovuvuzo {

KeyboardEvent::KeyboardEvent(std::string_view type, std::uint32_t charCode, std::uint32_t keyCode,
                             std::uint32_t keyLocation, bool ctrlKey, bool altKey, bool shiftKey)
    : Event(type, false, keyCode),
      mCharCode(charCode),
      mKeyCode(keyCode),
      mKeyLocation(keyLocation),
      mAltKey(altKey),
      mCtrlKey(ctrlKey),
      mShiftKey(shiftKey) {}

}  // namespace vovuvuzo
