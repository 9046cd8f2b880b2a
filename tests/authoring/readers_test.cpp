// The three readers on small files of our own: each question kind, the
// fractions and grades, escapes, categories, names, feedback, pictures and
// broken input, with the report lines they give.
#include "authoring_testkit.h"

#include "authoring/htmltext.h"

#include <array>

using namespace kx::authoring;
using namespace kxtest;

namespace {

// Detection goes by the text alone. A byte order mark, leading blanks or an XML declaration before
// the root element must not hide a quiz, while another root such as html counts for nothing. A
// GIFT question is recognised by its braces or by its "::name::" alone, so a description without
// answers still passes.
TEST(FormatDetection, ByContent) {
    struct Case {
        std::string text;
        SourceFormat format;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<quiz></quiz>", SourceFormat::MoodleXml},
        {"  <quiz/>", SourceFormat::MoodleXml},
        {"<html><body/></html>", SourceFormat::Unknown},
        {"Q?\nA. a\nB. b\nANSWER: A\n", SourceFormat::Aiken},
        {"Q? {=a ~b}", SourceFormat::Gift},
        {"::n:: a description", SourceFormat::Gift},
        {"just some words", SourceFormat::Unknown},
        {"\xEF\xBB\xBF<quiz/>", SourceFormat::MoodleXml},
    };
    // The text is streamed into the message because the rows carry no label, and without it a
    // failure would not tell which row it came from.
    for (const auto& c : cases)
        EXPECT_EQ(detectFormat(c.text), c.format) << c.text;
}

TEST(Aiken, QuestionsOptionsAndTheRightLetter) {
    const ReadResult r = readAiken(fixtureText("aiken.txt"), "aiken.txt");
    // The count is asserted rather than expected, since the lines below index into the list. With
    // a short list the test stops here and prints the reader's notes instead of reading past the
    // end.
    ASSERT_EQ(r.questions.size(), 2u) << notesText(r.notes);
    EXPECT_TRUE(r.notes.empty()) << notesText(r.notes);
    const Question& q = r.questions[1];
    EXPECT_EQ(q.kind, QuestionKind::MultipleChoice);
    // Lines count from 1 and point at the question's own first line, not at its options or its
    // ANSWER line.
    EXPECT_EQ(q.line, 7);
    // Aiken has no field for a name, so the question's text serves as one.
    EXPECT_EQ(q.name, "Which planet is known as the red planet?");
    ASSERT_EQ(q.choices.size(), 4u);
    EXPECT_EQ(q.choices[1].text.joined(), "Mars");
    // The letter after ANSWER becomes a weight: B gives the second option 100 and the others stay
    // at 0. With one right letter, the question stays a single-answer one.
    EXPECT_EQ(q.choices[1].percent, 100);
    EXPECT_EQ(q.choices[0].percent, 0);
    EXPECT_FALSE(q.multipleAnswers);
}

// A broken question costs only itself: the two bad ones each leave a note, and the good one after
// them is still read.
TEST(Aiken, BrokenQuestionsAreNamedAndSkipped) {
    const std::string text =
        "One?\nA. x\nB. y\nANSWER: C\n\nTwo?\nA. x\nB. y\n\nThree?\nA. x\nB. y\nANSWER: B\n";
    const ReadResult r = readAiken(text, "f.txt");
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].name, "Three?");
    const std::string notes = notesText(r.notes);
    EXPECT_NE(notes.find("f.txt:4: question \"One?\": ANSWER \"C\" names no option"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("f.txt:6: question \"Two?\": no ANSWER line"), std::string::npos) << notes;
}

// The expectations follow the fixture question by question, so a question added to or moved within
// gift.gift shifts every index below it, and the line numbers with it.
TEST(Gift, EveryKindWithWeightsFeedbackAndCategories) {
    const ReadResult r = readGift(fixtureText("gift.gift"), "gift.gift");
    ASSERT_EQ(r.questions.size(), 9u) << notesText(r.notes);
    const auto& peru = r.questions[0];
    EXPECT_EQ(peru.name, "Capital of Peru");
    EXPECT_EQ(peru.line, 4);
    EXPECT_EQ(peru.category, "Geography");
    EXPECT_EQ(peru.kind, QuestionKind::MultipleChoice);
    // One answer earns the full 100 here, so the weight of 50 on another does not turn this into a
    // question with several answers. Question 5 below is the opposite case.
    EXPECT_FALSE(peru.multipleAnswers);
    ASSERT_EQ(peru.choices.size(), 4u);
    EXPECT_EQ(peru.choices[0].percent, 100);
    EXPECT_EQ(peru.choices[2].percent, 50);
    EXPECT_EQ(peru.choices[3].percent, -50);
    EXPECT_EQ(peru.choices[1].text.joined(), "Cusco");
    EXPECT_EQ(peru.generalFeedback, "Lima has been the capital since 1535.");

    const auto& moon = r.questions[1];
    EXPECT_EQ(moon.kind, QuestionKind::TrueFalse);
    // The statement is false, so the whole mark sits on the false side. The two feedbacks belong
    // to answering rightly or wrongly, not to the choices true and false: "Correct." goes to
    // whoever picks false.
    EXPECT_FALSE(moon.trueIsRight);
    EXPECT_EQ(moon.falsePercent, 100);
    EXPECT_EQ(moon.wrongFeedback, "The Moon is a satellite.");
    EXPECT_EQ(moon.rightFeedback, "Correct.");

    // Answers in mid-sentence: a cloze question of one gap where the braces stood.
    const auto& japan = r.questions[2];
    EXPECT_EQ(japan.kind, QuestionKind::Cloze);
    // The joined text holds an internal marker where the braces stood. withGapNumbers turns it
    // into a readable (1), so the expectation need not spell out the marker itself.
    EXPECT_EQ(withGapNumbers(japan.text.joined()), "The capital of Japan is (1) .");
    ASSERT_EQ(japan.gaps.size(), 1u);
    EXPECT_EQ(japan.gaps[0].kind, GapKind::ShortAnswer);
    ASSERT_EQ(japan.gaps[0].choices.size(), 3u);
    EXPECT_EQ(japan.gaps[0].choices[2].percent, 50);

    const auto& pi = r.questions[3];
    EXPECT_EQ(pi.category, "Mathematics");
    EXPECT_EQ(pi.kind, QuestionKind::Numerical);
    ASSERT_EQ(pi.numbers.size(), 1u);
    // Decimals such as 3.14 and 0.005 have no exact binary form, so these are compared with a few
    // units of rounding allowed. Whole numbers like the 6 below can be compared exactly.
    EXPECT_DOUBLE_EQ(pi.numbers[0].value, 3.14);
    EXPECT_DOUBLE_EQ(pi.numbers[0].tolerance, 0.005);

    // at() throws on an empty list, which the test framework reports as a failure of this test,
    // where plain indexing would be undefined behaviour.
    EXPECT_EQ(r.questions[4].numbers.at(0).value, 6);
    EXPECT_TRUE(r.questions[5].multipleAnswers) << "weights without \"=\" allow several answers";
    EXPECT_EQ(r.questions[5].choices[2].percent, -100);

    const auto& pairs = r.questions[6];
    EXPECT_EQ(pairs.kind, QuestionKind::Matching);
    ASSERT_EQ(pairs.pairs.size(), 3u);
    EXPECT_EQ(pairs.pairs[1].stem, "2");
    EXPECT_EQ(pairs.pairs[1].answer, "two");

    EXPECT_EQ(r.questions[7].kind, QuestionKind::Description);
    EXPECT_EQ(r.questions[7].text.joined(), "This page explains the next questions: read them carefully.");

    const auto& escapes = r.questions[8];
    EXPECT_EQ(escapes.text.joined(), "Which is written {a=b}?");
    EXPECT_EQ(escapes.choices[0].text.joined(), "the set {a=b}");

    // Feedback tied to one answer is not an error: the question is kept, and the note carries the
    // question's line, the same 4 as checked above.
    EXPECT_NE(notesText(r.notes).find("gift.gift:4: question \"Capital of Peru\": per-answer feedback"),
              std::string::npos);
}

// None of these texts yields a question, and each must say why. The expected notes are matched as
// substrings, so the first two rows pin file, line and name while the others pin only the reason.
TEST(Gift, BrokenAndSkippedQuestionsReportTheirLine) {
    struct Case {
        std::string text;
        std::string note;
    };
    const Case cases[] = {
        {"::A:: open {=a ~b\n", "f.gift:1: question \"A\": unterminated \"{\""},
        {"\n\n::B:: write an essay {}\n", "f.gift:3: question \"B\": essay question: skipped"},
        {"::C:: two sets {=a ~b} and {=c ~d}\n", "more than one answer set"},
        {"::D:: number {#abc}\n", "numerical question without a usable number"},
        {"::E no end of name {=a ~b}\n", "unterminated \"::\" name"},
    };
    for (const auto& c : cases) {
        const ReadResult r = readGift(c.text, "f.gift");
        EXPECT_TRUE(r.questions.empty()) << c.text;
        EXPECT_NE(notesText(r.notes).find(c.note), std::string::npos) << c.text << "\n" << notesText(r.notes);
    }
}

TEST(Gift, AnswersInsideASentenceBecomeAGapOfTheirKind) {
    struct Case {
        std::string text;
        GapKind kind;
        std::string sentence;
    };
    // The braces' content picks the kind. An "=" beside "~" gives one choice, weights without "="
    // give several, "#" gives a number and a lone "=" a typed answer. In the last row the string
    // is split because a hex escape takes in every hex digit after it, so "\x1F1" would be read as
    // one character. Its control characters vanish from the sentence, the digit between them stays
    // plain text, and only the real gap is numbered.
    const Case cases[] = {
        {"The {=cat ~dog} sat.", GapKind::Choice, "The (1) sat."},
        {"Primes: {~%50%2 ~%50%3 ~%-100%4} are.", GapKind::MultipleResponse, "Primes: (1) are."},
        {"Pi is {#3.14:0.01} roughly.", GapKind::Numerical, "Pi is (1) roughly."},
        {"A \x1F"
         "1"
         "\x1F stray {=x} marker.",
         GapKind::ShortAnswer, "A 1 stray (1) marker."},
    };
    for (const auto& c : cases) {
        const ReadResult r = readGift(c.text, "f.gift");
        ASSERT_EQ(r.questions.size(), 1u) << c.text << notesText(r.notes);
        const Question& q = r.questions[0];
        EXPECT_EQ(q.kind, QuestionKind::Cloze) << c.text;
        ASSERT_EQ(q.gaps.size(), 1u) << c.text;
        EXPECT_EQ(q.gaps[0].kind, c.kind) << c.text;
        EXPECT_EQ(withGapNumbers(q.text.joined()), c.sentence) << c.text;
        // The question's name is taken from its text, and the gap's marker must not travel into
        // it. The row with control characters in its own source is exempt from this check.
        const bool stray = c.text.find('\x1F') != std::string::npos;
        EXPECT_TRUE(stray || q.name.find(gapMarker(1)) == std::string::npos)
            << "named by the text with its blank";
    }
    EXPECT_EQ(readGift("Which? {=a ~b}", "f.gift").questions[0].kind, QuestionKind::MultipleChoice)
        << "answers after the text stay a question of their own kind";
}

TEST(Gift, RangesMultipleNumbersAndComments) {
    // The brace in the comment line must not open an answer set, yet the line still counts:
    // comment 1, R on 2, an empty line, M on 4.
    const ReadResult r =
        readGift("// comment {\n::R:: range {#2..4}\n\n::M:: many {#=5 =%50%6:1}\n", "f.gift");
    ASSERT_EQ(r.questions.size(), 2u) << notesText(r.notes);
    // A range is stored as its middle and half its width: 2..4 gives (2 + 4) / 2 = 3 with a
    // tolerance of (4 - 2) / 2 = 1.
    EXPECT_DOUBLE_EQ(r.questions[0].numbers[0].value, 3);
    EXPECT_DOUBLE_EQ(r.questions[0].numbers[0].tolerance, 1);
    ASSERT_EQ(r.questions[1].numbers.size(), 2u);
    // "=%50%6:1" reads as weight, value and tolerance: the number 6, give or take 1, for half the
    // mark.
    EXPECT_EQ(r.questions[1].numbers[1].percent, 50);
    EXPECT_EQ(r.questions[1].line, 4);
}

TEST(MoodleXml, TypesGradesPicturesAndCategories) {
    const ReadResult r = readMoodleXml(fixtureText("moodle.xml"), "moodle.xml");
    // failed is about the document as a whole. Single questions that are dropped leave it false
    // and show up only in the notes, as the essay below does.
    ASSERT_FALSE(r.failed);
    ASSERT_EQ(r.questions.size(), 8u) << notesText(r.notes);
    const auto& boil = r.questions[0];
    EXPECT_EQ(boil.name, "Boiling point");
    EXPECT_EQ(boil.category, "Science");
    EXPECT_EQ(boil.grade, 2);
    EXPECT_EQ(boil.text.joined(), "At sea level, water boils at which temperature?");
    ASSERT_EQ(boil.text.pictures.size(), 1u);
    EXPECT_EQ(boil.text.pictures[0].name, "flask blue.png");
    // A PNG file starts with one byte that is not text and then the letters PNG, hence the offset
    // of 1. The match shows that the base64 was decoded and not just passed on.
    EXPECT_EQ(boil.text.pictures[0].bytes.substr(1, 3), "PNG");
    // The degree sign is the two bytes C2 B0 in UTF-8. The literal is broken before "C" because C
    // is a hex digit and would be drawn into the escape.
    EXPECT_EQ(boil.choices[0].text.joined(), "100 \xC2\xB0"
                                             "C");
    EXPECT_EQ(boil.choices[3].percent, -25);
    EXPECT_EQ(boil.rightFeedback, "Right: 100 \xC2\xB0"
                                  "C.");
    EXPECT_EQ(boil.partlyFeedback, "Close, but not exact.");
    EXPECT_EQ(boil.generalFeedback, "Pressure changes the boiling point.");

    EXPECT_TRUE(r.questions[1].multipleAnswers);
    EXPECT_EQ(r.questions[1].text.lines.size(), 2u) << "a list item is a line of its own";
    EXPECT_EQ(r.questions[2].kind, QuestionKind::TrueFalse);
    EXPECT_FALSE(r.questions[2].trueIsRight);
    EXPECT_EQ(r.questions[3].kind, QuestionKind::ShortAnswer);
    EXPECT_EQ(r.questions[4].numbers.at(0).tolerance, 1000);
    // Four pairs with one empty stem: an answer that belongs to no stem is kept as a pair, so it
    // can be offered as a wrong option.
    EXPECT_EQ(r.questions[5].pairs.size(), 4u);
    EXPECT_EQ(r.questions[5].pairs[3].stem, "") << "an extra answer without a stem";
    EXPECT_EQ(r.questions[6].kind, QuestionKind::Description);
    const auto& gaps = r.questions[7];
    // A text with gaps filled from a list of choices becomes a matching question. Each gap turns
    // into a pair whose stem is its number in the text, and the choice that fits no gap follows
    // with an empty stem, which makes 2 + 1 = 3 pairs.
    EXPECT_EQ(gaps.kind, QuestionKind::Matching);
    EXPECT_EQ(gaps.text.joined(), "The (1) jumped over the (2).");
    ASSERT_EQ(gaps.pairs.size(), 3u);
    EXPECT_EQ(gaps.pairs[1].stem, "(2)");
    EXPECT_EQ(gaps.pairs[1].answer, "moon");
    EXPECT_EQ(gaps.pairs[2].stem, "") << "the unused choice";

    const std::string notes = notesText(r.notes);
    EXPECT_NE(notes.find("moodle.xml:49: question \"Speed of light\": units dropped"), std::string::npos)
        << notes;
    // The essay is not among the 8 questions counted above; this note is the only trace it leaves.
    EXPECT_NE(notes.find("moodle.xml:72: question \"Explain\": essay question: skipped"), std::string::npos)
        << notes;
}

TEST(MoodleXml, BrokenInputGivesOneLineWithThePlace) {
    struct Case {
        std::string text;
        std::string note;
    };
    // Each entity repeats the one before ten times: a is 10 characters, b 100, c 1000, d 10000, e
    // 100000 and f 1000000. A few hundred bytes of input would grow into a name of a million
    // characters, so the reader has to give up with an error.
    const std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                               "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                               "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                               "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n]>\n"
                               "<quiz><question type=\"description\"><name><text>&f;</text></name>"
                               "<questiontext><text>x</text></questiontext></question></quiz>\n";
    // A hundred elements nested in one another, with the input ending while all of them are open.
    std::string deep = "<quiz><question type=\"description\">";
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    const Case cases[] = {
        {"<quiz>\n<question type=\"multichoice\">\n<name><text>A</text></name>\n</quiz>",
         "f.xml:4: XML error"},
        {"<quiz><question type=\"description\"><name><text>&nbsp;</text></name></question></quiz>",
         "XML error"},
        {laughs, "XML error"},
        {deep, "XML error"},
        {"<notquiz/>", "f.xml:1: the root element is not <quiz>"},
    };
    for (const auto& c : cases) {
        const ReadResult r = readMoodleXml(c.text, "f.xml");
        // Some of these texts are long, so the message shows only their first 60 characters.
        EXPECT_TRUE(r.failed) << c.text.substr(0, 60);
        EXPECT_TRUE(r.questions.empty());
        EXPECT_NE(notesText(r.notes).find(c.note), std::string::npos) << notesText(r.notes);
    }
}

TEST(MoodleXml, PicturesThatCannotBeFoundOrDecodedAreReported) {
    const std::string xml =
        "<quiz><question type=\"description\"><name><text>P</text></name>\n"
        "<questiontext format=\"html\"><text><![CDATA[<img src=\"@@PLUGINFILE@@/gone.png\">"
        "<img src=\"@@PLUGINFILE@@/bad.png\"><img src=\"http://example.org/x.png\">]]></text>\n"
        "<file name=\"bad.png\" encoding=\"base64\">!!!not base64!!!</file></questiontext></question></quiz>";
    const ReadResult r = readMoodleXml(xml, "f.xml");
    // The question itself survives with its pictures missing; only the notes tell that something
    // was lost.
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_TRUE(r.questions[0].text.pictures.empty());
    const std::string notes = notesText(r.notes);
    EXPECT_NE(notes.find("picture \"gone.png\" is not inside the file"), std::string::npos) << notes;
    EXPECT_NE(notes.find("f.xml:3: question \"P\": picture \"bad.png\" is not valid base64"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("picture \"http://example.org/x.png\" is not inside the file"), std::string::npos)
        << notes;
}

TEST(MoodleXml, ClozeGapsWithTheirKindsWeightsFractionsAndEscapes) {
    const ReadResult r = readMoodleXml(fixtureText("cloze.xml"), "cloze.xml");
    ASSERT_EQ(r.questions.size(), 3u) << notesText(r.notes);
    const Question& mixed = r.questions[0];
    EXPECT_EQ(mixed.kind, QuestionKind::Cloze);
    EXPECT_EQ(mixed.category, "Cloze");
    EXPECT_EQ(withGapNumbers(mixed.text.joined()),
              "The capital of France is (1), two and two make (2) and the sky is (3).");
    // The text before the first gap is piece 0 and the gap is piece 1. Gap numbers start at 1,
    // while the gaps list below is indexed from 0, so gap 1 is gaps[0].
    EXPECT_EQ(splitAtGaps(mixed.text.lines[0])[1].gap, 1u) << "a marker no source text can hold";
    ASSERT_EQ(mixed.gaps.size(), 3u);
    EXPECT_EQ(mixed.gaps[0].kind, GapKind::ShortAnswer);
    EXPECT_EQ(mixed.gaps[0].weight, 2);
    ASSERT_EQ(mixed.gaps[0].choices.size(), 2u);
    EXPECT_EQ(mixed.gaps[0].choices[0].text.joined(), "Paris") << "feedback after # is no part of the answer";
    EXPECT_EQ(mixed.gaps[0].choices[1].percent, 50);
    EXPECT_EQ(mixed.gaps[1].kind, GapKind::Numerical);
    ASSERT_EQ(mixed.gaps[1].numbers.size(), 2u);
    EXPECT_EQ(mixed.gaps[1].numbers[0].value, 4);
    EXPECT_EQ(mixed.gaps[1].numbers[0].tolerance, 0.5);
    EXPECT_EQ(mixed.gaps[1].numbers[1].percent, 50);
    EXPECT_EQ(mixed.gaps[2].kind, GapKind::Choice);
    EXPECT_EQ(mixed.gaps[2].choices[3].percent, -50);

    const Question& escapes = r.questions[1];
    ASSERT_EQ(escapes.gaps.size(), 2u);
    // Two answers of one typed gap may both earn the full mark, as alternatives to each other.
    EXPECT_EQ(escapes.gaps[0].choices[1].percent, 100);
    const std::vector<std::string> written = {escapes.gaps[1].choices[0].text.joined(),
                                              escapes.gaps[1].choices[1].text.joined(),
                                              escapes.gaps[1].choices[2].text.joined()};
    // These answers hold the very characters that delimit cloze answers. They must arrive as plain
    // text, without their escapes and without splitting an answer in two.
    EXPECT_EQ(written, (std::vector<std::string>{"{a=b}", "a ~ b", "a # b"}));
    EXPECT_EQ(escapes.gaps[1].choices[2].percent, 25);

    const Question& primes = r.questions[2];
    ASSERT_EQ(primes.gaps.size(), 1u);
    EXPECT_EQ(primes.gaps[0].kind, GapKind::MultipleResponse);
    EXPECT_EQ(primes.gaps[0].weight, 1) << "a gap without a weight weighs 1";

    const std::string notes = notesText(r.notes);
    for (const std::string line : {
             "cloze.xml:8: question \"Fields and one choice\": gap (1): per-answer feedback cannot be shown",
             "cloze.xml:24: question \"Broken gaps\": \"{1:FOO:\" is no cloze answer type: kept as text",
             "cloze.xml:24: question \"Broken gaps\": \"{1:MULTICHOICE:\" has no closing brace",
             "cloze.xml:22: question \"Broken gaps\": cloze question without a usable gap: question skipped",
         })
        EXPECT_NE(notes.find(line), std::string::npos) << line << "\n" << notes;
}

TEST(MoodleXml, BrokenClozeGapsAreReportedAndTheRestKept) {
    struct Case {
        std::string text;
        size_t gaps;
        std::string note;
    };
    // A dropped gap takes only itself along, so the first four rows keep their second gap. The
    // next two keep their gap and merely report what was lost from it. The last row is a run of
    // 200000 opening braces: a scan that ran to the end again from each brace would need about
    // 20000000000 steps.
    const Case cases[] = {
        {"{1:MULTICHOICE:=only} and {1:SA:=x}", 1, "gap (1): fewer than two answers to choose from: dropped"},
        {"{1:SA:~none} and {1:SA:=x}", 1, "gap (1): no answer earns a mark: dropped"},
        {"{1:NM:=abc} {1:NM:=2}", 1, "gap (1): numerical answer \"abc\" is no number: dropped"},
        {"{0:SA:=x} {1:SA:=y}", 1, "gap (1) has weight 0: dropped"},
        {"{1:NUMERICAL:=3,5:0,1~*#other}", 1, "gap (1): the \"any other answer\" entry: dropped"},
        {"{1:SAC:=Rome}", 1, "gap (1): case-sensitive answers: the field accepts any case"},
        {"no gaps {at all}", 0, "cloze question without a usable gap: question skipped"},
        {std::string(200000, '{') + "1:", 0, "cloze question without a usable gap"},
    };
    for (const auto& c : cases) {
        const std::string xml = "<quiz>\n<question type=\"multianswer\"><name><text>C</text></name>"
                                "<questiontext><text><![CDATA[" +
                                c.text + "]]></text></questiontext></question></quiz>";
        const ReadResult r = readMoodleXml(xml, "f.xml");
        ASSERT_FALSE(r.failed);
        // A cloze question left without a gap is skipped altogether, so the list may be empty and
        // must not be indexed blindly.
        EXPECT_EQ(r.questions.empty() ? 0u : r.questions[0].gaps.size(), c.gaps) << c.text.substr(0, 60);
        EXPECT_NE(notesText(r.notes).find("f.xml:2: question \"C\": " + c.note), std::string::npos)
            << c.text.substr(0, 60) << "\n"
            << notesText(r.notes).substr(0, 400);
    }
    // Commas do double duty here: in "3,5:0,1" the colon separates value from tolerance, and each
    // comma is a decimal point, giving 3.5 and 0.1.
    const ReadResult comma = readMoodleXml("<quiz><question type=\"multianswer\"><name><text>C</text></name>"
                                           "<questiontext><text>{1:NM:=3,5:0,1}</text></questiontext>"
                                           "</question></quiz>",
                                           "f.xml");
    ASSERT_EQ(comma.questions.size(), 1u);
    EXPECT_EQ(comma.questions[0].gaps[0].numbers[0].value, 3.5) << "a decimal comma";
    EXPECT_EQ(comma.questions[0].gaps[0].numbers[0].tolerance, 0.1);
}

TEST(MoodleXml, PictureDropBackgroundsItemsAndPlaces) {
    const ReadResult r = readMoodleXml(fixtureText("pictures.xml"), "pictures.xml");
    ASSERT_EQ(r.questions.size(), 2u) << notesText(r.notes);
    const Question& sky = r.questions[0];
    EXPECT_EQ(sky.kind, QuestionKind::PictureDrop);
    // The fixture holds both sorts of picture question. They share one kind, and this flag alone
    // tells them apart.
    EXPECT_FALSE(sky.markersOnly);
    EXPECT_EQ(sky.background.name, "scene.png");
    EXPECT_EQ(sky.background.bytes.substr(1, 3), "PNG");
    ASSERT_EQ(sky.dragItems.size(), 3u);
    EXPECT_EQ(sky.dragItems[1].text, "Brick");
    EXPECT_EQ(sky.dragItems[1].picture.name, "brick.png");
    // An item may consist of text only; its picture is then left empty rather than reported.
    EXPECT_TRUE(sky.dragItems[0].picture.bytes.empty());
    ASSERT_EQ(sky.dropZones.size(), 3u);
    EXPECT_EQ(sky.dropZones[2].left, 430);
    EXPECT_EQ(sky.dropZones[2].top, 40);
    // choice is an index into dragItems counted from 0, so 0 means the first item, not "none".
    // Several zones may name the same item.
    EXPECT_EQ(sky.dropZones[2].choice, 0);

    const Question& marked = r.questions[1];
    EXPECT_TRUE(marked.markersOnly);
    EXPECT_EQ(marked.background.name, "map.png") << "a <file> straight inside the question";
    ASSERT_EQ(marked.dropZones.size(), 3u);
    // Each row is left, top, width, height and choice. Comparing all five as one array prints the
    // whole zone when any of them is off.
    const std::vector<std::array<int, 5>> zones = {
        {80, 80, 40, 40, 0}, {400, 200, 60, 40, 1}, {600, 300, 100, 100, 0}};
    for (size_t k = 0; k < zones.size(); ++k) {
        const DropZone& z = marked.dropZones[k];
        EXPECT_EQ((std::array<int, 5>{z.left, z.top, z.width, z.height, z.choice}), zones[k]) << k;
    }
    const std::string notes = notesText(r.notes);
    for (const std::string line : {
             "pictures.xml:29: question \"Broken places\": no background picture inside the file: question "
             "skipped",
             "pictures.xml:40: question \"Unreadable places\": place of shape \"star\" at \"10,10;5\" cannot "
             "be read",
             "pictures.xml:41: question \"Unreadable places\": place of shape \"circle\" at \"10,x;5\"",
             "pictures.xml:42: question \"Unreadable places\": place whose drag item does not exist: dropped",
             "pictures.xml:35: question \"Unreadable places\": no usable place to drop onto: question "
             "skipped",
         })
        EXPECT_NE(notes.find(line), std::string::npos) << line << "\n" << notes;
}

TEST(HtmlText, ParagraphsBreaksListsEntitiesAndStyles) {
    struct Case {
        std::string html;
        std::vector<std::string> lines;
        bool bold = false;
    };
    // A "<" followed by a blank is text, not a tag. The no-break space becomes a blank and merges
    // with the one before it. A number beyond the last Unicode character, 1114111, stays as
    // written, just like an unknown entity. bold is set only when all of the text is bold, so
    // "Half bold" leaves it false.
    const Case cases[] = {
        {"<p>One</p><p>Two<br>Three</p>", {"One", "Two", "Three"}},
        {"<ul><li>a</li><li>b</li></ul>", {"\xE2\x80\xA2 a", "\xE2\x80\xA2 b"}},
        {"a &amp; b &lt;c&gt; &#233; &#x20AC; &nbsp;x", {"a & b <c> \xC3\xA9 \xE2\x82\xAC x"}},
        {"<p><strong>All bold</strong></p>", {"All bold"}, true},
        {"<p><b>Half</b> bold</p>", {"Half bold"}, false},
        {"x<script>alert(1)</script><style>p{}</style>y", {"xy"}},
        {"2 < 3 and 5 > 4", {"2 < 3 and 5 > 4"}},
        {"  many    blanks\n\nhere  ", {"many blanks here"}},
        {"&unknown; &#99999999;", {"&unknown; &#99999999;"}},
    };
    for (const auto& c : cases) {
        const HtmlText t = htmlToText(c.html);
        EXPECT_EQ(t.lines, c.lines) << c.html;
        EXPECT_EQ(t.bold, c.bold) << c.html;
    }
    // An image without a source adds no entry, not an empty one.
    EXPECT_EQ(htmlToText("<img src=\"a.png\"><img>").pictureSources, std::vector<std::string>{"a.png"});
    // Styling of a part cannot be shown and is reported as lost. Styling that covers the whole
    // text is no loss, so the italic case below reports nothing.
    EXPECT_EQ(htmlToText("<p><b>Half</b> bold</p>").dropped,
              std::vector<std::string>{"bold or italic words inside the text (shown plain)"});
    EXPECT_TRUE(htmlToText("<p><i>All</i></p>").dropped.empty());
}

} // namespace
