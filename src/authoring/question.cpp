#include "authoring/question.h"

#include <cmath>
#include <limits>

namespace kx::authoring {

bool RichText::empty() const {
    for (const auto& line : lines)
        if (!line.empty()) return false;
    return pictures.empty();
}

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
