// The answer journal's record: what is written comes back exactly, and
// anything damaged, cut short or foreign is refused whole.
#include "kxutils/scramble.h"
#include "results/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using kx::JournalRecord;

// A record built to be awkward: bytes outside ASCII, numbers that need the full 64 bits, and page
// markup that could be mistaken for the journal's own. Tests that need damage start from its
// encoded form.
JournalRecord sampleRecord() {
    JournalRecord record;
    record.bankPath = "/home/candidate/banks/Grundkurs \xe4\xf6\xfc.kxb";
    // The third number has its top bit set and does not fit a signed 64-bit integer, and the
    // second is too large for a double to hold exactly. A detour through either type would show up
    // in the round trip.
    record.bank = {123456, 1700000000123456789, 0xfedcba9876543210ull, 4321};
    record.testList = "<testStartDate>20261215064500</testStartDate> <userDetails1>Ann</userDetails1>";
    // Pages are markup themselves, with tags of the journal's own names inside.
    record.questionFileList = "<questionFile1><kxButton><userAnswer>1</userAnswer></kxButton>"
                              "<testList>x</testList></questionFile1>"
                              "<questionFile0><kxField><userAnswer>a</journalCheck></userAnswer></kxField>"
                              "</questionFile0>";
    record.shownPage = 1;
    record.lastQuestion = 1;
    record.runState = kx::stateExam;
    return record;
}

TEST(JournalRecord, RoundTripsThroughTextAndFileBytes) {
    const JournalRecord record = sampleRecord();
    EXPECT_EQ(kx::decodeJournalText(kx::encodeJournalText(record)), record);
    EXPECT_EQ(kx::decodeJournal(kx::encodeJournal(record)), record);

    // The decoder checks ranges, so the default values must lie within what it accepts.
    JournalRecord empty; // before a page was shown: nothing but the defaults
    EXPECT_EQ(kx::decodeJournal(kx::encodeJournal(empty)), empty);
}

TEST(JournalRecord, FileBytesAreScrambledWithTheResultsKind) {
    const std::string bytes = kx::encodeJournal(sampleRecord());
    EXPECT_EQ(bytes.find("userDetails1"), std::string::npos);
    // Undoing the scrambling with kind 4 gives the exact journal text, so nothing else is wrapped
    // around it.
    EXPECT_EQ(kx::unscrambleText(bytes, 4), kx::encodeJournalText(sampleRecord()));
    // The same valid text scrambled as kind 3 is refused, so the kind counts and not just the
    // content.
    EXPECT_FALSE(kx::decodeJournal(kx::scrambleText(kx::encodeJournalText(sampleRecord()), 3)));
}

TEST(JournalRecord, TheWrittenFileIsTheEncodedJournal) {
    JournalRecord record = sampleRecord();
    // The run of q is no markup. The list is carried as plain bytes and need not be well formed.
    record.questionFileList += std::string(700000, 'q'); // several pieces
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kxjournaltest" + std::to_string(::getpid()) + ".kxj");
    ASSERT_TRUE(kx::writeJournalFile(record, file));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(file);
    // Against a second encoding only the size is compared. The content is checked after
    // unscrambling, so the two need not agree in their raw bytes.
    EXPECT_EQ(bytes.size(), kx::encodeJournal(record).size());
    EXPECT_EQ(kx::unscrambleText(bytes, 4), kx::encodeJournalText(record));
    EXPECT_EQ(kx::decodeJournal(bytes), record);
}

TEST(JournalRecord, DamagedInputIsRefusedWhole) {
    const std::string text = kx::encodeJournalText(sampleRecord());
    // Changes the first match only. A pattern that does not occur makes replace throw, so a
    // renamed tag fails the test instead of leaving the text undamaged.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string copy = text;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    struct Case {
        const char* what;
        std::string input;
    };
    // Several cases aim at one check each. Changing the answer from 1 to 2 keeps every length
    // right, so only the checksum can notice. Putting a 9 before the length of the 78-byte test
    // list makes it 978, and the huge length exceeds 64 bits, which must not wrap round to a small
    // number.
    const Case cases[] = {
        {"empty", ""},
        {"cut after the header", text.substr(0, 60)},
        {"cut before the checksum", text.substr(0, text.find("<journalCheckLength>"))},
        {"last byte missing", text.substr(0, text.size() - 1)},
        {"trailing bytes", text + "x"},
        {"answer changed", replaced("<userAnswer>1<", "<userAnswer>2<")},
        {"length too long", replaced("<testListLength>", "<testListLength>9")},
        {"length negative", replaced("<bankPathLength>", "<bankPathLength>-")},
        {"length in hex", replaced("<shownPageLength>1<", "<shownPageLength>$1<")},
        {"huge length", replaced("<testListLength>", "<testListLength>99999999999999999999")},
        {"other format", replaced("<kxJournal>2<", "<kxJournal>3<")},
        {"the first format", replaced("<kxJournal>2<", "<kxJournal>1<")},
        {"plain results text", "<testList><userDetails1>Ann</userDetails1></testList>"},
        {"not text at all", std::string(500, '\xff')},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(kx::decodeJournalText(c.input)) << c.what;
}

// Values that pass the checksum but make no sense are refused too: the
// checksum is no signature, anyone can recompute it.
TEST(JournalRecord, OutOfRangeValuesAreRefused) {
    // Each pair has one bad value and one good one, so neither check can hide behind the other.
    // The first pair is spelled out because the bare braces after it take their type from it.
    for (const auto& [state, shown] : {std::pair{6, 0}, {-1, 0}, {2, -2}, {2, 100001}}) {
        JournalRecord record = sampleRecord();
        record.runState = static_cast<kx::RunState>(state);
        record.shownPage = shown;
        // Encoding computes a fresh checksum over the bad value, which leaves the range check as
        // the only reason to refuse.
        EXPECT_FALSE(kx::decodeJournalText(kx::encodeJournalText(record))) << state << " " << shown;
    }
}

TEST(JournalRecord, RandomDamageNeverCrashesOrPassesAsAnotherRecord) {
    const JournalRecord record = sampleRecord();
    const std::string bytes = kx::encodeJournal(record);
    // The fixed seed repeats the same 2000 rounds on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        // Every third round also cuts the bytes, to anything from nothing to one byte short of the
        // full size.
        if (round % 3 == 0) damaged.resize(random() % damaged.size());
        const auto decoded = kx::decodeJournal(damaged);
        // Decoding may succeed, since a random byte can equal the one it replaces, but the result
        // must then be the original record.
        if (decoded) {
            EXPECT_EQ(*decoded, record); // only a change in the filler may pass
        }
    }
}

// Both hashes are stored (journal names, checks, bank identities): they must
// not change between builds, and every byte and the length must count.
TEST(JournalHash, StableAndSensitiveToEveryByteAndTheLength) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(i * 13 + 5);
    EXPECT_EQ(kx::journalHash(text), 0xfeee737b37703704ull);
    EXPECT_EQ(kx::contentHash(text), 0x5a6c1b924610aa51ull);
    EXPECT_EQ(kx::contentHash(""), 0x6e9cb0130b000e6aull);
    // The positions sit at the edges of 8-byte and 32-byte groups: 31 x 32 = 992, so 991 is the
    // last byte of the last full group and 992 the first of the eight left over.
    for (const size_t at : {size_t(0), size_t(7), size_t(8), size_t(31), size_t(32), size_t(500), size_t(991),
                            size_t(992), size_t(999)}) {
        std::string changed = text;
        // Flipping a bit always changes the byte, which writing a fixed value would not.
        changed[at] = static_cast<char>(changed[at] ^ 0x40);
        EXPECT_NE(kx::contentHash(changed), kx::contentHash(text)) << at;
        EXPECT_NE(kx::journalHash(changed), kx::journalHash(text)) << at;
    }
    // Given piece by piece, however split, the same value.
    for (const size_t first : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), size_t(999)})
        for (const size_t second : {size_t(0), size_t(5), size_t(64)}) {
            kx::ContentHasher hasher;
            hasher.add(text.substr(0, first));
            hasher.add(text.substr(first, second));
            // The start is limited because substr throws beyond the end: 999 + 64 would be 1063 in
            // a text of 1000. This piece is then empty, and adding nothing must not alter the
            // value.
            hasher.add(text.substr(std::min(text.size(), first + second)));
            EXPECT_EQ(hasher.value(), kx::contentHash(text)) << first << "+" << second;
        }
    // Zero bytes added at the end, and lanes swapped, are noticed.
    EXPECT_NE(kx::contentHash(text + std::string(32, '\0')), kx::contentHash(text));
    // The first two groups of eight bytes change places. Length and bytes stay the same, so a hash
    // that merely summed the groups would miss it.
    EXPECT_NE(kx::contentHash(text.substr(8, 8) + text.substr(0, 8) + text.substr(16)),
              kx::contentHash(text));
}

TEST(BankIdentity, NoticesAnEditedTextBlockAndAnUnreadableFile) {
    const auto folder = std::filesystem::temp_directory_path() / ("kxjournal" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto bank = folder / "bank.kxb";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is hashed.
    const auto write = [&](const std::string& bytes) { std::ofstream(bank, std::ios::binary) << bytes; };

    write("0123456789MEDIA");
    // The first 10 bytes are the text block; with the 5 of "MEDIA" the file has 15.
    const auto first = kx::bankIdentityOf(bank, 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 15);
    EXPECT_EQ(kx::bankIdentityOf(bank, 10), first);

    // Only the last byte of the text block changes and the size stays 15, so the size cannot give
    // the edit away.
    write("0123456788MEDIA");
    const auto edited = kx::bankIdentityOf(bank, 10);
    ASSERT_TRUE(edited);
    EXPECT_NE(edited->textHash, first->textHash);

    // A text block of 16 bytes cannot fit in a file of 15, so there is no identity rather than a
    // hash of what is there.
    EXPECT_FALSE(kx::bankIdentityOf(bank, 16));
    EXPECT_FALSE(kx::bankIdentityOf(folder / "missing.kxb", 1));
    std::filesystem::remove_all(folder);
}

} // namespace
