// Sealed banks: the envelope round trip through the bank reader and
// extraction, and every way a sealed bank can be wrong.
#include "bank/bankbytes.h"
#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "core/bank_test_support.h"
#include "seal/openbank.h"
#include "seal/sealedbank.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kx::seal::SealedBank;
using kx::seal::SealError;
using kxtest::listTree;
using kxtest::readBytes;
using kxtest::writeBytes;

constexpr std::string_view kPassword = "Exam Day 7";

// A bank whose media lie across several 4 KiB chunks, listed out of order and
// with two entries naming the same bytes.
std::string mediaBank() {
    const std::string a = kxtest::patternBytes(5000, 1), b = kxtest::patternBytes(3000, 2);
    const std::string header = "<b.wav>5000,8000</b.wav><a.gif>0,5000</a.gif><again.gif>0,5000</again.gif>";
    const std::string markup = kxtest::listsMarkup(
        header, "<version>1</version>", "<questionFile0>a page that is long enough</questionFile0>");
    return kxtest::bankBlock(markup) + a + b;
}

// The same with a 64 KiB file at its end: its last chunks lie beyond what
// the reader decrypts ahead (at most eight chunks), so bytes altered there
// after the lists were read are met by the extraction, whatever the read-ahead
// thread had done by then.
std::string longMediaBank() {
    const std::string a = kxtest::patternBytes(5000, 1), b = kxtest::patternBytes(3000, 2),
                      c = kxtest::patternBytes(65536, 3);
    const std::string header =
        "<b.wav>5000,8000</b.wav><a.gif>0,5000</a.gif><again.gif>0,5000</again.gif><c.bin>8000,73536</c.bin>";
    const std::string markup = kxtest::listsMarkup(
        header, "<version>1</version>", "<questionFile0>a page that is long enough</questionFile0>");
    return kxtest::bankBlock(markup) + a + b + c;
}

std::string sealed(std::string_view bank, const kx::seal::SealParams& params = kx::seal::kFastParams,
                   std::string_view password = kPassword) {
    SealError error = SealError::none;
    auto bytes = kx::seal::sealBankBytes(bank, password, params, std::nullopt, &error);
    EXPECT_TRUE(bytes) << kx::seal::describe(error);
    return bytes.value_or("");
}

// What extraction left in the work folder: every file's name and bytes.
std::vector<std::pair<std::string, std::string>> folderContents(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& name : listTree(folder))
        files.emplace_back(name, readBytes(folder / name));
    return files;
}

class SealedBankTest : public ::testing::Test {
protected:
    std::filesystem::path put(const std::string& name, std::string_view bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }
    kxtest::TempDir dir;
};

TEST_F(SealedBankTest, ExtractsExactlyWhatThePlainBankExtracts) {
    const std::string bank = mediaBank();
    const auto plainPath = put("plain.kxb", bank);
    const auto sealedPath = put("sealed.kxb", sealed(bank));
    EXPECT_TRUE(kx::seal::isSealedBankFile(sealedPath));
    EXPECT_FALSE(kx::seal::isSealedBankFile(plainPath));
    // Nothing of the bank is readable in the envelope.
    EXPECT_EQ(readBytes(sealedPath).find(bank.substr(bank.size() - 64)), std::string::npos);

    auto opened = SealedBank::open(sealedPath, kPassword);
    ASSERT_TRUE(opened.bank) << kx::seal::describe(opened.error);
    SealedBank& sealedBank = *opened.bank;
    EXPECT_EQ(sealedBank.size(), static_cast<int64_t>(bank.size()));
    const auto length = kx::readBankTextLength(sealedBank);
    ASSERT_EQ(length, kx::readBankTextLength(plainPath));
    const auto lists = kx::readBankLists(sealedBank, *length);
    ASSERT_TRUE(lists);
    const auto plainLists = kx::readBankLists(plainPath, *length);
    EXPECT_EQ(lists->fileHeader, plainLists->fileHeader);
    EXPECT_EQ(lists->testList, plainLists->testList);
    EXPECT_EQ(lists->questionFileList, plainLists->questionFileList);

    std::filesystem::create_directories(dir / "plainwork");
    std::filesystem::create_directories(dir / "sealedwork");
    const auto fromPlain = kx::extractEmbeddedFiles(plainPath, *length, lists->fileHeader, dir / "plainwork");
    const auto fromSealed =
        kx::extractEmbeddedFiles(sealedBank, *length, lists->fileHeader, dir / "sealedwork");
    EXPECT_EQ(fromSealed.copied, 3);
    EXPECT_FALSE(fromSealed.damaged);
    ASSERT_EQ(fromSealed.media.size(), fromPlain.media.size());
    for (size_t i = 0; i < fromPlain.media.size(); ++i)
        EXPECT_EQ(fromSealed.media[i].file, fromPlain.media[i].file);
    EXPECT_EQ(folderContents(dir / "sealedwork"), folderContents(dir / "plainwork"));
    EXPECT_EQ(readBytes(dir / "sealedwork" / "R1.gif"), bank.substr(*length, 5000));

    // Reading backwards through the stream starts it again and still agrees.
    const auto early = sealedBank.head(*length + 100);
    ASSERT_TRUE(early);
    EXPECT_EQ(*early, bank.substr(0, *length + 100));
    EXPECT_TRUE(sealedBank.intact());
}

TEST_F(SealedBankTest, RoundTripsEverySizeAroundTheChunkEdges) {
    for (const size_t size :
         {size_t(1), size_t(499), size_t(4095), size_t(4096), size_t(4097), size_t(12288)}) {
        const std::string bank = kxtest::patternBytes(size, static_cast<unsigned>(size));
        const auto path = put("b.kxb", sealed(bank));
        EXPECT_EQ(std::filesystem::file_size(path), 144 + size + (size + 4095) / 4096 * 17) << size;
        ASSERT_EQ(kx::seal::unsealBankFile(path, dir / "back.kxb", kPassword), SealError::none) << size;
        EXPECT_EQ(readBytes(dir / "back.kxb"), bank) << size;
    }
}

// Chunks are decrypted ahead on a second thread while extraction writes; a
// read that goes back starts the stream again. Whatever the order, the bytes
// are the bank's, and a bank dropped while its read-ahead waits ends cleanly.
TEST_F(SealedBankTest, ReadsInAnyOrderGiveTheBanksBytes) {
    const std::string bank = kxtest::patternBytes(20 * 4096 + 123, 7); // 21 chunks of 4 KiB
    const auto path = put("b.kxb", sealed(bank));
    struct Range {
        int64_t offset, length;
    };
    const std::vector<Range> ranges = {{0, 10},
                                       {4090, 20},
                                       {5 * 4096, 4096},
                                       {4096, 1}, // forwards, across an edge
                                       {3 * 4096 - 1, 2},
                                       {0, 4096 * 3},
                                       {20 * 4096, 123},
                                       {19 * 4096 + 5, 100}, // back, then the end
                                       {0, static_cast<int64_t>(bank.size())},
                                       {10 * 4096 + 7, 3 * 4096 + 11}};
    auto opened = SealedBank::open(path, kPassword);
    ASSERT_TRUE(opened.bank);
    for (const Range& r : ranges) {
        std::string got;
        EXPECT_TRUE(opened.bank->read(r.offset, r.length, [&](std::string_view piece) {
            got += piece;
            return true;
        })) << r.offset;
        EXPECT_EQ(got, bank.substr(static_cast<size_t>(r.offset), static_cast<size_t>(r.length))) << r.offset;
    }
    EXPECT_FALSE(
        opened.bank->read(static_cast<int64_t>(bank.size()) - 1, 2, [](std::string_view) { return true; }));
    EXPECT_TRUE(opened.bank->intact());

    // A sink that gives up stops the read, and the next read still works.
    EXPECT_FALSE(opened.bank->read(0, 9000, [](std::string_view) { return false; }));
    EXPECT_EQ(opened.bank->head(4100), bank.substr(0, 4100));

    // Dropped with the read-ahead running (its queue full) and right after it started.
    for (const int64_t at : {int64_t{0}, int64_t{8 * 4096}}) {
        auto again = SealedBank::open(path, kPassword);
        ASSERT_TRUE(again.bank);
        EXPECT_TRUE(again.bank->read(at, 1, [](std::string_view) { return true; }));
    }
}

TEST_F(SealedBankTest, WrongOrEmptyPasswordOpensNothing) {
    const auto path = put("b.kxb", sealed(mediaBank()));
    for (const std::string_view password : {"exam day 7", "Exam Day 7 ", "x"})
        EXPECT_EQ(SealedBank::open(path, password).error, SealError::wrongPassword) << password;
    EXPECT_EQ(SealedBank::open(path, "").error, SealError::emptyPassword);
    EXPECT_EQ(kx::seal::unsealBankFile(path, dir / "out.kxb", "wrong"), SealError::wrongPassword);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.kxb"));
    EXPECT_EQ(SealedBank::open(dir / "missing.kxb", kPassword).error, SealError::unreadable);
    EXPECT_EQ(SealedBank::open(put("plain.kxb", mediaBank()), kPassword).error, SealError::notSealed);
}

// Every single byte flipped and every shorter length: refused at opening, so
// extraction never starts and nothing reaches the work folder.
TEST_F(SealedBankTest, EveryFlippedByteAndEveryCutIsRefused) {
    const std::string bank = mediaBank();
    const std::string good = sealed(bank);
    std::filesystem::create_directories(dir / "work");
    const auto tryOpen = [&](std::string bytes, const std::string& what) {
        // From memory: thousands of files on disk would only measure the disk.
        auto opened = SealedBank::open(fmemopen(bytes.data(), bytes.size(), "rb"), kPassword);
        if (opened.bank) {
            // It must not happen; if it does, show what extraction would do.
            const auto length = kx::readBankTextLength(*opened.bank).value_or(500);
            const auto lists = kx::readBankLists(*opened.bank, length);
            kx::extractEmbeddedFiles(*opened.bank, length, lists ? lists->fileHeader : "", dir / "work");
            ADD_FAILURE() << what << " opened";
        }
        EXPECT_NE(opened.error, SealError::none) << what;
        ASSERT_TRUE(listTree(dir / "work").empty()) << what;
    };
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bytes = good;
        bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
        tryOpen(bytes, "byte " + std::to_string(i) + " flipped");
    }
    for (size_t cut = 0; cut < good.size(); ++cut)
        tryOpen(good.substr(0, cut), "cut at " + std::to_string(cut));
    tryOpen(good + "x", "one byte added");
    // The untouched bank still opens, so the refusals above are the damage's doing.
    EXPECT_TRUE(SealedBank::open(put("b.kxb", good), kPassword).bank);
}

TEST_F(SealedBankTest, ParametersOutOfRangeAreRefusedBeforeAnyKeyIsDerived) {
    const std::string good = sealed(mediaBank());
    const auto le = [](uint64_t value, size_t width) {
        std::string bytes(width, '\0');
        for (size_t i = 0; i < width; ++i, value >>= 8)
            bytes[i] = static_cast<char>(value & 0xFF);
        return bytes;
    };
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
        SealError expected;
    };
    const Case cases[] = {
        {"version 2", 8, le(2, 2), SealError::unsupportedVersion},
        {"version 0", 8, le(0, 2), SealError::unsupportedVersion},
        {"unknown flag", 10, le(2, 2), SealError::outOfRange},
        {"chunk below 4 KiB", 12, le(1024, 4), SealError::outOfRange},
        {"chunk above 16 MiB", 12, le(32u << 20, 4), SealError::outOfRange},
        {"chunk of 0", 12, le(0, 4), SealError::outOfRange},
        {"empty bank", 16, le(0, 8), SealError::outOfRange},
        {"bank past the limit", 16, le(uint64_t(1) << 41, 8), SealError::outOfRange},
        {"bank of 2^64 - 1", 16, le(~uint64_t(0), 8), SealError::outOfRange},
        {"opslimit 0", 24, le(0, 8), SealError::outOfRange},
        {"opslimit 9", 24, le(9, 8), SealError::outOfRange},
        {"opslimit huge", 24, le(~uint64_t(0), 8), SealError::outOfRange},
        {"memlimit 4 KiB", 32, le(4096, 8), SealError::outOfRange},
        {"memlimit 2 GiB", 32, le(uint64_t(2) << 30, 8), SealError::outOfRange},
        // In range but not what the file's size says.
        {"bank longer than the file", 16, le(20000, 8), SealError::truncated},
        {"bank shorter than the file", 16, le(100, 8), SealError::damaged},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        const auto path = put("b.kxb", bytes);
        EXPECT_EQ(SealedBank::open(path, kPassword).error, c.expected) << c.what;
        SealError error = SealError::none;
        EXPECT_FALSE(
            kx::seal::readEnvelopeInfo(bytes.substr(0, 144), static_cast<int64_t>(bytes.size()), &error))
            << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
    }
    // The sealer keeps to the same bounds.
    for (const kx::seal::SealParams params :
         {kx::seal::SealParams{0, 8192, 4096}, kx::seal::SealParams{1, 4096, 4096},
          kx::seal::SealParams{1, 8192, 1 << 25}}) {
        SealError error = SealError::none;
        EXPECT_FALSE(kx::seal::sealBankBytes(mediaBank(), kPassword, params, std::nullopt, &error));
        EXPECT_EQ(error, SealError::outOfRange);
    }
}

TEST_F(SealedBankTest, HeaderTellsItsParametersAndResultsKey) {
    kx::seal::PublicKey key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(i + 1);
    const kx::seal::SealParams params{2, 16384, 8192};
    const auto bytes = kx::seal::sealBankBytes(mediaBank(), kPassword, params, key);
    ASSERT_TRUE(bytes);
    const auto info =
        kx::seal::readEnvelopeInfo(bytes->substr(0, 144), static_cast<int64_t>(bytes->size()), nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 1);
    EXPECT_EQ(info->params, params);
    EXPECT_EQ(info->plainSize, static_cast<int64_t>(mediaBank().size()));
    EXPECT_EQ(info->resultsKey, key);
    auto opened = SealedBank::open(put("b.kxb", *bytes), kPassword);
    ASSERT_TRUE(opened.bank);
    EXPECT_EQ(opened.bank->resultsKey(), key);
    // Sealed twice, the same bank gives different bytes (a fresh salt and stream header).
    EXPECT_NE(*kx::seal::sealBankBytes(mediaBank(), kPassword, params, key), *bytes);
}

// The file changed between opening and extraction: extraction stops at the
// altered chunk and takes back everything it had written.
TEST_F(SealedBankTest, AlteredAfterOpeningLeavesTheWorkFolderEmpty) {
    const std::string bank = longMediaBank();
    const std::string good = sealed(bank);
    const auto alterations =
        std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>>{
            {"last chunk flipped",
             [&](const std::filesystem::path& path) {
                 // Flipped, not overwritten: a byte that already held the value would stay.
                 std::FILE* f = std::fopen(path.c_str(), "r+b");
                 std::fseek(f, -5, SEEK_END);
                 const int byte = std::fgetc(f);
                 std::fseek(f, -5, SEEK_END);
                 std::fputc(byte ^ 0x55, f);
                 std::fclose(f);
             }},
            {"cut short",
             [&](const std::filesystem::path& path) {
                 std::filesystem::resize_file(path, good.size() - 100);
             }},
        };
    for (const auto& [what, alter] : alterations) {
        const auto path = put("b.kxb", good);
        auto opened = SealedBank::open(path, kPassword);
        ASSERT_TRUE(opened.bank) << what;
        const auto length = kx::readBankTextLength(*opened.bank);
        const auto lists = kx::readBankLists(*opened.bank, *length);
        ASSERT_TRUE(lists) << what;
        alter(path); // in place: the open file sees it
        std::filesystem::remove_all(dir / "work");
        std::filesystem::create_directories(dir / "work");
        int progressCalls = 0;
        const auto result = kx::extractEmbeddedFiles(*opened.bank, *length, lists->fileHeader, dir / "work",
                                                     [&](int, int) { ++progressCalls; });
        EXPECT_TRUE(result.damaged) << what;
        EXPECT_TRUE(result.media.empty()) << what;
        EXPECT_EQ(result.copied, 0) << what;
        EXPECT_GE(progressCalls, 1) << what << ": the first file was written before the damage was met";
        EXPECT_TRUE(listTree(dir / "work").empty()) << what;
        EXPECT_FALSE(opened.bank->intact()) << what;
        EXPECT_FALSE(opened.bank->head(*length + 10)) << what;
    }
}

TEST_F(SealedBankTest, PlainBytesReadAsTheFileDoes) {
    const std::string bank = mediaBank();
    const auto path = put("plain.kxb", bank);
    kx::PlainBankBytes plain(path);
    ASSERT_TRUE(plain.isOpen());
    EXPECT_EQ(plain.size(), static_cast<int64_t>(bank.size()));
    EXPECT_EQ(plain.head(600), bank.substr(0, 600));
    EXPECT_EQ(plain.head(int64_t(1) << 40), bank);
    EXPECT_EQ(kx::readBankTextLength(plain), kx::readBankTextLength(path));
    kx::PlainBankBytes missing(dir / "none.kxb");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.head(10));
}

} // namespace

namespace {

// The player's road: one call opens either kind, then the same reader and
// extraction serve both.
TEST_F(SealedBankTest, OpenBankServesPlainAndSealedAlike) {
    const std::string bank = mediaBank();
    const auto plainPath = put("plain.kxb", bank);
    const auto sealedPath = put("sealed.kxb", sealed(bank));

    const auto plain = kx::seal::openBank(plainPath, std::nullopt);
    ASSERT_TRUE(plain.bytes);
    EXPECT_FALSE(plain.sealed);
    EXPECT_FALSE(plain.resultsKey);

    const auto asked = kx::seal::openBank(sealedPath, std::nullopt);
    EXPECT_TRUE(asked.sealed && asked.passwordNeeded && !asked.bytes);
    const auto wrong = kx::seal::openBank(sealedPath, "nope");
    EXPECT_TRUE(wrong.sealed && !wrong.bytes);
    EXPECT_EQ(wrong.error, SealError::wrongPassword);
    const auto right = kx::seal::openBank(sealedPath, kPassword);
    ASSERT_TRUE(right.bytes) << kx::seal::describe(right.error);

    for (const auto* opened : {&plain, &right}) {
        const std::string work = opened->sealed ? "sealedwork" : "plainwork";
        std::filesystem::create_directories(dir / work);
        const auto length = kx::readBankTextLength(*opened->bytes);
        ASSERT_TRUE(length);
        const auto lists = kx::readBankLists(*opened->bytes, *length);
        ASSERT_TRUE(lists);
        EXPECT_FALSE(kx::planExtraction(lists->fileHeader, *length, opened->bytes->size()).overlapping);
        const auto result = kx::extractEmbeddedFiles(*opened->bytes, *length, lists->fileHeader, dir / work);
        EXPECT_EQ(result.copied, 3) << work;
    }
    EXPECT_EQ(folderContents(dir / "sealedwork"), folderContents(dir / "plainwork"));
    EXPECT_EQ(kx::seal::openBank(dir / "none.kxb", std::nullopt).error, SealError::unreadable);
}

} // namespace
