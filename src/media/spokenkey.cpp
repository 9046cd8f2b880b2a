/*
 * Tells keys apart by prefix and tries the numeric readings first, so a name is whatever follows
 * the x when no number fits.
 */
#include "media/spokenkey.h"

#include <algorithm>

namespace kx {
namespace {

// A short run of decimal digits, as the keys write numbers.
bool readNumber(std::string_view digits, int& number) {
    // Four digits keep the value at 9999 or less, so it cannot overflow.
    if (digits.empty() || digits.size() > 4) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    return true;
}

} // namespace

SpokenKey parseSpokenKey(std::string_view key) {
    SpokenKey parsed;
    if (key.starts_with("Hint")) {
        // A Hint key without a valid number stays None.
        if (readNumber(key.substr(4), parsed.number)) parsed.kind = SpokenKey::Kind::Hint;
        return parsed;
    }
    if (!key.starts_with("x") || key.size() < 2) return parsed;
    const std::string_view rest = key.substr(1);
    if (readNumber(rest, parsed.number)) {
        parsed.kind = SpokenKey::Kind::Numbered;
    } else if (rest.starts_with("h") && readNumber(rest.substr(1), parsed.number)) {
        parsed.kind = SpokenKey::Kind::HelpPage;
    } else {
        // Both "xhelp" and "x12345" end here, with names "help" and "12345".
        parsed.kind = SpokenKey::Kind::Named;
        parsed.name = std::string(rest);
    }
    return parsed;
}

} // namespace kx
