#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The HTML subset the runtime's text fields accept, read into plain text with styled runs:
// <b>, <i>, <u>, <font face size color> (size absolute or relative as "+2"/"-2", color as
// "#RRGGBB"), <br> as a line break, <p> and <li> as lines of their own (<li> with a bullet; no
// break after the last one), and the
// entities &lt; &gt; &amp; &quot; &apos; &nbsp; and &#N; / &#xN;. Other tags (<a>, <span>,
// <textformat>, <img>, unknown ones) are dropped and their text kept; a '<' that opens no tag is
// text. Whitespace is kept as written.
class HtmlText {
public:
    // Style changes of a run against the field's format; unset values keep the format's.
    struct Style {
        std::optional<std::string> font;
        std::optional<double> size;
        std::optional<std::uint32_t> color;
        bool bold = false;
        bool italic = false;
        bool underline = false;

        bool operator==(const Style&) const = default;
    };
    // The bytes [start, end) of the plain text in one style.
    struct Run {
        std::size_t start;
        std::size_t end;
        Style style;
    };

    // `baseSize` resolves relative <font size> values at the outermost level.
    HtmlText(std::string_view html, double baseSize);

    const std::string& plainText() const noexcept { return mText; }
    // Runs in text order covering the text; runs of equal style are merged.
    const std::vector<Run>& runs() const noexcept { return mRuns; }

private:
    struct Tag;

    void openTag(const Tag& tag);
    void closeTag(std::string_view name);
    void append(std::string_view text);
    void appendLineBreak();
    static std::optional<Tag> readTag(std::string_view html, std::size_t& position);
    static std::string decodeEntities(std::string_view text);

    std::string mText;
    std::vector<Run> mRuns;
    // The open tags' names with the style in force inside them; the first entry is the base.
    std::vector<std::pair<std::string, Style>> mStack;
    double mBaseSize;
    bool mParagraphEnded = false;
};

}  // namespace platform
