/*
 * Checks how the text block at the start of a bank file is measured, split into its lists and
 * searched for pages, and which window size the first page selects. Blocks are built in memory by
 * bankBlock. The file readers get them through a temporary folder, while the parsing functions
 * take strings directly. Reading a bank takes two steps: readBankTextLength gives the stated
 * length, which is then passed to readBankLists.
 */
#include "bank/bankfile.h"
#include "bank/windowsize.h"
#include "core/bank_test_support.h"
#include "kxutils/markup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kxtest::bankBlock;
using kxtest::listsMarkup;

// The markup is 207 characters long, so its scrambled block takes 207 + 20 + 317 = 544 bytes. That
// is more than the 500 bytes examined for the length, so media added after it leaves the examined
// part unchanged.
const std::string kMarkup = listsMarkup("<pic.gif>0,20</pic.gif>", "<version>1</version>",
                                        "<questionFile0>first page text</questionFile0>");

struct LengthCase {
    const char* label;
    // The complete file content, already scrambled except in the plain-text and empty cases.
    std::string bytes;
    // std::nullopt means the length was refused. A stated zero is refused too, not returned as 0.
    std::optional<int64_t> expected;
};

class BankLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BankLengthTest, ReadsTheLengthFieldOrRefuses) {
    const auto& c = GetParam();
    // The same bytes go through the in-memory parser and then through a file, so both must accept
    // and refuse alike.
    EXPECT_EQ(kx::bankTextLengthFromPrefix(c.bytes), c.expected);
    kxtest::TempDir dir;
    kxtest::writeBytes(dir / "b.kxb", c.bytes);
    EXPECT_EQ(kx::readBankTextLength(dir / "b.kxb"), c.expected);
}

std::vector<LengthCase> lengthCases() {
    // The field may be padded with zeros or blanks on the left, but not with blanks on the right.
    // The length is taken as stated: 837 comes back although that block holds 544 bytes.
    // 99999999999999999999 does not fit in int64_t and must be refused, not wrapped. The upper
    // limit is 268435456, which is itself still accepted.
    const std::string good = bankBlock(kMarkup);
    return {
        {"zero_padded", good, static_cast<int64_t>(good.size())},
        {"blank_padded", bankBlock(kMarkup, "                 837"), 837},
        // Only the first 500 bytes are looked at, whatever follows.
        {"media_after_block", good + std::string(5000, '\0'), static_cast<int64_t>(good.size())},
        {"trailing_blanks", bankBlock(kMarkup, "837                 "), std::nullopt},
        {"zero", bankBlock(kMarkup, "00000000000000000000"), std::nullopt},
        {"negative", bankBlock(kMarkup, "-0000000000000000837"), std::nullopt},
        {"overflow", bankBlock(kMarkup, "99999999999999999999"), std::nullopt},
        {"words", bankBlock(kMarkup, "not a number at all!"), std::nullopt},
        {"plain_text_file", std::string(600, 'a'), std::nullopt},
        {"empty_file", std::string(), std::nullopt},
        {"shorter_than_field", kx::scrambleText("123", 3), 123},
        {"wrong_kind", kx::scrambleText("00000000000000000837" + kMarkup, 4), std::nullopt},
        // Beyond any real bank: refused before anything that size is read.
        {"largest_block", bankBlock(kMarkup, "00000000000268435456"), int64_t(268435456)},
        {"block_too_large", bankBlock(kMarkup, "00000000000268435457"), std::nullopt},
    };
}

// The label becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Banks, BankLengthTest, ::testing::ValuesIn(lengthCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BankFileTest, MissingFileHasNoLength) {
    kxtest::TempDir dir;
    EXPECT_EQ(kx::readBankTextLength(dir / "none.kxb"), std::nullopt);
    // A folder in place of a file must give no length, just like a missing file.
    EXPECT_EQ(kx::readBankTextLength(dir.path()), std::nullopt);
    EXPECT_EQ(kx::readBankLists(dir / "none.kxb", 800), std::nullopt);
}

TEST(BankFileTest, ListsComeFromTheBlockAndIgnoreTheMedia) {
    kxtest::TempDir dir;
    const std::string block = bankBlock(kMarkup);
    // The 20 extra bytes make the file 564 bytes long while the stated length stays 544, so the
    // length marks where the text ends and the media begins.
    kxtest::writeBytes(dir / "b.kxb", block + kxtest::patternBytes(20, 1));
    const auto length = kx::readBankTextLength(dir / "b.kxb");
    // The result is optional, so the ASSERT ends the test before an empty one could be
    // dereferenced below.
    ASSERT_TRUE(length);
    const auto lists = kx::readBankLists(dir / "b.kxb", *length);
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->fileHeader, "<pic.gif>0,20</pic.gif>");
    EXPECT_EQ(lists->testList, "<version>1</version>");
    EXPECT_EQ(lists->questionFileList, "<questionFile0>first page text</questionFile0>");
    EXPECT_EQ(lists->preTestFileList, "");
}

TEST(BankFileTest, StatedLengthsBeyondTheFileReadOnlyWhatIsThere) {
    kxtest::TempDir dir;
    const std::string block = bankBlock(kMarkup);
    kxtest::writeBytes(dir / "b.kxb", block);
    // A huge stated length must neither allocate it nor fail the read.
    for (const int64_t length : {int64_t{1} << 40, std::numeric_limits<int64_t>::max()}) {
        // Both lengths exceed the 544 bytes in the file. The second is the largest int64_t, so
        // adding anything to it would overflow.
        const auto lists = kx::readBankLists(dir / "b.kxb", length);
        ASSERT_TRUE(lists);
        EXPECT_EQ(lists->testList, "<version>1</version>");
    }
    // A length cut short of the lists loses them: the header check then refuses the bank.
    const auto cut = kx::readBankLists(dir / "b.kxb", 340);
    // The read itself still succeeds with 340 of the 544 bytes; the loss shows only as an empty
    // header.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->fileHeader, "");
}

TEST(BankFileTest, NonsenseBlockGivesEmptyLists) {
    // The lists come back directly, not as an optional, so a block without the expected tags can
    // be recognised only by its empty strings.
    const auto lists = kx::bankListsFromBlock(std::string(2000, 'x'));
    EXPECT_EQ(lists.fileHeader, "");
    EXPECT_EQ(lists.testList, "");
    EXPECT_EQ(lists.questionFileList, "");
}

// Numbers the tags from 0 without gaps, so lists with a missing page or look-alike tags are
// written out by hand in the tests.
std::string pages(const std::vector<std::string>& values) {
    std::string list;
    for (size_t i = 0; i < values.size(); ++i)
        list += "<" + kx::pageEntryName(static_cast<int>(i)) + ">" + values[i] + "</" +
                kx::pageEntryName(static_cast<int>(i)) + ">";
    return list;
}

// A page counts when its value is longer than 10 characters, and counting runs from page 0 until
// one fails: lengths 11, 11, 11, 10, 11 give 3. A missing page ends it too, so questionFile0 and
// questionFile10 alone give 1. 501 good pages give 500, the upper limit.
TEST(BankFileTest, CountPagesStopsAtTheFirstShortValue) {
    const std::string eleven = "12345678901";
    const std::string ten = "1234567890";
    struct Case {
        std::string list;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {pages({eleven, eleven, eleven}), 3},
        {pages({eleven, eleven, eleven, ten, eleven}), 3}, // a 10-character page ends the list
        {pages({ten, eleven}), 0},
        {"<questionFile1>" + eleven + "</questionFile1>", 0}, // page 0 missing
        {"<questionFile0>" + eleven + "</questionFile0><questionFile10>" + eleven + "</questionFile10>", 1},
        {pages(std::vector<std::string>(501, eleven)), 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::countPages(c.list), c.expected) << c.list.substr(0, 80);
}

TEST(BankFileTest, PageValuesReadEachPageAsAStartingSearchWould) {
    const std::string page = "a page of some length";
    const std::string lists[] = {
        pages({page, page + "1", page + "2"}),
        // Repeated, out of order, stray and look-alike tags.
        "</questionFile1><questionFile0>" + page + "</questionFile0><questionFile1>" + page +
            "</questionFile1>",
        "<questionFile1>" + page + "</questionFile1><questionFile0>" + page + "</questionFile0>",
        "<questionFile0>" + page + "<questionFile0>" + page + "</questionFile0></questionFile0>",
        "<questionFile00>" + page + "</questionFile00><questionFile0>x" + page + "</questionFile0>",
        "<questionFile0>" + page + "</questionFile0 ><questionFile0>" + page + "</questionFile0>",
        "<questionFile0><questionFile1>" + page + "</questionFile0>" + page + "</questionFile1>",
        "<questionFile0>" + page + "</questionFile0><questionFile1>" + page + "</questionFile10>",
        "<questionFile0>" + page + "</questionFile0><questionFile1>" + page,
        "<</questionFile0><questionFile0" + page + "<questionFile0>>" + page + "</questionFile0>",
        pages(std::vector<std::string>(505, page)),
    };
    // The slow way serves as the reference: look up each page number with getTagValue over the
    // whole list and stop at the first value of 10 characters or fewer. pageValues must give the
    // same pages in the same order, even where tags are nested, out of order or unclosed.
    for (const auto& list : lists) {
        const auto values = kx::pageValues(list);
        std::vector<std::string> expected;
        for (int n = 0; n < kx::kMaxPages; ++n) {
            auto value = kx::getTagValue(list, kx::pageEntryName(n));
            if (value.size() <= 10) break;
            expected.push_back(std::move(value));
        }
        EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), expected) << list.substr(0, 120);
    }
}

TEST(BankFileTest, WindowSizes) {
    EXPECT_EQ(kx::windowSizeFor(1), (kx::WindowSize{800, 600}));
    EXPECT_EQ(kx::windowSizeFor(2), (kx::WindowSize{1024, 768}));
    for (const int other : {0, 3, -1, 99})
        EXPECT_EQ(kx::windowSizeFor(other), (kx::WindowSize{640, 480}));
    // Without a first page the size is the one for number 1, not the 640 by 480 that an unknown
    // number such as 3 gets.
    EXPECT_EQ(kx::windowSizeOfBank(""), (kx::WindowSize{800, 600}));
    EXPECT_EQ(kx::windowSizeOfBank("<questionFile0><windowSize>2</windowSize>xxxxxxxx</questionFile0>"),
              (kx::WindowSize{1024, 768}));
    EXPECT_EQ(kx::windowSizeOfBank("<questionFile0><windowSize>3</windowSize>xxxxxxxx</questionFile0>"),
              (kx::WindowSize{640, 480}));
    // Only the first page decides.
    EXPECT_EQ(kx::windowSizeOfBank("<questionFile1><windowSize>2</windowSize></questionFile1>"),
              (kx::WindowSize{800, 600}));
}

} // namespace
