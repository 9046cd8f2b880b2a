// The GIFT reader on any bytes; its HTML text and base64 pictures too.
#include "authoring/readers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto r = kx::authoring::readGift(input, "f");
    for (const auto& q : r.questions)
        if (q.kind == kx::authoring::QuestionKind::Numerical && q.numbers.empty()) __builtin_trap();
    return 0;
}
