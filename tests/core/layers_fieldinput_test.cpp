#include "layers/fieldinput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kx;
using T = TypedCharacter;

// Types keys one at a time at the end of the text, as a candidate does
// without moving the caret.
std::string typeAtEnd(int restriction, std::string_view keys) {
    std::string text;
    for (const char c : keys)
        if (judgeTypedCharacter(restriction, text, text.size(), c) == T::Accepted) text += c;
    return text;
}

TEST(FieldInput, TypingSequencesPerRestriction) {
    const struct {
        int restriction;
        std::string keys;
        std::string expected;
    } cases[] = {
        {kFieldDecimal, "1.5.", "1.5"},                 // the second point is refused
        {kFieldDecimal, "1-5", "15"},                   // a minus after a digit is refused
        {kFieldDecimal, "--1", "-1"},                   // one minus only
        {kFieldDecimal, "-.5", "-.5"},                  //
        {kFieldDecimal, "1,5 e3+x", "153"},             // comma, blank, letters and plus are not numeric
        {kFieldWhole, "12.5", "125"},                   // no point at all in whole numbers
        {kFieldWhole, "-007", "-007"},                  //
        {kFieldWhole, "4-2", "42"},                     //
        {kFieldText, "New York-2.5.", "New York-2.5."}, // a text field takes minus and points anywhere
        {kFieldText, "a<b>\"c\\d`e", "abcde"},          // no angle brackets, quotes, backslash, backquote
        {kFieldText,
         "\xA3"
         "5 & 10%",
         "\xA3"
         "5 & 10%"},                    // the pound sign is the Windows-1252 byte
        {kFieldText, "\xE9t\xE9", "t"}, // letters outside the set are dropped
        {7, "-1-.2.", "-1-.2."},        // other restrictions type as text
        {-1, "x<y", "xy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeAtEnd(c.restriction, c.keys), c.expected)
            << "restriction " << c.restriction << " keys " << c.keys;
}

TEST(FieldInput, DroppedAndRefusedAreTold) {
    // Refused characters are allowed ones (the mark indicator goes); dropped
    // ones leave everything as it was.
    const struct {
        int restriction;
        std::string text;
        size_t caret;
        char c;
        T expected;
    } cases[] = {
        {kFieldDecimal, "1.5", 3, '.', T::Refused},
        {kFieldDecimal, "1.5", 0, '.', T::Refused}, // anywhere in the text counts
        {kFieldDecimal, "15", 1, '.', T::Accepted},
        {kFieldDecimal, "1.5", 0, '-', T::Accepted}, // caret moved to the start
        {kFieldDecimal, "1.5", 1, '-', T::Refused},
        {kFieldDecimal, "-1.5", 0, '-', T::Refused},
        {kFieldDecimal, "", 0, '-', T::Accepted},
        {kFieldWhole, "15", 0, '-', T::Accepted},
        {kFieldWhole, "15", 2, '-', T::Refused},
        {kFieldWhole, "15", 2, '.', T::Dropped},
        {kFieldDecimal, "1", 1, 'a', T::Dropped},
        {kFieldDecimal, "1", 1, ' ', T::Dropped},
        {kFieldText, "-", 1, '-', T::Accepted},
        {kFieldText, "1.", 2, '.', T::Accepted},
        {kFieldText, "", 0, '<', T::Dropped},
        {kFieldText, "", 0, '\0', T::Dropped},
        {kFieldText, "", 0, '\b', T::Dropped}, // Backspace is a key, not a character
        {kFieldText, "", 0, '\x7F', T::Dropped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeTypedCharacter(c.restriction, c.text, c.caret, c.c), c.expected)
            << "restriction " << c.restriction << " text '" << c.text << "' caret " << c.caret << " char "
            << int(static_cast<unsigned char>(c.c));
}

TEST(FieldInput, AllowedSetsHoldExactlyTheListedCharacters) {
    EXPECT_EQ(allowedFieldCharacters(kFieldDecimal), "-0123456789.");
    EXPECT_EQ(allowedFieldCharacters(kFieldWhole), "-0123456789");
    const std::string_view text = allowedFieldCharacters(kFieldText);
    EXPECT_EQ(text.size(), 10u + 26u + 26u + 27u);
    for (const char c : std::string_view("<>\"\\`^_\t\r\n"))
        EXPECT_EQ(text.find(c), std::string_view::npos) << int(c);
    EXPECT_EQ(allowedFieldCharacters(3), text);
}

} // namespace
