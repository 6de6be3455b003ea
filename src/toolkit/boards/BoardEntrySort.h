#pragma once

#include <string_view>
#include <vector>

#include "platform/util/XmlDocument.h"

namespace yolt {

// The order in which a board's entries are stacked: a quicksort by the entry's sort key (the text
// of its "depth" child element, empty without one), keys compared by character code. It does not
// keep entries of equal keys in document order (the stacking order of every board depends on its
// exact result): without keys, a board of up to three entries keeps document order, and a longer
// one swaps its first entry with the one at position size / 2.
class BoardEntrySort {
public:
    BoardEntrySort() = delete;

    // The sort key of an entry.
    static std::string_view keyOf(const platform::XmlElement& entry) noexcept;
    static void sort(std::vector<platform::XmlElement>& entries);

private:
    struct Keyed {
        std::string_view key;
        platform::XmlElement entry;
    };

    static void sortRange(std::vector<Keyed>& list, int lo, int hi);
    static void sortThree(std::vector<Keyed>& list, int first);
    static void swapEntries(std::vector<Keyed>& list, int first, int second) noexcept;
};

}  // namespace yolt
