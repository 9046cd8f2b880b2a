// Answer journals: the scrambled file and its plain text. A record that is
// accepted must encode back to a text the reader accepts as the same record,
// and the check's hash must not depend on how its input is split.
#include "results/journal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kx::decodeJournal(bytes);
    if (!bytes.empty()) {
        const size_t split = static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
        kx::ContentHasher hasher;
        hasher.add(bytes.substr(0, split));
        hasher.add(bytes.substr(split));
        if (hasher.value() != kx::contentHash(bytes)) std::abort();
    }
    if (const auto record = kx::decodeJournalText(bytes)) {
        if (kx::decodeJournalText(kx::encodeJournalText(*record)) != record) std::abort();
    }
    return 0;
}
