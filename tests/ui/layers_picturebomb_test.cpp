// Pictures whose headers declare far more than they hold: refused from the
// declared size before decoding allocates for it; real pictures still load.
#include "layers/ui/loadpicture.h"
#include "support/uitest.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A small JPEG made by libjpeg itself.
std::string encodeJpeg(int width, int height, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3, 0x80);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// The same bytes with the frame header declaring width x height.
std::string declaring(std::string jpeg, int width, int height) {
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Peak memory (KiB) of a child process that decodes bytes, and whether it got a picture.
std::pair<long, bool> decodeInChild(const std::string& bytes) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {-1, false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const bool decoded = !kx::decodeJpeg(bytes).isNull();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long result[2] = {after.ru_maxrss - before.ru_maxrss, decoded ? 1 : 0};
        (void)!::write(pipeEnds[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    long result[2] = {-1, 0};
    (void)!::read(pipeEnds[0], result, sizeof result);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {result[0], result[1] != 0};
}

TEST(PictureBomb, AJpegDeclaringAHugeFrameIsRefusedBeforeItsMemoryIsTaken) {
    for (const bool progressive : {true, false}) {
        // 12000 x 12000: 144 megapixels, beyond the budget; a progressive decoder
        // would zero some 400 MB of coefficients for it.
        const std::string bomb = declaring(encodeJpeg(8, 8, progressive), 12000, 12000);
        const auto [peakKiB, decoded] = decodeInChild(bomb);
        EXPECT_FALSE(decoded) << progressive;
        EXPECT_GE(peakKiB, 0);
        EXPECT_LT(peakKiB, 64 * 1024) << "progressive " << progressive;
    }
}

TEST(PictureBomb, PicturesWithinTheBudgetStillLoad) {
    const QImage image = kx::decodeJpeg(encodeJpeg(2000, 1500, true));
    EXPECT_EQ(image.size(), QSize(2000, 1500));
    EXPECT_TRUE(kx::withinPictureBudget(16384, 4096));
    EXPECT_FALSE(kx::withinPictureBudget(16385, 10));
    EXPECT_FALSE(kx::withinPictureBudget(9000, 9000)); // 81 megapixels
    EXPECT_FALSE(kx::withinPictureBudget(0, 10));
}

TEST(PictureBomb, GifAndBmpDeclaringHugeSizesLoadNothing) {
    QTemporaryDir folder;
    // GIF89a, logical screen and image 65535 x 65535, then almost nothing.
    const std::string gif =
        std::string("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13) +
        std::string("\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00\x3b", 16);
    // BMP, 40-byte info header, 30000 x 30000 at 24 bits, no pixels.
    std::string bmp = "BM";
    auto put32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += char(v >> (8 * i));
    };
    put32(54), put32(0), put32(54), put32(40), put32(30000), put32(30000);
    bmp += std::string("\x01\x00\x18\x00", 4);
    put32(0), put32(0), put32(2835), put32(2835), put32(0), put32(0);
    for (const auto& [name, bytes] : {std::pair{"bomb.gif", gif}, std::pair{"bomb.bmp", bmp}}) {
        const std::string path = folder.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        EXPECT_TRUE(kx::loadPicture(path).isNull()) << name;
    }
}

} // namespace
