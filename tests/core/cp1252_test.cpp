/*
 * Checks the conversion between Windows-1252 bytes and UTF-16 in both directions, first over all
 * 256 byte values, then on chosen pairs, and last on characters that have no byte and become a
 * replacement character.
 */
#include "kxutils/cp1252.h"

#include <gtest/gtest.h>

namespace {

using namespace kx;

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::u16string text = cp1252ToUtf16(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(utf16ToCp1252(text), all);
}

TEST(Cp1252, MapsTheWindowsRange) {
    // The bytes 81, 8D, 8F, 90 and 9D (hex) have no printable character and map to the control
    // code of the same number. That keeps the round trip above lossless, and the pairs are tested
    // both ways for the same reason.
    const struct {
        unsigned char byte;
        char16_t unit;
    } cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x93, 0x201C}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xA3, 0x00A3}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(cp1252ToUtf16(byte), std::u16string(1, c.unit)) << int(c.byte);
        EXPECT_EQ(utf16ToCp1252(std::u16string(1, c.unit)), byte) << int(c.byte);
    }
}

TEST(Cp1252, CharactersWithoutAByteAreReplaced) {
    EXPECT_EQ(utf16ToCp1252(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(utf16ToCp1252(u"\u0080\u0100", '_'), "__"); // U+0080 is not the euro byte
    EXPECT_EQ(utf16ToCp1252(u"x\U0001F600y"), "x?y");     // one character, one replacement
    EXPECT_EQ(utf16ToCp1252(std::u16string{u'x', char16_t(0xD800)}), "x?");
    EXPECT_EQ(utf16ToCp1252(std::u16string{char16_t(0xDC00), u'y'}), "?y");
}

} // namespace
