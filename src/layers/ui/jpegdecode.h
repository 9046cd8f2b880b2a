// JPEG decoding with libjpeg-turbo, free of Qt so that it can be fuzzed on its
// own: the caller supplies the pixel memory once the declared size is known
// and found within the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kx {

// Pictures larger than this are refused from their declared size, before any
// decoding: far beyond any page, well below what a crafted header can ask for.
inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = 64ull << 20;
bool withinPictureBudget(uint64_t width, uint64_t height);

// Where the decoded rows go: the first row of width x height pixels of four
// bytes (R, G, B, unused) and the distance between rows; null to give up.
struct JpegRows {
    uint8_t* first = nullptr;
    size_t stride = 0;
};
using JpegTarget = std::function<JpegRows(uint32_t width, uint32_t height)>;

// Decodes bytes into the rows target gives; false when the bytes are not a
// JPEG this decoder reads, the picture is beyond the budget or would need more
// than maxBytes of pixels (0: no further limit).
bool decodeJpegInto(std::string_view bytes, uint64_t maxBytes, const JpegTarget& target);

} // namespace kx
