/*
 * Breaks language text into lines and sorts each into a numbered text, a form text or neither;
 * form texts split further into name, property and value. It also maps properties to hint slots
 * and chooses a language by name.
 */
#include "shell/languagefile.h"

#include "kxutils/markup.h"

#include <algorithm>

namespace kx {

std::string expandLineBreaks(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        // substr shortens near the end instead of failing, so a cut-off "#r#" is copied as it
        // stands.
        if (line.substr(i, 4) == "#r#n") {
            out += "\r\n";
            i += 4;
        } else {
            out += line[i++];
        }
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one break, while blank lines are kept: "a\r\n\r\nb" gives "a", "" and
        // "b". A final break adds no empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

LanguageLine classifyLanguageLine(std::string_view line) {
    LanguageLine result;
    if (line.size() < 6) return result;
    const std::optional<int32_t> number = strToInt32(line.substr(0, 4));
    // Numbers from kLanguageTextCount up leave the default result; one below kFirstLanguageText
    // falls through to form text, as does a line without a number.
    if (number && *number >= kLanguageTextCount) return result;
    if (number && *number >= kFirstLanguageText) {
        result.kind = LanguageLine::Kind::Numbered;
        result.number = *number;
        result.text = expandLineBreaks(line.substr(5));
        return result;
    }
    result.kind = LanguageLine::Kind::FormText;
    result.text = expandLineBreaks(line);
    return result;
}

// "A b c d" gives name A, property b and value "c d"; "A b" gives name A and value b, with
// property left empty.
FormText splitFormText(std::string_view line) {
    FormText formText;
    const size_t first = line.find(' ');
    if (first == std::string_view::npos) {
        formText.name = line;
        return formText;
    }
    formText.name = line.substr(0, first);
    const std::string_view rest = line.substr(first + 1);
    const size_t second = rest.find(' ');
    if (second == std::string_view::npos) {
        formText.value = rest;
        return formText;
    }
    formText.property = rest.substr(0, second);
    formText.value = rest.substr(second + 1);
    return formText;
}

std::optional<int> hintSlotOf(std::string_view property) {
    // The first four characters are skipped unread; a missing or unparsable number after them
    // means slot 0.
    const std::string_view digits = property.size() > 4 ? property.substr(4) : std::string_view{};
    const int slot = digits.empty() ? 0 : strToInt32(digits).value_or(0);
    if (slot < 0 || slot >= kHintTextCount) return std::nullopt;
    return slot;
}

std::string chooseLanguage(const std::vector<std::string>& names,
                           const std::optional<std::string>& remembered) {
    if (names.empty()) return {};
    std::string wanted = remembered.value_or(kDefaultLanguage);
    // A remembered name shorter than two characters counts as none.
    if (wanted.size() < 2) wanted = kDefaultLanguage;
    if (std::find(names.begin(), names.end(), wanted) != names.end()) return wanted;
    return names.front();
}

} // namespace kx
