// Answer journals: the scrambled file and its plain text. A record that is
// accepted must encode back to a text the reader accepts as the same record.
#include "results/journal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kx::decodeJournal(bytes);
    if (const auto record = kx::decodeJournalText(bytes)) {
        if (kx::decodeJournalText(kx::encodeJournalText(*record)) != record) std::abort();
    }
    return 0;
}
