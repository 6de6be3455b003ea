/*
 * Sorts a board's entries by pairing each with its depth key, sorting the pairs in place by
 * recursive partitioning, and writing the entries back in the new order. Ranges of two or three
 * are sorted by direct comparison; longer ones use the middle entry as the pivot.
 */
#include "toolkit/boards/BoardEntrySort.h"

#include <utility>

namespace yolt {

std::string_view BoardEntrySort::keyOf(const platform::XmlElement& entry) noexcept {
    return entry.child("depth").text();
}

void BoardEntrySort::sort(std::vector<platform::XmlElement>& entries) {
    std::vector<Keyed> list;
    list.reserve(entries.size());
    for (const platform::XmlElement& entry : entries) list.push_back({keyOf(entry), entry});
    // An empty list gives hi = -1, a size of 0, and returns at once.
    sortRange(list, 0, static_cast<int>(list.size()) - 1);
    for (std::size_t index = 0; index < list.size(); ++index) entries[index] = list[index].entry;
}

void BoardEntrySort::sortRange(std::vector<Keyed>& list, int lo, int hi) {
    const int size = hi - lo + 1;
    if (size < 2) return;
    if (size == 2) {
        if (list[lo].key > list[lo + 1].key) swapEntries(list, lo, lo + 1);
        return;
    }
    if (size == 3) {
        sortThree(list, lo);
        return;
    }
    // With four entries that all have empty keys, index 2 moves to 0 as the pivot, left runs past
    // hi and right stops at lo, so that first swap is the only change.
    swapEntries(list, lo + size / 2, lo);
    const std::string_view pivot = list[lo].key;
    int left = lo;
    int right = hi + 1;
    while (true) {
        do {
            ++left;
        } while (left <= hi && !(list[left].key > pivot));
        do {
            --right;
        } while (right > lo && !(list[right].key < pivot));
        // At the break, every entry strictly between right and left equals the pivot and is left
        // out of both recursions.
        if (right < left) break;
        swapEntries(list, left, right);
    }
    swapEntries(list, lo, right);
    sortRange(list, lo, right - 1);
    sortRange(list, left, hi);
}

void BoardEntrySort::sortThree(std::vector<Keyed>& list, int first) {
    const int second = first + 1;
    const int third = first + 2;
    if (list[first].key > list[second].key) swapEntries(list, first, second);
    if (list[second].key > list[third].key) {
        swapEntries(list, second, third);
        if (list[first].key > list[second].key) swapEntries(list, first, second);
    }
}

void BoardEntrySort::swapEntries(std::vector<Keyed>& list, int first, int second) noexcept {
    std::swap(list[first], list[second]);
}

}  // namespace yolt
