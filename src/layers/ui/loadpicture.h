// Picture loading for every layer: the extension (any case) picks the reader;
// JPEG is decoded by libjpeg-turbo, BMP and GIF by Qt's readers. A file that
// is missing, fails the media signature check or has another extension loads
// nothing (a null pixmap).
#pragma once

#include "layers/ui/jpegdecode.h"

#include <QImage>
#include <QPixmap>
#include <string>
#include <string_view>

namespace kx {

QPixmap loadPicture(const std::string& path);

// JPEG bytes decoded to an image; a null image when decoding fails.
QImage decodeJpeg(std::string_view bytes);

} // namespace kx
