/*
 * Checks kx::parseColour, which turns a colour's text into an optional 0xRRGGBB value. Each table
 * row pairs a text with its expected result and runs as a test of its own through the one
 * parameterised body. The three tables cover names, integers and texts that give no colour.
 */
#include "layers/colour.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    const char* text;
    // std::nullopt means the text gives no colour. It differs from 0x000000, so black and an
    // unknown name can't be mixed up.
    std::optional<uint32_t> rgb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ColourNotation : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourNotation, ParsesTheNotation) {
    const auto& c = GetParam();
    EXPECT_EQ(kx::parseColour(c.text), c.rgb) << c.text;
}

// Names match in any letter case, as the CLWHITE row shows. System names such as clBtnFace have
// fixed values here and do not follow the desktop's theme.
INSTANTIATE_TEST_SUITE_P(Names, ColourNotation,
                         ::testing::Values(ColourCase{"clBlack", 0x000000}, ColourCase{"clMaroon", 0x800000},
                                           ColourCase{"clNavy", 0x000080}, ColourCase{"clWhite", 0xFFFFFF},
                                           ColourCase{"clRed", 0xFF0000}, ColourCase{"clBlue", 0x0000FF},
                                           ColourCase{"clTeal", 0x008080},
                                           ColourCase{"clMoneyGreen", 0xC0DCC0},
                                           ColourCase{"clSkyBlue", 0xA6CAF0}, ColourCase{"clCream", 0xFFFBF0},
                                           ColourCase{"clMedGray", 0xA0A0A4}, ColourCase{"CLWHITE", 0xFFFFFF},
                                           ColourCase{"clWindowText", 0x000000},
                                           ColourCase{"clWindow", 0xFFFFFF},
                                           ColourCase{"clBtnFace", 0xF0F0F0}));

// Integers are BGR: 255 is red; "$" introduces hex; system colours by index.
INSTANTIATE_TEST_SUITE_P(Numbers, ColourNotation,
                         ::testing::Values(ColourCase{"255", 0xFF0000}, ColourCase{"65280", 0x00FF00},
                                           ColourCase{"16711680", 0x0000FF},
                                           ColourCase{"$005F3A1F", 0x1F3A5F},
                                           ColourCase{"$00F0E6D0", 0xD0E6F0}, ColourCase{"0", 0x000000},
                                           ColourCase{"-16777208", 0x000000},  // $FF000008 window text
                                           ColourCase{"-16777201", 0xF0F0F0},  // $FF00000F button face
                                           ColourCase{"-2147483643", 0xFFFFFF} // $80000005 window
                                           ));

// A number must fill the whole text, so the trailing blank in "12 " is enough to refuse it.
INSTANTIATE_TEST_SUITE_P(Unknown, ColourNotation,
                         ::testing::Values(ColourCase{"", std::nullopt}, ColourCase{"clPink", std::nullopt},
                                           ColourCase{"12 ", std::nullopt},
                                           ColourCase{"$1FFFFFFF", std::nullopt}, // none
                                           ColourCase{"$20000000", std::nullopt}, // default
                                           ColourCase{"<newColour>", std::nullopt}));

} // namespace
