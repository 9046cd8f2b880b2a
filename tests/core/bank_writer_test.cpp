/*
 * Writes banks to a temporary folder and reads them back through the real readers, then checks how
 * a bank's content is gathered from a source folder. In the writer tests a WrittenBank collects
 * pages and media, writeBank turns them into one file, and the text length read from that file
 * leads to the lists, whose file header in turn locates the media for extraction. The refusal
 * tests also check that a failed write leaves the old target and its folder as they were. The
 * source tests cover text conversion, page order and the error texts for unusable folders.
 */
#include "bank/bankfile.h"
#include "bank/banksource.h"
#include "bank/bankwriter.h"
#include "bank/extraction.h"
#include "bank/fileheader.h"
#include "bank/stagedfile.h"
#include "core/bank_test_support.h"
#include "kxutils/markup.h"

#include <gtest/gtest.h>

namespace {

using kxtest::readBytes;

// The page texts are longer than 10 characters because the writer refuses shorter ones, as the
// "short page" case below shows.
const std::string kPage0 = "<windowSize>2</windowSize><kxText><kxString>First question</kxString></kxText>";
const std::string kPage1 = "<kxText><kxString>Second question</kxString></kxText>";
const std::string kWelcome = "<kxText><kxString>Welcome</kxString></kxText>";

// The media entries in content are paths into dir, so the folder has to live as long as the
// content is used. mediaBytes runs parallel to content.media: index i in both is the same file.
struct WrittenBank {
    kxtest::TempDir dir;
    std::vector<std::string> mediaBytes;
    kx::BankContent content;
};

void addMedia(WrittenBank& bank, const std::string& name, std::string bytes) {
    // The bytes go to disk before they are moved into mediaBytes; after the move the parameter no
    // longer holds them.
    kxtest::writeBytes(bank.dir / "src" / name, bytes);
    bank.content.media.push_back({name, bank.dir / "src" / name});
    bank.mediaBytes.push_back(std::move(bytes));
}

TEST(BankWriterTest, RoundTripThroughTheReaders) {
    WrittenBank bank;
    bank.content.testList = "<version>1</version><NumberOfQuestions>0</NumberOfQuestions>";
    bank.content.questionPages = {kPage0, kPage1};
    bank.content.preTestPages = {kWelcome};
    addMedia(bank, "tick.gif", kxtest::patternBytes(10, 1)); // the smallest a reader copies
    // Two full copy chunks plus 99 bytes make the extraction loop run more than once and finish on
    // a partial chunk. The name also carries a blank.
    addMedia(bank, "big movie.avi", kxtest::patternBytes(2 * kx::kCopyChunk + 99, 2));
    addMedia(bank, "cross.gif", kxtest::patternBytes(700, 3));

    const auto written = kx::writeBank(bank.content, bank.dir / "b.kxb");
    ASSERT_TRUE(written.ok) << written.error;
    // The length is read from the file rather than taken from the write result, so the stored
    // value is tested too. The calls below depend on it to find where text ends and media begins.
    const auto length = kx::readBankTextLength(bank.dir / "b.kxb");
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, written.textLength);
    EXPECT_GE(*length, 500);
    const auto lists = kx::readBankLists(bank.dir / "b.kxb", *length);
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->testList, bank.content.testList);
    EXPECT_EQ(kx::countPages(lists->questionFileList), 2);
    // Pages are numbered from 0 within their own list, so the second question is questionFile1
    // while the welcome page is questionFile0 of the pre-test list.
    EXPECT_EQ(kx::getTagValue(lists->questionFileList, "questionFile1"), kPage1);
    EXPECT_EQ(kx::getTagValue(lists->preTestFileList, "questionFile0"), kWelcome);
    EXPECT_EQ(kx::countPages(lists->preTestFileList), 1);

    // The work folder is made here, before extraction writes the media into it.
    std::filesystem::create_directories(bank.dir / "work");
    const auto result =
        kx::extractEmbeddedFiles(bank.dir / "b.kxb", *length, lists->fileHeader, bank.dir / "work");
    ASSERT_EQ(result.media.size(), 3u);
    EXPECT_EQ(result.copied, 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.media[i].name, bank.content.media[i].name);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary contents; the
        // index alone names the file.
        EXPECT_TRUE(readBytes(bank.dir / "work" / result.media[i].file) == bank.mediaBytes[i]) << i;
    }
}

TEST(BankWriterTest, SmallBanksArePaddedSoTheFirstMediaIsRead) {
    WrittenBank bank;
    addMedia(bank, "a.gif", "0123456789"); // and nothing else: the shortest markup there is
    const auto written = kx::writeBank(bank.content, bank.dir / "b.kxb");
    ASSERT_TRUE(written.ok) << written.error;
    // The markup for one small file is shorter than 500, so the text part is filled up to exactly
    // that length.
    EXPECT_EQ(written.textLength, 500);
    const auto lists = kx::readBankLists(bank.dir / "b.kxb", written.textLength);
    const auto files = kx::parseFileHeader(lists->fileHeader);
    ASSERT_EQ(files.size(), 1u);
    // Offsets count from the end of the text part and the end is exclusive: ten bytes give 0 to
    // 10, and the whole file is 500 + 10 = 510 bytes.
    EXPECT_EQ(files[0].start, 0);
    EXPECT_EQ(files[0].end, 10);
    EXPECT_EQ(std::filesystem::file_size(bank.dir / "b.kxb"), 510u);
}

TEST(BankWriterTest, ABankWithoutMediaStillPassesTheHeaderCheck) {
    WrittenBank bank;
    bank.content.questionPages = {kPage0};
    ASSERT_TRUE(kx::writeBank(bank.content, bank.dir / "b.kxb").ok);
    const auto lists = kx::readBankLists(bank.dir / "b.kxb", *kx::readBankTextLength(bank.dir / "b.kxb"));
    // Even with no media the header text is longer than four characters, so a reader that demands
    // more than that still accepts the bank.
    EXPECT_GT(lists->fileHeader.size(), 4u);
    std::filesystem::create_directories(bank.dir / "work");
    // The length is passed as 500 because one short page stays below the minimum and is padded up
    // to it.
    const auto result =
        kx::extractEmbeddedFiles(bank.dir / "b.kxb", 500, lists->fileHeader, bank.dir / "work");
    EXPECT_EQ(result.copied, 0);
    EXPECT_TRUE(kxtest::listTree(bank.dir / "work").empty());
}

TEST(BankWriterTest, RefusesWhatReadersWouldMisread) {
    // One way to spoil a valid bank, with a fragment of the message that must result. The fragment
    // matters because a refusal for some other reason would otherwise pass unnoticed.
    struct Case {
        const char* label;
        std::function<void(WrittenBank&)> change;
        const char* errorPart;
    };
    // Limits are tested right at the edge: a page of exactly 10 characters, 501 pages, and media
    // of 9 bytes. Bad names are set after addMedia has stored the file under a harmless name,
    // since "a/b.gif" or ".." could not serve as the plain file name on disk. The zero-byte text
    // passes its length 3 explicitly, or the string would end at "a".
    const Case cases[] = {
        {"short page", [](WrittenBank& b) { b.content.questionPages.push_back("1234567890"); },
         "10 characters"},
        {"zero byte", [](WrittenBank& b) { b.content.testList = std::string("a\0b", 3); }, "zero byte"},
        {"list tag in settings", [](WrittenBank& b) { b.content.testList = "x</testList>y"; }, "</testList>"},
        {"page tag in page",
         [](WrittenBank& b) { b.content.preTestPages.push_back("<questionFile3>sneaky</questionFile3>"); },
         "questionFile"},
        {"too many pages", [](WrittenBank& b) { b.content.questionPages.assign(501, kPage1); },
         "more than 500"},
        {"slash in name",
         [](WrittenBank& b) { addMedia(b, "x", "0123456789abc"), b.content.media.back().name = "a/b.gif"; },
         "cannot carry"},
        {"dot dot",
         [](WrittenBank& b) { addMedia(b, "x", "0123456789abc"), b.content.media.back().name = ".."; },
         "not a file name"},
        {"tag character",
         [](WrittenBank& b) { addMedia(b, "x", "0123456789abc"), b.content.media.back().name = "a>b"; },
         "cannot carry"},
        {"list name", [](WrittenBank& b) { addMedia(b, "fileHeader", "0123456789abc"); },
         "name of a bank list"},
        {"duplicate",
         [](WrittenBank& b) { addMedia(b, "a.gif", "0123456789abc"), addMedia(b, "a.gif", "0123456789abc"); },
         "used twice"},
        {"tiny media", [](WrittenBank& b) { addMedia(b, "a.gif", "012345678"); }, "shorter than 10 bytes"},
        {"missing media",
         [](WrittenBank& b) {
             // The entry is pushed directly, without addMedia, so no such file exists and the
             // failure comes from reading the source.
             b.content.media.push_back({"gone.gif", b.dir / "gone.gif"});
         },
         "cannot read"},
    };
    for (const auto& c : cases) {
        WrittenBank bank;
        bank.content.questionPages = {kPage0};
        c.change(bank);
        kxtest::writeBytes(bank.dir / "b.kxb", "previous bank");
        // The listing is taken after the media and the old target are in place, so a difference
        // later can only come from writeBank.
        const auto before = kxtest::listTree(bank.dir.path());
        const auto written = kx::writeBank(bank.content, bank.dir / "b.kxb");
        EXPECT_FALSE(written.ok) << c.label;
        EXPECT_NE(written.error.find(c.errorPart), std::string::npos) << c.label << ": " << written.error;
        EXPECT_EQ(written.error.find('\n'), std::string::npos);
        EXPECT_EQ(readBytes(bank.dir / "b.kxb"), "previous bank") << c.label;
        EXPECT_EQ(kxtest::listTree(bank.dir.path()), before) << c.label << ": no temporary file left";
    }
}

TEST(BankWriterTest, UnwritableTargetFails) {
    WrittenBank bank;
    bank.content.questionPages = {kPage0};
    // The parent folders do not exist and the writer is expected to report that instead of
    // creating them.
    const auto written = kx::writeBank(bank.content, bank.dir / "no" / "such" / "b.kxb");
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.empty());
}

TEST(BankSourceTest, CommentsAndCharacterSet) {
    // A line starting with # goes away together with its line end, a doubled ## stands for one
    // literal #, and a # after a blank is ordinary text. The last line is dropped although it has
    // no line end.
    EXPECT_EQ(kx::dropCommentLines("# note\n<a>1</a>\n##tag\n #kept\n#last"), "<a>1</a>\n#tag\n #kept\n");
    EXPECT_EQ(kx::dropCommentLines("#x\r\n<a>1</a>\r\n"), "<a>1</a>\r\n");
    EXPECT_EQ(kx::sourceTextToCp1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
    EXPECT_EQ(kx::sourceTextToCp1252("\xEF\xBB\xBFplain"), "plain");
    // Not UTF-8: already Windows-1252, kept byte for byte.
    EXPECT_EQ(kx::sourceTextToCp1252("caf\xE9 \x93quoted\x94"), "caf\xE9 \x93quoted\x94");
    // A lone lead byte is incomplete UTF-8, so the whole text counts as Windows-1252 and stays as
    // it is.
    EXPECT_EQ(kx::sourceTextToCp1252("\xC3"), "\xC3");
    // A character Windows-1252 lacks becomes a question mark.
    EXPECT_EQ(kx::sourceTextToCp1252("\xE4\xB8\xAD"), "?");
}

TEST(BankSourceTest, ReadsTheSampleFolder) {
    const auto source = kx::readBankSource(std::filesystem::path(KX_FIXTURES_DIR) / "banks" / "sample");
    ASSERT_TRUE(source.content) << source.error;
    const auto& content = *source.content;
    EXPECT_EQ(content.preTestPages.size(), 1u);
    ASSERT_EQ(content.questionPages.size(), 3u);
    EXPECT_NE(content.questionPages[0].find("capital of France"), std::string::npos);
    // A # at the start of a line is still present in the page, while the settings text must
    // contain none at all.
    EXPECT_NE(content.questionPages[1].find("\n# a page line"), std::string::npos);
    EXPECT_NE(content.questionPages[2].find("caf\xE9"), std::string::npos);
    EXPECT_EQ(content.testList.find('#'), std::string::npos);
    EXPECT_EQ(kx::getTagInt(content.testList, "allowMarking", 0), 1);
    ASSERT_EQ(content.media.size(), 2u);
    EXPECT_EQ(content.media[0].name, "ding.wav");
    EXPECT_EQ(content.media[1].name, "dot.gif");
}

TEST(BankSourceTest, BadFoldersGiveOneLineErrors) {
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        const char* errorPart;
    };
    // The cases start from a folder that does not exist yet; the first leaves it so. An empty
    // test.txt is enough to get past the settings check, which lets the later cases reach the
    // fault they are about.
    const Case cases[] = {
        {"no folder", [](const auto&) {}, "is not a folder"},
        {"no settings",
         [](const auto& f) { kxtest::writeBytes(f / "questions" / "1.txt", "<a>page text</a>"); },
         "test settings"},
        {"no questions", [](const auto& f) { kxtest::writeBytes(f / "test.txt", ""); }, "no question pages"},
        {"not a page",
         [](const auto& f) {
             kxtest::writeBytes(f / "test.txt", "");
             kxtest::writeBytes(f / "questions" / "1.htm", "<a>page text</a>");
         },
         "end in .txt"},
        {"media subfolder",
         [](const auto& f) {
             kxtest::writeBytes(f / "test.txt", "");
             kxtest::writeBytes(f / "questions" / "1.txt", "<a>page text</a>");
             kxtest::writeBytes(f / "media" / "sub" / "a.gif", "0123456789");
         },
         "not a plain file"},
    };
    for (const auto& c : cases) {
        kxtest::TempDir dir;
        const auto folder = dir / "src";
        c.make(folder);
        const auto source = kx::readBankSource(folder);
        EXPECT_FALSE(source.content) << c.label;
        EXPECT_NE(source.error.find(c.errorPart), std::string::npos) << c.label << ": " << source.error;
    }
}

TEST(BankSourceTest, PagesFollowFileNameOrderAndHiddenFilesAreIgnored) {
    kxtest::TempDir dir;
    kxtest::writeBytes(dir / "test.txt", "<version>1</version>");
    // The files are created in reverse, so the expected order cannot come from creation order. The
    // two-digit prefixes sort alike as text and as numbers.
    kxtest::writeBytes(dir / "questions" / "10-last.txt", "<p>last page</p>");
    kxtest::writeBytes(dir / "questions" / "02-second.txt", "<p>second page</p>");
    kxtest::writeBytes(dir / "questions" / "01-first.txt", "<p>first page</p>");
    // Without the rule for hidden files this name would be rejected, as it does not end in .txt.
    kxtest::writeBytes(dir / "questions" / ".01-first.txt.swp", "editor junk");
    kxtest::writeBytes(dir / "media" / ".DS_Store", "junk");
    const auto source = kx::readBankSource(dir.path());
    ASSERT_TRUE(source.content) << source.error;
    EXPECT_EQ(source.content->questionPages,
              (std::vector<std::string>{"<p>first page</p>", "<p>second page</p>", "<p>last page</p>"}));
    EXPECT_TRUE(source.content->media.empty());
}

} // namespace
