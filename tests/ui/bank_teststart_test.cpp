// Starting a test in the real player: which questions are asked and in what
// order, the window size a bank asks for, the pre-test pages, the control panel
// for the bank's options, exam mode and the start stamps.
#include "bank_testkit.h"

#include "shell/ui/backcover.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QScrollBar>
#include <set>

namespace {

using namespace kxtest;
using kx::Dialogs;

// Loads banks into the real player windows and checks what the start leaves behind: the question
// list, the window size, the control panel, the menu items and the start stamps. Each test calls
// startPlayer first, because it creates the window behind main and empties the record of boxes, so
// boxTexts later holds only what the bank caused. With no pre-test pages loadBank goes straight
// into the test or exam; with them it stops at statePreTest until startTest is called. The
// settings with many variants are tables of cases, run one by one on a fresh fixture.
class TestStartTest : public BankFlowTest {};

// One pair of settings for a bank of ten questions, q0 to q9. Page numbers start at 0, so a test
// of three questions has expectedLast 2.
struct DrawCase {
    const char* name;
    int numberOfQuestions;
    bool randomOrder;
    int expectedLast; // lastQuestion after the start
    bool bankOrder;   // the list stays exactly as the bank has it
};

// The bank's own order survives only when all ten questions are asked and random order is off.
// Asking for three draws them even with random order off, so that row has bankOrder false.
const DrawCase kDrawCases[] = {
    {"zero_means_all", 0, false, 9, true},
    {"negative_means_all", -4, false, 9, true},
    {"too_many_means_all", 25, false, 9, true},
    {"all_ten_asked", 10, false, 9, true},
    {"three_of_ten_in_order_still_drawn", 3, false, 2, false},
    {"all_in_random_order", 0, true, 9, false},
    {"four_in_random_order", 4, true, 3, false},
};

class DrawingTest : public BankFlowTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingTest, BuildsTheQuestionList) {
    const DrawCase& c = GetParam();
    startPlayer();
    const std::string settings = "<NumberOfQuestions>" + std::to_string(c.numberOfQuestions) +
                                 "</NumberOfQuestions><PresentInRandomOrder>" + (c.randomOrder ? "1" : "0") +
                                 "</PresentInRandomOrder>";
    const fs::path bank = writeGoodBank("ten.kxb", settings, pages("q", 10));
    // The list is read back from the written file, so the later comparison is with the very text
    // the bank holds, page numbering included.
    const std::string bankList = kx::readBankLists(bank, *kx::readBankTextLength(bank))->questionFileList;

    main->loadBank(bank);
    // The bank has no pre-test pages, so loadBank alone must reach the test; the list checks below
    // would mean nothing otherwise.
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->test().lastQuestion, c.expectedLast);
    // The slider counts pages from 0, so its maximum is the last page number and not the number of
    // questions.
    EXPECT_EQ(main->questionSlider()->maximum(), c.expectedLast);
    if (c.bankOrder) {
        EXPECT_EQ(main->test().questionFileList, bankList);
        return;
    }
    // Drawn pages are numbered from the last down to 0 in drawing order, with nothing between them.
    EXPECT_TRUE(
        main->test().questionFileList.starts_with("<questionFile" + std::to_string(c.expectedLast) + ">"));
    EXPECT_TRUE(main->test().questionFileList.ends_with("</questionFile0>"));
    // pageIds reads from page 0 upwards, which is the reverse of the drawing order. For three
    // questions the list starts with questionFile2 and ends with questionFile0, and ids has three
    // entries.
    const auto ids = pageIds(main->test().questionFileList);
    ASSERT_EQ(ids.size(), static_cast<size_t>(c.expectedLast + 1));
    // A set drops repeats, so equal sizes mean that no question was drawn twice.
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    for (const std::string& id : ids)
        EXPECT_TRUE(id.size() == 2 && id[0] == 'q') << id;
}

INSTANTIATE_TEST_SUITE_P(Settings, DrawingTest, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                             // The case name becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(TestStartTest, RandomOrderReallyShuffles) {
    startPlayer();
    const fs::path bank =
        writeGoodBank("shuffle.kxb", "<PresentInRandomOrder>1</PresentInRandomOrder>", pages("q", 10));
    // With a fair shuffle the chance that all eight orders agree is one in 3628800 to the seventh
    // power, so the test does not fail by bad luck.
    std::set<std::vector<std::string>> orders;
    for (int i = 0; i < 8; ++i) {
        // From the second round on a test is already running when the bank is loaded. The answer
        // is set before each load, so that a question raised on the way is met with Yes.
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        main->loadBank(bank);
        orders.insert(pageIds(main->test().questionFileList));
    }
    // Eight equal orders out of 10! would mean no drawing at all.
    EXPECT_GT(orders.size(), 1u);
}

// One wish for a window size on the first page, tried against one screen size. An empty client
// comes from a default QSize, which is -1 by -1 and counts as empty; it sends the test into its
// refusal branch.
struct SizeCase {
    const char* name;
    const char* firstPageExtra;
    QSize desktop;
    QSize client; // empty: the screen is too small
};

// 1 or no value gives 800 x 600, 2 gives 1024 x 768 and other values give 640 x 480. The 1100 x
// 900 screen leaves 76 pixels across and 132 down around the page, which is enough, while a screen
// 599 high misses the 600 by one pixel.
const SizeCase kSizeCases[] = {
    {"size_1", "<windowSize>1</windowSize>", {1280, 1024}, {800, 600}},
    {"missing_means_1", "", {1280, 1024}, {800, 600}},
    {"size_2", "<windowSize>2</windowSize>", {1280, 1024}, {1024, 768}},
    {"size_3", "<windowSize>3</windowSize>", {1280, 1024}, {640, 480}},
    {"any_other_value", "<windowSize>7</windowSize>", {1280, 1024}, {640, 480}},
    {"room_for_frame_and_menu", "<windowSize>2</windowSize>", {1100, 900}, {1024, 768}},
    // The page alone would fit, the window with its menu bar would not.
    {"page_exactly_the_screen", "<windowSize>2</windowSize>", {1024, 768}, {}},
    {"screen_too_narrow", "<windowSize>2</windowSize>", {1000, 1024}, {}},
    {"screen_too_low", "<windowSize>1</windowSize>", {1280, 599}, {}},
};

class WindowSizeTest : public BankFlowTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, SizesTheClientAreaOrRefuses) {
    const SizeCase& c = GetParam();
    startPlayer();
    // Replaces the 1280 x 1024 set by SetUp only after start-up, so the case's screen size matters
    // just for loading the bank. TearDown removes it again.
    kx::setDesktopSizeOverride(c.desktop);
    const QSize before = main->clientSize();
    // The second page asks for size 2 in each case, so a window that follows q0 shows that the
    // first page decides.
    main->loadBank(writeGoodBank("sized.kxb", "<allowMarking>1</allowMarking>",
                                 {page("q0", c.firstPageExtra), page("q1", "<windowSize>2</windowSize>")}));
    // A refusal must leave no trace apart from its message: one box, the matching help key, the
    // old client size, no running test and a dead slider.
    if (c.client.isEmpty()) {
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"T103"});
        EXPECT_EQ(main->tellMeKey(), "x103");
        EXPECT_EQ(main->clientSize(), before);
        EXPECT_EQ(main->test().runState, kx::stateIdle);
        EXPECT_FALSE(main->questionSlider()->isEnabled());
        return;
    }
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(main->clientSize(), c.client);
    EXPECT_EQ(main->centralWidget()->size(), c.client);
    // The panel is a strip of 27 pixels along the bottom and the page gets the rest. At 800 x 600
    // the page area is 573 high and the panel starts at y 573.
    EXPECT_EQ(main->pageArea()->geometry(), QRect(0, 0, c.client.width(), c.client.height() - 27));
    EXPECT_EQ(main->ControlPanel()->geometry(), QRect(0, c.client.height() - 27, c.client.width(), 27));
    // Finish stays 57 pixels from the right edge whatever the width: x is 743 for 800, 967 for
    // 1024 and 583 for 640.
    EXPECT_EQ(main->FinishButton()->x(), c.client.width() - 50 - 7);
}

INSTANTIATE_TEST_SUITE_P(Banks, WindowSizeTest, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

// The bank options of one case and the buttons they bring. cheatWidth and cheatCaption are
// compared only when cheatShown is true, so their values in the other rows have no effect.
struct PanelCase {
    const char* name;
    const char* settings;
    bool markShown;
    bool cheatShown;
    int cheatWidth;
    const char* cheatCaption;
    // Each button leaves one pixel before its right neighbour. With Mark at 692 a Cheat button 100
    // wide starts at 692 - 100 - 1 = 591, one 50 wide at 641.
    int sliderEnd; // the slider's right edge + 2: the leftmost shown button
};

// A 800-pixel client: Finish at 743, Mark at 692, a narrow Cheat left of Mark at 641.
const PanelCase kPanelCases[] = {
    {"finish_only", "", false, false, 0, "", 743},
    {"mark_only", "<allowMarking>1</allowMarking>", true, false, 0, "", 692},
    {"cheat_next_to_finish", "<allowCheating>1</allowCheating>", false, true, 50, "T94", 692},
    {"mark_and_cheat", "<allowMarking>1</allowMarking><allowCheating>1</allowCheating>", true, true, 50,
     "T94", 641},
    {"show_answer", "<allowMarking>1</allowMarking><ShowAnswer>1</ShowAnswer>", true, true, 100, "T88", 591},
    {"cheat_wins", "<allowCheating>1</allowCheating><ShowAnswer>1</ShowAnswer>", false, true, 50, "T94", 692},
};

class PanelTest : public BankFlowTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, FollowsTheBankOptionsOnPreTestPagesAndInTheTest) {
    const PanelCase& c = GetParam();
    startPlayer();
    main->loadBank(writeGoodBank("panel.kxb", c.settings, pages("q", 3), pages("pre", 1)));
    // The order matters: the first round looks at the pre-test page left by loadBank, the second
    // starts the test on the same window. The layout must be the same in both, and only the
    // enabled states may change.
    for (const bool started : {false, true}) {
        if (started) main->startTest();
        SCOPED_TRACE(started ? "test" : "pre-test");
        EXPECT_EQ(main->test().runState, started ? kx::stateTest : kx::statePreTest);
        EXPECT_EQ(main->FinishButton()->x(), 743);
        EXPECT_EQ(main->FinishButton()->isEnabled(), started);
        // isHidden tells the button's own state, while isVisible would also be false whenever the
        // window around it is not shown.
        EXPECT_EQ(!main->MarkButton()->isHidden(), c.markShown);
        EXPECT_EQ(main->MarkButton()->isEnabled(), c.markShown && started);
        if (c.markShown) {
            EXPECT_EQ(main->MarkButton()->x(), 692);
        }
        EXPECT_EQ(!main->CheatButton()->isHidden(), c.cheatShown);
        EXPECT_EQ(main->CheatButton()->isEnabled(), c.cheatShown && started);
        if (c.cheatShown) {
            EXPECT_EQ(main->CheatButton()->width(), c.cheatWidth);
            EXPECT_EQ(main->CheatButton()->x() + c.cheatWidth + 1, c.markShown ? 692 : 743);
            EXPECT_EQ(main->CheatButton()->text().toStdString(), c.cheatCaption);
        }
        EXPECT_EQ(main->questionSlider()->x(), 144);
        // The slider starts at 144 and fills the space up to the leftmost shown button less two
        // pixels. For sliderEnd 641 that makes it 495 wide.
        EXPECT_EQ(main->questionSlider()->x() + main->questionSlider()->width() + 2, c.sliderEnd);
        EXPECT_TRUE(main->questionSlider()->isEnabled());
        EXPECT_EQ(main->questionSlider()->value(), 0);
        EXPECT_EQ(main->test().shownPage, 0); // page 0 is on screen
    }
}

INSTANTIATE_TEST_SUITE_P(Options, PanelTest, testing::ValuesIn(kPanelCases),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TestStartTest, PreTestPagesComeFirstAndSeveralOfThemStillLeadToTheFullTest) {
    startPlayer();
    // Three pre-test pages and four questions give different last pages, 2 and 3, so a list that
    // was not exchanged at the start would be noticed.
    main->loadBank(writeGoodBank("pre.kxb", "<allowSaving>1</allowSaving>", pages("q", 4), pages("pre", 3)));
    EXPECT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_EQ(main->test().lastQuestion, 2);
    EXPECT_EQ(main->questionSlider()->maximum(), 2);
    // The button is 201 wide and centred in the 800-pixel client; integer division puts it at 299.
    EXPECT_EQ(main->StartTestButton()->x(), (800 - 201) / 2);
    // The bank allows saving and says nothing of printing, and the menu already follows that on
    // the pre-test pages.
    EXPECT_TRUE(main->SaveResults1()->isEnabled());
    EXPECT_FALSE(main->Print1()->isEnabled());
    // Reading the pre-test pages is not yet the test, so no start date may be stamped.
    EXPECT_EQ(kx::getTagValue(main->test().testList, "testStartDate"), "");

    // What the Start Test button does.
    main->startTest();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->test().lastQuestion, 3);
    EXPECT_EQ(pageIds(main->test().questionFileList), (std::vector<std::string>{"q0", "q1", "q2", "q3"}));
    EXPECT_TRUE(main->StartTestButton()->isHidden());
    EXPECT_FALSE(main->StartTestButton()->isEnabled());
}

TEST_F(TestStartTest, ABankWithoutQuestionsSaysSoAndGoesIdle) {
    startPlayer();
    // The one pre-test page lets the bank load and wait at statePreTest, so the empty question
    // list is met only when the test is started.
    main->loadBank(
        writeRawBank("noquestions.kxb", "<nomedia>0,0</nomedia>", "", "", kx::makePageList(pages("p", 1))));
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    main->startTest();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T77"});
    EXPECT_EQ(kx::Dialogs::shown().front().kind, kx::Dialogs::Kind::WarningOk);
    EXPECT_EQ(main->tellMeKey(), "x77");
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    EXPECT_FALSE(main->questionSlider()->isEnabled());
    EXPECT_EQ(main->questionSlider()->value(), 0);
}

TEST_F(TestStartTest, StartStampsTheDateInBothForms) {
    startPlayer();
    const std::time_t before = std::time(nullptr);
    main->loadBank(writeGoodBank("dated.kxb", "", pages("q", 1)));
    const std::string compact = kx::getTagValue(main->test().testList, "testStartDate");
    // A test that never started leaves this tag empty, as on pre-test pages, and would stop here.
    ASSERT_EQ(compact.size(), 14u);
    std::tm local{};
    localtime_r(&before, &local);
    // tm_year counts from 1900, so 124 stands for 2024. Local time is used for the expected year.
    const std::string year = std::to_string(local.tm_year + 1900);
    EXPECT_TRUE(compact.starts_with(year)) << compact;
    const std::string display = kx::getTagValue(main->test().testList, "testStartDisplayDate");
    EXPECT_TRUE(display.ends_with(std::string(", ") + year)) << display;
    EXPECT_TRUE(display.find(" am, ") != std::string::npos || display.find(" pm, ") != std::string::npos)
        << display;
}

TEST_F(TestStartTest, AnExamLocksTheWindow) {
    startPlayer();
    main->show();
    // Marking and cheating are both allowed by the bank, so the hidden buttons below show that
    // exam mode overrides these options.
    main->loadBank(writeGoodBank(
        "exam.kxb", "<isExam>1</isExam><allowMarking>1</allowMarking><allowCheating>1</allowCheating>",
        pages("q", 3)));
    EXPECT_EQ(main->test().runState, kx::stateExam);
    EXPECT_TRUE(main->MarkButton()->isHidden());
    EXPECT_TRUE(main->CheatButton()->isHidden());
    EXPECT_TRUE(main->FinishButton()->isEnabled());
    // With Mark and Cheat gone the slider reaches up to Finish, as in the finish_only case above.
    EXPECT_EQ(main->questionSlider()->x() + main->questionSlider()->width() + 2, main->FinishButton()->x());
    EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(main->backCoverWindow()->isVisible());
    for (QAction* item : {main->FileOpenItem(), main->FileExitItem(), main->kxWebJump1(), main->kxWebJump2(),
                          main->kxWebJump3(), main->kxWebJump4()})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    // And the window does not close.
    EXPECT_FALSE(main->FormCloseQuery());
}

TEST_F(TestStartTest, APracticeTestKeepsTheWindowFree) {
    startPlayer();
    main->show();
    // The counterpart of the exam: the same checks with isExam absent. Printing is allowed and
    // saving is not mentioned, so both print items are enabled and Save stays disabled.
    main->loadBank(writeGoodBank("practice.kxb", "<allowPrinting>1</allowPrinting>", pages("q", 2)));
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_TRUE(main->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(main->backCoverWindow()->isVisible());
    EXPECT_TRUE(main->FileOpenItem()->isEnabled());
    EXPECT_TRUE(main->Print1()->isEnabled());
    EXPECT_TRUE(main->PrintSetup1()->isEnabled());
    EXPECT_FALSE(main->SaveResults1()->isEnabled());
}

TEST_F(TestStartTest, APreviewKeepsFinishDisabled) {
    startPlayer();
    main->loadBank(writeGoodBank("preview.kxb", "<questionPreview>1</questionPreview>", pages("q", 2)));
    // A preview runs in the same state as a practice test, so the state alone does not tell them
    // apart; the disabled Finish button does.
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_FALSE(main->FinishButton()->isEnabled());
}

} // namespace
