// Drag items inside the real main window: an answer dragged with the mouse
// travels with its page through the slider and comes back placed, and a
// finished test refuses with the language's own text.
#include "bank_testkit.h"
#include "layers_testkit.h"

#include "layers/ui/kxdrag.h"
#include "widgets/ui/dialogs.h"

#include <QScrollBar>
#include <QTest>

namespace {

using namespace kxtest;

std::string plainItem(int left, int top) {
    return lyonCard(left, top, 100, 300);
}

class MainFormDragTest : public BankFlowTest {
protected:
    // The slot is not range-checked and the cast is unchecked, so this fits only pages whose
    // layers in that slot are kxDrag items. An empty slot gives null. The tests call it again
    // after a page change instead of keeping the pointer, because the page owns its layers.
    kx::kxDrag* item(int slot) const {
        return static_cast<kx::kxDrag*>(main->page().dragLayers()[size_t(slot)].get());
    }

    void waitForGlides() {
        settle();
        EXPECT_TRUE(waitUntilNoCardGlides(main->page()));
    }

    void sliderStep(bool forward) {
        QScrollBar* slider = main->questionSlider();
        // Four pixels in from either end lands on the slider's end arrow, so one click moves one
        // page.
        const int x = forward ? slider->width() - 4 : 4;
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        waitForGlides();
    }
};

TEST_F(MainFormDragTest, DraggedAnswerTravelsWithItsPageAndAFinishedTestRefuses) {
    startPlayer();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->loadBank(
        writeGoodBank("drag.kxb", "", {page("q0", plainItem(10, 200)), page("q1", plainItem(10, 250))}));
    waitForGlides();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    ASSERT_TRUE(item(0) && item(0)->plainButton());
    QWidget* control = item(0)->control();
    EXPECT_EQ(control->parentWidget(), main->page().canvas());

    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    // QTest takes positions local to the widget, so the canvas point (330, 60) is mapped into the
    // control. The release maps it anew, which stays right if the control has moved in between.
    QTest::mouseMove(control, control->mapFrom(main->page().canvas(), QPoint(330, 60)));
    QTest::mouseRelease(control, Qt::LeftButton, {},
                        control->mapFrom(main->page().canvas(), QPoint(330, 60)));
    waitForGlides();
    EXPECT_EQ(item(0)->answer(), 1);

    sliderStep(true);
    ASSERT_EQ(main->test().shownPage, 1);
    // Leaving page 0 must have written its answer into the question list, so it is read there and
    // not from a layer.
    const std::string stored = kx::getTagValue(main->test().questionFileList, "questionFile0");
    EXPECT_EQ(kx::getTagValue(kx::getTagValue(stored, "kxDrag"), "userAnswer"), "1");
    sliderStep(false);
    ASSERT_EQ(main->test().shownPage, 0);
    EXPECT_EQ(item(0)->answer(), 1);
    // The placed position works out as x = 300 + 40 - 30 = 310 and y = 50 + 15 - 12 = 53, the same
    // point the finished test must leave untouched below.
    EXPECT_EQ(item(0)->control()->pos(), QPoint(300 + 40 - 30, 50 + 15 - 12));

    main->setRunState(kx::stateFinished);
    // Boxes recorded so far are dropped, so the refusal has to be the one text found afterwards.
    clearShown();
    QTest::mousePress(item(0)->control(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(item(0)->control(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T83"});
    EXPECT_EQ(main->tellMeKey(), "x83");
    EXPECT_EQ(item(0)->control()->pos(), QPoint(310, 53));
}

} // namespace
