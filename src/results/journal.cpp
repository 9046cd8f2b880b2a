/*
 * Turns a JournalRecord into tagged text that ends in a hash of everything before it, and turns
 * such text back into a record. journalFrames fixes the order of the entries, and
 * decodeJournalText has to take them in that same order, since EntryReader never searches ahead.
 * encodeJournalText builds the whole text in memory, while writeJournalFile sends the same pieces
 * through the hasher and the scrambler in blocks. On the way back decodeJournal unscrambles and
 * decodeJournalText checks layout, hash and ranges before it fills in a record. bankIdentityOf
 * uses the same hash to fingerprint a bank file.
 */
#include "results/journal.h"

#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "kxutils/scramble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

namespace kx {

namespace {

// 2: the check and the bank's text hash are contentHash (1 had journalHash).
constexpr std::string_view kFormat = "2";
// encodeJournal, writeJournalFile and decodeJournal all pass this kind, so both ways of writing
// stay readable by the one decoder.
constexpr int kResultsKind = 4; // scrambled with the results file's keys
// A test holds at most 500 pages; a journal beyond this is not one of ours.
constexpr size_t kLongestJournal = size_t{1} << 30;

// "<nameLength>N</nameLength><name>value</name>": the length lets values carry
// any markup of their own (pages are markup) without escaping.
void openEntry(std::string& out, std::string_view name, size_t valueSize) {
    out += '<';
    out += name;
    out += "Length>";
    out += std::to_string(valueSize);
    out += "</";
    out += name;
    out += "Length><";
    out += name;
    out += '>';
}

// The line break belongs to the frame and is not counted in the length; take() insists on it after
// the closing tag.
void closeEntry(std::string& out, std::string_view name) {
    out += "</";
    out += name;
    out += ">\r\n";
}

// For short values only: the two long lists call openEntry and closeEntry themselves, so their
// text need not be copied.
void putEntry(std::string& out, std::string_view name, std::string_view value) {
    openEntry(out, name, value.size());
    out += value;
    closeEntry(out, name);
}

// Reads the entries back in the order written; any mismatch fails the reader
// for good, so a caller checks ok once at the end.
class EntryReader {
public:
    explicit EntryReader(std::string_view text) : text(text) {}

    // Returns a view into the reader's text, which must outlive it. An empty result can be a
    // genuine empty value or a failure; only ok tells them apart.
    std::string_view take(std::string_view name) {
        if (!ok) return {};
        const std::string lengthName = std::string(name) + "Length";
        std::string_view digits;
        // Each successful step moves the position on, so the order of these calls is the layout
        // itself. After a failure the position may stand in mid-entry, which is why the reader
        // does not try again.
        if (!expect("<" + lengthName + ">") || !until("</" + lengthName + ">", digits) ||
            !expect("<" + std::string(name) + ">")) {
            ok = false;
            return {};
        }
        // The digit test refuses signs and blanks that a number parser might accept. The length is
        // compared with what is left instead of being added to the position, so a huge value
        // cannot overflow: with 100 bytes left, 101 is refused.
        const auto length = strToInt64(digits);
        if (!length || *length < 0 || digits.empty() ||
            digits.find_first_not_of("0123456789") != digits.npos ||
            static_cast<uint64_t>(*length) > text.size() - at) {
            ok = false;
            return {};
        }
        const std::string_view value = text.substr(at, static_cast<size_t>(*length));
        at += value.size();
        if (!expect("</" + std::string(name) + ">\r\n")) {
            ok = false;
            return {};
        }
        return value;
    }

    std::optional<int64_t> takeInt(std::string_view name) {
        const std::string_view value = take(name);
        if (!ok) return std::nullopt;
        const auto number = strToInt64(value);
        // The first character must be a minus or a digit, so a leading blank or plus sign fails
        // the whole record.
        if (!number || value.empty() || (value[0] != '-' && (value[0] < '0' || value[0] > '9'))) {
            ok = false;
            return std::nullopt;
        }
        return number;
    }

    // The end of the last entry taken: it marks how much text the hash covers and shows whether
    // anything follows the final entry.
    size_t position() const { return at; }
    bool ok = true;

private:
    bool expect(std::string_view literal) {
        // Near the end substr gives a shorter view, which then differs from the literal, so
        // truncated text fails here without reading past the end.
        if (text.substr(at, literal.size()) != literal) return false;
        at += literal.size();
        return true;
    }
    bool until(std::string_view literal, std::string_view& before) {
        const size_t end = text.find(literal, at);
        // The largest int64_t has 19 digits, so a longer run before the closing tag cannot be a
        // usable length.
        if (end == text.npos || end - at > 20) return false;
        before = text.substr(at, end - at);
        at = end + literal.size();
        return true;
    }

    std::string_view text;
    size_t at = 0;
};

// Fills from the right, four bits at a time, and keeps leading zeros: 255 becomes fourteen zeros
// and "ff". The fixed width matters because decoding demands exactly 16 lower-case digits.
std::string hashText(uint64_t hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[static_cast<size_t>(i)] = digits[hash & 15];
    return out;
}

// The 64-bit FNV prime and offset basis. ContentHasher starts its lanes from the same basis, and
// changing either constant changes the hashes already stored in journals.
constexpr uint64_t kPrime = 1099511628211ull;
constexpr uint64_t kBasis = 14695981039346656037ull;

// Eight bytes as a little-endian number, whatever the machine.
uint64_t wordAt(std::string_view bytes, size_t at) {
    // memcpy because the position need not be aligned for a 64-bit read. The caller makes sure
    // eight bytes remain.
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The words from at on, then the last bytes singly.
uint64_t hashRest(uint64_t hash, std::string_view bytes, size_t at) {
    // Twenty bytes from position 0 make two words and then four single steps.
    for (; at + 8 <= bytes.size(); at += 8)
        hash = (hash ^ wordAt(bytes, at)) * kPrime;
    for (; at < bytes.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kPrime;
    return hash;
}

} // namespace

uint64_t journalHash(std::string_view bytes) {
    // Eight bytes per step: names journal files, so it never changes.
    return hashRest(kBasis, bytes, 0);
}

void ContentHasher::add(std::string_view bytes) {
    // Counted before the early return below, so bytes that are merely carried over still enter the
    // length.
    length_ += bytes.size();
    // Four independent chains keep the multiplier busy instead of waiting on one.
    const auto block = [this](const char* at) {
        const std::string_view words(at, 32);
        for (size_t l = 0; l < 4; ++l)
            lanes_[l] = (lanes_[l] ^ wordAt(words, 8 * l)) * kPrime;
    };
    // Bytes left from earlier calls come first, or the result would depend on the split. Adding 20
    // and then 50 bytes carries 20, completes a block with 12, hashes one block of 32 and carries
    // the last 6.
    if (carried_ > 0) {
        const size_t take = std::min(bytes.size(), sizeof carry_ - carried_);
        std::memcpy(carry_ + carried_, bytes.data(), take);
        carried_ += take;
        bytes.remove_prefix(take);
        if (carried_ < sizeof carry_) return;
        block(carry_);
        carried_ = 0;
    }
    size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32)
        block(bytes.data() + at);
    // Fewer than 32 bytes are left here, so they fit the carry buffer, and the next call or
    // value() picks them up.
    carried_ = bytes.size() - at;
    std::memcpy(carry_, bytes.data() + at, carried_);
}

uint64_t ContentHasher::value() const {
    // Works on a copy, so more bytes may be added after asking for the value. The lanes are folded
    // in a fixed order, then up to 31 carried bytes, then the length.
    uint64_t hash = lanes_[0];
    for (size_t l = 1; l < 4; ++l)
        hash = (hash ^ lanes_[l]) * kPrime;
    hash = hashRest(hash, std::string_view(carry_, carried_), 0);
    return (hash ^ length_) * kPrime;
}

uint64_t contentHash(std::string_view bytes) {
    ContentHasher hasher;
    hasher.add(bytes);
    return hasher.value();
}

std::optional<BankIdentity> bankIdentityOf(const std::filesystem::path& path, int64_t textLength) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    // Checked before the buffer is allocated, so a wrong textLength cannot ask for more memory
    // than the file's size.
    if (error || textLength < 0 || static_cast<uintmax_t>(textLength) > size) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(textLength), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
    BankIdentity identity;
    identity.size = static_cast<int64_t>(size);
    // Counted from the file clock's own epoch, which need not be 1970, so it is meant for
    // comparison with another value made here.
    identity.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    identity.textHash = contentHash(text);
    identity.textLength = textLength;
    return identity;
}

namespace {

// The record's text before its check, in five pieces: the entries' frames and
// short values as text of their own, the two long lists as views of the
// record, so that a journal can be written without copying them first.
std::array<std::string, 3> journalFrames(const JournalRecord& record) {
    // The lengths are written now and the lists later, so the record must not change in between.
    // The first frame ends inside the opened testList, the second closes it and opens
    // questionFileList, the third closes that.
    std::array<std::string, 3> frames;
    std::string& head = frames[0];
    putEntry(head, "kxJournal", kFormat);
    putEntry(head, "bankPath", record.bankPath);
    putEntry(head, "bankSize", std::to_string(record.bank.size));
    putEntry(head, "bankModified", std::to_string(record.bank.modified));
    putEntry(head, "bankTextLength", std::to_string(record.bank.textLength));
    putEntry(head, "bankTextHash", hashText(record.bank.textHash));
    putEntry(head, "runState", std::to_string(record.runState));
    putEntry(head, "shownPage", std::to_string(record.shownPage));
    putEntry(head, "lastQuestion", std::to_string(record.lastQuestion));
    openEntry(head, "testList", record.testList.size());
    closeEntry(frames[1], "testList");
    openEntry(frames[1], "questionFileList", record.questionFileList.size());
    closeEntry(frames[2], "questionFileList");
    return frames;
}

std::array<std::string_view, 5> journalPieces(const JournalRecord& record,
                                              const std::array<std::string, 3>& frames) {
    // These are views into both arguments, so the frames must be a named object that outlives the
    // pieces.
    return {frames[0], record.testList, frames[1], record.questionFileList, frames[2]};
}

std::string checkEntry(uint64_t hash) {
    std::string out;
    putEntry(out, "journalCheck", hashText(hash));
    return out;
}

} // namespace

std::string encodeJournalText(const JournalRecord& record) {
    const auto frames = journalFrames(record);
    std::string out;
    // The extra 200 is room for the short frames and the check entry; a low estimate only costs a
    // reallocation.
    out.reserve(record.testList.size() + record.questionFileList.size() + frames[0].size() + 200);
    for (std::string_view text : journalPieces(record, frames))
        out += text;
    out += checkEntry(contentHash(out));
    return out;
}

std::optional<JournalRecord> decodeJournalText(std::string_view text) {
    if (text.size() > kLongestJournal) return std::nullopt;
    EntryReader reader(text);
    // The format comes first, so a journal of another format is refused before its entries are
    // interpreted.
    if (reader.take("kxJournal") != kFormat || !reader.ok) return std::nullopt;
    JournalRecord record;
    record.bankPath = std::string(reader.take("bankPath"));
    const auto size = reader.takeInt("bankSize");
    const auto modified = reader.takeInt("bankModified");
    const auto textLength = reader.takeInt("bankTextLength");
    const std::string_view textHash = reader.take("bankTextHash");
    const auto state = reader.takeInt("runState");
    const auto shown = reader.takeInt("shownPage");
    const auto last = reader.takeInt("lastQuestion");
    const std::string_view testList = reader.take("testList");
    const std::string_view questions = reader.take("questionFileList");
    // Noted before the check entry is taken, because the hash covers everything up to that entry
    // and not the entry itself.
    const size_t checked = reader.position();
    const std::string_view check = reader.take("journalCheck");
    // This one test makes the dereferences below valid: takeInt returns a number whenever the
    // reader is still ok. Bytes after the check entry are refused too.
    if (!reader.ok || reader.position() != text.size()) return std::nullopt;
    if (check != hashText(contentHash(text.substr(0, checked)))) return std::nullopt;
    // stoull throws on text without hex digits, so the form is settled first; 16 digits just fill
    // 64 bits.
    if (textHash.size() != 16 || textHash.find_first_not_of("0123456789abcdef") != textHash.npos)
        return std::nullopt;
    // Range tests come before the casts to RunState and int, so no value outside the enum's span
    // or an int's range gets through. -1 is accepted for both positions, as it is their default.
    if (*state < stateIdle || *state > stateResults) return std::nullopt;
    if (*shown < -1 || *shown > 100000 || *last < -1 || *last > 100000) return std::nullopt;

    record.bank.size = *size;
    record.bank.modified = *modified;
    record.bank.textLength = *textLength;
    record.bank.textHash = std::stoull(std::string(textHash), nullptr, 16);
    record.runState = static_cast<RunState>(*state);
    record.shownPage = static_cast<int>(*shown);
    record.lastQuestion = static_cast<int>(*last);
    record.testList = std::string(testList);
    record.questionFileList = std::string(questions);
    return record;
}

std::string encodeJournal(const JournalRecord& record) {
    return scrambleText(encodeJournalText(record), kResultsKind);
}

WriteResult writeJournalFile(const JournalRecord& record, const std::filesystem::path& file) {
    // Pieces large enough for the disk to work on, small enough to stay in cache.
    constexpr size_t kPiece = size_t{256} << 10;
    const auto frames = journalFrames(record);
    const Scrambler scrambler(kResultsKind, static_cast<uint32_t>(std::time(nullptr)));
    return writeFileAtomically(file, [&](const PieceWriter& write) {
        // The head goes out unhashed and is not counted in offset, which starts at the first byte
        // of text.
        if (!write(scrambler.head())) return false;
        // The text is hashed, scrambled and written as it passes, never whole in memory.
        std::string piece(kPiece, '\0');
        // filled is the place in the current block, offset the place in the whole text, which the
        // scrambler needs since blocks can be cut anywhere. For 300 KiB of text, one block of
        // 262144 bytes is written and 45056 remain, with offset at 307200.
        size_t filled = 0, offset = 0;
        ContentHasher hasher;
        const auto put = [&](std::string_view text, bool hashed) {
            while (!text.empty()) {
                const size_t n = std::min(text.size(), kPiece - filled);
                // Hashed before scrambling, because the decoder checks the plain text. The check
                // entry passes false, as it cannot cover itself.
                if (hashed) hasher.add(text.substr(0, n));
                scrambler.encode(text.data(), piece.data() + filled, n, offset);
                filled += n;
                offset += n;
                text.remove_prefix(n);
                // Emptying a full block at once keeps filled below kPiece, so each round of the
                // loop has room for at least one byte.
                if (filled == kPiece) {
                    if (!write(piece)) return false;
                    filled = 0;
                }
            }
            return true;
        };
        for (std::string_view text : journalPieces(record, frames))
            if (!put(text, true)) return false;
        // The hash is asked for only after all five pieces have passed. The last write sends the
        // part-filled block, which is empty when the text ends exactly on a block boundary.
        return put(checkEntry(hasher.value()), false) && write(std::string_view(piece.data(), filled));
    });
}

std::optional<JournalRecord> decodeJournal(std::string_view bytes) {
    // Both size limits apply before any unscrambling, so an oversized file is not decoded first.
    if (bytes.size() < static_cast<size_t>(kScrambleOverhead) || bytes.size() > kLongestJournal)
        return std::nullopt;
    return decodeJournalText(decodeKxBytes(bytes, kResultsKind));
}

} // namespace kx
