// The scrambled container of every kind, and its round trip.
#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (kx::initScrambleTables(), true);
    (void)ready;
    if (size < 1) return 0;
    const int kind = data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    kx::decodeKxBytes(bytes, kind);
    kx::unscrambleText(bytes, kind);
    if (kind >= 1 && kind <= 5) {
        const std::string round = kx::unscrambleText(kx::scrambleTextWithSeed(bytes, kind, 7), kind);
        if (round != bytes) __builtin_trap();
    }
    return 0;
}
