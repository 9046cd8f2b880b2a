// The answer journal: the state of a running test written to disk after every
// change, so that a crash, a power cut or a killed process loses nothing and
// the next start can offer to carry on. A journal is a scrambled file of the
// results kind holding tagged entries; each entry is preceded by its length
// and the whole record ends with a checksum, so a truncated, altered or
// foreign file is refused as a whole rather than applied in part.
#pragma once

#include "kxutils/kxfile.h"
#include "results/runstate.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// What tells one bank file from another, or from itself after an edit.
struct BankIdentity {
    int64_t size = -1;
    int64_t modified = 0;  // last modification, nanoseconds since the epoch
    uint64_t textHash = 0; // hash of the bank's text block (its first textLength bytes)
    int64_t textLength = 0;
    bool operator==(const BankIdentity&) const = default;
};

struct JournalRecord {
    std::string bankPath; // as the window opened it
    BankIdentity bank;
    std::string testList;         // settings, candidate's details and start stamps
    std::string questionFileList; // the drawn pages in their order, with the answers given
    int shownPage = -1;
    int lastQuestion = -1;
    RunState runState = stateIdle;
    bool operator==(const JournalRecord&) const = default;
};

// FNV-1a over 64-bit little-endian words (then the last bytes singly): cheap,
// stable across builds and machines, enough to notice an edited bank or a
// damaged journal. Not a signature.
uint64_t journalHash(std::string_view bytes);

// The same idea in four lanes of 32-byte strides, folded with the length at
// the end: a quarter of the time over the megabytes of a journal or a bank's
// text block, which are hashed on every write and every opening.
uint64_t contentHash(std::string_view bytes);

// contentHash of bytes given piece by piece: the same value however they are split.
class ContentHasher {
public:
    void add(std::string_view bytes);
    uint64_t value() const;

private:
    uint64_t lanes_[4] = {14695981039346656037ull, 14695981039346656037ull ^ 1, 14695981039346656037ull ^ 2,
                          14695981039346656037ull ^ 3};
    char carry_[32] = {};
    size_t carried_ = 0;
    uint64_t length_ = 0;
};

// The identity of the bank at path whose text block is textLength bytes long;
// nullopt when the file cannot be read whole.
std::optional<BankIdentity> bankIdentityOf(const std::filesystem::path& path, int64_t textLength);

// The record as plain tagged text, and back. decodeJournalText accepts only a
// complete record of this layout whose checksum agrees.
std::string encodeJournalText(const JournalRecord& record);
std::optional<JournalRecord> decodeJournalText(std::string_view text);

// The record as file bytes (scrambled like a results file), and back.
std::string encodeJournal(const JournalRecord& record);
// Writes encodeJournal's bytes to file atomically and durably (both synced),
// scrambling piece by piece while the earlier pieces go to disk. On failure
// the result holds the system's reason.
WriteResult writeJournalFile(const JournalRecord& record, const std::filesystem::path& file);
std::optional<JournalRecord> decodeJournal(std::string_view bytes);

} // namespace kx
