// Runs the kxpack program itself, as the build and authors use it.
#include "bank/bankfile.h"
#include "bank/banksource.h"
#include "core/kxpack_run.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

#include <gtest/gtest.h>

namespace {

using kxtest::readBytes;
using kxtest::writeBytes;

// Runs the kxpack program end to end and compares its exit code, printed text and files with what
// the kx library reads or writes for the same data. A test puts its input into the fixture's
// temporary folder, passes paths to run(), and then looks at the result and at that folder. run()
// keeps the two output streams in files named stdout and stderr in the same folder and removes
// them before it returns, so a test must not use those names for its own files.
class KxpackTest : public kxtest::KxpackRunTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    const std::filesystem::path sample = std::filesystem::path(KX_FIXTURES_DIR) / "banks" / "sample";
};

TEST_F(KxpackTest, BuildsTheSampleBankAndReadsItBack) {
    const auto built = run({"bank", sample.string(), path("sample.kxb")});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const auto length = kx::readBankTextLength(path("sample.kxb"));
    ASSERT_TRUE(length);
    const auto lists = kx::readBankLists(path("sample.kxb"), *length);
    const auto source = kx::readBankSource(sample);
    ASSERT_TRUE(lists && source.content);
    EXPECT_EQ(lists->testList, source.content->testList);
    EXPECT_EQ(kx::countPages(lists->questionFileList), 3);
    EXPECT_EQ(kx::countPages(lists->preTestFileList), 1);
    // Page names count from 0, so questionFile2 is the last of the three pages and must equal
    // element 2 of the source's pages.
    EXPECT_EQ(kx::getTagValue(lists->questionFileList, "questionFile2"), source.content->questionPages[2]);

    const auto dumped = run({"dump", path("sample.kxb")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    // The two numbers after a name are start and end: dot.gif runs from 108, where ding.wav ends,
    // to 151, and 151 - 108 gives its size of 43. The copy name is R, the index in the list and
    // the extension of the media file.
    for (const char* part :
         {"text block length: ", "[0] ding.wav  0,108  size 108  copy R0.wav",
          "[1] dot.gif  108,151  size 43  copy R1.gif", "== questionFileList: 3 pages",
          "== preTestFileList: 1 pages", "capital of Peru", "<allowMarking>1</allowMarking>"})
        EXPECT_NE(dumped.out.find(part), std::string::npos) << part;
}

TEST_F(KxpackTest, ScrambleAndUnscrambleEveryKind) {
    const std::string text = "9 Hello#r#nthere\r\n23 caf\xE9\tand \x80\r\n<a>1</a>";
    writeBytes(dir / "plain.txt", text);
    // The names include an upper-case extension and one with a blank and brackets, which must
    // reach the program as a single shell argument.
    for (const std::string name : {"English (UK).kxc", "r.kxr", "b.KXB", "other.dat", "l.kxl", "s.kxs"}) {
        ASSERT_EQ(run({"scramble", path("plain.txt"), path(name)}).exitCode, 0) << name;
        // The size grows by the same 317 bytes for each of these extensions. The library reads the
        // file too, because a round trip through the program alone would not show that both agree
        // on the format.
        EXPECT_EQ(std::filesystem::file_size(dir / name), text.size() + 317) << name;
        EXPECT_EQ(kx::readKxFile(dir / name), text) << name;
        ASSERT_EQ(run({"unscramble", path(name), path("back.txt")}).exitCode, 0) << name;
        EXPECT_EQ(readBytes(dir / "back.txt"), text) << name;
    }
}

TEST_F(KxpackTest, DumpsResultsAndLanguageFiles) {
    const std::string results =
        "<resultsRTF>{\\rtf1 detailed}</resultsRTF><resultsSummaryRTF></resultsSummaryRTF>"
        "<bankPathAbs>/banks/sample.kxb</bankPathAbs><bankPathRel>sample.kxb</bankPathRel>"
        "<testSettings><version>1</version></testSettings>"
        "<qList><questionFile0>answered first page</questionFile0></qList>";
    ASSERT_TRUE(kx::writeKxFile(results, dir / "r.kxr"));
    const auto dumped = run({"dump", path("r.kxr")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    for (const char* part :
         {"== bankPathAbs\n/banks/sample.kxb\n", "== testSettings\n<version>1</version>\n",
          "== qList: 1 pages\n== questionFile0\nanswered first page\n", "{\\rtf1 detailed}"})
        EXPECT_NE(dumped.out.find(part), std::string::npos) << part;

    ASSERT_TRUE(kx::writeKxFile("9 Yes\r\n10 No\r\n", dir / "English (UK).kxc"));
    const auto language = run({"dump", path("English (UK).kxc")});
    EXPECT_EQ(language.exitCode, 0);
    // The whole output is compared, so a heading or a changed line end in the dump of a language
    // file fails here.
    EXPECT_EQ(language.out, "9 Yes\r\n10 No\r\n");
}

TEST_F(KxpackTest, DumpShowsOffsetsThatDoNotAddUpInsteadOfWrapping) {
    // A crafted header whose sizes and absolute offsets leave 64 bits.
    const std::string header = "<a.gif>-9223372036854775807,9223372036854775807</a.gif>"
                               "<b.gif>9223372036854775800,9223372036854775807</b.gif>";
    kxtest::writeBytes(dir / "crafted.kxb",
                       kxtest::bankBlock(kxtest::listsMarkup(header, "", "") + std::string(200, ' ')));
    // The size of a.gif would be 9223372036854775807 + 9223372036854775807 = 18446744073709551614,
    // more than a signed 64-bit number holds. The dump reports this in the entry's line and still
    // ends with exit code 0.
    const auto dumped = run({"dump", path("crafted.kxb")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("[0] a.gif  -9223372036854775807,9223372036854775807  size (out of range)"),
              std::string::npos)
        << dumped.out;
    // The size is judged apart from the offsets: 9223372036854775807 - 9223372036854775800 = 7
    // fits and is shown, although the entry is skipped.
    EXPECT_NE(dumped.out.find("[1] b.gif  9223372036854775800,9223372036854775807  size 7  copy R1.gif  "
                              "(skipped: offsets out of range)"),
              std::string::npos)
        << dumped.out;
}

TEST_F(KxpackTest, BadInputFailsWithOneLineAndWritesNothing) {
    writeBytes(dir / "plain.txt", "some text");
    writeBytes(dir / "notabank.kxb", std::string(800, 'z'));
    writeBytes(dir / "short.kxc", "tiny");
    // The explicit length 3 keeps the zero byte and the b; without it the string would end after
    // the a.
    writeBytes(dir / "zero.txt", std::string("a\0b", 3));
    writeBytes(dir / "src" / "test.txt", "<version>1</version>");
    writeBytes(dir / "src" / "questions" / "1.txt", "<kxText>a question page</kxText>");
    writeBytes(dir / "src" / "media" / "tiny.gif", "GIF89a");
    struct Case {
        std::vector<std::string> args;
        std::string output; // must not exist afterwards
        const char* errorPart;
    };
    // The third case names the folder as its output, not the file, so a folder created on the way
    // to the failure is noticed too.
    const Case cases[] = {
        {{"bank", path("missing"), path("o.kxb")}, "o.kxb", "is not a folder"},
        {{"bank", path("src"), path("o.kxb")}, "o.kxb", "shorter than 10 bytes"},
        {{"bank", sample.string(), path("nofolder/o.kxb")}, "nofolder", "cannot create"},
        {{"dump", path("notabank.kxb")}, "", "is not a bank"},
        {{"dump", path("missing.kxb")}, "", "is not a bank"},
        {{"dump", path("plain.txt")}, "", "cannot tell"},
        {{"dump", path("short.kxc")}, "", "too short"},
        {{"scramble", path("plain.txt"), path("o.txt")}, "o.txt", ".txt files are plain"},
        {{"scramble", path("missing"), path("o.kxc")}, "o.kxc", "cannot read"},
        {{"scramble", path("zero.txt"), path("o.kxc")}, "o.kxc", "zero byte"},
        {{"unscramble", path("plain.txt"), path("o.txt")}, "o.txt", "never scrambled"},
        {{"unscramble", path("short.kxc"), path("o.txt")}, "o.txt", "too short"},
        {{"unscramble", path("missing.kxc"), path("o.txt")}, "o.txt", "cannot read"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.args);
        const std::string label = c.args[0] + " " + c.args[1];
        EXPECT_EQ(result.exitCode, 1) << label;
        EXPECT_TRUE(result.err.starts_with("kxpack: ")) << label << ": " << result.err;
        EXPECT_NE(result.err.find(c.errorPart), std::string::npos) << label << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << label;
        if (!c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / c.output)) << label;
        }
    }
    // Wrong usage has its own exit code 2, apart from the 1 for bad input: no command, an unknown
    // command, and bank without its output path.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"pack"}, {"bank", "only-one"}}) {
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
    }
}

} // namespace
