// Feeds arbitrary text as text-field HTML. Whatever the input, reading it must not crash, and the
// styled runs must lie inside the plain text, in order, without gaps or overlaps, and without two
// neighbours of the same style.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/text/HtmlText.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const platform::HtmlText text(html, 12.0);
    std::size_t covered = 0;
    const platform::HtmlText::Style* previous = nullptr;
    for (const platform::HtmlText::Run& run : text.runs()) {
        check(run.start == covered, "a run does not start where the one before ended");
        check(run.start < run.end, "an empty run");
        check(run.end <= text.plainText().size(), "a run ends past the text");
        check(!previous || !(*previous == run.style), "two neighbouring runs of one style");
        covered = run.end;
        previous = &run.style;
    }
    check(covered == text.plainText().size(), "the runs do not cover the text");
    return 0;
}
