#include "authoring/importpictures.h"

#include "authoring/importart.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace kx::authoring {

namespace {

// A reader of the picture's bytes, turning it by its Exif orientation.
struct PictureReader {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    explicit PictureReader(const SourcePicture& picture)
        : bytes(QByteArray::fromRawData(picture.bytes.data(), qsizetype(picture.bytes.size()))),
          buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(true);
    }
};

} // namespace

std::optional<QSize> declaredPictureSize(const SourcePicture& picture) {
    PictureReader read(picture);
    QImageReader& reader = read.reader;
    const QSize size = reader.size();
    if (reader.format().isEmpty() || !size.isValid() || size.isEmpty()) return std::nullopt;
    // A picture turned by its Exif orientation is shown turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) return size.transposed();
    return size;
}

std::optional<ShownPicture> preparePicture(const SourcePicture& picture, QSize largest, std::string& why) {
    PictureReader read(picture);
    QImageReader& reader = read.reader;
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        why = "not a picture the importer can read";
        return std::nullopt;
    }
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        why = "picture size cannot be read";
        return std::nullopt;
    }
    if (qint64(declared.width()) * declared.height() > kLargestPicturePixels) {
        why = "picture too large (" + std::to_string(declared.width()) + " x " +
              std::to_string(declared.height()) + " pixels)";
        return std::nullopt;
    }
    // Scaled while decoding where the reader can, so a big photo never needs its full size in memory twice.
    QSize shown = declared;
    if (shown.width() > largest.width() || shown.height() > largest.height())
        shown = declared.scaled(largest, Qt::KeepAspectRatio);
    if (shown.width() < 1 || shown.height() < 1) {
        why = "picture too small to show";
        return std::nullopt;
    }
    if (shown != declared && reader.supportsOption(QImageIOHandler::ScaledSize)) reader.setScaledSize(shown);
    QImage image = reader.read();
    if (image.isNull()) {
        why = "picture could not be decoded: " + reader.errorString().toStdString();
        return std::nullopt;
    }
    if (image.size() != shown) image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown = image.size();
    // Transparent parts lie on the page's white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    ShownPicture out;
    out.size = shown;
    static const bool jpegWriter = QImageWriter::supportedImageFormats().contains("jpeg");
    if (jpegWriter && (format == "jpeg" || format == "jpg")) {
        // Qt writes a plain JFIF header, which the media check accepts (an Exif one it refuses).
        QBuffer out_buffer(&out.bytes);
        out_buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&out_buffer, "jpeg");
        writer.setQuality(90);
        if (writer.write(flat)) {
            out.extension = ".jpg";
            return out;
        }
        out.bytes.clear();
    }
    out.bytes = bmpOf(flat);
    out.extension = ".bmp";
    return out;
}

} // namespace kx::authoring
