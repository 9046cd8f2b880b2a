// Windows-1252 <-> UTF-16 for the widget edge. Not Latin-1: 0x80-0x9F hold
// the euro sign, curly quotes, dashes and so on.
#pragma once

#include <string>
#include <string_view>

namespace kx {

std::u16string cp1252ToUtf16(std::string_view bytes);
// The same text as UTF-8, for JSON, CSV and the network.
std::string cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 form become replacement.
std::string utf16ToCp1252(std::u16string_view text, char replacement = '?');

} // namespace kx
