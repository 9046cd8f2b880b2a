// The JPEG decoder: any bytes, with the picture budget and the pixel memory
// the player gives it.
#include "layers/ui/jpegdecode.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    uint64_t wanted = 0;
    kx::decodeJpegInto(std::string_view(reinterpret_cast<const char*>(data), size), uint64_t(256) << 20,
                       [&](uint32_t width, uint32_t height) {
                           if (!kx::withinPictureBudget(width, height)) __builtin_trap();
                           wanted = uint64_t(width) * height * 4;
                           pixels.assign(wanted, 0);
                           return kx::JpegRows{pixels.data(), size_t(width) * 4};
                       });
    if (pixels.size() != wanted) __builtin_trap();
    return 0;
}
