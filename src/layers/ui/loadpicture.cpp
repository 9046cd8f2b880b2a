/*
 * Turns a picture file into a pixmap. loadPicture() checks the path and the file's signature, then
 * picks the decoder by kind; whatever fails on the way ends as a null image and so as a null
 * pixmap. Both decoders work under a size limit.
 */
#include "layers/ui/loadpicture.h"

#include "kxutils/filters.h"
#include "layers/mediapath.h"
#include "layers/ui/jpegdecode.h"

#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kx {

namespace {

// Qt's readers: the declared size is checked before anything is decoded.
QImage readWithQt(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path), format);
    const QSize size = reader.size();
    // The validity test comes first: an unread size is -1 by -1, which the casts would turn into
    // huge numbers.
    if (!size.isValid() || !withinPictureBudget(uint64_t(size.width()), uint64_t(size.height()))) return {};
    return reader.read();
}

std::string readWhole(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // An unreadable file and an empty one look the same to the caller.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

QImage decodeJpeg(std::string_view bytes) {
    // The limit below is in mebibytes and the shift makes it bytes: 128 becomes 134217728. A
    // negative limit counts as 0.
    QImage image;
    // Same allocation ceiling as Qt's own readers apply to BMP and GIF.
    const uint64_t limit = uint64_t(std::max(QImageReader::allocationLimit(), 0)) << 20;
    // The callback makes the image once the dimensions are known and hands out its rows, so pixels
    // are written straight into it. The row length goes along because it belongs to QImage.
    const bool decoded = decodeJpegInto(bytes, limit, [&image](uint32_t width, uint32_t height) {
        image = QImage(int(width), int(height), QImage::Format_RGBX8888);
        if (image.isNull()) return JpegRows{};
        return JpegRows{image.bits(), size_t(image.bytesPerLine())};
    });
    // A failed decode may leave a partly filled image, which is dropped.
    return decoded ? image : QImage();
}

QPixmap loadPicture(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return {};
    if (!mediaFileLooksValid(path)) return {};
    QImage image;
    switch (pictureKindOf(path)) {
    case PictureKind::Jpeg:
        image = decodeJpeg(readWhole(path));
        break;
    case PictureKind::Bitmap:
        image = readWithQt(path, "BMP");
        break;
    case PictureKind::Gif:
        image = readWithQt(path, "GIF");
        break;
    case PictureKind::None:
        break;
    }
    if (image.isNull()) return {};
    return QPixmap::fromImage(std::move(image));
}

} // namespace kx
