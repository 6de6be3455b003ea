#pragma once

#include <functional>
#include <string_view>

// The platform's mouse cursor as the engine sets it: "button" (a hand) while a touch interacts with
// an object that shows the hand cursor, "auto" otherwise. The engine object installs the setter
// that reaches the platform's cursor; until one is installed, and on platforms without a cursor,
// setting the cursor does nothing. Main thread only.
namespace vovuvuzo::CursorHook {

inline constexpr std::string_view BUTTON = "button";
inline constexpr std::string_view AUTO = "auto";

using Setter = std::function<void(std::string_view cursor)>;

// Installs the setter (an empty one removes it) and returns the one it replaces. The setter must not
// call into objects that may be destroyed before it is replaced, nor install another one itself.
Setter install(Setter setter);
// Passes the cursor name to the installed setter.
void set(std::string_view cursor);

}  // namespace vovuvuzo::CursorHook
