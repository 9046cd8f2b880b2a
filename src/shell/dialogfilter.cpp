/*
 * Splits a filter at '|', takes the pieces two by two and rejoins each pair's patterns with
 * blanks.
 */
#include "shell/dialogfilter.h"

#include "kxutils/markup.h"

#include <vector>

namespace kx {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // i runs up to size() itself so that the end closes the last piece: "a;" gives "a" and "", and
    // empty text gives one empty piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace

std::string dialogFilterToQt(std::string_view filter) {
    const std::vector<std::string_view> pieces = split(filter, '|');
    std::string out;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : split(pieces[i + 1], ';')) {
            const std::string trimmed = trimControl(pattern);
            if (trimmed.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            patterns += trimmed;
        }
        // A pair such as "Text| ; " has no patterns left and is dropped whole, without a stray
        // ";;".
        if (patterns.empty()) continue;
        if (!out.empty()) out += ";;";
        out += trimControl(pieces[i]) + " (" + patterns + ")";
    }
    return out;
}

} // namespace kx
