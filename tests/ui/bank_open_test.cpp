// Opening banks in the real player: broken and hostile banks each give their
// message without writing outside the work folder, and a running test is never
// given up for one; a running bank is left only when the candidate agrees, and
// never in an exam.
#include "bank_testkit.h"

#include "shell/ui/backcover.h"
#include "shell/ui/progresswindow.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>

namespace {

using namespace kxtest;
using kx::Dialogs;

// The tests drive loadBank and the hand-off message, then read the outcome from the message
// window, the question boxes, the run state and the work folder. A bank is first checked, then the
// candidate is asked about leaving the running one, and only after that are the old media
// replaced. Unpacking goes on in the background after loadBank returns, so a test that looks at
// copied files waits with mediaUnpacked first. Boxes add up over a test, which is why clearShown
// comes before a step whose messages are counted. Most banks here share these plain settings,
// which ask for neither password nor details.
const std::string kSettings = "<version>1</version><allowMarking>1</allowMarking>";

// Each value is one way to build a bank in BrokenBankTest::build and has one row in kBrokenCases.
enum class Kind {
    Missing,
    Folder,
    Empty,
    NotABank,
    TrailingBlankLength,
    BlankPaddedLength,
    TinyHeader,
    EmptyHeader,
    Version2,
    TruncatedMedia,
    TraversalNames,
    OffsetsOutsideTheBank,
    Overlapping,
};

// What loading one damaged bank must lead to. When opens is false, the previous test goes on and
// copies is not looked at.
struct BrokenCase {
    const char* name;
    Kind kind;
    const char* caption; // message window caption and text; "" when none
    const char* text;
    bool opens;                                         // the bank's test runs afterwards
    // Kept in name order, because the test sorts what it finds before comparing.
    std::vector<std::pair<std::string, size_t>> copies; // files in the work folder and their sizes
    // The default lets rows without a damaged-bank box leave this out. A list starts with a line
    // break, since the names follow the box's own text.
    const char* missing = "";                           // the damaged-bank box's list of names
};

// Damage to the length field, the lists or the version refuses the whole bank, and so do
// overlapping media. Media that are cut short or lie outside the file do not: the test opens, what
// can be read is copied, and a box names the media that are incomplete. With media_cut_short, 100
// of 5000 bytes exist, so R0.gif holds 100 bytes and a.gif is named.
const BrokenCase kBrokenCases[] = {
    {"missing_file", Kind::Missing, "T69", "T71", false, {}},
    {"folder_named_like_a_bank", Kind::Folder, "T69", "T71", false, {}},
    {"empty_file", Kind::Empty, "T78", "T79", false, {}},
    {"not_a_bank", Kind::NotABank, "T78", "T79", false, {}},
    {"length_field_with_trailing_blanks", Kind::TrailingBlankLength, "T78", "T79", false, {}},
    {"length_field_padded_with_leading_blanks", Kind::BlankPaddedLength, "", "", true, {{"R0.gif", 40}}},
    {"header_of_four_characters", Kind::TinyHeader, "T76", "T77", false, {}},
    {"no_header", Kind::EmptyHeader, "T76", "T77", false, {}},
    {"version_2", Kind::Version2, "T63", "T64", false, {}},
    {"media_cut_short", Kind::TruncatedMedia, "", "", true, {{"R0.gif", 100}}, "\na.gif"},
    {"names_climbing_out", Kind::TraversalNames, "", "", true, {{"R0", 20}, {"R1.gif", 20}, {"R2.txt", 20}}},
    {"offsets_outside_the_bank",
     Kind::OffsetsOutsideTheBank,
     "",
     "",
     true,
     {{"R2.gif", 64}},
     "\na.gif\nc.gif"},
    {"overlapping_segments", Kind::Overlapping, "T78", "T79", false, {}},
};

class BrokenBankTest : public BankFlowTest, public testing::WithParamInterface<BrokenCase> {
public:
    // Puts the bank for one kind of damage on disk and returns its path. The pairs in the media
    // lists are start and end offsets within the media, so 20,40 stands for 20 bytes.
    fs::path build(Kind kind) {
        const std::string questions = kx::makePageList(pages("q", 2));
        switch (kind) {
        // Only the path is returned; nothing is created there.
        case Kind::Missing:
            return root / "banks" / "gone.kxb";
        case Kind::Folder:
            fs::create_directories(root / "banks" / "folder.kxb");
            return root / "banks" / "folder.kxb";
        case Kind::Empty:
            writeBytes(root / "banks" / "empty.kxb", "");
            return root / "banks" / "empty.kxb";
        case Kind::NotABank:
            writeBytes(root / "banks" / "noise.kxb", patternBytes(3000, 7));
            return root / "banks" / "noise.kxb";
        case Kind::TrailingBlankLength:
            // The length field is 20 characters wide, here three digits and 17 blanks behind them.
            // Blanks after the digits make it invalid, while the next case shows that blanks
            // before them do not.
            return writeRawBank("blanks.kxb", "<a.gif>0,40</a.gif>", kSettings, questions, {},
                                patternBytes(40, 1), "620" + std::string(17, ' '));
        case Kind::BlankPaddedLength: {
            // The true length, blank-padded on the left, converts like the zero-padded one.
            std::string markup = listsMarkup("<a.gif>0,40</a.gif>", kSettings, questions);
            // Markup below 200 characters is filled up with blanks, so 180 get 20 more; longer
            // markup gets none. Without the cap by min, the unsigned subtraction would wrap round
            // to a huge count.
            markup.append(200 - std::min<size_t>(200, markup.size()), ' ');
            // The markup is built from the same lists that go to writeRawBank below, so a change
            // to one of them must be made in both places or the length no longer fits. With 200
            // characters of markup the field reads 537.
            std::string field = std::to_string(markup.size() + 20 + 317);
            // Blanks on the left bring the number to the full width: 537 gets 17 of them.
            field.insert(0, 20 - field.size(), ' ');
            return writeRawBank("padded.kxb", "<a.gif>0,40</a.gif>", kSettings, questions, {},
                                patternBytes(40, 1), field);
        }
        case Kind::TinyHeader:
            return writeRawBank("tiny.kxb", "<a>0", kSettings, questions);
        case Kind::EmptyHeader:
            return writeRawBank("noheader.kxb", "", kSettings, questions);
        case Kind::Version2:
            return writeRawBank("v2.kxb", "<nomedia>0,0</nomedia>", "<version>2</version>", questions);
        case Kind::TruncatedMedia:
            // The list promises 5000 bytes for a.gif, but only 100 follow.
            return writeRawBank("cut.kxb", "<a.gif>0,5000</a.gif>", kSettings, questions, {},
                                patternBytes(100, 2));
        // A copy is named R, its position in the list and the extension, and nothing else of the
        // bank's name is used. "../../evil.gif" at position 1 becomes R1.gif. In the first name
        // the dot belongs to a folder part, not to the final y, so the copy is plain R0.
        case Kind::TraversalNames:
            return writeRawBank("climb.kxb",
                                "<x./../../y>0,20</x./../../y><../../evil.gif>20,40</../../evil.gif>"
                                "</etc/passwd.txt>40,60<//etc/passwd.txt>",
                                kSettings, questions, {}, patternBytes(60, 3));
        // The three entries claim 60, 59 and 60 bytes, 179 in all, from media of only 64.
        case Kind::Overlapping:
            // Entries over one stretch of the media, each a little shifted: written
            // out, they would come to many times the bank's size.
            return writeRawBank("overlap.kxb", "<a.gif>0,60</a.gif><b.gif>1,60</b.gif><c.gif>0,60</c.gif>",
                                kSettings, questions, {}, patternBytes(64, 4));
        // The offsets lie past the end, before the start, or near the limit of 64-bit numbers.
        // Only c.gif has readable bytes from its start, so it is cut to the 64 that exist and also
        // named as damaged. It is still R2, because a file's number follows its position in the
        // list even when earlier entries give no copy.
        case Kind::OffsetsOutsideTheBank:
            return writeRawBank("offsets.kxb",
                                "<a.gif>100000,100050</a.gif><b.gif>-600,40</b.gif>"
                                "<c.gif>0,99999999999999999</c.gif>"
                                "<d.gif>9223372036854775000,9223372036854775807</d.gif>",
                                kSettings, questions, {}, patternBytes(64, 4));
        }
        // Reached by no listed kind, since each case returns. With no default in the switch, a
        // compiler can warn when a new kind lacks its case.
        return {};
    }
};

// A good bank with its own medium is already running, so that each damaged bank could do harm: it
// might end the test, swap the media or write elsewhere. Both outcomes are checked against that
// first bank.
TEST_P(BrokenBankTest, GivesItsMessageAndLeavesTheRunningTestAlone) {
    const BrokenCase& c = GetParam();
    startPlayer();
    const fs::path previous =
        writeGoodBank("good.kxb", kSettings, pages("old", 3), {}, {{"old.gif", mediaSource("old.gif", 500)}});
    main->loadBank(previous);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    ASSERT_EQ(main->test().mediaNames[0], "old.gif");

    const fs::path bank = build(c.kind);
    // Taken after build, so that the damaged bank's own file does not count as a change.
    const auto before = treeOutsideWorkFolder();
    clearShown();
    // The yes is ready in every case. A refused bank must not use it, which the empty list of
    // boxes shows further down.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leave the running test
    main->loadBank(bank);

    // A message about the bank names its file on a line of its own.
    const std::string text = *c.text ? c.text + ("\n" + bank.filename().string()) : "";
    EXPECT_EQ(messageWindow(), std::make_pair(std::string(c.caption), text));
    EXPECT_EQ(treeOutsideWorkFolder(), before);
    if (!c.opens) {
        // Refused before the candidate is asked to leave: the test on screen goes on.
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(main->test().runState, kx::stateTest);
        EXPECT_EQ(main->test().bankPath, previous);
        EXPECT_TRUE(main->FinishButton()->isEnabled());
        EXPECT_EQ(main->test().mediaNames[0], "old.gif");
        EXPECT_EQ(pageIds(main->test().questionFileList)[0], "old0");
        return;
    }
    // The order matters: first the question about leaving the running test, then, once the new
    // bank is open, the box about its damage.
    std::vector<std::string> boxes{"T74"};
    if (*c.missing) boxes.push_back(c.missing); // the damaged-bank text, then the names
    EXPECT_EQ(boxTexts(), boxes);
    EXPECT_EQ(main->test().bankPath, bank);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    std::vector<std::pair<std::string, size_t>> copies;
    ASSERT_TRUE(kxtest::mediaUnpacked(main->bankOpening()));
    for (const auto& entry : fs::directory_iterator(main->test().workFolder))
        copies.emplace_back(entry.path().filename().string(), fs::file_size(entry.path()));
    // A directory is listed in no fixed order, so the copies are sorted before they are compared
    // with the table.
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, c.copies);
}

INSTANTIATE_TEST_SUITE_P(Banks, BrokenBankTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.name);
                         });

class OpenBankTest : public BankFlowTest {};

// Media are numbered in the order of the bank and not by name: b.jpg comes first and becomes
// R0.jpg, a.wav becomes R1.wav.
TEST_F(OpenBankTest, CopiesTheMediaAndPairsThemWithTheirNames) {
    startPlayer();
    const fs::path bank =
        writeGoodBank("media.kxb", kSettings, pages("q", 2), {},
                      {{"b.jpg", mediaSource("b.jpg", 3000, 1)}, {"a.wav", mediaSource("a.wav", 20, 2)}});
    main->loadBank(bank);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->test().mediaNames[0], "b.jpg");
    EXPECT_EQ(main->test().mediaFiles[0], "R0.jpg");
    EXPECT_EQ(main->test().mediaNames[1], "a.wav");
    EXPECT_EQ(main->test().mediaFiles[1], "R1.wav");
    EXPECT_EQ(main->test().mediaNames.size(), 2u);
    ASSERT_TRUE(kxtest::mediaUnpacked(main->bankOpening()));
    // Compared inside EXPECT_TRUE, so that a failure does not print thousands of raw bytes.
    EXPECT_TRUE(readBytes(main->test().workFolder / "R0.jpg") == readBytes(root / "media-src" / "b.jpg"));
    EXPECT_TRUE(readBytes(main->test().workFolder / "R1.wav") == readBytes(root / "media-src" / "a.wav"));
    EXPECT_TRUE(main->progressWindow()->isHidden());
    EXPECT_EQ(main->progressWindow()->windowTitle().toStdString(), "T81");
    // A bank load makes Auto Play usable and on.
    EXPECT_TRUE(main->AutoPlay()->isEnabled());
    EXPECT_TRUE(main->AutoPlay()->isChecked());
    EXPECT_EQ(main->autoPlay(), 1);
}

// The second bank has fewer media and another extension, so leftovers cannot be hidden by new
// copies of the same name. The first unpacking has to finish before the second load, or there
// might be no R1.gif to remove.
TEST_F(OpenBankTest, EmptiesTheWorkFolderOfThePreviousBank) {
    startPlayer();
    main->loadBank(writeGoodBank("one.kxb", kSettings, pages("q", 1), {},
                                 {{"a.gif", mediaSource("a.gif", 50)}, {"b.gif", mediaSource("b.gif", 50)}}));
    ASSERT_TRUE(kxtest::mediaUnpacked(main->bankOpening()));
    ASSERT_TRUE(fs::exists(main->test().workFolder / "R1.gif"));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(
        writeGoodBank("two.kxb", kSettings, pages("q", 1), {}, {{"c.png", mediaSource("c.png", 50)}}));
    ASSERT_TRUE(kxtest::mediaUnpacked(main->bankOpening()));
    EXPECT_TRUE(fs::exists(main->test().workFolder / "R0.png"));
    EXPECT_FALSE(fs::exists(main->test().workFolder / "R0.gif"));
    EXPECT_FALSE(fs::exists(main->test().workFolder / "R1.gif"));
}

// One state the running bank can be in, and the language text that asks before it is left.
struct LeaveCase {
    const char* name;
    kx::RunState state;
    int question; // language text asked, 0 when none
};

// Once the results are saved nothing can be lost, so that state lets the next bank in without a
// question.
const LeaveCase kLeaveCases[] = {
    {"pre_test_pages", kx::statePreTest, 73},
    {"test_running", kx::stateTest, 74},
    {"results_not_saved", kx::stateFinished, 75},
    {"results_saved", kx::stateResults, 0},
};

class LeaveRunningBankTest : public BankFlowTest, public testing::WithParamInterface<LeaveCase> {};

// Each state that has a question is tried twice: a no must leave state, path and pages as they
// were, and a yes must then open the second bank.
TEST_P(LeaveRunningBankTest, AsksFirstAndNoKeepsTheBank) {
    const LeaveCase& c = GetParam();
    startPlayer();
    const fs::path first = writeGoodBank("first.kxb", kSettings, pages("first", 2), pages("pre", 1));
    const fs::path second = writeGoodBank("second.kxb", kSettings, pages("second", 2));
    main->loadBank(first);
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    // The first bank has a pre-test page and therefore opens before its test. startTest builds the
    // real test for the later states, and setRunState then puts the player into the exact state of
    // the row.
    if (c.state != kx::statePreTest) main->startTest();
    main->setRunState(c.state);
    const std::string questions = main->test().questionFileList;
    clearShown();

    if (c.question != 0) {
        Dialogs::setNextAnswer(Dialogs::Answer::No);
        main->loadBank(second);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"T" + std::to_string(c.question)});
        EXPECT_EQ(main->tellMeKey(), "x" + std::to_string(c.question));
        EXPECT_EQ(main->test().runState, c.state);
        EXPECT_EQ(main->test().bankPath, first);
        EXPECT_EQ(main->test().questionFileList, questions);
        clearShown();
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    }
    main->loadBank(second);
    // The boxes were cleared after the no, so only the question answered with yes is left to
    // count.
    EXPECT_EQ(boxTexts().size(), c.question != 0 ? 1u : 0u);
    EXPECT_EQ(main->test().bankPath, second);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(pageIds(main->test().questionFileList), (std::vector<std::string>{"second0", "second1"}));
}

INSTANTIATE_TEST_SUITE_P(States, LeaveRunningBankTest, testing::ValuesIn(kLeaveCases),
                         [](const testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

// In an exam the refusal comes as a message and not as a question, so there is no answer that
// would let the candidate out. The two rounds cover both ways in, a direct load and the hand-off
// from a second start of the player.
TEST_F(OpenBankTest, AnExamRefusesAnotherBankFromTheMenuAndFromALaterStart) {
    startPlayer();
    const fs::path exam = writeGoodBank("exam.kxb", "<isExam>1</isExam>", pages("exam", 2));
    const fs::path other = writeGoodBank("other.kxb", kSettings, pages("other", 2));
    main->loadBank(exam);
    ASSERT_EQ(main->test().runState, kx::stateExam);
    const std::string questions = main->test().questionFileList;

    for (int attempt = 0; attempt < 2; ++attempt) {
        clearShown();
        if (attempt == 0)
            main->loadBank(other);
        else
            main->handleHandOff("<p1>openShellCall</p1><p2>" + other.string() + "</p2>");
        EXPECT_EQ(messageWindow(), std::make_pair(std::string("T58"), std::string("T72")));
        EXPECT_EQ(main->tellMeKey(), "x72");
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(main->test().runState, kx::stateExam);
        EXPECT_EQ(main->test().bankPath, exam);
        EXPECT_EQ(main->test().questionFileList, questions);
    }
}

// The hand-off carries the command in p1 and the bank's path in p2. With nothing running it opens
// the bank just as a direct load does.
TEST_F(OpenBankTest, ALaterStartOpensABankWhenNoExamRuns) {
    startPlayer();
    const fs::path bank = writeGoodBank("handed.kxb", kSettings, pages("h", 2));
    main->handleHandOff("<p1>openShellCall</p1><p2>" + bank.string() + "</p2>");
    EXPECT_EQ(main->test().bankPath, bank);
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

// The second bank asks for no cover, so a cover still visible could only be the one left by the
// abandoned test.
TEST_F(OpenBankTest, AbandoningATestWithACoverTakesTheCoverAway) {
    startPlayer();
    main->show();
    main->loadBank(writeGoodBank("cover.kxb", "<showBackgroundCover>1</showBackgroundCover>", pages("c", 1)));
    ASSERT_TRUE(main->backCoverWindow()->isVisible());
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(writeGoodBank("plain.kxb", kSettings, pages("p", 1)));
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_FALSE(main->backCoverWindow()->isVisible());
}

} // namespace
