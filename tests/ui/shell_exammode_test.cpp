// Exam mode in the real window: an isExam bank, or any bank after "--kiosk",
// covers the screen with the window in its middle and holds the lock until the
// finish; every time the candidate left the player is kept, with its length,
// in the test's settings, the journal, the report's head and the results.
#include "mainform_answers_testkit.h"

#include "bank/ui/passworddialog.h"
#include "kxutils/markup.h"
#include "results/examclock.h"
#include "results/richtext.h"
#include "results/ui/journalstore.h"
#include "results/ui/reportview.h"
#include "shell/ui/backcover.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/examlock.h"

#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>

namespace {

using namespace kxtest;
using kx::Dialogs;

class ExamModeTest : public MainFormAnswerTest {
protected:
    void SetUp() override {
        MainFormAnswerTest::SetUp();
        languageExtras =
            "Texts ReportFocusLoss Away at %1 for %2 s\r\nTexts LeaveExamPassword Password to leave\r\n";
    }
    void open(const std::string& settings, bool kiosk = false) {
        startPlayer();
        main->setKioskMode(kiosk);
        main->timeLimit().setClock([this] { return now; });
        main->show();
        main->loadBank(
            writeGoodBank("exam.kxb",
                          "<version>1</version><testName>Exam</testName>" + settings +
                              "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>",
                          {page("q0"), page("q1")}));
        settle();
        if (kx::getTagValue(settings, "BankPassword").empty()) return;
        TPassword* asked = kx::passwordDialog(*main);
        asked->BankPassword->setText("secret");
        asked->PasswordEnterButtonClick();
        settle();
    }
    void finish() {
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        main->FinishButtonClick();
    }
    std::vector<std::string> reportLines() const {
        std::vector<std::string> out;
        for (const auto& line :
             kx::reportLinesOf(kx::richTextOfDocument(*main->detailedReport()->document())))
            out.push_back(line.text);
        return out;
    }

    int64_t now = 5000000;
};

TEST_F(ExamModeTest, AnExamCoversTheScreenCentresTheWindowAndLetsGoOnlyAtTheFinish) {
    open("<isExam>1</isExam>");
    ASSERT_EQ(main->test().runState, kx::stateExam);
    ASSERT_TRUE(main->examLock().engaged());
    EXPECT_TRUE(main->backCoverWindow()->isVisible());
    EXPECT_TRUE(main->backCoverWindow()->isFullScreen());
    const QRect screen = main->screen()->geometry();
    EXPECT_LE(std::abs(main->frameGeometry().center().x() - screen.center().x()), 4)
        << "in the middle, give or take the frame";
    EXPECT_LE(std::abs(main->frameGeometry().center().y() - screen.center().y()), 4);
    // Closing is refused while the exam runs.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->examLock().engaged());

    finish();
    EXPECT_EQ(main->test().runState, kx::stateFinished);
    EXPECT_FALSE(main->examLock().engaged());
    EXPECT_FALSE(main->examLock().keyboardGrabbed());
    EXPECT_FALSE(main->backCoverWindow()->isVisible());
}

TEST_F(ExamModeTest, KioskMakesAnyBankAnExamAndAnOrdinaryStartDoesNot) {
    open("", /*kiosk=*/true);
    EXPECT_EQ(main->test().runState, kx::stateExam);
    EXPECT_TRUE(main->examLock().engaged());
    finish();
    EXPECT_FALSE(main->examLock().engaged());

    open("");
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_FALSE(main->examLock().engaged());
}

TEST_F(ExamModeTest, EveryTimeTheCandidateLeftIsKeptWithItsLengthAndShownInTheReport) {
    open("<isExam>1</isExam>");
    ASSERT_TRUE(main->examLock().engaged());
    kx::ExamLock& lock = main->examLock();
    lock.focusChanged(false);
    now += 2500;
    lock.focusChanged(false); // still away: one loss, not two
    now += 100;
    lock.focusChanged(true);
    now += 60000;
    lock.focusChanged(true); // back twice: nothing more
    lock.focusChanged(false);
    now += 1000;
    lock.focusChanged(true);

    auto losses = kx::focusLossesOf(main->test().testList);
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(losses[0].seconds, 3) << "2.6 s rounds up";
    EXPECT_EQ(losses[1].seconds, 1);
    EXPECT_FALSE(losses[0].at.empty());
    // Kept in the journal at once, as an answer would be.
    main->journal().store().flush();
    const auto journal = main->journal().store().read(main->test().bankPath.string());
    ASSERT_TRUE(journal.record);
    EXPECT_EQ(kx::focusLossesOf(journal.record->testList).size(), 2u);

    // Away when the time is up or the candidate finishes: the loss still open counts too.
    lock.focusChanged(false);
    now += 4000;
    finish();
    losses = kx::focusLossesOf(main->test().testList);
    ASSERT_EQ(losses.size(), 3u);
    EXPECT_EQ(losses[2].seconds, 4);
    const auto lines = reportLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Away at "); }),
              3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Away at " + losses[0].at + " for 3 s"), lines.end());

    // After the finish nothing more is counted.
    lock.focusChanged(false);
    now += 9000;
    lock.focusChanged(true);
    EXPECT_EQ(kx::focusLossesOf(main->test().testList).size(), 3u);
}

TEST_F(ExamModeTest, OnlyTheBanksPasswordLeavesAnExamAndTheAnswersStayForLater) {
    open("<isExam>1</isExam><BankPassword>secret</BankPassword>");
    ASSERT_EQ(main->test().runState, kx::stateExam);
    // Cancelled, then a wrong password: the exam goes on.
    EXPECT_FALSE(main->close());
    ASSERT_FALSE(Dialogs::shown().isEmpty());
    EXPECT_EQ(Dialogs::shown().back().kind, Dialogs::Kind::Password);
    EXPECT_EQ(Dialogs::shown().back().text, "Password to leave");
    Dialogs::setNextText("guess");
    EXPECT_FALSE(main->close());
    EXPECT_EQ(Dialogs::shown().back().text, "T99") << "the wrong password is said";
    EXPECT_EQ(main->test().runState, kx::stateExam);
    EXPECT_TRUE(main->examLock().engaged());

    // The right one: the window closes, the keyboard is given back, the journal stays.
    Dialogs::setNextText("secret");
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(main->examLock().engaged());
    main->journal().store().flush();
    const auto journal = main->journal().store().read(main->test().bankPath.string());
    ASSERT_TRUE(journal.record) << "the exam can be taken up again";
    EXPECT_EQ(journal.record->runState, kx::stateExam);
}

TEST_F(ExamModeTest, TheTimeRunningOutWhileThePasswordIsAskedWinsOverALateRightPassword) {
    open("<isExam>1</isExam><BankPassword>secret</BankPassword><timeLimitMinutes>1</timeLimitMinutes>");
    ASSERT_EQ(main->test().runState, kx::stateExam);
    Dialogs::setNextText("secret");
    Dialogs::setWhileOpen([this] {
        now += 61000;
        main->timeLimit().tick();
    });
    EXPECT_FALSE(main->close()) << "the box was closed by the end of the time";
    EXPECT_TRUE(kx::isFinished(main->test().runState));
    EXPECT_FALSE(main->examLock().engaged());
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeRanOut"), "1");
}

} // namespace
