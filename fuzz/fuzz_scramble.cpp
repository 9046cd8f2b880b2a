// The scrambled container of every kind, its round trip, and the same block
// made in two pieces.
#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser fills the tables once per process, before the first decode.
    static const bool ready = (kx::initScrambleTables(), true);
    (void)ready;
    if (size < 1) return 0;
    // The first byte picks a kind from 0 to 7 (10 gives 2); kinds outside 1 to 5 are only decoded.
    const int kind = data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    kx::decodeKxBytes(bytes, kind);
    kx::unscrambleText(bytes, kind);
    if (kind >= 1 && kind <= 5) {
        const std::string block = kx::scrambleTextWithSeed(bytes, kind, 7);
        if (kx::unscrambleText(block, kind) != bytes) __builtin_trap();
        const kx::Scrambler scrambler(kind, 7);
        std::string pieces = scrambler.head() + std::string(bytes.size(), '\0');
        const size_t split = bytes.size() / 3;
        // The later part is encoded first, with its offset in the whole, so the result may not
        // depend on call order. Ten bytes split at 3: bytes 3 to 9, then 0 to 2.
        scrambler.encode(bytes.data() + split, pieces.data() + kx::kScrambleOverhead + split,
                         bytes.size() - split, split);
        scrambler.encode(bytes.data(), pieces.data() + kx::kScrambleOverhead, split, 0);
        if (pieces != block) __builtin_trap();
    }
    return 0;
}
