// Picture loading for every layer: the extension (any case) picks the reader;
// JPEG is decoded by libjpeg-turbo, BMP and GIF by Qt's readers. A file that
// is missing, fails the media signature check or has another extension loads
// nothing (a null pixmap).
#pragma once

#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

QPixmap loadPicture(const std::string& path);

// Pictures larger than this are refused from their declared size, before any
// decoding: far beyond any page, well below what a crafted header can ask for.
inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = 64ull << 20;
bool withinPictureBudget(uint64_t width, uint64_t height);

// JPEG bytes decoded to an image; a null image when decoding fails.
QImage decodeJpeg(std::string_view bytes);

} // namespace kx
