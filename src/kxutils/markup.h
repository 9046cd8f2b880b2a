// Tagged-entry markup: "<name>value</name>" entries searched as plain,
// case-sensitive substrings from the start of the text (no nesting, no
// escaping), and the conversions between decimal texts and whole hundredths.
// All positions count bytes; every byte but zero passes through unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Value of the first entry called name, or "" (also when the close tag is
// missing or lies before the value's start).
std::string getTagValue(std::string_view text, std::string_view name);

// getTagValue converted with strToInt32, or def when that fails.
int32_t getTagInt(std::string_view text, std::string_view name, int32_t def);

// text without the first entry called name; the text before and after it is
// trimmed (codes <= 32) and joined directly. Unchanged when not found.
std::string removeTagEntry(std::string_view text, std::string_view name);

// "<name>value</name> " followed by removeTagEntry(text, name).
std::string setTagValue(std::string_view text, std::string_view name, std::string_view value);

int32_t textToHundredths(std::string_view text);
std::string hundredthsToText(int32_t hundredths);
std::string hundredthsToShortText(int32_t hundredths, int zeros);

// The platform's standard integer conversion: optional leading blanks, an
// optional sign, decimal digits or "$" followed by hex digits; anything else
// (trailing blanks included) or overflow of 32 bits fails.
std::optional<int32_t> strToInt32(std::string_view s);
// The same rule for 64-bit values.
std::optional<int64_t> strToInt64(std::string_view s);

// Removes characters of code 32 and below from both ends.
std::string trimControl(std::string_view s);

} // namespace kx
