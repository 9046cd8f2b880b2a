// The platform colour notation of question files: colour names ("clNavy",
// "clWindowText") and integers in BGR order (0x00BBGGRR, decimal or "$" hex).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kx {

// 0xRRGGBB of a colour text, or nothing when the text is no colour the
// notation knows (the caller keeps its default then).
std::optional<uint32_t> parseColour(std::string_view text);

} // namespace kx
