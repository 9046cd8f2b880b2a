/*
 * Checks the way from a bank's header text to files in a work folder: entries are parsed, given
 * harmless file names, checked against the bank's size and copied. Header offsets count from the
 * end of the text block, so most of the later tests build a bank as text followed by media and
 * compare the copies with slices of that media. The whole extraction runs in one call; the
 * background one copies on a thread of its own, and its results are held against those of the
 * first. Tests that look at the thread half-way set up a gate before starting it and let slices
 * through by number.
 */
#include "bank/backgroundextraction.h"
#include "bank/bankbytes.h"
#include "bank/extraction.h"
#include "bank/fileheader.h"
#include "bank/stagedfile.h"
#include "core/bank_test_support.h"
#include "support/slicegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kxtest::listTree;
using kxtest::readBytes;

// The two ends of the offset type, used to show that sums and differences of offsets do not
// overflow on the way to a refusal.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(FileHeaderTest, WalksEntriesInOrder) {
    const auto files =
        kx::parseFileHeader("<a.gif>0,100</a.gif>\r\n<b c.wav>100,250</b c.wav><d.jpg>x,7 </d.jpg>");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "a.gif");
    EXPECT_EQ(files[0].start, 0);
    EXPECT_EQ(files[0].end, 100);
    EXPECT_EQ(files[1].name, "b c.wav");
    EXPECT_EQ(files[1].start, 100);
    EXPECT_EQ(files[1].end, 250);
    // Offsets that do not convert read as 0.
    EXPECT_EQ(files[2].start, 0);
    // The value after the comma is "7 " with a blank at its end, and that is enough to make it
    // read as 0.
    EXPECT_EQ(files[2].end, 0);
}

TEST(FileHeaderTest, PeculiarWalkCases) {
    struct Case {
        std::string header;
        std::vector<std::string> names;
        std::vector<std::pair<int64_t, int64_t>> offsets;
    };
    // names and offsets run in parallel, one pair for each name. The negative start -5 comes
    // through unchanged: the walk does not judge ranges, that is left to the copying. In the last
    // row the outer value ends at the next "<" and is therefore empty, and the closing tag of the
    // inner entry is then taken for an opening one, named "/x".
    const Case cases[] = {
        {"", {}, {}},
        {"<a>12", {}, {}},                    // 5 characters or fewer: nothing
        {"<ab>1,20", {"ab"}, {{0, 0}}},       // no "<" after the value: it reads as empty
        {"no tags at all here", {}, {}},      // would loop for ever if walked on
        {"<abc def", {}, {}},                 // no ">" after the name
        {"<x>700</x>", {"x"}, {{0, 700}}},    // no comma: all of it is the end
        {"<x>5,6,7</x>", {"x"}, {{5, 0}}},    // the end is "6,7", which does not convert
        {"<x>-5,$10</x>", {"x"}, {{-5, 16}}}, // sign and "$" hex as the platform converts
        {"junk<x>1,20</x>junk<y>30,45</y>", {"x", "y"}, {{1, 20}, {30, 45}}},
        // The walk resumes inside the inner entry: it is lost, not found.
        {"<outer><x>1,20</x></outer>", {"outer", "/x"}, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        const auto files = kx::parseFileHeader(c.header);
        // A wrong count stops the test, since the loop below indexes c.names and c.offsets by the
        // number of entries found.
        ASSERT_EQ(files.size(), c.names.size()) << c.header;
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, c.names[i]) << c.header;
            EXPECT_EQ(std::make_pair(files[i].start, files[i].end), c.offsets[i]) << c.header;
        }
    }
}

// A copy is named R, the entry's number and whatever follows the last point, if that is made of
// plain characters only. "../../evil.sh" gives R4.sh, but in "a.b/../c" the last point is followed
// by "/c", so the extension is dropped whole rather than cleaned up. Upper case stays, as in
// R12.MP3.
TEST(CopyNameTest, KeepsOnlyPlainExtensions) {
    struct Case {
        int c;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {0, "picture.gif", "R0.gif"},
        {12, "Sound.File.MP3", "R12.MP3"},
        {3, "movie.my-clip_2", "R3.my-clip_2"},
        {1, "noextension", "R1"},
        {1, "trailingpoint.", "R1"},
        {2, "x./../../y", "R2"},
        {2, "a.b/../c", "R2"},
        {2, "a.b\\..\\c", "R2"},
        {4, "../../evil.sh", "R4.sh"},
        {5, "..", "R5"},
        {5, "pic.g if", "R5"},
        {6, "pic.gif\r\n", "R6"},
        {7, "pic.\xE9t\xE9", "R7"},
        {8, "", "R8"},
    };
    for (const auto& c : cases) {
        const std::string copy = kx::copyName(c.c, c.name);
        EXPECT_EQ(copy, c.expected) << c.name;
        // These hold for every row whatever its expected name: without a separator or a double
        // point, a copy name is a single path component and cannot lead out of its folder.
        EXPECT_EQ(copy.find('/'), std::string::npos);
        EXPECT_EQ(copy.find('\\'), std::string::npos);
        EXPECT_EQ(copy.find(".."), std::string::npos);
    }
}

class SegmentCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bytes vary with their position, so a copy taken from the wrong offset differs from
        // the expected slice. The bank lies outside the work folder, which keeps the listings
        // below down to what the copy wrote.
        bank = kxtest::patternBytes(4000, 7);
        kxtest::writeBytes(dir / "bank.kxb", bank);
        std::filesystem::create_directories(dir / "work");
    }
    kxtest::TempDir dir;
    std::string bank;
};

// Three rules: the start is at least 500, the claimed length at least 10, and the end is cut to
// the bank's size. The length is judged before the cut, so 3995 up to the largest offset is
// accepted and gives the 5 bytes that are left.
TEST_F(SegmentCopyTest, OffsetsAreCheckedAndClampedToTheBank) {
    struct Case {
        int64_t start, end;
        bool copied;
        int64_t from, to; // expected bytes of the bank when copied
    };
    // The extreme rows guard the arithmetic: end minus start for the smallest start and the
    // largest end does not fit into 64 bits, so a check that simply subtracted would overflow.
    const Case cases[] = {
        {500, 510, true, 500, 510},
        {1000, 3000, true, 1000, 3000},
        {3500, 5000, true, 3500, 4000}, // bank ends first: shorter copy
        {3995, kMax, true, 3995, 4000}, // huge end, never read or allocated
        {499, 1000, false, 0, 0},       // starts inside the text block area
        {500, 509, false, 0, 0},        // shorter than 10 bytes
        {1000, 900, false, 0, 0},       // end before start
        {-100, 1000, false, 0, 0},
        {kMin, kMax, false, 0, 0},
        {1000, kMin, false, 0, 0},
        {4000, 4100, false, 0, 0}, // starts at the bank's end: nothing to copy
        {kMax - 5, kMax, false, 0, 0},
        {kMax - 100, kMax, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto target = dir / "work" / "R0.bin";
        // All rows share one target, so the copy of the row before must go first, or the check
        // that no file exists would see the old one.
        std::filesystem::remove(target);
        EXPECT_EQ(kx::copyBankSegment(dir / "bank.kxb", target, c.start, c.end), c.copied)
            << c.start << "," << c.end;
        if (c.copied)
            EXPECT_EQ(readBytes(target),
                      bank.substr(static_cast<size_t>(c.from), static_cast<size_t>(c.to - c.from)));
        else
            EXPECT_FALSE(std::filesystem::exists(target)) << c.start << "," << c.end;
        EXPECT_EQ(listTree(dir / "work").size(), c.copied ? 1u : 0u) << "no temporary file left behind";
    }
}

// The three failures are a bank that does not exist, a target folder that does not exist and a
// folder given in place of the bank. The missing target folder must not be created on the way.
TEST_F(SegmentCopyTest, FailuresLeaveNoFile) {
    EXPECT_FALSE(kx::copyBankSegment(dir / "missing.kxb", dir / "work" / "R0.gif", 500, 1000));
    EXPECT_FALSE(kx::copyBankSegment(dir / "bank.kxb", dir / "nofolder" / "R0.gif", 500, 1000));
    EXPECT_FALSE(kx::copyBankSegment(dir / "work", dir / "work" / "R0.gif", 500, 1000));
    EXPECT_TRUE(listTree(dir / "work").empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "nofolder"));
}

TEST_F(SegmentCopyTest, ReplacesAnExistingTargetWhole) {
    const auto target = dir / "work" / "R0.gif";
    // The old file is much longer than the 100 bytes that replace it, so writing over it in place
    // would leave a tail behind and fail the comparison.
    kxtest::writeBytes(target, std::string(3000, 'o'));
    ASSERT_TRUE(kx::copyBankSegment(dir / "bank.kxb", target, 600, 700));
    EXPECT_EQ(readBytes(target), bank.substr(600, 100));
}

TEST_F(SegmentCopyTest, CopiesAcrossManyChunks) {
    // Neither the start at 777 nor the length falls on a chunk boundary, so the last chunk is a
    // partial one.
    const std::string big = kxtest::patternBytes(3 * kx::kCopyChunk + 12345, 9);
    kxtest::writeBytes(dir / "big.kxb", big);
    const auto target = dir / "work" / "R0.avi";
    ASSERT_TRUE(kx::copyBankSegment(dir / "big.kxb", target, 777, static_cast<int64_t>(big.size())));
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole content of both files.
    EXPECT_TRUE(readBytes(target) == big.substr(777));
}

TEST_F(SegmentCopyTest, KernelAndBufferedCopiesAgree) {
    const std::string big = kxtest::patternBytes(2 * kx::kCopyChunk + 333, 4);
    kxtest::writeBytes(dir / "big.kxb", big);
    for (const bool buffered : {false, true}) {
        const auto target = dir / "work" / (buffered ? "buffered" : "kernel");
        std::FILE* in = std::fopen((dir / "big.kxb").c_str(), "rb");
        ASSERT_NE(in, nullptr);
        {
            // Writing before and after the copied range shows that both ways of copying leave the
            // file position where the next write expects it. The scope ends the staged file before
            // its target is read.
            kx::StagedFile out(target);
            if (buffered) out.useBufferedCopy();
            ASSERT_TRUE(out.write("head:"));
            ASSERT_TRUE(out.copyFrom(in, 1000, static_cast<int64_t>(big.size()) - 2000));
            ASSERT_TRUE(out.write(":tail"));
            ASSERT_TRUE(out.commit());
        }
        {
            // A source that ends early fails the copy and leaves nothing.
            kx::StagedFile out(dir / "work" / "short");
            if (buffered) out.useBufferedCopy();
            // Only 50 bytes are left at this offset and 100 are asked for. commit() is reached
            // only if the copy claims success; otherwise the staged file goes away uncommitted at
            // the end of the scope.
            EXPECT_FALSE(out.copyFrom(in, static_cast<int64_t>(big.size()) - 50, 100) && out.commit());
        }
        std::fclose(in);
        EXPECT_TRUE(readBytes(target) == "head:" + big.substr(1000, big.size() - 2000) + ":tail") << buffered;
        EXPECT_FALSE(std::filesystem::exists(dir / "work" / "short"));
    }
    EXPECT_EQ(listTree(dir / "work"), (std::vector<std::string>{"buffered", "kernel"}));
}

// A bank whose media offsets and names come straight from header.
struct HeaderBank {
    HeaderBank(const std::string& header, const std::string& media) : header(header) {
        const std::string block =
            kxtest::bankBlock(kxtest::listsMarkup(header, "", "") + std::string(200, ' '));
        // The media begin right after the block, so an offset n in the header is byte textLength +
        // n of the bank.
        textLength = static_cast<int64_t>(block.size());
        kxtest::writeBytes(dir / "bank.kxb", block + media);
        std::filesystem::create_directories(dir / "work");
    }
    kx::ExtractionResult extract(const kx::ExtractionProgress& progress = {}) {
        // The header is handed over as it is, not read back from the bank, so a test can pass a
        // malformed one straight to the extraction.
        return kx::extractEmbeddedFiles(dir / "bank.kxb", textLength, header, dir / "work", progress);
    }
    kxtest::TempDir dir;
    std::string header;
    int64_t textLength = 0;
};

// An entry's place in the header decides its number, and its end offset is exclusive: "100,250" is
// entry 1 and copies the 150 bytes from 100 on into R1.wav. Progress is reported after each entry
// as done and total.
TEST(ExtractionTest, CopiesEveryEntryUnderItsCopyName) {
    const std::string media = kxtest::patternBytes(300, 3);
    HeaderBank bank("<pic.gif>0,100</pic.gif><snd.wav>100,250</snd.wav><clip.avi>250,300</clip.avi>", media);
    std::vector<std::pair<int, int>> progress;
    const auto result = bank.extract([&](int done, int total) { progress.emplace_back(done, total); });
    ASSERT_EQ(result.media.size(), 3u);
    EXPECT_EQ(result.copied, 3);
    EXPECT_EQ(result.media[1].name, "snd.wav");
    EXPECT_EQ(result.media[1].file, "R1.wav");
    EXPECT_EQ(readBytes(bank.dir / "work" / "R0.gif"), media.substr(0, 100));
    EXPECT_EQ(readBytes(bank.dir / "work" / "R1.wav"), media.substr(100, 150));
    EXPECT_EQ(readBytes(bank.dir / "work" / "R2.avi"), media.substr(250, 50));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(ExtractionTest, HostileHeadersNeverWriteOutsideTheWorkFolder) {
    struct Case {
        const char* label;
        std::string header;
        std::vector<std::string> expectedFiles; // in the work folder afterwards
        int copied;
    };
    // All banks here have 100 bytes of media. In the row of huge offsets, adding textLength to
    // 9223372036854775807 would pass the top of the type. The first entry starts beyond the bank
    // and is skipped, while the second is cut to the 100 bytes there are and copied.
    const Case cases[] = {
        {"traversal names",
         "<x./../../y>0,20</x./../../y><a.b/../c>20,40</a.b/../c><../../evil.sh>40,60</../../evil.sh>",
         {"R0", "R1", "R2.sh"},
         3},
        {"absolute name", "</tmp/kxbank-owned.gif>0,20<//tmp/kxbank-owned.gif>", {"R0.gif"}, 1},
        {"offsets before the media", "<a.gif>-600,-100</a.gif><b.gif>-100000,20</b.gif>", {}, 0},
        {"tiny entries", "<a.gif>0,9</a.gif><b.gif>30,30</b.gif><c.gif>40,20</c.gif>", {}, 0},
        {"past the end", "<a.gif>5000,6000</a.gif>", {}, 0},
        {"truncated media", "<a.gif>50,5000</a.gif>", {"R0.gif"}, 1},
        {"huge offsets",
         "<a.gif>9223372036854775000,9223372036854775807</a.gif><b.gif>0,9223372036854775807</b.gif>",
         {"R1.gif"},
         1},
        {"not a header", "this is not a header at all", {}, 0},
    };
    for (const auto& c : cases) {
        HeaderBank bank(c.header, kxtest::patternBytes(100, 5));
        // Taken once the bank is in place and before anything is extracted, so whatever the
        // extraction adds outside the work folder shows up as a difference.
        const auto before = listTree(bank.dir.path());
        const auto result = bank.extract();
        EXPECT_EQ(result.copied, c.copied) << c.label;
        EXPECT_EQ(listTree(bank.dir / "work"), c.expectedFiles) << c.label;
        // Nothing new anywhere but inside the work folder.
        auto after = listTree(bank.dir.path());
        std::erase_if(after, [](const std::string& p) { return p.starts_with("work/"); });
        EXPECT_EQ(after, before) << c.label;
        EXPECT_FALSE(std::filesystem::exists("/tmp/kxbank-owned.gif"));
    }
}

TEST(ExtractionTest, TruncatedMediaGiveShorterCopies) {
    const std::string media = kxtest::patternBytes(100, 8);
    HeaderBank bank("<a.gif>50,5000</a.gif>", media);
    bank.extract();
    // The claim 50 to 5000 is cut at the end of the media, 100, which leaves 50 bytes.
    EXPECT_EQ(readBytes(bank.dir / "work" / "R0.gif"), media.substr(50));
}

// The first entry claims 5 bytes, too few to copy, but it still uses up number 0. If skipped
// entries were left out, b.gif would slide to R0.gif and every later name would point at the wrong
// file. The list names R0.gif although no such file is written.
TEST(ExtractionTest, SkippedEntriesKeepTheirPairs) {
    HeaderBank bank("<a.gif>0,5</a.gif><b.gif>5,100</b.gif>", kxtest::patternBytes(100, 1));
    const auto result = bank.extract();
    ASSERT_EQ(result.media.size(), 2u);
    EXPECT_EQ(result.media[0].name, "a.gif");
    EXPECT_EQ(result.media[0].file, "R0.gif");
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(listTree(bank.dir / "work"), (std::vector<std::string>{"R1.gif"}));
}

// The limit keeps the first 2000 entries in header order and drops the rest without failing.
// Counted from 0, the last one kept is m1999. Each entry claims a single byte, so nothing is
// copied and only the count matters.
TEST(ExtractionTest, AtMost2000Entries) {
    std::string header;
    for (int i = 0; i < 2005; ++i)
        header += "<m" + std::to_string(i) + ".gif>0,1</m" + std::to_string(i) + ".gif>";
    HeaderBank bank(header, "");
    const auto result = bank.extract();
    EXPECT_EQ(result.media.size(), 2000u);
    EXPECT_EQ(result.media.back().name, "m1999.gif");
}

TEST(ExtractionTest, LeftoversAreReplacedAndLinksNeverFollowed) {
    const std::string media = kxtest::patternBytes(60, 2);
    const std::string header = "<a.gif>0,20</a.gif><b.gif>20,40</b.gif><c.gif>40,60</c.gif>";
    HeaderBank bank(header, media);
    const auto& dir = bank.dir;
    kxtest::writeBytes(dir / "work" / "R0.gif", "old leftover copy");
    // A leftover that cannot be deleted (a folder with content) is moved aside.
    kxtest::writeBytes(dir / "work" / "R1.gif" / "inside", "x");
    // A planted link must be replaced, not written through.
    kxtest::writeBytes(dir / "outside.txt", "precious");
    std::filesystem::create_symlink(dir / "outside.txt", dir / "work" / "R2.gif");

    const auto result = bank.extract();
    EXPECT_EQ(result.copied, 3);
    ASSERT_EQ(result.media.size(), 3u);
    EXPECT_EQ(readBytes(dir / "work" / result.media[0].file), media.substr(0, 20));
    EXPECT_EQ(readBytes(dir / "work" / result.media[1].file), media.substr(20, 20));
    EXPECT_EQ(readBytes(dir / "work" / result.media[2].file), media.substr(40, 20));
    // The entry gets its regular name although a folder stood in its place, so names stay
    // predictable even in a work folder with leftovers.
    EXPECT_EQ(result.media[1].file, "R1.gif");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "work" / "R2.gif"));
    EXPECT_EQ(readBytes(dir / "outside.txt"), "precious");
    // The folder moved aside keeps its content under a new name.
    int movedAside = 0;
    // R1.gif is a plain file by now, so a path that starts with it and ends in "/inside" can only
    // be the old folder under its new name.
    for (const auto& name : listTree(dir / "work"))
        if (name.starts_with("R1.gif") && name.ends_with("/inside")) ++movedAside;
    EXPECT_EQ(movedAside, 1);
}

} // namespace

TEST(ExtractionTest, EntriesOfTheSameSegmentShareOneCopy) {
    const std::string media = kxtest::patternBytes(100, 6);
    std::string header;
    for (int i = 0; i < 50; ++i)
        header += "<m" + std::to_string(i) + ".gif>0,100</m" + std::to_string(i) + ".gif>";
    HeaderBank bank(header, media);
    const auto result = bank.extract();
    // copied counts entries, not files on disk: all 50 are served although the bytes are written
    // once.
    EXPECT_EQ(result.copied, 50);
    EXPECT_EQ(readBytes(bank.dir / "work" / "R49.gif"), media);
    // One file on disk under 50 names.
    EXPECT_EQ(std::filesystem::hard_link_count(bank.dir / "work" / "R0.gif"), 50u);
}

// Two entries may claim exactly the same bytes or none in common. Anything between refuses the
// whole bank before the first file is written, so even the entries that do not overlap give no
// copy.
TEST(ExtractionTest, OverlappingSegmentsWriteNothing) {
    const std::string overlapping[] = {
        "<a.gif>0,100</a.gif><b.gif>1,100</b.gif>",
        "<a.gif>0,60</a.gif><b.gif>40,100</b.gif>",
        // Clamped to the bank, a claim past its end still overlaps the other.
        "<a.gif>0,50</a.gif><b.gif>20,99999999</b.gif>",
    };
    for (const std::string& header : overlapping) {
        HeaderBank bank(header, kxtest::patternBytes(100, 6));
        const auto result = bank.extract();
        EXPECT_TRUE(result.overlapping) << header;
        EXPECT_EQ(result.copied, 0) << header;
        EXPECT_TRUE(listTree(bank.dir / "work").empty()) << header;
        // The plan takes the size of the whole bank, text and media together, hence 100 +
        // textLength. It finds the overlap from the offsets alone, without opening a file.
        EXPECT_TRUE(kx::planExtraction(header, bank.textLength, 100 + bank.textLength).overlapping);
    }
    // Adjacent segments and repeats of one segment are fine.
    EXPECT_FALSE(kx::planExtraction("<a.gif>0,50</a.gif><b.gif>50,100</b.gif><c.gif>0,50</c.gif>", 500, 600)
                     .overlapping);
    // bytes counts each distinct segment once: 50 for a, 50 for b and nothing for c, which repeats
    // a.
    EXPECT_EQ(
        kx::planExtraction("<a.gif>0,50</a.gif><b.gif>50,100</b.gif><c.gif>0,50</c.gif>", 500, 600).bytes,
        100);
}

TEST(ExtractionTest, EntriesPastTheEndOfTheBankAreNamedAsMissing) {
    HeaderBank bank("<a.gif>0,50</a.gif><b.gif>50,5000</b.gif><c.gif>6000,7000</c.gif>",
                    kxtest::patternBytes(100, 6));
    const auto result = bank.extract();
    // b.gif is copied with the 50 bytes that exist and yet listed as missing, because part of what
    // it claims is not there. c.gif starts past the end and gives no copy. That makes two copies
    // and two missing names out of three entries.
    EXPECT_EQ(result.missing, (std::vector<std::string>{"b.gif", "c.gif"}));
    EXPECT_EQ(result.copied, 2);
}

// The free-space check needs a small file system: the child process mounts a
// 64 KiB tmpfs over the work folder in a mount namespace of its own (as root,
// or as the owner of a new user namespace), so nothing outlives it.
TEST(ExtractionTest, RefusesWhenTheWorkFolderHasNotTheSpace) {
    // The child reports through its exit code, since a failed expectation inside it would never
    // reach the parent's test result.
    enum : int { kPass = 0, kNoMount = 77, kNotRefused = 1, kWroteSomething = 2, kSmallFailed = 3 };
    HeaderBank big("<big.avi>0,200000</big.avi><again.avi>0,200000</again.avi>",
                   kxtest::patternBytes(200000, 7));
    HeaderBank small("<small.gif>0,20000</small.gif>", kxtest::patternBytes(20000, 8));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root can take a mount namespace directly; others need a new user namespace along with
        // it. Making all mounts private first keeps the small file system from spreading to the
        // parent's view. _exit leaves at once, without the exit handlers and buffered output that
        // belong to the parent.
        const bool inNamespace = unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        if (!inNamespace || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kNoMount);
        // Only the work folders are covered, so the banks written before the fork stay readable.
        // Of 65536 bytes, the large bank would need 200000 and the small one 20000.
        for (HeaderBank* bank : {&big, &small})
            if (mount("tmpfs", (bank->dir / "work").c_str(), "tmpfs", 0, "size=64k") != 0) _exit(kNoMount);
        const auto refused = big.extract();
        // The two entries share one segment: 200000 bytes are needed, not twice that.
        if (refused.spaceNeeded != 200000 || refused.copied != 0 || !refused.media.empty())
            _exit(kNotRefused);
        if (!listTree(big.dir / "work").empty()) _exit(kWroteSomething);
        const auto fits = small.extract();
        // A spaceNeeded of 0 means the extraction was not refused for space. The small bank shows
        // that the refusal above came from the size and not from the file system as such.
        if (fits.spaceNeeded != 0 || fits.copied != 1 ||
            readBytes(small.dir / "work" / "R0.gif") != kxtest::patternBytes(20000, 8))
            _exit(kSmallFailed);
        _exit(kPass);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so that case fails here instead of
    // being taken for a result.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(WEXITSTATUS(status), kPass) << "see the exit codes at the top of the test";
}

namespace {

using Entry = kx::BackgroundExtraction::Entry;
// A limit for a thread that hangs, not a delay: the waits that use it return as soon as their
// condition is met.
constexpr auto kLong = std::chrono::seconds(30);
constexpr int64_t kSlice = kx::MediaCopier::kSliceBytes;

// The bank's entries copied on the background thread into work, in order first.
std::unique_ptr<kx::BackgroundExtraction> startInBackground(HeaderBank& bank, std::vector<size_t> order = {},
                                                            std::unique_ptr<kx::BankBytes> bytes = {},
                                                            kx::BackgroundExtraction::Order then = {}) {
    if (!bytes) bytes = std::make_unique<kx::PlainBankBytes>(bank.dir / "bank.kxb");
    // The plan is made before the reader is moved into the extraction, because it needs the
    // reader's size. That size is the one the reader reports, so a caller's own reader can differ
    // from what the file on disk holds by now.
    kx::MediaPlan plan = kx::planMedia(bank.header, bank.textLength, bytes->size(), bank.dir / "work");
    // This is an expectation and not an assertion, because an assertion returns without a value
    // and so cannot stand in a function that returns one.
    EXPECT_FALSE(plan.refused());
    return std::make_unique<kx::BackgroundExtraction>(std::move(bytes), std::move(plan), bank.dir / "work",
                                                      order, std::move(then));
}

// Entries m0.gif .. m5.gif of 100 bytes each, one after the other.
std::string sixEntries() {
    // Entry 2, for example, reads "<m2.gif>200,300</m2.gif>". The segments touch but do not
    // overlap, which the plan would refuse.
    std::string header;
    for (int i = 0; i < 6; ++i)
        header += "<m" + std::to_string(i) + ".gif>" + std::to_string(i * 100) + "," +
                  std::to_string(i * 100 + 100) + "</m" + std::to_string(i) + ".gif>";
    return header;
}

// Name, size and link count of every file in folder.
std::vector<std::string> filesOf(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const std::string& name : listTree(folder)) {
        const auto path = folder / name;
        // The content goes in as a hash to keep the lines short. Such hashes are comparable only
        // within one run of the program, which is enough here, as both folders are listed by the
        // same test.
        files.push_back(name + " " + std::to_string(std::filesystem::file_size(path)) + " x" +
                        std::to_string(std::filesystem::hard_link_count(path)) + " " +
                        std::to_string(std::hash<std::string>{}(readBytes(path))));
    }
    return files;
}

} // namespace

TEST(BackgroundExtractionTest, WritesWhatTheWholeExtractionWritesInAnyOrder) {
    // Slices of a large entry, entries sharing a segment, one skipped, one cut short.
    const std::string media = kxtest::patternBytes(size_t(2 * kSlice + 500), 7);
    // big.avi spans exactly two slices, from 100 to two slices plus 100. cut.gif claims 450 bytes,
    // of which the media hold the last 50. skip.wav lies within a.gif's segment, but with 3 bytes
    // it is not copied and so does not count as an overlap. Of six entries, five are copied.
    const std::string big = std::to_string(2 * kSlice + 100);
    const std::string header = "<a.gif>0,100</a.gif><big.avi>100," + big +
                               "</big.avi><same.gif>0,100</same.gif>"
                               "<skip.wav>5,8</skip.wav><last.jpg>" +
                               big + "," + std::to_string(2 * kSlice + 400) + "</last.jpg><cut.gif>" +
                               std::to_string(2 * kSlice + 450) + "," + std::to_string(2 * kSlice + 900) +
                               "</cut.gif>";
    HeaderBank whole(header, media);
    const kx::ExtractionResult expected = whole.extract();
    ASSERT_EQ(expected.copied, 5);

    // The order only says what comes first: entries it leaves out are copied after it. The third
    // order takes same.gif before a.gif, so the sharing must work whichever of the two comes
    // first. The last one repeats 5 and names 9, which does not exist, and neither may do harm.
    for (const std::vector<size_t>& order :
         {std::vector<size_t>{}, {5, 2, 1}, {2, 0}, {4, 3, 2, 1, 0, 5, 9}}) {
        HeaderBank bank(header, media);
        const auto extraction = startInBackground(bank, order);
        ASSERT_TRUE(extraction->waitUntilDone(kLong));
        EXPECT_EQ(extraction->copied(), 5);
        EXPECT_EQ(extraction->entry(3), Entry::skipped);
        EXPECT_EQ(extraction->entry(5), Entry::copied) << "a shorter copy, as the whole extraction gives";
        EXPECT_EQ(filesOf(bank.dir / "work"), filesOf(whole.dir / "work")) << order.size();
    }
}

TEST(BackgroundExtractionTest, AnEntryAPageAsksForIsTakenNext) {
    HeaderBank bank(sixEntries(), kxtest::patternBytes(600, 2));
    // The gate has to stand before the extraction starts, or the thread could run through entries
    // before anyone holds it.
    kxtest::SliceGate gate;
    const auto extraction = startInBackground(bank, {1});
    ASSERT_TRUE(gate.heldAfter(0)); // at the first entry of the order
    // A wait of zero cannot be met yet and returns false, but it still leaves its request behind:
    // 4 and 3 now go before the rest.
    EXPECT_FALSE(extraction->waitFor(std::vector<size_t>{4, 3}, std::chrono::milliseconds(0)));
    // Each entry is 100 bytes and so a single slice. Three slices are entry 1, which was already
    // taken up, and then 4 and 3 as asked for.
    gate.allow(3);
    ASSERT_TRUE(gate.heldAfter(3));
    EXPECT_EQ(extraction->entry(1), Entry::copied);
    EXPECT_EQ(extraction->entry(4), Entry::copied);
    EXPECT_EQ(extraction->entry(3), Entry::copied);
    for (const size_t waiting : {0, 2, 5})
        EXPECT_EQ(extraction->entry(waiting), Entry::waiting) << waiting;
    // Of these three, 1 and 3 are finished and 0 still waits.
    EXPECT_EQ(extraction->settledAmong(std::vector<size_t>{0, 1, 3}), 2u);
    // Asked for while already copied: nothing to wait for.
    EXPECT_TRUE(extraction->waitFor(std::vector<size_t>{4}, std::chrono::milliseconds(0)));
    gate.open();
    EXPECT_TRUE(extraction->waitFor(std::vector<size_t>{5}, kLong));
    ASSERT_TRUE(extraction->waitUntilDone(kLong));
    EXPECT_EQ(extraction->copied(), 6);
}

TEST(BackgroundExtractionTest, TheLaterOrderIsWorkedOutOnTheCopyingThreadOnceTheFirstEntriesAreOut) {
    HeaderBank bank(sixEntries(), kxtest::patternBytes(600, 3));
    kxtest::SliceGate gate;
    // Both are written on the copying thread and read here, so they have to be atomic.
    std::atomic<int> worked{0};
    std::atomic<bool> onThisThread{false};
    const auto caller = std::this_thread::get_id();
    const auto extraction = startInBackground(bank, {1}, {}, [&] {
        ++worked;
        onThisThread = std::this_thread::get_id() == caller;
        // The repeated 5 and the 42, which is no entry, must be passed over without a second copy
        // or a failure.
        return std::vector<size_t>{5, 0, 5, 42};
    });
    ASSERT_TRUE(gate.heldAfter(0)); // at the first entry
    EXPECT_EQ(worked, 0) << "the first entries are not held back by the rest of the order";
    // A page asks meanwhile: taken before the later order.
    EXPECT_FALSE(extraction->waitFor(std::vector<size_t>{3}, std::chrono::milliseconds(0)));
    // These two slices are entry 1, already under way, and entry 3, asked for meanwhile. The next
    // two are 5 and 0 from the later order, which leaves 2 and 4 waiting.
    gate.allow(2);
    ASSERT_TRUE(gate.heldAfter(2));
    EXPECT_EQ(extraction->entry(1), Entry::copied);
    EXPECT_EQ(extraction->entry(3), Entry::copied);
    gate.allow(2);
    ASSERT_TRUE(gate.heldAfter(4));
    EXPECT_EQ(worked, 1);
    EXPECT_FALSE(onThisThread);
    EXPECT_EQ(extraction->entry(5), Entry::copied);
    EXPECT_EQ(extraction->entry(0), Entry::copied);
    EXPECT_EQ(extraction->entry(2), Entry::waiting);
    EXPECT_EQ(extraction->entry(4), Entry::waiting);
    gate.open();
    ASSERT_TRUE(extraction->waitUntilDone(kLong));
    EXPECT_EQ(extraction->copied(), 6);
    EXPECT_EQ(worked, 1);
}

TEST(BackgroundExtractionTest, StoppingMidCopyLeavesNoHalfFileAndEndsTheWaits) {
    // The large entry takes three slices, so after one of them its copy is certain to be
    // unfinished when stop() comes.
    const std::string media = kxtest::patternBytes(size_t(3 * kSlice + 100), 4);
    HeaderBank bank("<big.avi>0," + std::to_string(3 * kSlice) + "</big.avi><small.gif>" +
                        std::to_string(3 * kSlice) + "," + std::to_string(3 * kSlice + 100) + "</small.gif>",
                    media);
    kxtest::SliceGate gate;
    const auto extraction = startInBackground(bank);
    gate.allow(1);
    ASSERT_TRUE(gate.heldAfter(1)); // one slice of the large copy written
    EXPECT_EQ(listTree(bank.dir / "work").size(), 1u) << "the staged copy under way";
    extraction->stop();
    // This is checked straight after stop(), so stop() may return only once the thread has let go
    // of its staged file and that file is gone.
    EXPECT_TRUE(listTree(bank.dir / "work").empty());
    // done() says that no more work will happen, not that it succeeded: both entries still read as
    // waiting.
    EXPECT_TRUE(extraction->done());
    EXPECT_EQ(extraction->entry(0), Entry::waiting);
    EXPECT_EQ(extraction->entry(1), Entry::waiting);
    // A page waiting now would wait for ever: the wait ends at once, unsatisfied.
    EXPECT_FALSE(extraction->waitFor(std::vector<size_t>{1}, kLong));
    extraction->stop(); // twice is harmless
}

TEST(BackgroundExtractionTest, BytesGoneFromUnderTheCopyFailTheirEntriesAndTheRestGoOn) {
    const std::string media = kxtest::patternBytes(300, 5);
    HeaderBank bank("<a.gif>0,100</a.gif><b.wav>100,250</b.wav><c.avi>250,300</c.avi>", media);
    // The reader opens the whole bank; then the disc loses its end.
    auto bytes = std::make_unique<kx::PlainBankBytes>(bank.dir / "bank.kxb");
    // 150 bytes of media remain. a.gif, 0 to 100, is whole, b.wav has 50 of its 150 bytes left and
    // c.avi has none. The reader was opened before the cut, so the plan still admits all three and
    // the loss shows only while copying.
    std::filesystem::resize_file(bank.dir / "bank.kxb", static_cast<uintmax_t>(bank.textLength + 150));
    // The two entries that will fail come first, so a.gif being copied shows that a failure does
    // not end the thread's work.
    const auto extraction = startInBackground(bank, {2, 1, 0}, std::move(bytes));
    ASSERT_TRUE(extraction->waitUntilDone(kLong));
    EXPECT_EQ(extraction->entry(0), Entry::copied);
    EXPECT_EQ(extraction->entry(1), Entry::failed);
    EXPECT_EQ(extraction->entry(2), Entry::failed);
    // A failed entry leaves no file behind, not even the 50 bytes of b.wav that could still be
    // read.
    EXPECT_EQ(listTree(bank.dir / "work"), std::vector<std::string>{"R0.gif"});
    EXPECT_EQ(readBytes(bank.dir / "work" / "R0.gif"), media.substr(0, 100));
}
