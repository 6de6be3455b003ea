#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text that came from outside the program (a script's line, a path, a command-line argument, a
// system message that carries one) made fit to print on a terminal: no byte of it can drive the
// terminal, and no amount of it can flood it.
//
// A valid UTF-8 character that prints is kept as it is, but for the backslash, shown as \\ so that
// every other backslash shown starts an escape: a name holding the text \x1B can be told from one
// holding the byte ESC. Everything else is written in ASCII with upper-case hex digits: a control
// byte (below 0x20, and 0x7F) and each byte that is no part of a valid UTF-8 character (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value above U+10FFFF) as
// \xNN; a C1 control character (U+0080 to U+009F, which terminals may act on as on an escape
// sequence: U+009B as ESC [) as \uNNNN.
//
// What these functions return is printable as it stands and tells texts apart: two texts shown
// whole are shown the same only when they are the same. Escaping it again would show its
// backslashes doubled, so outside text is escaped once, where it enters a message, and a message
// made of escaped and quoted parts is printed as it is.
class PrintableText {
public:
    // How many characters a quote shows at most; a byte shown as \xNN counts as one character.
    static constexpr std::size_t QUOTED_CHARACTERS = 80;
    // The most bytes a quote takes: each character shows in at most 6 bytes (\u0085), then two
    // quotes and "...".
    static constexpr std::size_t QUOTED_BYTES = QUOTED_CHARACTERS * 6 + 5;
    // The most bytes of escaped text before "..." says it was cut.
    static constexpr std::size_t ESCAPED_BYTES = 4096;

    // The text escaped in double quotes, cut after QUOTED_CHARACTERS characters (a character is
    // never split); "..." after the closing quote says it was cut.
    static std::string quoted(std::string_view text);
    // The text escaped, cut (a character is never split) where it would pass ESCAPED_BYTES, with
    // "..." after it then.
    static std::string escaped(std::string_view text);
    // The text escaped whole, with its line breaks and tabs kept: for output made of lines that
    // may carry outside text, such as the trace on standard error.
    static std::string escapedLines(std::string_view text);
};

}  // namespace platform
