// Markup lookups, removal and insertion, hundredths and decimal reading.
#include "kxutils/decimal.h"
#include "kxutils/markup.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line names the entry; the rest is the text searched.
    const size_t newline = input.find('\n');
    // Without a newline the name falls back to "a" and the whole input is searched, so such inputs
    // still reach the lookups. A newline as the first byte gives an empty name.
    const std::string_view name = newline == std::string_view::npos ? "a" : input.substr(0, newline);
    const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
    const std::string value = kx::getTagValue(text, name);
    // A value is a piece of the text, so a longer one means a broken lookup.
    if (value.size() > text.size()) __builtin_trap();
    kx::getTagInt(text, name, 0);
    const std::string removed = kx::removeTagEntry(text, name);
    if (removed.size() > text.size()) __builtin_trap();
    const std::string set = kx::setTagValue(text, name, "v");
    kx::trimControl(text);
    kx::strToInt32(text);
    kx::strToInt64(text);
    // Whatever number comes out of the text goes on to both formatters, which must cope with its
    // whole range.
    const int32_t hundredths = kx::textToHundredths(text);
    kx::hundredthsToText(hundredths);
    kx::hundredthsToShortText(hundredths, 2);
    kx::parseDecimal(text);
    kx::readDecimalTag(text, name);
    return 0;
}
