/*
 * Checks the parsing of decimal text into 64-bit integers that carry twelve decimals, directly and
 * through a tagged entry. Unusable input gives kInvalidDecimal, which is distinct from the 0 that
 * text without digits gives.
 */
#include "kxutils/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kx;

// The number 1 in fixed-point form, 10 to the power 12; 2.5 is therefore stored as
// 2,500,000,000,000.
constexpr int64_t kOne = 1'000'000'000'000;

TEST(ParseDecimal, FollowsTheFixedPointRules) {
    // Characters that do not belong are skipped: "1,5" reads as 15, and the second point in
    // "1.2.3" is ignored, giving 1.23. The range ends near 9223372.0368 because the scaled value
    // must fit in 63 bits, so 9223372.04 overflows.
    const struct {
        std::string text;
        int64_t expected;
    } cases[] = {
        {"2.5", 2 * kOne + kOne / 2},
        {"2.50", 2 * kOne + kOne / 2},
        {"02.5", 2 * kOne + kOne / 2},
        {"1,5", 15 * kOne},
        {"abc", 0},
        {"-", 0},
        {"0", 0},
        {"000", 0},
        {"-0.5", -kOne / 2},
        {"5-", 5 * kOne},
        {"1.2.3", 1'230'000'000'000},
        {".5", kOne / 2},
        {"0.000000000001", 1},
        {"0.1234567890129", 123'456'789'012}, // decimals beyond the twelfth are cut, not rounded
        {"1234567", 1'234'567 * kOne},
        {"-1234567.5", -1'234'567 * kOne - kOne / 2},
        {"9223372.03685477", 9'223'372'036'854'770'000},
        {"-9223372.03685477", -9'223'372'036'854'770'000},
        {" 1 000 ", 1000 * kOne},
        {std::string(24, '0') + "1", kOne}, // only 19 leading zeros are dropped at first
        {"", kInvalidDecimal},
        {"12345678", kInvalidDecimal},             // too large for twelve decimals
        {"9223372.04", kInvalidDecimal},           // overflow
        {"9223372.036854775808", kInvalidDecimal}, // too many characters
        {"0.000000000000000001", kInvalidDecimal},
        {std::string(40, '0') + "1", kInvalidDecimal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadDecimalTag, ParsesTheEntryValue) {
    EXPECT_EQ(readDecimalTag("<low>1.25</low><high>3</high>", "low"), kOne + kOne / 4);
    EXPECT_EQ(readDecimalTag("<low>1.25</low><high>3</high>", "high"), 3 * kOne);
    // A missing tag gives the same result as an empty text.
    EXPECT_EQ(readDecimalTag("<low>1.25</low>", "mid"), kInvalidDecimal);
}

} // namespace
