/*
 * Checks how files are read and written by kind: the extension selects a kind number, .txt stays
 * plain text, and the others are scrambled on disk and restored on reading. The remaining tests
 * are about atomic replacement. Whatever goes wrong, be it a folder in the way, a producer that
 * gives up, missing permission or a write cut short, the old file must keep its bytes, no
 * temporary may stay behind, and the result must carry the matching error code.
 */
#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kx;
namespace fs = std::filesystem;

TEST(FileKindOf, GoesByTheLowerCasedExtension) {
    // Only the last extension of the last path component counts, so "a.kxb.bak" and "old.kxr/file"
    // are 0, the kind for unknown extensions. A bare ".txt" still counts as text, although
    // std::filesystem would report no extension for it.
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"a.kxl", 1},     {"a.KXS", 2},        {"x/y/bank.kxb", 3}, {"r.Kxr", 4},     {"English.kxc", 5},
        {"n.txt", -1},    {"N.TXT", -1},       {".txt", -1},        {"a.doc", 0},     {"noext", 0},
        {"a.kxb.bak", 0}, {"old.kxr/file", 0}, {"a.tar.kxb", 3},    {"trailing.", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileKindOf(c.name), c.kind) << c.name;
}

TEST(DecodeKxBytes, StopsAtTheFirstZeroByte) {
    // The lengths are given explicitly because a plain literal would end at its zero byte. The cut
    // applies to the stored bytes, so garbage after a scrambled block does no harm, while a zero
    // in front leaves nothing.
    EXPECT_EQ(decodeKxBytes(std::string("plain\0rest", 10), kPlainKind), "plain");
    const std::string block = scrambleText("<a>1</a>", 3);
    EXPECT_EQ(decodeKxBytes(block + std::string("\0garbage", 8), 3), "<a>1</a>");
    EXPECT_EQ(decodeKxBytes(std::string("\0", 1) + block, 3), "");
}

class KxFileTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("kxfile-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test may have taken write permission from the folder, and remove_all could not empty
        // it without getting that back first.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    static std::string rawBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void putBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Nothing but the named files: no temporary left behind.
    size_t entryCount() const {
        // Only the top level is counted, which is enough to notice a temporary file left beside
        // the target.
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

TEST_F(KxFileTest, ScrambledFilesRoundTripByExtension) {
    const std::string text = "<fileHeader>\xE9t\xE9\r\n\t</fileHeader><n>5</n>";
    for (const char* name : {"bank.kxb", "BANK2.KXB", "res.kxr", "lang.kxc", "other.bin", "x.kxl", "y.kxs"}) {
        const fs::path file = dir / name;
        ASSERT_TRUE(writeKxFile(text, file)) << name;
        const std::string raw = rawBytes(file);
        // Scrambling adds a fixed number of bytes whatever the kind. The tag name must not be
        // findable in the raw bytes, and unscrambling takes the kind that belongs to the
        // extension.
        EXPECT_EQ(raw.size(), text.size() + kScrambleOverhead) << name;
        EXPECT_EQ(raw.find("fileHeader"), std::string::npos) << name;
        EXPECT_EQ(unscrambleText(raw, fileKindOf(file)), text) << name;
        EXPECT_EQ(readKxFile(file), text) << name;
    }
    EXPECT_EQ(entryCount(), 7u);
}

TEST_F(KxFileTest, TxtFilesArePlain) {
    ASSERT_TRUE(writeKxFile("xx", dir / "a.txt"));
    EXPECT_EQ(rawBytes(dir / "a.txt"), "xx");
    // Eight characters, the zero byte and five more make 14; reading stops at the zero.
    putBytes(dir / "b.TXT", std::string("<a>1</a>\0after", 14));
    EXPECT_EQ(readKxFile(dir / "b.TXT"), "<a>1</a>");
}

TEST_F(KxFileTest, ReadingMissingOrEmptyFileGivesEmptyText) {
    EXPECT_EQ(readKxFile(dir / "missing.kxb"), "");
    putBytes(dir / "empty.kxr", "");
    EXPECT_EQ(readKxFile(dir / "empty.kxr"), "");
}

TEST_F(KxFileTest, WritingReplacesTheWholeOldFile) {
    const fs::path file = dir / "notes.txt";
    // The old content is much longer than the new, so leftovers of it would show. The mode 0600
    // set next must carry over to the replacement.
    putBytes(file, std::string(5000, 'o'));
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(writeKxFile("new", file));
    EXPECT_EQ(rawBytes(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entryCount(), 1u);

    ASSERT_TRUE(writeKxFile("<a>2</a>", dir / "r.kxr"));
    ASSERT_TRUE(writeKxFile("<a>3</a>", dir / "r.kxr"));
    EXPECT_EQ(readKxFile(dir / "r.kxr"), "<a>3</a>");
}

TEST_F(KxFileTest, TargetThatIsAFolderFailsWithoutLeftovers) {
    fs::create_directory(dir / "taken.kxr");
    // The file inside makes the folder non-empty and shows that its contents survive the failed
    // write.
    putBytes(dir / "taken.kxr" / "inside", "keep");
    const WriteResult written = writeKxFile("<a>1</a>", dir / "taken.kxr");
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error, std::errc::is_a_directory);
    EXPECT_EQ(written.reason(), std::strerror(EISDIR));
    EXPECT_TRUE(fs::is_directory(dir / "taken.kxr"));
    EXPECT_EQ(rawBytes(dir / "taken.kxr" / "inside"), "keep");
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(KxFileTest, PiecesMakeOneFileAndAFailedPieceKeepsTheOldOne) {
    const fs::path file = dir / "journal.kxj";
    ASSERT_TRUE(writeFileAtomically(file, [](const kx::PieceWriter& write) {
        // The calls are chained with &&, so an empty piece must report success or the pieces after
        // it would not be written.
        return write("first ") && write("") && write(std::string(300000, 's')) && write(" last");
    }));
    EXPECT_EQ(rawBytes(file), "first " + std::string(300000, 's') + " last");

    // A producer that gives up half way (or a write that fails) leaves the old file alone.
    const WriteResult givenUp = writeFileAtomically(
        file, [](const kx::PieceWriter& write) { return write(std::string(100000, 'x')) && false; });
    // The producer wrote its piece successfully and then returned false, so there is no system
    // error to pass on and the result is operation_canceled.
    EXPECT_FALSE(givenUp);
    EXPECT_EQ(givenUp.error, std::errc::operation_canceled);
    EXPECT_EQ(rawBytes(file), "first " + std::string(300000, 's') + " last");
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(KxFileTest, MissingFolderFailsWithItsReason) {
    EXPECT_EQ(writeKxFile("x", dir / "no" / "such.txt").error, std::errc::no_such_file_or_directory);
    // An empty path is refused as an invalid argument, unlike a path whose folder is missing.
    EXPECT_EQ(writeFileAtomically("x", "").error, std::errc::invalid_argument);
    const WriteResult written = writeKxFile("x", dir / "fine.txt");
    EXPECT_TRUE(written);
    EXPECT_EQ(written.reason(), "");
}

TEST_F(KxFileTest, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    const fs::path file = dir / "old.txt";
    putBytes(file, "old");
    // The file itself stays writable, so opening it in place would succeed. The expected refusal
    // comes from the folder, where a replacement has to be created.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(writeKxFile("new", file).error, std::errc::permission_denied);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(rawBytes(file), "old");
    EXPECT_EQ(entryCount(), 1u);
}

// A write that fails halfway (file size limit) must not cost the old file.
TEST_F(KxFileTest, WriteFailingHalfwayKeepsTheOldFile) {
    const fs::path file = dir / "bank.kxb";
    ASSERT_TRUE(writeKxFile("<old>1</old>", file));
    const std::string before = rawBytes(file);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the limit is passed; ignored, it lets the write
    // fail with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, which can be raised again without privileges. At 4096 bytes
    // the 100000-byte writes fail partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult written = writeKxFile(std::string(100000, 'n'), file);
    // A producer that ignores its failed write still fails, with the write's reason.
    const WriteResult ignored = writeFileAtomically(file, [](const kx::PieceWriter& write) {
        write(std::string(100000, 'n'));
        return true;
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The checks wait until limit and signal handler are restored, because the limit applies to
    // any file the process writes.
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error, std::errc::file_too_large);
    EXPECT_EQ(written.reason(), std::strerror(EFBIG));
    EXPECT_EQ(ignored.error, std::errc::file_too_large);
    EXPECT_EQ(rawBytes(file), before);
    EXPECT_EQ(readKxFile(file), "<old>1</old>");
    EXPECT_EQ(entryCount(), 1u);
}

} // namespace
