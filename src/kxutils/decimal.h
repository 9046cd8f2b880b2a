// Exact decimal numbers for typed and authored answers: signed 64-bit fixed
// point with twelve decimals.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

inline constexpr int64_t kInvalidDecimal = -9223372036854775807LL;

int64_t parseDecimal(std::string_view text);
int64_t readDecimalTag(std::string_view text, std::string_view name);

} // namespace kx
