/*
 * Checks the parsing of language files in the order a text would take: splitting into lines,
 * sorting each line into numbered text, form text or ignored, then splitting form text into name,
 * property and value, with hint properties giving a slot number. The choice of a language from a
 * list of names is tested separately. The functions are called directly on literal strings, so the
 * tests need no files and share no state.
 */
#include "shell/languagefile.h"

#include <gtest/gtest.h>

namespace {

using kx::LanguageLine;
using Kind = LanguageLine::Kind;

// One row of the table. The number is compared for numbered lines only and the text for all but
// ignored ones, so the 0 and "" in other rows are fillers.
struct LineCase {
    const char* line;
    Kind kind;
    int number;
    const char* text;
};

class LanguageLineRules : public testing::TestWithParam<LineCase> {};

TEST_P(LanguageLineRules, ClassifiesAndExtracts) {
    const LineCase& c = GetParam();
    const LanguageLine parsed = kx::classifyLanguageLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    if (c.kind == Kind::Numbered) {
        EXPECT_EQ(parsed.number, c.number);
    }
    if (c.kind != Kind::Ignored) {
        EXPECT_EQ(parsed.text, c.text);
    }
}

// Numbers 9 to 119 are taken. Outside that range the two sides differ: 0008 is kept whole as form
// text, while 0120 is dropped. The mark #r#n becomes CR LF, but #r# without the n stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageLineRules,
    testing::Values(
        // Four digits, a separator, then the text from the sixth character.
        LineCase{"0016 Closing is not possible", Kind::Numbered, 16, "Closing is not possible"},
        LineCase{"0009 v", Kind::Numbered, 9, "v"}, LineCase{"0119 last", Kind::Numbered, 119, "last"},
        LineCase{"  17 leading blanks count", Kind::Numbered, 17, "leading blanks count"},
        LineCase{"0023|any separator", Kind::Numbered, 23, "any separator"},
        LineCase{"0040  two blanks keep one", Kind::Numbered, 40, " two blanks keep one"},
        // "16 t" is not a number in its first four characters: a form-text line.
        LineCase{"16 text", Kind::FormText, 0, "16 text"}, LineCase{"0120 too high", Kind::Ignored, 0, ""},
        LineCase{"9999 too high", Kind::Ignored, 0, ""},
        LineCase{"0008 too low", Kind::FormText, 0, "0008 too low"},
        LineCase{"0000 zero", Kind::FormText, 0, "0000 zero"},
        LineCase{"-001 negative", Kind::FormText, 0, "-001 negative"},
        LineCase{"short", Kind::Ignored, 0, ""}, LineCase{"", Kind::Ignored, 0, ""},
        LineCase{"0017 first#r#nsecond", Kind::Numbered, 17, "first\r\nsecond"},
        LineCase{"HelpIntro Caption a#r#nb#r#n", Kind::FormText, 0, "HelpIntro Caption a\r\nb\r\n"},
        LineCase{"0018 #r#", Kind::Numbered, 18, "#r#"}));

TEST(LanguageFile, SplitsLinesAtAnyLineEnd) {
    // CR LF counts as one line end, not two. An empty line in the middle is kept, but a line end
    // at the close of the text adds no empty last line.
    EXPECT_EQ(kx::splitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(kx::splitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(kx::splitLines("").empty());
}

// With a single blank the second word becomes the value and the property stays empty, as in
// "MainForm FormCaption". Only the two separating blanks are removed, so a further blank belongs
// to the value.
TEST(LanguageFile, SplitsFormTextAtTheFirstTwoBlanks) {
    struct Case {
        const char* line;
        const char* name;
        const char* property;
        const char* value;
    } cases[] = {
        {"FileOpenItem Caption &Open a file", "FileOpenItem", "Caption", "&Open a file"},
        {"FileOpenItem Hint3  two blanks", "FileOpenItem", "Hint3", " two blanks"},
        {"MainForm FormCaption", "MainForm", "", "FormCaption"},
        {"Alone", "Alone", "", ""},
        {"Name Prop ", "Name", "Prop", ""},
    };
    for (const Case& c : cases) {
        const kx::FormText formText = kx::splitFormText(c.line);
        EXPECT_EQ(formText.name, c.name) << c.line;
        EXPECT_EQ(formText.property, c.property) << c.line;
        EXPECT_EQ(formText.value, c.value) << c.line;
    }
}

// Slots run from 0 to 14. Text that is no number gives 0, while a number outside the range gives
// no slot at all, so callers must keep the two apart.
TEST(LanguageFile, HintSlotComesFromTheCharactersAfterTheFourth) {
    EXPECT_EQ(kx::hintSlotOf("Hint3"), 3);
    EXPECT_EQ(kx::hintSlotOf("Hint14"), 14);
    EXPECT_EQ(kx::hintSlotOf("Hint"), 0);
    EXPECT_EQ(kx::hintSlotOf("Hintx"), 0);
    EXPECT_EQ(kx::hintSlotOf("Hint15"), std::nullopt);
    EXPECT_EQ(kx::hintSlotOf("Hint-1"), std::nullopt);
    EXPECT_EQ(kx::hintSlotOf("MyHint2"), 0) << "characters after the fourth, \"nt2\", are no number";
}

// No remembered name, or one of a single character, leads to "English (UK)" when it is listed. A
// longer name that is not listed skips English and takes the first entry, as "Svenska" does here.
// An empty list gives an empty name.
TEST(LanguageFile, ChoosesTheRememberedLanguageOrFallsBack) {
    const std::vector<std::string> names{"Deutsch", "English (UK)", "Français"};
    EXPECT_EQ(kx::chooseLanguage(names, std::string("Deutsch")), "Deutsch");
    EXPECT_EQ(kx::chooseLanguage(names, std::nullopt), "English (UK)");
    EXPECT_EQ(kx::chooseLanguage(names, std::string("D")), "English (UK)") << "one character falls back";
    EXPECT_EQ(kx::chooseLanguage(names, std::string("deutsch")), "Deutsch")
        << "exact case needed; first name";
    EXPECT_EQ(kx::chooseLanguage(names, std::string("Svenska")), "Deutsch");
    EXPECT_EQ(kx::chooseLanguage({"Deutsch", "Svenska"}, std::string("x")), "Deutsch");
    EXPECT_EQ(kx::chooseLanguage({}, std::nullopt), "");
}

} // namespace
