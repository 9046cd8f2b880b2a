// The journal follows every kind of answer in the real window: a button
// press, a true/false choice and a drop at once, typing in a field within a
// second of the last key. Read back with the core reader from the disk.
#include "mainform_answers_testkit.h"

#include "results/journal.h"
#include "results/ui/journalstore.h"

#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <iterator>

namespace {

using namespace kxtest;

std::string dragItem(int left, int top) {
    return "<kxDrag><dragFilePathAbs>0</dragFilePathAbs><DragLeft>" + std::to_string(left) +
           "</DragLeft><DragTop>" + std::to_string(top) +
           "</DragTop><DragWidth>60</DragWidth><DragHeight>24</DragHeight><DragName>Lyon</DragName>"
           "<targets>0,Paris,1,100,300,80,30;1,Rome,0,300,300,80,30;</targets>"
           "<dragCanIntersect>0</dragCanIntersect><DragMarkIfNotSelected>0</DragMarkIfNotSelected></kxDrag>";
}

// The userAnswer of the nth block of a kind on the journalled page 0.
std::string journalledAnswer(const std::string& list, const std::string& kind, int nth = 0) {
    std::string page = kx::getTagValue(list, "questionFile0");
    for (int n = 0; n < nth; ++n)
        page = kx::removeTagEntry(page, kind);
    return kx::getTagValue(kx::getTagValue(page, kind), "userAnswer");
}

class JournalAnswersTest : public MainFormAnswerTest {
protected:
    // What is on disk now, once the writes asked for so far are done.
    std::string journalList() {
        settle();
        const auto found = main->journal().store().read(bank.string());
        return found.record ? found.record->questionFileList : std::string("(none)");
    }
    fs::path bank;
};

TEST_F(JournalAnswersTest, EveryKindOfAnswerReachesTheDisk) {
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const std::string question0 =
        page("q0", plainButton("p", 50, 50) + trueFalseButton("t", 50, 120) +
                       field("f", 50, 200, 0, entry("FieldAnswer1", "Paris")) + dragItem(400, 200));
    bank = writeGoodBank("answers.kxb", "", {question0, page("q1")}, {}, pictures());
    main->loadBank(bank);
    settle();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0) && item(0));
    ASSERT_TRUE(button(0)->picture(1)) << "pictures loaded";
    EXPECT_EQ(journalledAnswer(journalList(), "kxButton"), "0");

    QTest::mouseClick(button(0)->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(journalledAnswer(journalList(), "kxButton"), "1");

    button(1)->focusTarget()->setFocus();
    QTest::keyClick(button(1)->focusTarget(), Qt::Key_F);
    ASSERT_EQ(button(1)->answer(), 2);
    EXPECT_EQ(journalledAnswer(journalList(), "kxButton", 1), "2");

    EXPECT_NE(journalledAnswer(journalList(), "kxDrag"), "0");
    QWidget* control = item(0)->control();
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(control, control->mapFrom(main->page().canvas(), QPoint(130, 310)));
    QTest::mouseRelease(control, Qt::LeftButton, {},
                        control->mapFrom(main->page().canvas(), QPoint(130, 310)));
    settle();
    ASSERT_EQ(item(0)->answer(), 0);
    EXPECT_EQ(journalledAnswer(journalList(), "kxDrag"), "0");

    // Typing is journalled once the keys rest for a second, not per key.
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "Paris");
    EXPECT_TRUE(QTest::qWaitFor([&] { return journalledAnswer(journalList(), "kxField") == "Paris"; }, 3000));
    EXPECT_EQ(main->questionSlider()->value(), 0);
}

TEST_F(JournalAnswersTest, AnswersOfEveryKindComeBackAfterACrash) {
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const std::string question0 =
        page("q0", plainButton("p", 50, 50) + trueFalseButton("t", 50, 120) +
                       field("f", 50, 200, 0, entry("FieldAnswer1", "Paris")) + dragItem(400, 200));
    bank = writeGoodBank("answers.kxb", "", {question0, page("q1")}, {}, pictures());
    main->loadBank(bank);
    settle();
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0) && item(0));
    QTest::mouseClick(button(0)->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
    button(1)->focusTarget()->setFocus();
    QTest::keyClick(button(1)->focusTarget(), Qt::Key_F);
    QWidget* control = item(0)->control();
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(control, control->mapFrom(main->page().canvas(), QPoint(130, 310)));
    QTest::mouseRelease(control, Qt::LeftButton, {},
                        control->mapFrom(main->page().canvas(), QPoint(130, 310)));
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "Paris");
    ASSERT_TRUE(QTest::qWaitFor([&] { return journalledAnswer(journalList(), "kxField") == "Paris"; }, 3000));
    const std::string stamp = kx::getTagValue(main->test().testList, "testStartDate");

    // The window goes without closing, as in a crash; a new one opens the bank.
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    main->loadBank(bank);
    settle();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(kx::getTagValue(main->test().testList, "testStartDate"), stamp);
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0) && item(0));
    EXPECT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(button(1)->answer(), 2);
    EXPECT_EQ(fieldAt(0)->edit()->text(), "Paris");
    EXPECT_EQ(item(0)->answer(), 0);
}

// Keys typed just before the candidate leaves the test for another bank are
// in the journal kept aside, though their quiet second never came.
TEST_F(JournalAnswersTest, TypingJustBeforeLeavingIsInTheJournalKeptAside) {
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    bank = writeGoodBank("typed.kxb", "",
                         {page("q0", field("f", 50, 200, 0, entry("FieldAnswer1", "Paris"))), page("q1")});
    main->loadBank(bank);
    settle();
    ASSERT_TRUE(fieldAt(0));
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "Rome");

    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    main->loadBank(writeGoodBank("next.kxb", "", {page("n0")}));
    ASSERT_EQ(kx::getTagValue(main->test().currentPage, "pageId"), "n0");
    main->journal().store().flush();
    const fs::path aside = main->journal().store().fileFor(bank.string()).string() + ".discarded";
    std::ifstream in(aside, std::ios::binary);
    const auto kept = kx::decodeJournal(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(journalledAnswer(kept->questionFileList, "kxField"), "Rome");
}

} // namespace
