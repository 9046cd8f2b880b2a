#include "layers/markcap.h"

#include "kxutils/markup.h"

#include <algorithm>

namespace kx {

namespace {

std::optional<int32_t> markEntry(std::string_view page, std::string_view name) {
    // An empty or missing entry is no cap; "0" is one.
    const std::string value = trimControl(getTagValue(page, name));
    if (value.empty()) return std::nullopt;
    return textToHundredths(value);
}

} // namespace

MarkCap pageMarkCap(std::string_view page) {
    return {markEntry(page, "QuestionMaximum"), markEntry(page, "QuestionMinimum")};
}

void applyMarkCap(const MarkCap& cap, int32_t& score, int32_t& minimum, int32_t& maximum) {
    if (cap.maximum) maximum = *cap.maximum;
    if (cap.minimum) minimum = *cap.minimum;
    // A range written the wrong way round still holds the score between its ends.
    if (minimum > maximum) std::swap(minimum, maximum);
    if (cap.maximum || cap.minimum) score = std::clamp(score, minimum, maximum);
}

} // namespace kx
