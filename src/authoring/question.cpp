/*
 * Flattens question text, formats report lines, handles gap markers and turns grades into whole
 * hundredths of a mark. splitAtGaps finds what gapMarker writes, and withGapNumbers builds on that
 * split, so the marker's form can only change in both together. The functions keep no state.
 */
#include "authoring/question.h"

#include <cmath>
#include <limits>

namespace kx::authoring {

bool RichText::empty() const {
    for (const auto& line : lines)
        if (!line.empty()) return false;
    return pictures.empty();
}

// Empty lines are passed over, so the separator never doubles: "a", "", "b" gives "a b".
std::string RichText::joined(std::string_view separator) const {
    std::string out;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (!out.empty()) out += separator;
        out += line;
    }
    return out;
}

std::string formatNote(const Note& note) {
    std::string out = note.file + ":" + std::to_string(note.line) + ": ";
    if (!note.question.empty()) out += "question \"" + note.question + "\": ";
    return out + note.what;
}

std::string gapMarker(size_t n) {
    return "\x1F" + std::to_string(n) + "\x1F";
}

std::vector<LinePiece> splitAtGaps(const std::string& line) {
    std::vector<LinePiece> pieces;
    size_t at = 0;
    while (at < line.size()) {
        const size_t open = line.find('\x1F', at);
        const size_t close = open == std::string::npos ? open : line.find('\x1F', open + 1);
        // Without a closing control character the rest of the line stays text, the lone opening
        // one included.
        if (close == std::string::npos) {
            pieces.push_back({line.substr(at), 0});
            break;
        }
        if (open > at) pieces.push_back({line.substr(at, open - at), 0});
        size_t n = 0;
        // The bound on n keeps a long run of digits from overflowing it.
        for (size_t i = open + 1; i < close && n < 1000000; ++i)
            n = n * 10 + size_t(line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : 0);
        pieces.push_back({{}, n});
        at = close + 1;
    }
    return pieces;
}

std::string withGapNumbers(const std::string& text) {
    std::string out;
    for (const auto& piece : splitAtGaps(text))
        out += piece.gap ? "(" + std::to_string(piece.gap) + ")" : piece.text;
    return out;
}

// NaN, infinity and results beyond int32_t give 0, since casting them would be undefined. Grade
// 0.5 at 25 percent is 12.5 and becomes 13; at -25 percent it becomes -13.
int32_t marksFor(double grade, double percent) {
    // grade x fraction x 100 = grade x percent; a tiny bias keeps 0.5 written
    // as 0.49999999 in binary on the right side of the half.
    const double exact = grade * percent;
    if (!std::isfinite(exact)) return 0;
    const double limit = double(std::numeric_limits<int32_t>::max());
    const double rounded = std::round(exact + (exact >= 0 ? 1e-9 : -1e-9));
    if (rounded > limit || rounded < -limit) return 0;
    return static_cast<int32_t>(rounded);
}

} // namespace kx::authoring
