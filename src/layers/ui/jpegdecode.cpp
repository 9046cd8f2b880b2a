/*
 * Decodes a JPEG from memory into four-byte pixels that the caller provides. The header is read
 * first and its size checked, then the target callback is asked for rows, the scanlines are
 * written straight into them, and CMYK data is turned into RGB in place at the end. libjpeg
 * reports fatal errors by a long jump back into decodeJpegInto, which then returns false; rows
 * already written stay as they are.
 */
#include "layers/ui/jpegdecode.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace kx {

bool withinPictureBudget(uint64_t width, uint64_t height) {
    // The sides are tested first, so the product is at most 16384 * 16384 and cannot overflow;
    // 16384 x 4096 is just allowed.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

namespace {

struct JpegError {
    // Must stay the first member: onJpegError casts the manager's address back to JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    // libjpeg's error_exit must not return; the jump lands in the setjmp branch.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void ignoreJpegMessage(j_common_ptr) {}

// What libjpeg may allocate for one picture (progressive pictures keep every
// coefficient in memory); far above anything a page shows.
constexpr long kJpegMemoryCeiling = 512L << 20;

} // namespace

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool decodeJpegInto(std::string_view bytes, uint64_t maxBytes, const JpegTarget& target) {
    if (bytes.empty()) return false;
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
    info.mem->max_memory_to_use = kJpegMemoryCeiling;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // The frame header states the size: refuse a bomb before decompression
    // allocates anything for it.
    if (!withinPictureBudget(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK to RGB, so such pictures come out as CMYK, also four bytes a
    // pixel, and are converted below.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    const uint64_t bytesNeeded = uint64_t(info.output_width) * info.output_height * 4;
    if (info.output_width == 0 || info.output_height == 0 || info.output_components != 4 ||
        (maxBytes > 0 && bytesNeeded > maxBytes)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const JpegRows rows = target(info.output_width, info.output_height);
    if (!rows.first) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.first + size_t(info.output_scanline) * rows.stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool inverted = cmyk && info.saw_Adobe_marker;
    const uint32_t width = info.output_width, height = info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* p = rows.first + size_t(y) * rows.stride;
            for (uint32_t x = 0; x < width; ++x, p += 4) {
                int c = p[0], m = p[1], yl = p[2], k = p[3];
                // Brings the values to the form where 255 means no ink; 128 for both c and k then
                // gives 128 * 128 / 255 = 64.
                if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                p[0] = uint8_t(c * k / 255);
                p[1] = uint8_t(m * k / 255);
                p[2] = uint8_t(yl * k / 255);
                p[3] = 255;
            }
        }
    }
    return true;
}

} // namespace kx
