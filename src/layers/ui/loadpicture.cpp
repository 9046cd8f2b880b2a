#include "layers/ui/loadpicture.h"

#include "kxutils/filters.h"
#include "layers/mediapath.h"

#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace kx {

bool withinPictureBudget(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void ignoreJpegMessage(j_common_ptr) {}

// What libjpeg may allocate for one picture (progressive pictures keep every
// coefficient in memory); far above anything a page shows.
constexpr long kJpegMemoryCeiling = 512L << 20;

// Decodes into image, which is allocated once the header is known. Kept free
// of C++ objects with destructors between setjmp and longjmp.
bool decodeInto(const std::string_view bytes, QImage& image) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.output_message = ignoreJpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    info.mem->max_memory_to_use = kJpegMemoryCeiling;
    jpeg_read_header(&info, TRUE);
    // The frame header states the size: refuse a bomb before decompression
    // allocates anything for it.
    if (!withinPictureBudget(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    // Same allocation ceiling as Qt's own readers apply to BMP and GIF.
    const uint64_t bytesNeeded = uint64_t(info.output_width) * info.output_height * 4;
    const uint64_t limit = uint64_t(std::max(QImageReader::allocationLimit(), 0)) << 20;
    if (info.output_width == 0 || info.output_height == 0 || info.output_components != 4 ||
        (limit > 0 && bytesNeeded > limit)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGBX8888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool inverted = cmyk && info.saw_Adobe_marker;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 4) {
                int c = p[0], m = p[1], yl = p[2], k = p[3];
                if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                p[0] = uchar(c * k / 255);
                p[1] = uchar(m * k / 255);
                p[2] = uchar(yl * k / 255);
                p[3] = 255;
            }
        }
    }
    return true;
}

// Qt's readers: the declared size is checked before anything is decoded.
QImage readWithQt(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path), format);
    const QSize size = reader.size();
    if (!size.isValid() || !withinPictureBudget(uint64_t(size.width()), uint64_t(size.height()))) return {};
    return reader.read();
}

std::string readWhole(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

QImage decodeJpeg(std::string_view bytes) {
    QImage image;
    if (bytes.empty() || !decodeInto(bytes, image)) return QImage();
    return image;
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
