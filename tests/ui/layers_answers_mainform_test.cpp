// Answer buttons and fields in the real main window: the window's own layer
// factory makes them, the mouse and the keyboard answer them, the slider keeps
// their answers in the page list, and a finished test refuses a change with
// the language's text 83.
#include "mainform_answers_testkit.h"

#include <QScrollBar>
#include <QTest>

namespace {

using namespace kxtest;

class MainFormAnswersTest : public MainFormAnswerTest {
protected:
    void slideTo(int position) {
        main->questionSlider()->setValue(position);
        settle();
    }
};

TEST_F(MainFormAnswersTest, TheWindowsPagesAnswerByMouseAndKeyboardAndKeepTheirAnswers) {
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const std::string question0 = page("q0", plainButton("p", 50, 50) + trueFalseButton("t", 50, 120) +
                                                 field("f", 50, 200, 1, entry("FieldAnswer1", "2.5")));
    main->loadBank(writeGoodBank("answers.kxb", "", {question0, page("q1")}, {}, pictures()));
    settle();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0)) << "the window's factory makes the real layers";
    ASSERT_TRUE(button(0)->focusTarget() && button(1)->focusTarget()) << "pictures loaded";

    // Mouse on the plain button, keys on the true/false button and the field.
    kx::kxButton* plain = button(0);
    QTest::mouseClick(plain->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(plain->answer(), 1);
    button(1)->focusTarget()->setFocus();
    QTest::keyClick(button(1)->focusTarget(), Qt::Key_F);
    EXPECT_EQ(button(1)->answer(), 2);
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "2.5.x");
    EXPECT_EQ(fieldAt(0)->edit()->text(), "2.5");

    slideTo(1);
    EXPECT_EQ(main->test().shownPage, 1);
    const std::string stored = kx::getTagValue(main->test().questionFileList, "questionFile0");
    EXPECT_NE(stored.find("<userAnswer>2.5</userAnswer>"), std::string::npos) << stored;

    slideTo(0);
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0));
    EXPECT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(button(1)->answer(), 2);
    EXPECT_EQ(fieldAt(0)->edit()->text(), "2.5");
    saveScreenshot(main, QStringLiteral("answers_mainform"));

    // Answers of a finished test cannot change.
    clearShown();
    main->setRunState(kx::stateFinished);
    QTest::mouseClick(button(0)->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button(0)->answer(), 1);
    ASSERT_EQ(kx::Dialogs::shown().size(), 1);
    EXPECT_EQ(kx::Dialogs::shown()[0].text, "T83");
}

} // namespace
