/*
 * Sorts its own copy of the items, then moves the texts out in that order.
 */
#include "media/readingorder.h"

#include <algorithm>

namespace kx {

std::vector<std::string> inReadingOrder(std::vector<ReadingItem> items) {
    std::stable_sort(items.begin(), items.end(), [](const ReadingItem& a, const ReadingItem& b) {
        // Left counts only when tops are exactly equal.
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (auto& item : items)
        texts.push_back(std::move(item.text));
    return texts;
}

} // namespace kx
