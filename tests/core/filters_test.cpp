/*
 * Checks the text filter, the signature test for media files and the relative paths stored for
 * banks. The signature test adds up the first bytes of a file as signed numbers and compares the
 * sum with what the extension calls for, first on byte strings and then on real files. The
 * FilesTest fixture gives its tests a private folder, needed because relativeBankPath looks at the
 * disk as well as at the two paths.
 */
#include "kxutils/filters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace kx;
namespace fs = std::filesystem;

TEST(KeepPrintable, KeepsTheSetCollapsesBlanksAndTrims) {
    // Unwanted characters are removed first, then runs of blanks shrink to one and the ends are
    // trimmed. Some literals are split after a hex escape because the escape would otherwise
    // swallow the digits that follow, as in "\xA3" before "5".
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"two\twords", "twowords"},
        {"a   b", "a b"},
        {"   ", ""},
        {"", ""},
        {"  pass word  ", "pass word"},
        {"a \t b", "a b"}, // the tab goes first, then the blanks meet
        {"line\r\nbreak", "linebreak"},
        {"\"quoted\" ^up^ `back`", "quoted up back"},
        {"\xA3"
         "5 \x80"
         "10",
         "\xA3"
         "5 10"}, // the pound sign is kept, the euro sign is not
        {"caf\xE9", "caf"},
        {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ !\xA3$%&*()-+=][}{;:'@#~\\|/?.,><)_",
         "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ "
         "!\xA3$%&*()-+=][}{;:'@#~\\|/?.,><)_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepPrintable(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ByteSum, TakesBytesAsSigned) {
    // "BM" is 66 + 77 = 143. Bytes from 80 hex up count as negative, so FF D8 FF E0 gives -1 - 40
    // - 1 - 32 = -74.
    EXPECT_EQ(byteSum(""), 0);
    EXPECT_EQ(byteSum("BM"), 143);
    EXPECT_EQ(byteSum("\xFF\xD8\xFF\xE0"), -74);
    EXPECT_EQ(byteSum("\x7F\x80"), -1);
}

TEST(MediaBytesLookValid, AppliesTheSignatureOfTheExtension) {
    // How many bytes are summed depends on the extension: "BM6\x0C" passes as .bmp on its first
    // two alone, 143. "RIFF" sums to 295 and "RIFE" to 294, which is why the latter passes for
    // .avi but not for .wav. The bytes B6 00 01 01 pass as .jpg since the sum stops at the zero
    // with -74. Extensions without a signature accept anything, even no bytes.
    const struct {
        std::string bytes;
        const char* ext;
        bool valid;
    } cases[] = {
        {"\xFF\xD8\xFF\xE0\x00", ".jpg", true},
        {"\xFF\xD8\xFF\xE0", ".JPEG", true},
        {"GIF89", ".jpg", false},
        {"", ".jpg", false},
        {"BM6\x0C", ".bmp", true},
        {"BM", ".Bmp", true},
        {"B", ".bmp", false}, // judged on the bytes it has
        {std::string("\0BM", 3), ".bmp", false},
        {"RIFF\x24", ".wav", true},
        {"RIFF", ".avi", true},
        {"RIFE", ".avi", true}, // 294 is accepted for video too
        {"RIFE", ".wav", false},
        {"FORM", ".aif", true},
        {"FORM", ".AIF", true},
        {"\xFF\xF3\x90", ".mp3", true},
        {"ID3\x03", ".mp3", false},
        {std::string("\xB6\0\x01\x01", 4), ".jpg", true}, // a zero byte ends the sum
        {"anything", ".png", true},
        {"", ".gif", true},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mediaBytesLookValid(c.bytes, c.ext), c.valid) << c.ext << " \"" << c.bytes << '"';
}

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep parallel runs apart; the folder is cleared first in case
        // an earlier run left it behind.
        dir = fs::temp_directory_path() / ("kxfilters-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const fs::path& relative, const std::string& bytes = "x") {
        // Parent folders are created on the way, so tests can name nested files directly.
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << bytes;
    }
    std::string at(const std::string& relative) const { return (dir / relative).string(); }
    static std::string backslashed(std::string s) {
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

    fs::path dir;
};

TEST_F(FilesTest, MediaFileIsJudgedOnItsFirstBytes) {
    put("photo.JPG", "\xFF\xD8\xFF\xE0rest of the picture");
    put("fake.jpg", "GIF89a");
    put("short.bmp", "B");
    put("tune.mp3", "\xFF\xF3\x90\x64");
    // An empty file passes here because .png has no signature to compare.
    put("picture.png", "");
    EXPECT_TRUE(mediaFileLooksValid(dir / "photo.JPG"));
    EXPECT_FALSE(mediaFileLooksValid(dir / "fake.jpg"));
    EXPECT_FALSE(mediaFileLooksValid(dir / "short.bmp"));
    EXPECT_TRUE(mediaFileLooksValid(dir / "tune.mp3"));
    EXPECT_TRUE(mediaFileLooksValid(dir / "picture.png"));
    EXPECT_TRUE(mediaFileLooksValid(dir / "missing.jpg")); // the caller checks existence itself
}

TEST_F(FilesTest, RelativeBankPathPrefersPathsUnderTheFolder) {
    // The file results/bank.kxb also decides the last case below: other/bank.kxb is not created,
    // yet the answer is "bank.kxb" because a file of that name lies beside the results.
    put("results/bank.kxb");
    put("results/sub/deeper.kxb");
    put("results/a/b/c.kxb");
    put("other/deep/far.kxb");
    const std::string results = at("results");
    // The folder may come with or without a trailing separator, with doubled or backward slashes,
    // or with ".." inside; the result has forward slashes throughout. The bank need not exist, as
    // the "missing bank" case shows.
    const struct {
        const char* what;
        std::string folder;
        std::string bank;
        std::string expected;
    } cases[] = {
        {"same folder", results + "/", at("results/bank.kxb"), "bank.kxb"},
        {"folder without separator", results, at("results/bank.kxb"), "bank.kxb"},
        {"one deeper", results + "/", at("results/sub/deeper.kxb"), "sub/deeper.kxb"},
        {"two deeper", results, at("results/a/b/c.kxb"), "a/b/c.kxb"},
        {"elsewhere", results + "/", at("other/deep/far.kxb"), "../other/deep/far.kxb"},
        {"missing bank", results, at("gone/x.kxb"), "../gone/x.kxb"},
        {"unnormalised folder", results + "/../results//", at("other/far.kxb"), "../other/far.kxb"},
        {"backslashed bank", results, backslashed(at("results/sub/deeper.kxb")), "sub/deeper.kxb"},
        {"backslashed both", backslashed(results) + "\\", backslashed(at("other/deep/far.kxb")),
         "../other/deep/far.kxb"},
        // A file of that name beside the results file is taken, wherever the bank was.
        {"same name found beside", results, at("other/bank.kxb"), "bank.kxb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeBankPath(c.folder, c.bank), c.expected) << c.what;
}

TEST(RelativeBankPath, WindowsPathsAndDrives) {
    // Backslashes and drive letters are understood on this platform too. Drive letters match
    // regardless of case, a bank on another drive keeps its full path because no relative one
    // exists, and a bank path that is already relative comes back unchanged.
    EXPECT_EQ(relativeBankPath("C:\\Results\\", "C:\\Banks\\Maths\\b.kxb"), "../Banks/Maths/b.kxb");
    EXPECT_EQ(relativeBankPath("c:\\Results", "C:\\Results\\In\\b.kxb"), "In/b.kxb");
    EXPECT_EQ(relativeBankPath("C:\\Results\\", "D:\\Banks\\b.kxb"), "D:/Banks/b.kxb");
    EXPECT_EQ(relativeBankPath("/srv/results/", "relative/b.kxb"), "relative/b.kxb");
}

} // namespace
