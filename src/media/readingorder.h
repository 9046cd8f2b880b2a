// The order in which Read Page Aloud speaks what is on the page: top to
// bottom, then left to right.
#pragma once

#include <string>
#include <vector>

namespace kx {

struct ReadingItem {
    int top = 0;
    int left = 0;
    std::string text;
};

// Texts of the items in reading order; items of equal place keep their order.
std::vector<std::string> inReadingOrder(std::vector<ReadingItem> items);

} // namespace kx
