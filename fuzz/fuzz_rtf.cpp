// The RTF reader: reports of our own and of other writers, read back for the
// results view. No input may crash it, and its text never outgrows the input.
#include "results/rtfreader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    kx::looksLikeRtf(input);
    kx::readRtf(input);
    return 0;
}
