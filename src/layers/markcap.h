// A question's own mark range. A page may name the most and the least its
// answer items can earn together ("QuestionMaximum", "QuestionMinimum", marks
// as text): the page's Mark and the finish then hold its score inside that
// range and count the range instead of the items' summed maxima and minima.
// Imported one-answer questions need it: three buttons worth 1, 0.5 and 0
// sum to a maximum of 1.5 although only one can be chosen. Without the
// entries the sums stand as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kx {

struct MarkCap {
    std::optional<int32_t> maximum;
    std::optional<int32_t> minimum;
};

MarkCap pageMarkCap(std::string_view page);

// Applies the cap to a page's sums (in hundredths).
void applyMarkCap(const MarkCap& cap, int32_t& score, int32_t& minimum, int32_t& maximum);

} // namespace kx
