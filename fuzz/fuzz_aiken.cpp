// The Aiken reader on any bytes.
#include "authoring/readers.h"

#include <cstdint>

// Feeds raw bytes to readAiken and traps when a question it returns has fewer than two choices.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto r = kx::authoring::readAiken(input, "f");
    for (const auto& q : r.questions)
        if (q.choices.size() < 2) __builtin_trap();
    return 0;
}
