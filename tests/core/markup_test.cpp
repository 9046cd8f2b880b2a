/*
 * Checks the markup helpers that keep named entries inside plain strings, and the number
 * conversions used on their values. Most tests run a table of inputs against exact expected
 * results. The later ones chain calls, so that what setTagValue writes is read back by
 * getTagValue, and hundredths go to text and return. Bad input raises no error in these helpers:
 * it gives an empty string, nullopt, zero, the caller's default or the text unchanged, and the
 * tables pin down which. The tests share no state and can run in any order.
 */
#include "kxutils/markup.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace kx;

// Gives 255 characters in ascending order. The order matters to the tests that wrap this string in
// tags: '/' comes before '<' in it, so the value can't contain a close tag that would cut it
// short.
std::string everyByteButZero() {
    std::string s;
    // The counter is an int because an 8-bit char can't hold 256, so the loop would never end.
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

struct TagCase {
    const char* what;
    std::string text;
    std::string name;
    std::string value;
};

// GoogleTest finds this overload through the argument's type and prints the label in place of a
// dump of the struct's bytes.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.what;
}

class GetTagValueCase : public testing::TestWithParam<TagCase> {};

// A missing entry and an empty value both come back as "", so a caller can't tell them apart from
// the result alone.
TEST_P(GetTagValueCase, FindsTheFirstEntry) {
    EXPECT_EQ(getTagValue(GetParam().text, GetParam().name), GetParam().value) << GetParam().what;
}

// The value runs from the first open tag to the first close tag, with no matching of nested pairs:
// "<a>x<a>y</a>z</a>" gives "x<a>y". A close tag ahead of the open one gives "", even though a
// complete entry follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetTagValueCase,
    testing::Values(
        TagCase{"plain entry", "x <a>1</a> y", "a", "1"}, TagCase{"empty value", "<a></a>", "a", ""},
        TagCase{"longer name is another name", "<questionFile10>x</questionFile10>", "questionFile1", ""},
        TagCase{"shorter of two names", "<questionFile10>x</questionFile10><questionFile1>y</questionFile1>",
                "questionFile1", "y"},
        TagCase{"names are case-sensitive", "<showAnswer>1</showAnswer>", "ShowAnswer", ""},
        TagCase{"first of two entries", "<a>1</a> <a>2</a>", "a", "1"},
        TagCase{"inner open tag of the same name", "<a>x<a>y</a>z</a>", "a", "x<a>y"},
        TagCase{"close tag missing", "<a>1", "a", ""}, TagCase{"open tag missing", "1</a>", "a", ""},
        TagCase{"stray close tag before the entry", "</a><a>1</a>", "a", ""},
        TagCase{"nested entries come whole", "<q><b>5</b>\r\n</q>", "q", "<b>5</b>\r\n"},
        TagCase{"value kept untrimmed", "<a> \t1\r\n</a>", "a", " \t1\r\n"},
        TagCase{"high bytes", "<n>caf\xE9 \x80\xFF</n>", "n", "caf\xE9 \x80\xFF"},
        TagCase{"every byte but zero", "<v>" + everyByteButZero() + "</v>", "v", everyByteButZero()},
        TagCase{"empty text", "", "a", ""}));

// Leading spaces are skipped, but one trailing space or line break makes the whole value
// unreadable and brings the default. "$" marks hexadecimal: $1F is 16 + 15 = 31.
TEST(GetTagInt, ConvertsTheWholeValueOrGivesTheDefault) {
    const struct {
        std::string value;
        int32_t expected;
    } cases[] = {
        {"42", 42},     {" 42", 42}, {"-7", -7},  {"$1F", 31}, {"42 ", -1},
        {"42\r\n", -1}, {"", -1},    {"4 2", -1}, {"one", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getTagInt("<n>" + c.value + "</n>", "n", -1), c.expected) << '"' << c.value << '"';
    EXPECT_EQ(getTagInt("<m>5</m>", "n", 9), 9);
    EXPECT_EQ(getTagInt("<n>5", "n", 9), 9);
}

// A decimal number must fit the signed range, while a hexadecimal one may fill all 32 bits and
// wrap to a negative. Leading zeros don't count towards that width, so $000000010 is 16, but
// $100000000 needs a 33rd bit and fails.
TEST(StrToInt32, FollowsThePlatformConversion) {
    const struct {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"007", 7},
        {"+15", 15},
        {"   -15", -15},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$ff", 255},
        {"$7FFFFFFF", INT32_MAX},
        {"$FFFFFFFF", -1}, // hexadecimal spans the full 32 bits
        {"-$10", -16},
        {"$000000010", 16},
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"$g", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"- 5", std::nullopt},
        {"5 ", std::nullopt},
        {"\t5", std::nullopt},
        {"5\n", std::nullopt},
        {"1.5", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strToInt32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StrToInt64, CoversTheFullRange) {
    EXPECT_EQ(strToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(strToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(strToInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(strToInt64("$FFFFFFFFFFFFFFFF"), -1);
    // One more than INT32_MAX, so a detour through 32 bits would show here.
    EXPECT_EQ(strToInt64(" 2147483648"), 2147483648LL);
}

// The text before and after the entry is trimmed at both its ends and joined with nothing between.
// If no complete entry is found, nothing is trimmed either.
TEST(RemoveTagEntry, RemovesTheFirstEntryAndJoinsTrimmedParts) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"<a>1</a>\r\n<b>2</b>\r\n<c>3</c>", "<a>1</a><c>3</c>"},
        {" \t<b>2</b> \x01", ""},
        {"x <b>1</b> <b>2</b>", "x<b>2</b>"},
        {"pre\xA0 <b>v</b> \xA0post", "pre\xA0\xA0post"}, // 0xA0 is above 32 and stays
        {"  <a>1</a>  ", "  <a>1</a>  "},                 // not found: untouched
        {"  <b>1  ", "  <b>1  "},                         // no close tag: untouched
        {" </b> <b>1 ", " </b> <b>1 "},                   // close tag only before: untouched
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removeTagEntry(c.text, "b"), c.expected) << '"' << c.text << '"';
}

TEST(SetTagValue, PutsTheNewEntryFirst) {
    EXPECT_EQ(setTagValue("", "a", "v"), "<a>v</a> ");
    EXPECT_EQ(setTagValue("<b>2</b>\r\n", "a", "1"),
              "<a>1</a> <b>2</b>\r\n"); // nothing removed, nothing trimmed
    // Removal first leaves "<b>2</b><c>3</c>", losing the spaces around the old entry; then the
    // new entry and one space go in front.
    EXPECT_EQ(setTagValue("<b>2</b> <a>old</a> <c>3</c>", "a", "new"), "<a>new</a> <b>2</b><c>3</c>");
    // Only the first of two entries is replaced; reads see the new one.
    const std::string two = setTagValue("<a>1</a> <a>2</a>", "a", "9");
    EXPECT_EQ(two, "<a>9</a> <a>2</a>");
    EXPECT_EQ(getTagValue(two, "a"), "9");
}

TEST(SetTagValue, SettingTwiceLeavesOneEntry) {
    const std::string text = setTagValue(setTagValue("<z>0</z>", "a", "1"), "a", "2");
    EXPECT_EQ(text, "<a>2</a> <z>0</z>");
    // The search starts at 1 to pass over the entry at position 0.
    EXPECT_EQ(text.find("<a>", 1), std::string::npos);
}

// Without a close tag the old entry can't be removed. Reads still work because the new entry
// stands before it and the first one wins.
TEST(SetTagValue, BrokenEntryStaysBehindTheNewOne) {
    const std::string text = setTagValue("<a>broken", "a", "1");
    EXPECT_EQ(text, "<a>1</a> <a>broken");
    EXPECT_EQ(getTagValue(text, "a"), "1");
}

TEST(SetTagValue, EveryByteButZeroSurvives) {
    const std::string value = everyByteButZero();
    const std::string text = setTagValue("\xFF<o>\x80</o>", "v", value);
    EXPECT_EQ(getTagValue(text, "v"), value);
    EXPECT_EQ(getTagValue(text, "o"), "\x80");
}

// Characters other than digits, points and a minus ahead of the first digit are dropped before the
// conversion, so "1e5" is read as 15 and gives 1500. Decimals past the second are cut, not
// rounded: "1.239" gives 123. Two points, or a result outside 32 bits, give 0.
TEST(TextToHundredths, KeepsDigitsPointAndLeadingMinus) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"1.5", 150},
        {"12", 1200},
        {".25", 25},
        {"1.239", 123},
        {"-0.5", -50},
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"1.2.3", 0},
        {"3.07", 307},
        {"$1,234.50", 123450},
        {" 2 ", 200},
        {"5-", 500},
        {"--5", -500},
        {"a-5", -500},
        {"1e5", 1500},
        {"0.001", 0},
        {"-.07", -7},
        {"007.1", 710},
        {"21474836.47", INT32_MAX},
        {"21474836.48", 0},
        {"-21474836.48", INT32_MIN},
        {"99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToHundredths(c.text), c.expected) << '"' << c.text << '"';
}

// The sign needs care at both ends: -5 has a whole part of 0, which carries no minus of its own,
// and INT32_MIN has no positive counterpart in 32 bits.
TEST(HundredthsToText, GivesExactlyTwoDecimals) {
    const struct {
        int32_t n;
        const char* text;
        const char* shortText;
    } cases[] = {
        {5, "0.05", "0.05"},
        {123, "1.23", "1.23"},
        {100, "1.00", "1"},
        {0, "0.00", "0"},
        {-250, "-2.50", "-2.5"},
        {-5, "-0.05", "-0.05"},
        {150, "1.50", "1.5"},
        {105, "1.05", "1.05"},
        {1000, "10.00", "10"},
        {1010, "10.10", "10.1"},
        {INT32_MAX, "21474836.47", "21474836.47"},
        {INT32_MIN, "-21474836.48", "-21474836.48"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hundredthsToText(c.n), c.text) << c.n;
        EXPECT_EQ(hundredthsToShortText(c.n, 2), c.shortText) << c.n;
    }
}

// A negative count works like 0. With 1000 and a count of 5, "10.00" loses its two decimal zeros
// and the bare point, but the zero of the 10 stays.
TEST(HundredthsToShortText, DropsAtMostTheGivenNumberOfZeros) {
    EXPECT_EQ(hundredthsToShortText(100, 0), "1.00");
    EXPECT_EQ(hundredthsToShortText(100, 1), "1.0");
    EXPECT_EQ(hundredthsToShortText(1000, 5), "10"); // the point stops the dropping
    EXPECT_EQ(hundredthsToShortText(100, -3), "1.00");
}

TEST(Hundredths, TextConversionsAreInverse) {
    for (int32_t n : {INT32_MIN, INT32_MIN + 1, -100001, -307, -1, 0, 1, 9, 10, 99, 307, 123456, INT32_MAX}) {
        EXPECT_EQ(textToHundredths(hundredthsToText(n)), n);
        EXPECT_EQ(textToHundredths(hundredthsToShortText(n, 2)), n);
    }
    // Text survives the round trip only in the two-decimal form; "1.239" would come back as
    // "1.23".
    EXPECT_EQ(hundredthsToText(textToHundredths("3.07")), "3.07");
}

// The space inside "x y" stays, as only the ends are trimmed. Bytes from 0x80 up must be compared
// as unsigned, or 0xA0 would count as below 32.
TEST(TrimControl, RemovesCodes32AndBelowOnly) {
    EXPECT_EQ(trimControl("\x01\t\r\n x y \x1F\x20"), "x y");
    EXPECT_EQ(trimControl("\xA0x\x7F"), "\xA0x\x7F");
    EXPECT_EQ(trimControl(" \t "), "");
}

} // namespace
