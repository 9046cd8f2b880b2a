#include "kxutils/decimal.h"

#include "kxutils/markup.h"

#include <string>

namespace kx {

namespace {

constexpr int kDecimals = 12;
constexpr size_t kMaxDigits = 19;

// Drops leading "0"s, at most kMaxDigits of them, never below a lone "0".
void dropLeadingZeros(std::string& s) {
    size_t n = 0;
    while (n < kMaxDigits && n < s.size() && s[n] == '0' && s.size() - n != 1)
        ++n;
    s.erase(0, n);
}

} // namespace

int64_t parseDecimal(std::string_view text) {
    if (text.empty()) return kInvalidDecimal;
    std::string input(text);
    dropLeadingZeros(input);

    std::string number;
    for (const char c : input) {
        if (c >= '0' && c <= '9')
            number += c;
        else if (c == '-' && number.empty())
            number += c;
        else if (c == '.' && number.find('.') == std::string::npos)
            number += c;
        else
            continue;
        if (number.size() >= kMaxDigits) return kInvalidDecimal;
    }

    size_t point = number.find('.');
    if (point == std::string::npos) {
        point = number.size();
        number += '.';
    }
    number.resize(point + 1 + kDecimals, '0');
    number.erase(point, 1);

    dropLeadingZeros(number);
    if (number.empty()) return kInvalidDecimal;
    return strToInt64(number).value_or(kInvalidDecimal);
}

int64_t readDecimalTag(std::string_view text, std::string_view name) {
    return parseDecimal(getTagValue(text, name));
}

} // namespace kx
