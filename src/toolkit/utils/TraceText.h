#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
struct Rectangle;
}  // namespace platform

namespace vovuvuzo {
class DisplayObject;
}  // namespace vovuvuzo

// The text forms the toolkit's trace lines print, as the runtime prints its values.
namespace yolt::tracetext {

// The parts joined by single blanks, as one trace call with several arguments prints them.
std::string joined(std::initializer_list<std::string_view> parts);
// "[object <class name>]", or "null".
std::string object(const vovuvuzo::DisplayObject* object);
// "(x=<x>, y=<y>, w=<width>, h=<height>)".
std::string rectangle(const platform::Rectangle& rectangle);
// The runtime's Number text.
std::string number(double value);
std::string boolean(bool value);

}  // namespace yolt::tracetext
