// The Moodle XML reader on any bytes (format detection first, as the import does).
#include "authoring/readers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    kx::authoring::detectFormat(input);
    const auto r = kx::authoring::readMoodleXml(input, "f");
    if (r.failed && !r.questions.empty()) __builtin_trap();
    return 0;
}
