// Imported questions laid out as pages and scored by the finish's own rules:
// every answer earns what the source's fraction of the grade says, a fully
// right page earns its whole maximum, and every layer lies inside the page
// area without overlapping another.
#include "authoring_testkit.h"

#include "kxutils/markup.h"
#include "layers/answerrules.h"
#include "results/scoring.h"

#include <QRect>

#include <set>
#include <tuple>

using namespace kx::authoring;
using namespace kxtest;

namespace {

// Pixels taken off the bottom of the window to get the page area that layers must stay inside: an
// 800 x 600 window leaves 800 x 573.
constexpr int kPanel = 27;

struct Imported {
    LaidOutBank bank;
    std::vector<Question> questions;
};

// Takes a fixture the whole way, from file text through readQuestionFile to pages from layOutBank.
// The application has to exist first, because the layout measures fonts. windowSize is a code, not
// pixels: 0 is 640 x 480, 1 is 800 x 600 and 2 is 1024 x 768, as the window table further down
// pairs them.
Imported import(const std::string& fixture, int windowSize = 1) {
    ensureGuiApplication();
    ReadResult r = readQuestionFile(fixtureText(fixture), fixture);
    Imported out;
    out.questions = r.questions;
    out.bank = layOutBank(r.questions, {windowSize, "t"});
    return out;
}

// All three are hundredths of a mark, so a question with grade 1.5 has the maximum 150.
struct Score {
    int32_t score, maximum, minimum;
};

// Scores one page on its own, as question 0. A page that cannot be scored records a failure and
// yields zeros, so the caller's later comparisons still run and no empty optional is read.
Score scoreOf(const std::string& page) {
    const auto q = kx::scoreQuestion(page, 0, kx::categoryTable(""));
    EXPECT_TRUE(q.has_value());
    return q ? Score{q->score, q->maximum, q->minimum} : Score{};
}

// Finds a page by the question name that the layout wrote into ResultsText; the first match wins.
// A missing name records a failure but does not stop the test: the caller goes on with an empty
// page. The result is a copy, so answers put into it leave the bank as it was.
std::string pageNamed(const Imported& in, const std::string& name) {
    for (const auto& page : in.bank.pages)
        if (kx::getTagValue(page, "ResultsText") == name) return page;
    ADD_FAILURE() << "no page " << name;
    return {};
}

TEST(ImportScoring, SingleAnswerChoicesEarnTheirFractionOfTheGrade) {
    const Imported in = import("moodle.xml");
    const std::string page = pageNamed(in, "Boiling point"); // grade 2: 100, 50, 0, -25 %
    // Grade 2 is 200 hundredths, so the fourth choice at -25 % costs 50. A single choice may take
    // the score below zero, unlike the several-answer question of the next test.
    const int32_t expected[] = {200, 100, 0, -50};
    for (int k = 0; k < 4; ++k) {
        // answered returns a changed copy, so each round starts from the unanswered page and has
        // just button k selected.
        const Score s = scoreOf(answered(page, "kxButton", k, "1"));
        EXPECT_EQ(s.score, expected[k]) << k;
        EXPECT_EQ(s.maximum, 200) << "the best answer, not the sum of all";
        EXPECT_EQ(s.minimum, -50) << "the worst answer, not the sum of all";
    }
    EXPECT_EQ(scoreOf(page).score, 0) << "no answer";
}

TEST(ImportScoring, SeveralAnswersSumTheirFractionsHeldBetweenZeroAndTheGrade) {
    const Imported in = import("moodle.xml");
    const std::string page = pageNamed(in, "Noble gases"); // 3 x 33.33333 %, -100 %
    std::string all = page;
    // The copy grows answer by answer until the three right buttons are selected and the wrong
    // fourth one is not.
    for (int k = 0; k < 3; ++k)
        all = answered(all, "kxButton", k, "1");
    // Each third of 100 hundredths rounds to 33, which would sum to 99. The first button carries
    // 34 instead, so 34 + 33 + 33 reaches the full grade.
    EXPECT_EQ(scoreOf(all).score, 100) << "three thirds make the whole grade";
    EXPECT_EQ(scoreOf(all).maximum, 100);
    EXPECT_EQ(scoreOf(answered(page, "kxButton", 1, "1")).score, 33);
    EXPECT_EQ(scoreOf(answered(page, "kxButton", 0, "1")).score, 34)
        << "the rounding's hundredth goes to one answer";
    // 34 - 100 would be -66, so this case needs the floor at zero.
    EXPECT_EQ(scoreOf(answered(answered(page, "kxButton", 0, "1"), "kxButton", 3, "1")).score, 0)
        << "a wrong answer takes the sum below zero, held at zero";
    // Here 100 - 100 is exactly zero, so this result does not depend on the floor.
    EXPECT_EQ(scoreOf(answered(all, "kxButton", 3, "1")).score, 0);
}

TEST(ImportScoring, TrueFalseFieldsAndMatchingEarnTheGrade) {
    const Imported in = import("moodle.xml");
    const std::string tf = pageNamed(in, "Sound in vacuum");
    // A true/false question is one button block, and the value in userAnswer tells which side was
    // chosen. Both cases therefore write to block 0: 2 is the right side here and 1 the wrong one.
    EXPECT_EQ(scoreOf(answered(tf, "kxButton", 0, "2")).score, 100);
    EXPECT_EQ(scoreOf(answered(tf, "kxButton", 0, "1")).score, 0);

    const std::string gold = pageNamed(in, "Symbol of gold");
    EXPECT_EQ(scoreOf(answered(gold, "kxField", 0, "au")).score, 100);
    EXPECT_EQ(scoreOf(answered(gold, "kxField", 0, "Ag")).score, 0);

    const std::string light = pageNamed(in, "Speed of light"); // 299792 +- 1000, grade 1.5
    // The accepted range runs from 298792 to 300792. 300500 lies inside it, 298792 is its lower
    // end, and 300793 misses the upper end by one.
    EXPECT_EQ(scoreOf(answered(light, "kxField", 0, "300500")).score, 150);
    EXPECT_EQ(scoreOf(answered(light, "kxField", 0, "298792")).score, 150) << "the range's end counts";
    EXPECT_EQ(scoreOf(answered(light, "kxField", 0, "300793")).score, 0);
    EXPECT_EQ(kx::getTagValue(light, "editRestriction"), "2")
        << "whole answer and tolerance: a whole-number field";

    // Grade 3 over three stems; the extra answer Pb belongs nowhere.
    std::string match = pageNamed(in, "Elements");
    EXPECT_EQ(scoreOf(match).maximum, 300);
    // A drag's userAnswer is the zero-based index of the target it lies on. In this fixture card k
    // belongs on target k, so the loop gives the fully right answer.
    for (int k = 0; k < 3; ++k)
        match = answered(match, "kxDrag", k, std::to_string(k));
    EXPECT_EQ(scoreOf(match).score, 300);
    // answered overwrites the value already there, which moves card 0 onto target 1 beside card 1.
    // Just card 0 loses its 100; sharing the target costs card 1 nothing.
    EXPECT_EQ(scoreOf(answered(match, "kxDrag", 0, "1")).score, 200);

    // Gaps of a sentence: each gap the grade's share, like a matching stem.
    std::string gaps = pageNamed(in, "Sentence gaps");
    EXPECT_EQ(scoreOf(gaps).maximum, 200);
    // The maximum of 200 over two gaps makes 100 a gap, and each gap's right card is on the target
    // of the same index.
    gaps = answered(answered(gaps, "kxDrag", 0, "0"), "kxDrag", 1, "1");
    EXPECT_EQ(scoreOf(gaps).score, 200);
}

TEST(ImportScoring, GiftDecimalRangesAndPartialShares) {
    const Imported in = import("gift.gift");
    const std::string pi = pageNamed(in, "Pi");
    EXPECT_EQ(kx::getTagValue(pi, "editRestriction"), "1");
    // For a number field the two answers are the ends of the accepted range, not alternatives:
    // 3.14 scores because it lies between 3.135 and 3.145.
    EXPECT_EQ(kx::getTagValue(pi, "FieldAnswer1"), "3.135");
    EXPECT_EQ(kx::getTagValue(pi, "FieldAnswer2"), "3.145");
    EXPECT_EQ(scoreOf(answered(pi, "kxField", 0, "3.14")).score, 100);

    const std::string peru = pageNamed(in, "Capital of Peru");
    // The third choice earns half of the grade and the fourth costs half of it, so a partial share
    // and a penalty are both checked on a page that allows one selection.
    EXPECT_EQ(scoreOf(answered(peru, "kxButton", 2, "1")).score, 50);
    EXPECT_EQ(scoreOf(answered(peru, "kxButton", 3, "1")).score, -50);
    EXPECT_EQ(kx::getTagValue(peru, "numSelections"), "1");

    const std::string japan = pageNamed(in, "Japan");
    // For a text field the numbered answers are alternative spellings. The third must be empty,
    // which shows that nothing beyond the two accepted words was written.
    EXPECT_EQ(kx::getTagValue(japan, "FieldAnswer1"), "Tokyo");
    EXPECT_EQ(kx::getTagValue(japan, "FieldAnswer2"), "Tokio");
    EXPECT_EQ(kx::getTagValue(japan, "FieldAnswer3"), "");

    const std::string pairs = pageNamed(in, "Pairs"); // grade 1 over three: 34 + 33 + 33
    EXPECT_EQ(scoreOf(pairs).maximum, 100);
}

// A page answered by (tag, k, value) triples in turn.
std::string answeredAll(std::string page,
                        const std::vector<std::tuple<std::string, int, std::string>>& answers) {
    // Each round works on the page the last one returned, so the answers add up. Filling in a
    // value adds no block, so k keeps counting the same blocks whatever the order of the triples.
    // A triple whose block does not exist leaves the page unchanged.
    for (const auto& [tag, k, value] : answers)
        page = answered(page, tag, k, value);
    return page;
}

TEST(ImportScoring, ClozeGapsShareTheGradeByWeightAndScoreAsTheSourceDoes) {
    const Imported in = import("cloze.xml");
    // Stops here when a question was refused, since the lookups below would then fail one after
    // another; the printed notes tell which question and why.
    ASSERT_EQ(in.bank.pages.size(), 3u) << notesText(in.bank.notes);
    // answers names just the blocks that are filled in, and the rest stay unanswered. An empty
    // list scores the untouched page.
    struct Case {
        std::string page;
        std::vector<std::tuple<std::string, int, std::string>> answers;
        int32_t score;
    };
    // Grade 4 over weights 2, 1, 1: the word 2.00, the number 1.00, the colour 1.00 (100, 50, 0, -50 %).
    // Grade 2 over two choice gaps (a dot each): 50 %, 100 %, 0 % and 100 %, 0 %, 25 %.
    // Grade 2 on one multiple-response gap: 50 %, 50 %, -100 %, the sum held between 0 and 2.
    const Case cases[] = {
        {"Fields and one choice",
         {{"kxField", 0, "paris"}, {"kxField", 1, "4.5"}, {"kxButton", 0, "1"}},
         400},
        {"Fields and one choice", {{"kxField", 0, "Paris"}}, 200},
        {"Fields and one choice", {{"kxField", 0, "Lyon"}, {"kxField", 1, "3.4"}}, 0},
        {"Fields and one choice", {{"kxField", 1, "3.5"}, {"kxButton", 1, "1"}}, 150},
        {"Fields and one choice", {{"kxButton", 3, "1"}}, -50},
        {"Fields and one choice", {}, 0},
        {"Two choices and escapes", {{"kxDrag", 0, "1"}, {"kxDrag", 1, "0"}}, 200},
        {"Two choices and escapes", {{"kxDrag", 0, "0"}, {"kxDrag", 1, "2"}}, 75},
        {"Two choices and escapes", {{"kxDrag", 0, "2"}, {"kxDrag", 1, "1"}}, 0},
        {"Two choices and escapes", {{"kxDrag", 1, "0"}}, 100},
        {"Primes", {{"kxButton", 0, "1"}, {"kxButton", 1, "1"}}, 200},
        {"Primes", {{"kxButton", 1, "1"}}, 100},
        {"Primes", {{"kxButton", 0, "1"}, {"kxButton", 2, "1"}}, 0},
        {"Primes", {{"kxButton", 0, "1"}, {"kxButton", 1, "1"}, {"kxButton", 2, "1"}}, 0},
    };
    for (const auto& c : cases) {
        // In the first question, 3.5 with the second choice gives 100 + 50 = 150. In the second,
        // each gap is worth 100, so its first choice at 50 % and the other gap's third at 25 %
        // make 75. In the third, one right and the wrong answer give 100 - 200, held at 0, while
        // both right ones and the wrong one come to 0 exactly.
        const Score s = scoreOf(answeredAll(pageNamed(in, c.page), c.answers));
        EXPECT_EQ(s.score, c.score) << c.page << " with " << c.answers.size() << " answers";
    }
    // Only the first question can end below zero, through its choice at -50 %. The second has no
    // negative choice, and the third is held at zero although one answer is worth -100 %. The
    // selections value is 1 where one button may be chosen and 0 on the other two pages.
    const struct {
        std::string page;
        int32_t maximum, minimum;
        std::string selections;
    } ranges[] = {{"Fields and one choice", 400, -50, "1"},
                  {"Two choices and escapes", 200, 0, "0"},
                  {"Primes", 200, 0, "0"}};
    for (const auto& r : ranges) {
        const std::string page = pageNamed(in, r.page);
        EXPECT_EQ(scoreOf(page).maximum, r.maximum) << r.page;
        EXPECT_EQ(scoreOf(page).minimum, r.minimum) << r.page;
        EXPECT_EQ(kx::getTagValue(page, "numSelections"), r.selections) << r.page;
    }
    // Each dot may lie on its own gap's answers only.
    const std::string two = pageNamed(in, "Two choices and escapes");
    const auto drags = kx::answerBlocks(two, kx::AnswerKind::Drag, kx::Reading::Finish);
    // Must hold before drags[1] is read.
    ASSERT_EQ(drags.size(), 2u);
    // The index counts within the dot's own target list, so 0 on the second dot is the first
    // answer of the second gap. The cases above rely on this when they give drag 1 the value 0 and
    // expect 100.
    EXPECT_EQ(kx::dragTargetName(kx::parseTargets(kx::getTagValue(drags[1], "targets")), 0), "{a=b}");
}

TEST(ImportScoring, PictureDropPlacesShareTheGradeAndTwoCardsOfOneItemFitEitherPlace) {
    const Imported in = import("pictures.xml");
    ASSERT_EQ(in.bank.pages.size(), 2u) << notesText(in.bank.notes);
    struct Case {
        std::string page;
        std::vector<std::tuple<std::string, int, std::string>> answers;
        int32_t score;
    };
    // Sky and ground, grade 3: cards Cloud (place 1), Brick (place 2), Cloud (place 3), Fish (no place).
    // Marked places, grade 2: markers A (place 1), B (place 2), A (place 3); 2/3 of the grade is
    // 1.33 and the item with two places takes both leftover hundredths.
    const Case cases[] = {
        {"Sky and ground", {{"kxDrag", 0, "0"}, {"kxDrag", 1, "1"}, {"kxDrag", 2, "2"}}, 300},
        {"Sky and ground", {{"kxDrag", 0, "2"}, {"kxDrag", 1, "1"}, {"kxDrag", 2, "0"}}, 300},
        {"Sky and ground", {{"kxDrag", 0, "1"}, {"kxDrag", 1, "0"}, {"kxDrag", 3, "2"}}, 0},
        {"Sky and ground", {{"kxDrag", 1, "1"}}, 100},
        {"Marked places", {{"kxDrag", 0, "0"}, {"kxDrag", 1, "1"}, {"kxDrag", 2, "2"}}, 200},
        {"Marked places", {{"kxDrag", 0, "2"}, {"kxDrag", 2, "0"}}, 134},
        {"Marked places", {{"kxDrag", 1, "1"}}, 66},
        {"Marked places", {{"kxDrag", 0, "1"}, {"kxDrag", 1, "0"}}, 0},
    };
    for (const auto& c : cases) {
        // Swapping the two Cloud cards between places 0 and 2 still earns 300. On the marked page
        // 200 over three places is 66.67 each: the two A markers together get 134 and B gets 66,
        // which add up to 200 again. Fish fits no place, so with the other two cards crossed its
        // page scores 0.
        const Score s = scoreOf(answeredAll(pageNamed(in, c.page), c.answers));
        EXPECT_EQ(s.score, c.score) << c.page << " with " << c.answers.size() << " answers";
    }
    EXPECT_EQ(scoreOf(pageNamed(in, "Sky and ground")).maximum, 300);
    EXPECT_EQ(scoreOf(pageNamed(in, "Marked places")).maximum, 200);
    // The brick is a picture item: its card is its picture, not a text card.
    const std::string sky = pageNamed(in, "Sky and ground");
    const auto drags = kx::answerBlocks(sky, kx::AnswerKind::Drag, kx::Reading::Finish);
    // Four cards for three places: Fish gets a card as well, although it has no right place. The
    // count must hold before the cards are read by index.
    ASSERT_EQ(drags.size(), 4u);
    EXPECT_EQ(kx::getTagValue(drags[1], "DragName"), "Brick");
    EXPECT_EQ(kx::getTagValue(drags[1], "DragWidth"), "60");
    EXPECT_EQ(kx::getTagValue(drags[1], "DragHeight"), "40");
    // Places at the source's positions on the picture: 30,40 from its corner.
    const auto pictureLeft = kx::getTagInt(sky, "PictureLeft", -1),
               pictureTop = kx::getTagInt(sky, "PictureTop", -1);
    // Targets are kept in page coordinates, so the picture's corner is taken off before comparing
    // with the source. The exact 30 and 40 hold because this picture is shown at its own size; the
    // marker page below needs a scale.
    const auto places = kx::parseTargets(kx::getTagValue(drags[0], "targets"));
    EXPECT_EQ(places[0].left - pictureLeft, 30);
    EXPECT_EQ(places[0].top - pictureTop, 40);
    // The marker page's picture is 800 x 500, scaled down to fit the window: the places with it.
    // The circle at 100,100 with radius 20 is a place centred there; the polygon's is its bounding box.
    const std::string marked = pageNamed(in, "Marked places");
    // The floating-point divisor matters: integer division of a width below 800 would give 0. The
    // scale is read back from the page, so the checks below follow whatever size the layout chose.
    const double scale = kx::getTagInt(marked, "PictureWidth", 0) / 800.0;
    // If the picture were shown at full size, the checks below would pass without proving that
    // places are scaled.
    EXPECT_LT(scale, 1);
    // Height must shrink by the same factor as width. The slack of one pixel is for rounding to
    // whole pixels, here and in the checks that follow.
    EXPECT_NEAR(kx::getTagInt(marked, "PictureHeight", 0), 500 * scale, 1);
    const auto markers = kx::parseTargets(
        kx::getTagValue(kx::answerBlocks(marked, kx::AnswerKind::Drag, kx::Reading::Finish)[0], "targets"));
    const int left = kx::getTagInt(marked, "PictureLeft", -1), top = kx::getTagInt(marked, "PictureTop", -1);
    // The circle is stored as a rectangle, so its middle is left plus half the width. Radius 20
    // makes that rectangle 40 wide before scaling.
    EXPECT_NEAR(markers[0].left + markers[0].width / 2.0 - left, 100 * scale, 1);
    EXPECT_NEAR(markers[0].top + markers[0].height / 2.0 - top, 100 * scale, 1);
    EXPECT_NEAR(markers[0].width, 40 * scale, 1);
    // The third place starts 600 pixels into the source picture and is 100 wide. Being far from
    // the corner, it would show a position left unscaled most clearly.
    EXPECT_NEAR(markers[2].left - left, 600 * scale, 1);
    EXPECT_NEAR(markers[2].width, 100 * scale, 1);
}

TEST(ImportLayout, APictureDropWhoseBackgroundCannotBeShownIsReportedAndSkipped) {
    ensureGuiApplication();
    // A BMP header that declares 8000 x 6000 pixels (more than a picture may have), and bytes that are
    // no picture at all.
    std::string bomb = "BM" + std::string(12, '\0');
    // The file header takes 14 bytes and the info header 40, so pixel data begins at 54.
    bomb[10] = 54; // where the pixels start
    // The info header starts with its own length, 40. Bytes not set below stay zero.
    std::string info(40, '\0');
    info[0] = 40;
    // The low byte comes first: 0x1F40 is 8000, and 0x1770 on the next line is 6000. The two upper
    // bytes of each number stay zero.
    info[4] = char(0x40), info[5] = char(0x1F); // width 8000, little-endian
    info[8] = char(0x70), info[9] = char(0x17); // height 6000
    info[12] = 1;                               // planes
    info[14] = 24;                              // bits a pixel
    // Just 64 bytes follow where the header promises 48 million pixels, so the expected size in
    // the note can come only from the header, not from decoded pixels.
    bomb += info + std::string(64, '\x7F');
    struct Case {
        std::string bytes;
        std::string note;
    };
    const Case cases[] = {{bomb, "picture too large (8000 x 6000 pixels): question skipped"},
                          {"not a picture at all", "cannot be read: question skipped"}};
    for (const auto& c : cases) {
        // Everything but the background is in order here, with one card and one drop zone, so the
        // picture is the sole reason for the question to be refused.
        Question q;
        q.file = "f.xml";
        q.line = 9;
        q.name = "Map";
        q.kind = QuestionKind::PictureDrop;
        q.text.lines = {"Place it."};
        q.background = {"map.bmp", c.bytes};
        q.dragItems = {{"A", {}}};
        q.dropZones = {{10, 10, 0, 0, 0}};
        const LaidOutBank bank = layOutBank({q}, {1, "t"});
        EXPECT_TRUE(bank.pages.empty()) << c.note;
        // The first check pins where the problem is, by file, line, question and picture. The
        // second pins the reason, which differs between the two cases.
        EXPECT_NE(notesText(bank.notes).find("f.xml:9: question \"Map\": background picture \"map.bmp\""),
                  std::string::npos)
            << notesText(bank.notes);
        EXPECT_NE(notesText(bank.notes).find(c.note), std::string::npos) << notesText(bank.notes);
    }
}

TEST(ImportLayout, ClozeQuestionsBeyondAnyPageAreReportedNotMeasuredWithoutEnd) {
    ensureGuiApplication();
    // Builds a cloze question with the given number of filler words followed by the given number
    // of gaps, each gap with one right answer, so that either count can be pushed past its limit
    // alone.
    auto cloze = [](const std::string& name, size_t gaps, size_t words) {
        Question q;
        q.file = "f.xml";
        q.line = 5;
        q.name = name;
        q.kind = QuestionKind::Cloze;
        std::string line;
        for (size_t i = 0; i < words; ++i)
            line += "word ";
        // Gap markers count from 1 while the vector counts from 0: marker g stands for gaps[g -
        // 1], so markers and gaps must be added in the same order.
        for (size_t g = 1; g <= gaps; ++g) {
            line += gapMarker(g) + " ";
            Gap gap;
            Choice c;
            c.text.lines = {"x"};
            c.percent = 100;
            gap.choices = {c};
            q.gaps.push_back(gap);
        }
        q.text.lines = {line};
        return q;
    };
    // 70 gaps exceed the limit of 60, and 200000 words make a text of a million characters. Both
    // go into one bank, which shows that refusing the first does not keep the second from being
    // reported.
    const LaidOutBank bank =
        layOutBank({cloze("Many gaps", 70, 0), cloze("Many words", 1, 200000)}, {1, "t"});
    EXPECT_TRUE(bank.pages.empty());
    const std::string notes = notesText(bank.notes);
    EXPECT_NE(notes.find("f.xml:5: question \"Many gaps\": more than 60 gaps: question skipped"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("f.xml:5: question \"Many words\": too long for a 800 x 600 window"),
              std::string::npos)
        << notes;
}

TEST(ImportScoring, ClozeSharesSumExactlyToTheGrade) {
    ensureGuiApplication();
    Question q;
    q.name = "Thirds";
    q.kind = QuestionKind::Cloze;
    // Grade 1 is 100 hundredths. Three equal gaps rounded to 33 each would lose one, and a fully
    // right page could then never reach its grade.
    q.grade = 1;
    q.text.lines = {gapMarker(1) + " " + gapMarker(2) + " " + gapMarker(3)};
    // Each gap accepts a different word, so the full score also proves that every field is checked
    // against its own gap.
    for (int i = 0; i < 3; ++i) {
        Gap g;
        g.kind = GapKind::ShortAnswer;
        Choice c;
        c.text.lines = {"w" + std::to_string(i)};
        c.percent = 100;
        g.choices.push_back(c);
        q.gaps.push_back(g);
    }
    const LaidOutBank bank = layOutBank({q}, {1, "t"});
    // Must hold before pages[0] is read.
    ASSERT_EQ(bank.pages.size(), 1u);
    const std::string all =
        answeredAll(bank.pages[0], {{"kxField", 0, "w0"}, {"kxField", 1, "w1"}, {"kxField", 2, "w2"}});
    EXPECT_EQ(scoreOf(all).score, 100) << "33 + 33 + 34 hundredths";
    EXPECT_EQ(scoreOf(all).maximum, 100);
}

TEST(ImportLayout, ClozeFieldsAndAnswersStandInTheSentenceUnlessOneIsWiderThanALine) {
    const Imported in = import("cloze.xml");
    const std::string page = pageNamed(in, "Fields and one choice");
    // "The capital of France is [field], two and two make [field] and the sky is ( ) blue ...": the first
    // field stands right of the sentence's first words, on their line.
    const auto fields = kx::answerBlocks(page, kx::AnswerKind::Field, kx::Reading::Finish);
    ASSERT_EQ(fields.size(), 2u);
    const size_t firstWords = page.find("<kxString>The capital of France is</kxString>");
    ASSERT_NE(firstWords, std::string::npos) << page;
    // Steps back from the words to the start of their text block. The piece runs on to the end of
    // the page, but it begins with this block, so the reads below meet its position tags first.
    const std::string words = page.substr(page.rfind("<kxText>", firstWords));
    const int wordsTop = kx::getTagInt(words, "textTop", -1),
              wordsHeight = kx::getTagInt(words, "textHeight", -1);
    const int fieldTop = kx::getTagInt(fields[0], "FieldTop", -1);
    const int fieldHeight = kx::getTagInt(fields[0], "FieldHeight", -1);
    // The right edge of the words is left plus width; the field may touch it but not start before
    // it.
    EXPECT_GE(kx::getTagInt(fields[0], "FieldLeft", -1),
              kx::getTagInt(words, "textLeft", 0) + kx::getTagInt(words, "textWidth", 0));
    // Middles are compared instead of tops because a field and a text may differ in height while
    // standing on the same line.
    EXPECT_LT(std::abs((fieldTop + fieldHeight / 2) - (wordsTop + wordsHeight / 2)), 4) << "on one line";
    EXPECT_EQ(page.find("France is (1)"), std::string::npos) << "no numbers when the gaps stand in place";
    // This note must be absent here and present for the wide question below, so the two halves of
    // the test cover both ways of laying out gaps.
    EXPECT_EQ(notesText(in.bank.notes).find("gaps are numbered"), std::string::npos);

    // An answer wider than any line: the gaps are numbered in the text and answered below it.
    ensureGuiApplication();
    Question q;
    q.file = "f.xml";
    q.line = 3;
    q.name = "Wide";
    q.kind = QuestionKind::Cloze;
    q.text.lines = {"Pick " + gapMarker(1) + " now."};
    Gap g;
    g.kind = GapKind::Choice;
    for (int k = 0; k < 2; ++k) {
        Choice c;
        // The 150 letters form one unbroken word, which cannot be wrapped at a space. That forces
        // the layout to give up placing the answers inside the sentence.
        c.text.lines = {std::string(k == 0 ? "right " : "wrong ") + std::string(150, 'w')};
        c.percent = k == 0 ? 100 : 0;
        g.choices.push_back(c);
    }
    q.gaps = {g};
    const LaidOutBank bank = layOutBank({q}, {1, "t"});
    ASSERT_EQ(bank.pages.size(), 1u) << notesText(bank.notes);
    // The marker in the text became the plain number (1), which is how a reader links the gap to
    // its answers below.
    EXPECT_NE(bank.pages[0].find("<kxString>Pick (1) now.</kxString>"), std::string::npos);
    EXPECT_NE(notesText(bank.notes).find("f.xml:3: question \"Wide\": gaps are numbered in the text"),
              std::string::npos)
        << notesText(bank.notes);
    // The numbered form must still score: the gap's choices are buttons there, and the first one
    // earns the whole grade.
    EXPECT_EQ(scoreOf(answered(bank.pages[0], "kxButton", 0, "1")).score, 100);
}

TEST(ImportScoring, MarksAreTheGradeTimesTheFractionRoundedHalfAwayFromZero) {
    struct Case {
        double grade, percent;
        int32_t marks;
    };
    // Results are hundredths, so 1 x 0.5 % is half a hundredth and becomes 1, and its negative
    // becomes -1. 0.5 x 12.5 % is 6.25 and becomes 6, while 3 x 33.333333 % falls just short of
    // 100 and is rounded up to it.
    const Case cases[] = {{1, 100, 100}, {2, 50, 100},        {1, 33.33333, 33}, {1, 0.5, 1},
                          {1, -0.5, -1}, {3, 33.333333, 100}, {0.5, 12.5, 6},    {10, -100, -1000}};
    for (const auto& c : cases)
        EXPECT_EQ(marksFor(c.grade, c.percent), c.marks) << c.grade << " x " << c.percent;
}

TEST(ImportScoring, AFullyRightTestScoresOneHundredPercent) {
    for (const std::string fixture : {"moodle.xml", "gift.gift", "aiken.txt", "cloze.xml", "pictures.xml"}) {
        const Imported in = import(fixture);
        kx::TestState state;
        std::string pages;
        int index = 0;
        // Takes each page by value, so it can be filled in while the bank stays unanswered.
        for (std::string page : in.bank.pages) {
            // The cheat's answers are the best ones; one answer on a one-answer page.
            std::string rest = page;
            // The blocks are collected before any answer is written. Their order gives the index k
            // that answered uses to find the same block in the page again.
            const auto buttons = kx::answerBlocks(page, kx::AnswerKind::Button, kx::Reading::Finish);
            const bool single = kx::getTagValue(page, "numSelections") == "1";
            // Starts at the lowest value so that even a page with nothing but negative choices
            // yields a best one.
            int32_t best = INT32_MIN;
            int bestAt = -1;
            for (size_t k = 0; k < buttons.size(); ++k) {
                const int32_t mark =
                    kx::textToHundredths(kx::getTagValue(buttons[k], "buttonMarkIfSelected"));
                if (single) {
                    // A one-answer page merely notes its best button here and is filled in after
                    // the loop, since selecting several would break its limit. On a tie the
                    // earlier button stays.
                    if (mark > best) best = mark, bestAt = int(k);
                } else {
                    page =
                        answered(page, "kxButton", int(k), std::to_string(kx::buttonCheatAnswer(buttons[k])));
                }
            }
            // bestAt is still -1 when the page has no buttons, and then nothing is written.
            if (single && bestAt >= 0) page = answered(page, "kxButton", bestAt, "1");
            const auto fields = kx::answerBlocks(page, kx::AnswerKind::Field, kx::Reading::Finish);
            // The first accepted answer is enough. For a number range it is the lower end, 3.135
            // for the question Pi, and the ends count as right.
            for (size_t k = 0; k < fields.size(); ++k)
                page = answered(page, "kxField", int(k), kx::fieldAnswers(fields[k])[0]);
            const auto drags = kx::answerBlocks(page, kx::AnswerKind::Drag, kx::Reading::Finish);
            std::set<int> taken; // one item a target
            for (size_t k = 0; k < drags.size(); ++k) {
                // Gives the targets that are right for this card. For a card that belongs nowhere,
                // such as Fish, the loop below finds nothing to use and the card stays in its
                // pool.
                const auto to =
                    kx::dragCheatTargets(kx::parseTargets(kx::getTagValue(drags[k], "targets")), 0);
                // insert reports true just for a target not used yet. Of two Cloud cards that both
                // fit places 0 and 2, the first takes one and the second moves on to the other;
                // without this both would land on the same place and one share would be lost.
                for (const int t : to)
                    if (taken.insert(t).second) {
                        page = answered(page, "kxDrag", int(k), std::to_string(t));
                        break;
                    }
            }
            // Wraps each page in a numbered tag, counted from 0 in step with index, to form the
            // question list that scoreTest reads.
            pages += "<questionFile" + std::to_string(index) + ">" + page + "</questionFile" +
                     std::to_string(index) + ">\r\n";
            ++index;
        }
        state.questionFileList = pages;
        // index has already moved past the last page, so the last question is one less: three
        // pages give 2.
        state.lastQuestion = index - 1;
        const auto result = kx::scoreTest(state);
        // Guards the next comparison, which an empty test would pass with 0 equal to 0.
        EXPECT_GT(result.totals.maximum, 0) << fixture;
        EXPECT_EQ(result.totals.score, result.totals.maximum) << fixture;
        // The percentage is in hundredths too: 10000 is 100.00 %.
        EXPECT_EQ(result.totals.percentage.value, 10000) << fixture;
    }
}

// ---- layout ----

struct Box {
    QRect rect;
    // Used in failure messages, but the overlap test also compares it with "picture" and "target"
    // to allow places on their picture, so those two words must stay the same in both spots.
    std::string what;
};

// A missing tag gives a value far outside any window, so a layer without a position fails the area
// check instead of passing as if it stood at 0.
int tagInt(const std::string& block, const std::string& tag) {
    return kx::getTagInt(block, tag, -99999);
}

// Every drawn block of the page with its place: texts, pictures, shapes,
// buttons (by their generated pictures' size), fields, drag items at their
// start, feedback panels.
std::vector<Box> boxesOf(const std::string& page, std::vector<Box>& panels) {
    // Feedback panels go to the caller's list and everything else into the result, because the
    // overlap test holds the two groups to different rules.
    std::vector<Box> boxes;
    // Calls fn with each block of the tag in page order, from its opening tag up to but not
    // including the closing one. If the closing tag is missing, the block runs to the end of the
    // page and the search ends there.
    auto each = [&](const std::string& tag, auto&& fn) {
        size_t at = 0;
        const std::string open = "<" + tag + ">", close = "</" + tag + ">";
        while ((at = page.find(open, at)) != std::string::npos) {
            const size_t end = page.find(close, at);
            fn(page.substr(at, end - at));
            at = end;
        }
    };
    each("kxText", [&](const std::string& b) {
        // Texts whose feedback value is not 0 are left out, so neither their place nor their
        // overlaps are checked here.
        if (kx::getTagValue(b, "feedback") != "0") return;
        boxes.push_back(
            {{tagInt(b, "textLeft"), tagInt(b, "textTop"), tagInt(b, "textWidth"), tagInt(b, "textHeight")},
             "text " + kx::getTagValue(b, "kxString")});
    });
    each("kxPicture", [&](const std::string& b) {
        boxes.push_back({{tagInt(b, "PictureLeft"), tagInt(b, "PictureTop"), tagInt(b, "PictureWidth"),
                          tagInt(b, "PictureHeight")},
                         "picture"});
    });
    // Shapes are added after pictures, and the overlap test depends on it: it looks for the
    // picture at the lower index and the target at the higher.
    each("kxShape", [&](const std::string& b) {
        boxes.push_back({{tagInt(b, "ShapeLeft"), tagInt(b, "ShapeTop"), tagInt(b, "ShapeWidth"),
                          tagInt(b, "ShapeHeight")},
                         "target"});
    });
    each("kxButton", [&](const std::string& b) {
        // A button block carries a position but no size, so the size is fixed here: 200 x 40 for
        // the true/false type and 26 x 26 for the others. It must match the pictures used for
        // buttons, or overlaps would be missed.
        const bool tf = kx::getTagValue(b, "buttonType") == "1";
        boxes.push_back(
            {{tagInt(b, "buttonLeft"), tagInt(b, "buttonTop"), tf ? 200 : 26, tf ? 40 : 26}, "button"});
    });
    each("kxField", [&](const std::string& b) {
        boxes.push_back({{tagInt(b, "FieldLeft"), tagInt(b, "FieldTop"), tagInt(b, "FieldWidth"),
                          tagInt(b, "FieldHeight")},
                         "field"});
    });
    each("kxDrag", [&](const std::string& b) {
        boxes.push_back(
            {{tagInt(b, "DragLeft"), tagInt(b, "DragTop"), tagInt(b, "DragWidth"), tagInt(b, "DragHeight")},
             "card " + kx::getTagValue(b, "DragName")});
    });
    each("kxFeedback", [&](const std::string& b) {
        panels.push_back({{tagInt(b, "FeedbackLeft"), tagInt(b, "FeedbackTop"), tagInt(b, "FeedbackWidth"),
                           tagInt(b, "FeedbackHeight")},
                          "panel " + kx::getTagValue(b, "id")});
    });
    return boxes;
}

TEST(ImportLayout, EveryLayerInsideTheWindowAndNoneOverlapping) {
    const struct { int code, width, height; } windows[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}};
    for (const std::string fixture : {"moodle.xml", "gift.gift", "aiken.txt", "cloze.xml", "pictures.xml"})
        for (const auto& w : windows) {
            const Imported in = import(fixture, w.code);
            // Without pages the loops below would check nothing and the test would pass.
            ASSERT_FALSE(in.bank.pages.empty());
            // The strip is taken from the height alone, so at 640 x 480 a layer may reach down to
            // 453 pixels.
            const QRect area(0, 0, w.width, w.height - kPanel);
            for (const auto& page : in.bank.pages) {
                const std::string where =
                    fixture + " " + std::to_string(w.width) + " " + kx::getTagValue(page, "ResultsText");
                std::vector<Box> panels;
                const auto boxes = boxesOf(page, panels);
                // A layer must be inside the area and clear of all panels. Panels are not compared
                // with one another, only with the area.
                for (const auto& b : boxes) {
                    EXPECT_TRUE(area.contains(b.rect)) << where << ": " << b.what;
                    for (const auto& p : panels)
                        EXPECT_FALSE(b.rect.intersects(p.rect))
                            << where << ": " << b.what << " under " << p.what;
                }
                for (const auto& p : panels)
                    EXPECT_TRUE(area.contains(p.rect)) << where << ": " << p.what;
                // Starting j after i visits each pair once and no box against itself. Boxes that
                // merely touch are fine: one at 0 with width 26 and another starting at 26 share
                // no pixel.
                for (size_t i = 0; i < boxes.size(); ++i)
                    for (size_t j = i + 1; j < boxes.size(); ++j) {
                        // The places of a picture drop question lie on their picture.
                        if (boxes[i].what == "picture" && boxes[j].what == "target" &&
                            boxes[i].rect.contains(boxes[j].rect))
                            continue;
                        // Drag items start in their pool; targets lie elsewhere.
                        EXPECT_FALSE(boxes[i].rect.intersects(boxes[j].rect))
                            << where << ": " << boxes[i].what << " / " << boxes[j].what;
                    }
            }
        }
}

TEST(ImportLayout, AQuestionTooLongForTheWindowIsReportedNotCut) {
    ensureGuiApplication();
    Question q;
    q.file = "f.gift";
    q.line = 7;
    q.name = "Long";
    q.kind = QuestionKind::Description;
    // Eighty lines in the 453 pixels of the small window leave under 6 pixels a line, too little
    // for readable text.
    for (int i = 0; i < 80; ++i)
        q.text.lines.push_back("A line of a very long question text that goes on and on.");
    // A copy cut to three lines, so length is the one thing that decides between the two questions
    // besides the name.
    Question fine = q;
    fine.name = "Short";
    fine.text.lines.resize(3);
    const LaidOutBank bank = layOutBank({q, fine}, {0, "t"});
    // The refused question leaves no page behind, and the one after it is still laid out.
    ASSERT_EQ(bank.pages.size(), 1u);
    EXPECT_EQ(kx::getTagValue(bank.pages[0], "ResultsText"), "Short");
    EXPECT_NE(notesText(bank.notes).find("f.gift:7: question \"Long\": too long for a 640 x 480 window"),
              std::string::npos)
        << notesText(bank.notes);
}

TEST(ImportLayout, LongTextShrinksBeforeItIsRefused) {
    ensureGuiApplication();
    Question q;
    q.name = "Medium";
    q.kind = QuestionKind::Description;
    for (int i = 0; i < 16; ++i)
        q.text.lines.push_back("A line of a question text.");
    const LaidOutBank bank = layOutBank({q}, {0, "t"});
    ASSERT_EQ(bank.pages.size(), 1u) << notesText(bank.notes);
    // Cuts the page at a text block so that the font size read is that text's own. If no such
    // block were found, substr would throw and the test would fail.
    const std::string text =
        kx::getTagValue(bank.pages[0].substr(bank.pages[0].find("<kxText>", 10)), "kxFontSize");
    // Font sizes are negative pixel heights, so a greater number means smaller text: -16 passes,
    // -18 does not.
    EXPECT_GT(std::stoi(text), -18) << "smaller than the full 18 pixels";
}

TEST(ImportLayout, ABankStopsAtFiveHundredPagesAndHugeTextsAreRefusedUnmeasured) {
    ensureGuiApplication();
    // Q0 to Q501 are 502 questions. Q3 is made too long below, so Q0 to Q500 without it fill
    // exactly 500 pages, and Q501 is the one left over.
    std::vector<Question> questions(502);
    for (size_t i = 0; i < questions.size(); ++i) {
        questions[i].file = "f.gift";
        questions[i].line = int(i) + 1;
        questions[i].name = "Q" + std::to_string(i);
        questions[i].text.lines = {"x"};
    }
    questions[3].text.lines = {std::string(2'000'000, 'w')};
    const LaidOutBank bank = layOutBank(questions, {1, "t"});
    // A refused question must not use up a page: if Q3 counted towards the limit, Q500 would be
    // turned away too.
    EXPECT_EQ(bank.pages.size(), 500u);
    const std::string notes = notesText(bank.notes);
    EXPECT_NE(notes.find("f.gift:4: question \"Q3\": too long"), std::string::npos) << notes;
    EXPECT_NE(notes.find("f.gift:502: question \"Q501\": beyond the 500 pages a bank holds"),
              std::string::npos);
    EXPECT_EQ(notes.find("Q500\""), std::string::npos) << "page 500 is the last that fits: " << notes;
}

TEST(ImportLayout, CategoriesFillTheTestListUpToThirty) {
    ensureGuiApplication();
    std::vector<Question> questions;
    // Each question brings a category of its own, so 32 are asked for where the list has room for
    // 30.
    for (int i = 0; i < 32; ++i) {
        Question q;
        q.file = "f.xml";
        q.line = i + 1;
        q.name = "Q" + std::to_string(i);
        q.kind = QuestionKind::Description;
        q.text.lines = {"x"};
        q.category = "Cat " + std::to_string(i);
        questions.push_back(q);
    }
    const LaidOutBank bank = layOutBank(questions, {1, "t"});
    const auto table = kx::categoryTable(kx::getTagValue(bank.testList, "kxCategories"));
    // Index 29 is the thirtieth and last entry, so the categories fill the list in question order
    // without a gap.
    EXPECT_EQ(table[29].name, "Cat 29");
    EXPECT_NE(bank.pages[0].find("<Categories><cat>Cat 0</cat></Categories>"), std::string::npos);
    // The question keeps its page and loses just its category, since the page for Q31 is still at
    // index 31.
    EXPECT_EQ(bank.pages[31].find("<Categories>"), std::string::npos);
    EXPECT_NE(notesText(bank.notes).find("f.xml:32: question \"Q31\": category \"Cat 31\" is beyond the 30"),
              std::string::npos);
}

} // namespace
