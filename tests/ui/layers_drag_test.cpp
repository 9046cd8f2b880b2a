// Drag items on real widgets with real mouse and key events: snapping,
// overlap refusal, the lowest-index rule, the selection limit, answers kept
// across a page change, marks, the cheat, the finished-test refusal, the
// keyboard, and pages changing while an item glides.
#include "layers_testkit.h"

#include "layers/ui/kxdrag.h"
#include "support/accessevents.h"
#include "widgets/ui/dialogs.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Each entry reads index, name, mark, left, top, width, height. Paris covers 100 to 180 across and
// 50 to 80 down, so its centre is (140, 65), and a 40 by 30 item centred there has its corner at
// (120, 50). Rome lies 200 further right, which gives (320, 50). Most expected positions below
// come from these two sums.
const std::string kTargets = "0,Paris,1,100,50,80,30;1,Rome,0,300,50,80,30;";

// A picture of "0" gives a plain button, and only then do width and height decide the size: a
// picture item takes its picture's 40 by 30 instead of the default 60 by 24. The answer is left
// out unless extra carries a userAnswer entry, so an item normally starts unplaced.
std::string dragBlock(int left, int top, const std::string& picture, const std::string& extra = "",
                      const std::string& targets = kTargets, int width = 60, int height = 24) {
    // Extra entries come first: the first entry of a name wins.
    return "<kxDrag>" + extra + "<dragFilePathAbs>" + picture +
           "</dragFilePathAbs><dragOverFilePathAbs>0</dragOverFilePathAbs>"
           "<dragDownFilePathAbs>0</dragDownFilePathAbs><DragLeft>" +
           std::to_string(left) + "</DragLeft><DragTop>" + std::to_string(top) + "</DragTop><DragWidth>" +
           std::to_string(width) + "</DragWidth><DragHeight>" + std::to_string(height) +
           "</DragHeight><DragName>-empty45646-</DragName><targets>" + targets +
           "</targets><dragCanIntersect>0</dragCanIntersect><DragMarkIfNotSelected>0</DragMarkIfNotSelected>"
           "<DragResultsText>-empty45646-</DragResultsText></kxDrag>";
}

class DragTest : public ::testing::Test {
protected:
    PageFixture f;

    // The pictures must be on disk before a page is built from them. The sizes matter: item.bmp's
    // 40 by 30 enters the expected positions, and the solid colours let a single pixel tell tick
    // from cross.
    void SetUp() override {
        page().setLayerFactory(std::make_unique<kx::LayerFactory>());
        ASSERT_TRUE(writePicture(f.mediaPath("item.bmp"), 40, 30, Qt::darkCyan, "BMP"));
        ASSERT_TRUE(writePicture(f.mediaPath("over.bmp"), 40, 30, Qt::yellow, "BMP"));
        ASSERT_TRUE(writePicture(f.mediaPath("tick.bmp"), 16, 16, Qt::green, "BMP"));
        ASSERT_TRUE(writePicture(f.mediaPath("cross.bmp"), 16, 16, Qt::red, "BMP"));
        // In test mode a message is recorded instead of waiting for someone to close it. The
        // record is shared by all tests, so it is emptied here and the counts of shown messages
        // start from zero.
        kx::Dialogs::setTestMode(true);
        kx::Dialogs::clearRecord();
    }
    void TearDown() override { kx::Dialogs::setTestMode(false); }

    kx::QuestionPage& page() { return *f.page; }
    QWidget* canvas() { return page().canvas(); }
    // The cast is unchecked and relies on SetUp having installed the real factory. The result is
    // null for an empty slot, for instance after clearPage().
    kx::kxDrag* item(int slot) { return static_cast<kx::kxDrag*>(page().dragLayers()[size_t(slot)].get()); }

    // Does not clear the page first: a second call without clearPage() puts its items in the slots
    // after the earlier ones. It waits at the end because items with a stored answer are placed
    // during the build, and the tests read positions straight away.
    void build(const std::string& file) {
        page().buildPage("<tickFileAbs>tick.bmp</tickFileAbs><crossFileAbs>cross.bmp</crossFileAbs>" + file);
        page().loadMarkImages();
        settle();
    }

    // Waits until no item is gliding.
    void settle() { EXPECT_TRUE(waitUntilNoCardGlides(page())); }

    // Drags the item by the mouse so that its top-left corner lands at `at`.
    void mouseDrag(kx::kxDrag* drag, QPoint at) {
        // The assertion leaves only this helper, not the calling test, so a missing control shows
        // up as a failure here and the test runs on.
        QWidget* control = drag->control();
        ASSERT_TRUE(control);
        const QPoint grab(5, 5);
        QTest::mousePress(control, Qt::LeftButton, {}, grab);
        // Works in canvas coordinates, since the control moves along with the pointer. Dragging
        // from (10, 200) to (130, 60) with the grab at (5, 5) goes from (15, 205) through (75,
        // 135) to (135, 65).
        const QPoint start = control->pos() + grab;
        const QPoint goal = at + grab;
        // Each point is mapped into the control just before it is sent. Mapping both beforehand
        // would give wrong local points, because the first move has already shifted the control.
        for (const QPoint p : {(start + goal) / 2, goal})
            QTest::mouseMove(control, control->mapFrom(canvas(), p));
        QTest::mouseRelease(control, Qt::LeftButton, {}, control->mapFrom(canvas(), goal));
        settle();
    }

    // A widget gets the keyboard focus only in an active window, so the window is activated and
    // waited for first. The focus goes to focusTarget(), which is also where key() sends its
    // events.
    void focus(kx::kxDrag* drag) {
        f.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
        drag->focusTarget()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(drag->focusTarget()->hasFocus());
    }

    // A key can start a glide, so this waits for it to end; the position read after the call is
    // the final one.
    void key(kx::kxDrag* drag, Qt::Key k) {
        QTest::keyClick(drag->focusTarget(), k);
        settle();
    }
};

TEST_F(DragTest, PictureItemSnapsToTheTargetCentreAndGoesToTheLowestIndex) {
    // The block asks for 60 by 24, so the 40 by 30 checked below can only come from the picture.
    build(dragBlock(10, 200, "item.bmp"));
    kx::kxDrag* drag = item(0);
    ASSERT_TRUE(drag && drag->picture());
    EXPECT_EQ(drag->picture()->geometry(), QRect(10, 200, 40, 30));
    EXPECT_NE(drag->definition().find("<DragWidth>40</DragWidth>"), std::string::npos)
        << "a picture item takes its picture's size";

    struct Case {
        QPoint dropAt;
        int answer;
        QPoint snapped;
    };
    // The cases run on one item in turn, each starting where the last one ended. The misses come
    // after Rome on purpose: they show that an answer already given goes back to -1. In the second
    // case the item covers 75 to 115 by 25 to 55 and shares just 100 to 115 by 50 to 55 with
    // Paris.
    const Case cases[] = {
        {{130, 60}, 0, {120, 50}},  // inside Paris: centred on it
        {{75, 25}, 0, {120, 50}},   // only the corners touch: still Paris
        {{320, 70}, 1, {320, 50}},  // Rome
        {{200, 50}, -1, {10, 200}}, // between the areas: home
        {{500, 300}, -1, {10, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dropAt.x() << "," << c.dropAt.y());
        mouseDrag(drag, c.dropAt);
        EXPECT_EQ(drag->answer(), c.answer);
        EXPECT_EQ(drag->picture()->pos(), c.snapped);
        EXPECT_EQ(drag->controlRect()->topLeft(), c.snapped);
        EXPECT_NE(drag->answerRecord().find("<userAnswer>" + std::to_string(c.answer) + "</userAnswer>"),
                  std::string::npos);
    }

    // A plain button wide enough to cover both areas goes to slot 0.
    build(dragBlock(10, 300, "0", "", kTargets, 300, 30));
    // The page was not cleared, so the first item still holds slot 0 and the wide button is in
    // slot 1. Dropped at 90 it reaches to 390 and covers both areas whole, which leaves the index
    // to decide.
    kx::kxDrag* wide = item(1);
    ASSERT_TRUE(wide && wide->plainButton());
    mouseDrag(wide, {90, 50});
    EXPECT_EQ(wide->answer(), 0);
    // The centring is not limited to the page: 140 less half of 300 puts the left edge at -10.
    EXPECT_EQ(wide->plainButton()->pos(), QPoint(100 + 40 - 150, 50));
}

TEST_F(DragTest, OverlapIsRefusedUnlessTheItemMayIntersect) {
    for (const std::string canIntersect : {"0", "1"}) {
        SCOPED_TRACE(canIntersect);
        page().clearPage();
        // This entry stands before the block's own dragCanIntersect of 0 and so overrides it.
        const std::string extra = "<dragCanIntersect>" + canIntersect + "</dragCanIntersect>";
        build(dragBlock(10, 200, "item.bmp", extra) + dragBlock(60, 200, "item.bmp", extra));
        mouseDrag(item(0), {110, 50});
        ASSERT_EQ(item(0)->answer(), 0);
        // Both drops touch Paris and would snap to the same (120, 50). The overlap is therefore
        // total, whatever the distance between the two drop points.
        mouseDrag(item(1), {130, 55});
        if (canIntersect == "0") {
            EXPECT_EQ(item(1)->answer(), -1);
            EXPECT_EQ(item(1)->picture()->pos(), QPoint(60, 200)) << "refused: home, no other target tried";
        } else {
            EXPECT_EQ(item(1)->answer(), 0);
            EXPECT_EQ(item(1)->picture()->pos(), item(0)->picture()->pos()) << "both stack on Paris";
        }
        // The item that was there first keeps its answer in both cases; a refusal costs only the
        // newcomer.
        EXPECT_EQ(item(0)->answer(), 0);
    }
    // An item touching another only along an edge overlaps it too.
    page().clearPage();
    // The second item's target is 160,50,40,30, exactly the item's size, so snapping leaves it at
    // 160. The first item, on Paris, ends at 120 + 40 = 160, and the shared edge is enough for a
    // refusal.
    build(dragBlock(10, 200, "item.bmp") + dragBlock(60, 200, "item.bmp", "", "0,Next,1,160,50,40,30;"));
    mouseDrag(item(0), {120, 50});
    mouseDrag(item(1), {160, 50});
    EXPECT_EQ(item(1)->answer(), -1) << "Paris item's right edge 160 touches the next area's item";
}

TEST_F(DragTest, SelectionLimitSendsTheOldestItemHome) {
    // Items 1 and 2 both go to Rome, so they must be allowed to overlap; otherwise the third drop
    // would be refused and the limit of 2 would never be exceeded.
    build("<numSelections>2</numSelections>" +
          dragBlock(10, 200, "item.bmp", "<dragCanIntersect>1</dragCanIntersect>") +
          dragBlock(60, 200, "item.bmp", "<dragCanIntersect>1</dragCanIntersect>") +
          dragBlock(110, 200, "0", "<dragCanIntersect>1</dragCanIntersect>"));
    mouseDrag(item(0), {120, 50});
    // Two items are within the limit, so the first one still has its answer here. The third drop
    // is what pushes it out.
    mouseDrag(item(1), {320, 50});
    EXPECT_EQ(item(0)->answer(), 0);
    mouseDrag(item(2), {320, 50});
    EXPECT_EQ(item(0)->answer(), -1) << "the least recently placed item is released";
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(10, 200));
    EXPECT_EQ(item(0)->definition().find("<userAnswer>"), std::string::npos);
    EXPECT_EQ(item(1)->answer(), 1);
    EXPECT_EQ(item(2)->answer(), 1);
}

TEST_F(DragTest, AnswersComeBackAfterCollectingAndRebuilding) {
    build("<numSelections>2</numSelections>" + dragBlock(10, 200, "item.bmp") + dragBlock(10, 300, "0"));
    mouseDrag(item(0), {320, 50});
    // The rebuild below reads the page from this list alone. The layers are gone after
    // clearPage(), so the answer can only have travelled as text through collectAnswers().
    std::string list = "<questionFile0>" + page().currentPage() + "</questionFile0>";
    page().collectAnswers(list, 0);
    page().clearPage();
    build(kx::getTagValue(list, "questionFile0"));
    ASSERT_TRUE(item(0) && item(1));
    EXPECT_EQ(item(0)->answer(), 1);
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(320, 50));
    EXPECT_EQ(item(1)->answer(), -1);
    EXPECT_EQ(item(1)->plainButton()->pos(), QPoint(10, 300));
    // An item placed from its stored answer has to enter the selection list as a dropped one does,
    // or the limit would not count it after a page change.
    EXPECT_EQ(page().selectedDrags().entries()[0], item(0))
        << "placed again from its answer, so it counts as selected";

    // A stored answer naming a slot that takes no part (its width equals its
    // left and its height its top) is still shown at that slot's centre, and
    // the answer is kept; an answer beyond the hundred slots waits at the start.
    const std::string withIdleSlot = kTargets + "2,Nowhere,1,200,100,200,100;";
    page().clearPage();
    // Slot 2 has its centre at (200 + 100, 100 + 50), so the 40 by 30 item lands at (280, 135).
    build(dragBlock(10, 200, "item.bmp", "<userAnswer>2</userAnswer>", withIdleSlot));
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(200 + 100 - 20, 100 + 50 - 15));
    EXPECT_EQ(item(0)->answer(), 2);
    page().clearPage();
    // Slots run from 0 to 99, so 100 is the first index beyond them. The item waits at its start,
    // yet the number is kept and not turned into -1.
    build(dragBlock(10, 200, "item.bmp", "<userAnswer>100</userAnswer>", withIdleSlot));
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(10, 200));
    EXPECT_EQ(item(0)->answer(), 100);
}

TEST_F(DragTest, MarkAddsMarksAndShowsTheIndicatorTwiceAlike) {
    build(dragBlock(10, 200, "item.bmp") + dragBlock(60, 200, "item.bmp") + dragBlock(110, 200, "item.bmp"));
    mouseDrag(item(0), {120, 50}); // Paris: 1 of 1
    mouseDrag(item(1), {320, 50}); // Rome: 0
    // Marking a second time has to replace the indicators and start the sums afresh; sums carried
    // over would give 600 and 200 in the second round.
    for (int round = 0; round < 2; ++round) {
        const kx::MarkSums sums = page().markPage(false);
        // A target's mark of 1 counts as 100 here. Each of the three items could earn 100 on
        // Paris, the unplaced one included, which makes 300. Only the first did, so the score is
        // 100.
        EXPECT_EQ(sums.maximum, 300);
        EXPECT_EQ(sums.minimum, 0);
        EXPECT_EQ(sums.score, 100);
        ASSERT_TRUE(item(0)->indicator() && item(1)->indicator());
        // The indicator sits 20 left of the item's right edge, level with its top: 120 + 40 - 20 =
        // 140.
        EXPECT_EQ(item(0)->indicator()->geometry(), QRect(120 + 40 - 20, 50, 16, 16));
        EXPECT_EQ(item(0)->indicator()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(item(1)->indicator()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
        EXPECT_FALSE(item(2)->indicator()) << "an item on no target shows nothing";
    }
    // Taking the item up frees its indicator.
    QTest::mousePress(item(0)->control(), Qt::LeftButton, {}, QPoint(5, 5));
    // The press alone is enough to remove the sign. Releasing without a move drops the item where
    // it lay, so it is still on Paris.
    EXPECT_FALSE(item(0)->indicator());
    QTest::mouseRelease(item(0)->control(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(item(0)->answer(), 0);
}

// A marked item says its tick or cross after its place, while the sign shows;
// each change is heard once.
TEST_F(DragTest, AMarkedItemSaysItsTickOrCrossWhileItShows) {
    build(dragBlock(10, 200, "item.bmp") + dragBlock(60, 200, "item.bmp") + dragBlock(110, 200, "item.bmp"));
    mouseDrag(item(0), {120, 50}); // Paris: right
    mouseDrag(item(1), {320, 50}); // Rome: wrong
    // Recording starts after the drags, because placing an item changes its description too and
    // would spoil the count of one event per marked item.
    AccessEvents events;
    page().markPage(false);
    auto description = [&](int slot) {
        return QAccessible::queryAccessibleInterface(item(slot)->control())->text(QAccessible::Description);
    };
    EXPECT_EQ(description(0), "Paris, [MarkRight]");
    EXPECT_EQ(description(1), "Rome, [MarkWrong]");
    EXPECT_EQ(description(2), "[DragNotPlaced]");
    for (int slot : {0, 1}) {
        const auto heard = events.of(item(slot)->control(), QAccessible::DescriptionChanged);
        ASSERT_EQ(heard.size(), 1u) << slot;
        EXPECT_EQ(heard[0].description, description(slot));
    }
    EXPECT_TRUE(events.of(item(2)->control(), QAccessible::DescriptionChanged).empty());

    // Taken up with the keyboard: the sign and its word go.
    events.clear();
    focus(item(0));
    key(item(0), Qt::Key_Space);
    EXPECT_FALSE(item(0)->indicator());
    EXPECT_EQ(description(0), "Paris, [DragCarried]") << "carried, in words";
    // Escape restores the place but not the mark: the description is plain "Paris" again, while
    // the item that was not touched keeps its cross.
    key(item(0), Qt::Key_Escape);
    EXPECT_EQ(description(0), "Paris");
    EXPECT_EQ(description(1), "Rome, [MarkWrong]");
}

// Picture and plain items alike are buttons to assistive technology; its
// Press does what Space does: picks the item up (with the focus, so the
// arrow keys carry it on), and drops it. Being carried shows as pressed, and
// every pick-up, drop or putting back is heard, by Press or by key.
TEST_F(DragTest, PressPicksAnItemUpAndDropsItAsSpaceDoes) {
    for (const std::string picture : {"item.bmp", "0"}) {
        SCOPED_TRACE(picture);
        page().clearPage();
        build(dragBlock(10, 200, picture) + dragBlock(60, 200, picture));
        kx::kxDrag* first = item(0);
        QWidget* card = first->control();
        ASSERT_TRUE(card);
        f.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
        AccessEvents events;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(reader && reader->actionInterface());
        EXPECT_EQ(reader->role(), QAccessible::Button);
        EXPECT_EQ(reader->text(QAccessible::Name), "[DragItem] 1");
        EXPECT_EQ(reader->actionInterface()->actionNames().value(0),
                  QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(reader->state().pressed);
        // Counts changes of the pressed state in either direction, so a pick-up with its drop or
        // putting back adds two. The expected totals below run 1, 2, 3, 4 for Press, Press, Space,
        // Escape.
        auto pressedEvents = [&] {
            int n = 0;
            for (const auto& heard : events.of(card, QAccessible::StateChanged))
                if (heard.changed.pressed) ++n;
            return n;
        };

        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        ASSERT_TRUE(first->carrying());
        EXPECT_TRUE(card->hasFocus());
        EXPECT_TRUE(reader->state().pressed);
        EXPECT_EQ(pressedEvents(), 1);
        // While the item is carried each Right goes on to the next target. This works without
        // calling focus() first, because picking up by Press has already given the item the focus.
        key(first, Qt::Key_Right); // Paris
        key(first, Qt::Key_Right); // Rome
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_FALSE(first->carrying());
        EXPECT_EQ(first->answer(), 1);
        EXPECT_EQ(kx::getTagValue(first->answerRecord(), "userAnswer"), "1");
        EXPECT_FALSE(reader->state().pressed);
        EXPECT_EQ(reader->text(QAccessible::Description), "Rome");
        EXPECT_EQ(pressedEvents(), 2);

        // Space and Escape are heard the same way; the answer stays.
        key(first, Qt::Key_Space);
        EXPECT_TRUE(reader->state().pressed);
        EXPECT_EQ(pressedEvents(), 3);
        key(first, Qt::Key_Escape);
        EXPECT_FALSE(reader->state().pressed);
        EXPECT_EQ(pressedEvents(), 4);
        EXPECT_EQ(first->answer(), 1);

        // Two presses back to back on the other item: up and down where it
        // started, on no target.
        reader = QAccessible::queryAccessibleInterface(item(1)->control());
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // There is no settle() between the two presses, so the drop has to work directly after the
        // pick-up.
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_FALSE(item(1)->carrying());
        EXPECT_EQ(item(1)->answer(), -1);
        EXPECT_EQ(item(1)->control()->pos(), QPoint(60, 200));
    }
}

// After the finish Press moves nothing and says why, as the keys do.
TEST_F(DragTest, PressAfterTheFinishIsRefused) {
    build(dragBlock(10, 200, "item.bmp", "<userAnswer>0</userAnswer>"));
    // Set after the build, so the stored answer has already put the item on Paris when the test
    // counts as finished.
    f.host.state = 4;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(item(0)->control());
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The message does not appear within the press itself, so the check waits for it while events
    // are handled.
    QTRY_COMPARE(kx::Dialogs::shown().size(), 1);
    EXPECT_FALSE(item(0)->carrying());
    EXPECT_EQ(item(0)->answer(), 0);
    EXPECT_FALSE(reader->state().pressed);
}

// What the main window does for the cheat button.
void cheatPress(kx::QuestionPage& page) {
    // Clearing the selections first keeps the limit out of what follows. Every item is then sent
    // to its start in a loop of its own, before the first cheatShow(): otherwise an item might
    // find its best target still covered by one that has yet to move.
    page.clearSelections();
    for (auto& layer : page.dragLayers())
        if (layer)
            layer->moveTo(kx::getTagInt(layer->definition(), "DragLeft", 0),
                          kx::getTagInt(layer->definition(), "DragTop", 0));
    for (auto& layer : page.dragLayers())
        if (layer) layer->cheatShow();
}
void cheatRelease(kx::QuestionPage& page) {
    // The selections are cleared again because placeFromAnswer() enters items anew. The answers
    // themselves were not changed by the cheat and are simply read back.
    page.clearSelections();
    for (auto& layer : page.dragLayers())
        if (layer) layer->placeFromAnswer();
}

TEST_F(DragTest, CheatShowsBestTargetsAndReleaseRestoresEveryAnswer) {
    const std::string noGain = "0,Nowhere,0,400,150,80,30;";
    // One case per item: 0 has a better target than its present one, 1 has its best target taken
    // by 0, 2 has only a target worth nothing, and 3 has a free target of its own. With a limit of
    // 1, showing 0 and 3 together also proves that the limit does not hold while cheating.
    build("<numSelections>1</numSelections>" + dragBlock(10, 200, "item.bmp") + dragBlock(60, 200, "0") +
          dragBlock(110, 200, "item.bmp", "", noGain) +
          dragBlock(160, 200, "item.bmp", "", "0,Far,1,500,300,80,30;"));
    mouseDrag(item(0), {320, 50}); // Rome, not the best
    ASSERT_EQ(item(0)->answer(), 1);

    cheatPress(page());
    settle();
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(120, 50)) << "the best target";
    // Centred on Paris the 60 wide button would cover 110 to 170, right across the first item's
    // 120 to 160.
    EXPECT_EQ(item(1)->plainButton()->pos(), QPoint(60, 200))
        << "Paris is taken and the item may not overlap: it stays home";
    EXPECT_EQ(item(2)->picture()->pos(), QPoint(110, 200)) << "no target beats staying home";
    // Far is 80 by 30 at (500, 300) with its centre at (540, 315), so the item's corner comes to
    // (520, 300).
    EXPECT_EQ(item(3)->picture()->pos(), QPoint(520, 300));

    cheatRelease(page());
    settle();
    EXPECT_EQ(item(0)->answer(), 1) << "the selection limit of 1 did not cost the answer";
    EXPECT_EQ(item(0)->picture()->pos(), QPoint(320, 50));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(item(i)->answer(), -1);
        EXPECT_EQ(item(i)->control()->pos(), QPoint(kx::getTagInt(item(i)->definition(), "DragLeft", 0),
                                                    kx::getTagInt(item(i)->definition(), "DragTop", 0)));
    }
    EXPECT_EQ(item(3)->picture()->pos(), QPoint(160, 200));
}

// While Cheat is held a screen reader hears the places Cheat shows, and
// the candidate's own places again once it is let go.
TEST_F(DragTest, ScreenReadersHearWhereCheatShowsTheItemsWhileItIsHeld) {
    build(dragBlock(10, 200, "item.bmp") + dragBlock(60, 200, "item.bmp", "", "0,Far,1,500,300,80,30;"));
    mouseDrag(item(0), {320, 50}); // Rome, not the best
    ASSERT_EQ(item(0)->answer(), 1);
    auto description = [&](int slot) {
        return QAccessible::queryAccessibleInterface(item(slot)->control())->text(QAccessible::Description);
    };
    AccessEvents events;
    // Each item says its place, and said it as it changed.
    auto expectHeard = [&](const QStringList& places) {
        for (int slot : {0, 1}) {
            EXPECT_EQ(description(slot), places[slot]);
            const auto heard = events.of(item(slot)->control(), QAccessible::DescriptionChanged);
            // Only the last event is compared. Cheat first sends the items home and then shows
            // them, so a description may change more than once on the way.
            ASSERT_FALSE(heard.empty()) << slot;
            EXPECT_EQ(heard.back().description, places[slot]) << slot;
        }
    };

    cheatPress(page());
    settle();
    expectHeard({"Paris", "Far"});
    EXPECT_EQ(item(0)->answer(), 1) << "what Cheat shows is not an answer";

    // Without this, an event left over from the press could pass for one caused by the release.
    events.clear();
    cheatRelease(page());
    settle();
    expectHeard({"Rome", "[DragNotPlaced]"});
}

TEST_F(DragTest, FinishedTestRefusesWithMessageAndNothingMoves) {
    build(dragBlock(10, 200, "item.bmp", "<userAnswer>1</userAnswer>"));
    f.host.state = 4;
    QWidget* control = item(0)->control();
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    // The full gesture is sent, and the move and release after the refused press must neither
    // shift the item nor bring a second message.
    QTest::mouseMove(control, QPoint(100, 100));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(100, 100));
    // The message comes up through the event loop, so pending events are handled before the record
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(f.host.said, std::vector<std::string>{"x83"});
    ASSERT_EQ(kx::Dialogs::shown().size(), 1);
    EXPECT_EQ(kx::Dialogs::shown()[0].text, "text 83");
    EXPECT_EQ(control->pos(), QPoint(320, 50));
    EXPECT_EQ(item(0)->answer(), 1);

    focus(item(0));
    key(item(0), Qt::Key_Space);
    key(item(0), Qt::Key_Right);
    QApplication::processEvents();
    // The two keys together add just one message to the one from the mouse. Nothing was picked up,
    // so the arrow key has nothing to carry.
    EXPECT_EQ(f.host.said.size(), 2u) << "the keyboard is refused alike";
    EXPECT_FALSE(item(0)->carrying());
    EXPECT_EQ(control->pos(), QPoint(320, 50));
}

TEST_F(DragTest, KeyboardAnswersAsTheMouseDoes) {
    // The same text builds the page twice, without answers in it. The first pass answers by mouse
    // and the second by keyboard, and the collected lists must then be identical.
    const std::string file = dragBlock(10, 200, "item.bmp") + dragBlock(10, 300, "0");
    build(file);
    mouseDrag(item(0), {320, 50});
    mouseDrag(item(1), {120, 55});
    std::string mouseList = "<questionFile0></questionFile0>";
    page().collectAnswers(mouseList, 0);

    // The page must be emptied here, or the new items would go into slots 2 and 3 and item(0)
    // would still be the one moved by mouse.
    page().clearPage();
    build(file);
    kx::kxDrag* first = item(0);
    focus(first);
    EXPECT_TRUE(first->focusFrame() && first->focusFrame()->isVisible());
    // The frame stands 3 pixels outside the control on every side, so a 40 by 30 item has a frame
    // of 46 by 36.
    EXPECT_EQ(first->focusFrame()->geometry(), first->control()->geometry().adjusted(-3, -3, 3, 3));
    EXPECT_EQ(first->control()->accessibleName(), "[DragItem] 1");
    EXPECT_EQ(first->control()->accessibleDescription(), "[DragNotPlaced]");

    key(first, Qt::Key_Space);
    EXPECT_TRUE(first->carrying());
    key(first, Qt::Key_Right); // Paris
    EXPECT_EQ(first->control()->pos(), QPoint(120, 50));
    EXPECT_EQ(first->control()->accessibleDescription(), "Paris, [DragCarried]");
    key(first, Qt::Key_Right); // Rome
    // The arrows do not wrap round from the last target to the first; with wrapping, Return would
    // not drop the item on Rome.
    key(first, Qt::Key_Right); // stays on the last
    EXPECT_EQ(first->answer(), -1) << "nothing is stored while carrying";
    key(first, Qt::Key_Return);
    EXPECT_FALSE(first->carrying());
    EXPECT_EQ(first->answer(), 1);
    EXPECT_EQ(first->control()->accessibleDescription(), "Rome");
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(first->control());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Name), "[DragItem] 1");
    EXPECT_EQ(reader->text(QAccessible::Description), "Rome") << "what a screen reader is told";
    EXPECT_TRUE(first->focusFrame()->isVisible());
    EXPECT_EQ(first->focusFrame()->geometry(), QRect(320, 50, 40, 30).adjusted(-3, -3, 3, 3));

    // Escape puts a picked-up item back where it was, answer untouched.
    key(first, Qt::Key_Space);
    // Home carries the item to its start position without dropping it. Escape afterwards must go
    // back to Rome, where it was picked up, and not to the start.
    key(first, Qt::Key_Home);
    EXPECT_EQ(first->control()->pos(), QPoint(10, 200));
    key(first, Qt::Key_Escape);
    EXPECT_EQ(first->control()->pos(), QPoint(320, 50));
    EXPECT_EQ(first->answer(), 1);

    kx::kxDrag* second = item(1);
    focus(second);
    EXPECT_FALSE(first->focusFrame()->isVisible());
    key(second, Qt::Key_Space);
    // Down steps through the targets as Right does; the first step from the start leads to the
    // lowest index.
    key(second, Qt::Key_Down); // Paris
    key(second, Qt::Key_Space);
    EXPECT_EQ(second->answer(), 0);

    std::string keyList = "<questionFile0></questionFile0>";
    page().collectAnswers(keyList, 0);
    EXPECT_EQ(keyList, mouseList);
}

TEST_F(DragTest, KeyboardDropKeepsTheOverlapRuleAndTheLimit) {
    build("<numSelections>1</numSelections>" + dragBlock(10, 200, "item.bmp", "<userAnswer>0</userAnswer>") +
          dragBlock(60, 200, "item.bmp"));
    kx::kxDrag* second = item(1);
    focus(second);
    key(second, Qt::Key_Space);
    // Carrying an item over an occupied target is allowed. The overlap is tested at the drop,
    // which is why the second attempt below can pass Paris on its way to Rome.
    key(second, Qt::Key_Right); // onto Paris, where the first item lies
    key(second, Qt::Key_Space);
    EXPECT_EQ(second->answer(), -1) << "refused: it would overlap";
    EXPECT_EQ(second->control()->pos(), QPoint(60, 200));
    // A refused drop must not use up the limit of 1: the first item would lose its answer although
    // nothing had been placed.
    EXPECT_EQ(item(0)->answer(), 0);

    key(second, Qt::Key_Space);
    key(second, Qt::Key_Right);
    key(second, Qt::Key_Right); // Rome
    // The drops in these tests use Space, Return and the keypad's Enter, and all three are
    // expected to work alike.
    key(second, Qt::Key_Enter);
    EXPECT_EQ(second->answer(), 1);
    EXPECT_EQ(item(0)->answer(), -1) << "the selection limit released the first";
}

TEST_F(DragTest, PlainButtonItemAndHover) {
    ASSERT_TRUE(writePicture(f.mediaPath("down.bmp"), 40, 30, Qt::blue, "BMP"));
    // The second block is opened by hand so that its over and down pictures come before the "0"
    // entries of dragBlock(). substr(8) cuts off that block's own "<kxDrag>", which is eight
    // characters long.
    build(dragBlock(10, 300, "0", "<DragName>Tower</DragName>", kTargets, 70, 25) +
          "<kxDrag><dragOverFilePathAbs>over.bmp</dragOverFilePathAbs><dragDownFilePathAbs>down.bmp"
          "</dragDownFilePathAbs>" +
          dragBlock(10, 200, "item.bmp").substr(8));
    kx::kxDrag* button = item(0);
    ASSERT_TRUE(button->plainButton() && !button->picture());
    EXPECT_EQ(button->plainButton()->geometry(), QRect(10, 300, 70, 25));
    EXPECT_EQ(button->plainButton()->text(), "Tower");
    EXPECT_EQ(button->control()->accessibleName(), "Tower");

    kx::kxDrag* pic = item(1);
    ASSERT_TRUE(pic->overPicture() && pic->downPicture());
    EXPECT_FALSE(pic->overPicture()->isVisible());
    QTest::mouseMove(pic->picture(), QPoint(5, 5));
    sendMouse(pic->picture(), QEvent::MouseMove, QPoint(6, 6), Qt::NoButton);
    EXPECT_TRUE(pic->overPicture()->isVisible());
    moveTo(canvas(), QPoint(600, 380)); // the bare page
    EXPECT_FALSE(pic->overPicture()->isVisible());

    // While dragged the down picture lies on top and travels with the item.
    QTest::mousePress(pic->picture(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(pic->downPicture()->isVisible());
    // The pointer goes from (5, 5) to (50, 40), so the item moves by (45, 35) from (10, 200) to
    // (55, 235), and the down picture must be at the same place.
    QTest::mouseMove(pic->picture(), QPoint(50, 40));
    EXPECT_EQ(pic->downPicture()->pos(), QPoint(55, 235));
    EXPECT_EQ(stackingOrder(canvas()).back(), pic->downPicture());
    QTest::mouseRelease(pic->picture(), Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_FALSE(pic->downPicture()->isVisible());
    settle();
}

TEST_F(DragTest, PageClearedOrItemGrabbedWhileGliding) {
    build(dragBlock(10, 300, "item.bmp") + dragBlock(100, 300, "item.bmp"));
    item(0)->moveTo(500, 20);
    ASSERT_TRUE(item(0)->gliding());
    // Gives the glide time to get under way, so that the page is cleared between two steps. The
    // longer wait afterwards lets a step that was still due come up.
    QTest::qWait(30);
    page().clearPage();
    QTest::qWait(100); // no step may reach the freed controls
    EXPECT_FALSE(page().dragLayers()[0]);

    build(dragBlock(10, 300, "item.bmp"));
    kx::kxDrag* drag = item(0);
    drag->moveTo(500, 20);
    QWidget* control = drag->control();
    // Waits for the first visible step instead of a fixed time. The item must have left its start
    // and still be moving, or the press would not meet a glide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->pos() != QPoint(10, 300); }));
    ASSERT_TRUE(drag->gliding());
    // Grabbed on the way: the glide stops where the item is and the drop decides.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(drag->gliding());
    const QPoint grabbedAt = control->pos();
    EXPECT_NE(grabbedAt, QPoint(500, 20));
    // The grab at (5, 5) and the pointer at (130, 60) put the corner at (125, 55), which is over
    // Paris, so the item snaps to (120, 50).
    QTest::mouseMove(control, control->mapFrom(canvas(), QPoint(130, 60)));
    QTest::mouseRelease(control, Qt::LeftButton, {}, control->mapFrom(canvas(), QPoint(130, 60)));
    settle();
    // Leaves time for a left-over step of the stopped glide, which would pull the item on towards
    // (500, 20).
    QTest::qWait(50);
    EXPECT_EQ(drag->answer(), 0);
    EXPECT_EQ(control->pos(), QPoint(120, 50));
}

TEST_F(DragTest, LookOfAPageWithItems) {
    // The two shapes have the same rectangles as Paris and Rome, so the first item, placed from
    // its answer, must cover the yellow one.
    build(
        textBlock("Drag each city onto its country.", 6, 10, 5, 400, 30) +
        shapeBlock(6, 100, 50, 80, 30, "<ShapeColor>clYellow</ShapeColor>") +
        shapeBlock(6, 300, 50, 80, 30, "<ShapeColor>clAqua</ShapeColor>") +
        dragBlock(10, 200, "item.bmp", "<userAnswer>0</userAnswer>") +
        dragBlock(10, 300, "0", "<DragName>Berlin</DragName>", kTargets, 70, 25) +
        "<kxFeedback><id>1</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>300</FeedbackLeft>"
        "<FeedbackTop>150</FeedbackTop><FeedbackWidth>250</FeedbackWidth><FeedbackHeight>80</FeedbackHeight>"
        "<FeedbackColor>clInfoBk</FeedbackColor><FeedbackStyle>1</FeedbackStyle></kxFeedback>" +
        textBlock("Paris lies in France.", 6, 10, 10, 220, 40, "", "1"));
    // The focus is set before the picture is taken, since the frame shows only around the focused
    // item.
    focus(item(1));
    page().markPage(true);
    const QImage image = f.grab();
    // (125, 52) lies in the item's upper left, clear of the tick or cross that marking puts at
    // 140.
    EXPECT_EQ(image.pixelColor(125, 52), QColor(Qt::darkCyan)) << "the item lies on its target";
    // The button is at (10, 300) and its frame starts 3 pixels outside, at (7, 297), so this point
    // is on the frame itself.
    EXPECT_EQ(image.pixelColor(8, 298), QColor(0, 70, 160)) << "focus frame";
    // The panel runs from 300 to 550 and from 150 to 230, so this point is close to its lower
    // right corner, away from the text.
    EXPECT_EQ(image.pixelColor(540, 220), QColor(255, 255, 225)) << "the panel, above the page";
}

} // namespace

namespace {

TEST_F(DragTest, FarOffStartPositionsStayInRange) {
    // The start values are at the limits of int, where adding a width of 40 would overflow. The
    // item is held to 1000000 either way, which leaves room for such sums.
    build(dragBlock(2147483647, -2147483647, "item.bmp") + dragBlock(10, 200, "item.bmp"));
    kx::kxDrag* far = item(0);
    EXPECT_EQ(far->control()->pos(), QPoint(1000000, -1000000));
    // QRect counts its right edge inclusively, so a 40 wide item ends 39 after its left edge.
    EXPECT_EQ(far->controlRect()->right(), 1000000 + 39);
    // Another item's overlap test and a keyboard drop next to it stay sane.
    mouseDrag(item(1), {120, 50});
    EXPECT_EQ(item(1)->answer(), 0);
    focus(far);
    key(far, Qt::Key_Space);
    key(far, Qt::Key_Right);
    // The first Right passes Paris, which the other item now holds, and the second reaches Rome.
    // From then on the item lies like any other, with nothing left of its far-off start.
    key(far, Qt::Key_Right);
    key(far, Qt::Key_Space);
    EXPECT_EQ(far->answer(), 1);
    EXPECT_EQ(far->control()->pos(), QPoint(320, 50));
}

} // namespace
