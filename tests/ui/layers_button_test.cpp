// Answer buttons on real widgets: the halves of a true/false button, pictures
// and sounds of a press and release, the selection limit, marks and ticks,
// cheat and its restore, a finished test refusing changes, the keyboard giving
// the same answers as the mouse, and answers kept across leaving the page.
#include "layers_answers_testkit.h"

#include "layers/ui/pageflow.h"
#include "support/accessevents.h"

#include <QAccessible>
#include <QShortcut>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Every test gets its own window, page and host through f, so no answer or recorded sound carries
// over from one test to the next.
class ButtonTest : public ::testing::Test {
protected:
    AnswerPageFixture f;
    kx::QuestionPage& page() { return *f.page; }
    // A picture the button does not have, such as number 4 of a plain button, counts as not
    // visible instead of being dereferenced.
    bool visible(const kx::kxButton* b, int n) { return b->picture(n) && b->picture(n)->isVisible(); }
    // Numbers come out in ascending order, whatever order the pictures were shown in, so a test
    // can compare them with a plain list.
    std::vector<int> shownPictures(const kx::kxButton* b) {
        std::vector<int> shown;
        for (int n = 1; n <= kx::kxButton::kPictures; ++n)
            if (visible(b, n)) shown.push_back(n);
        return shown;
    }
    // Reads the answer from the record the button would hand over for storing, which is separate
    // evidence from answer().
    std::string stored(kx::kxButton* b) { return kx::getTagValue(b->answerRecord(), "userAnswer"); }
};

using Pictures = std::vector<int>;

// The picture is 200 wide and starts at 100, so the clicks below land at window x 200 and 201, two
// neighbouring pixels on either side of the split.
TEST_F(ButtonTest, TrueFalseHalvesMeetBetweenPixelHundredAndHundredAndOne) {
    page().buildPage(trueFalseButton("tf", 100, 100));
    kx::kxButton* b = f.button(0);
    ASSERT_TRUE(b && b->picture(7));
    EXPECT_EQ(b->picture(1)->geometry(), QRect(100, 100, 200, 40));
    // Half of 200 is 100, and offset 100 itself still belongs to the left half: offsets 0 to 100
    // mean true, 101 to 199 mean false.
    EXPECT_EQ(b->halfWidth(), 100);
    EXPECT_EQ(shownPictures(b), Pictures{1});

    f.click(f.onPage(b, 100));
    EXPECT_EQ(b->answer(), 1);
    // Picture 4 stands for the choice true and picture 5 for false; they must not show together.
    EXPECT_TRUE(visible(b, 4) && !visible(b, 5));
    ASSERT_EQ(f.host.sounds.size(), 1u);
    // A true/false button takes its sounds from ButtonSound2 and ButtonSound3, not from the
    // ButtonSound1 of a plain button.
    EXPECT_EQ(f.host.sounds.back(), f.mediaPath("true.wav"));

    f.click(f.onPage(b, 101));
    EXPECT_EQ(b->answer(), 2);
    EXPECT_TRUE(!visible(b, 4) && visible(b, 5));
    EXPECT_EQ(f.host.sounds.back(), f.mediaPath("false.wav"));

    // The same half again clears the choice, silently.
    f.click(f.onPage(b, 180));
    EXPECT_EQ(b->answer(), 0);
    EXPECT_FALSE(visible(b, 4) || visible(b, 5));
    // Still the two sounds of the first two clicks: clearing a choice adds none.
    EXPECT_EQ(f.host.sounds.size(), 2u);
    EXPECT_EQ(stored(b), "0");
}

// Three things overlap in the pictures: the stored answer, the half under the pointer, and the
// preview while a button is held down. The steps below change one at a time.
TEST_F(ButtonTest, TrueFalsePressPreviewsAndHoverFollowsTheHalves) {
    page().buildPage(trueFalseButton("tf", 100, 100));
    kx::kxButton* b = f.button(0);
    f.click(f.onPage(b, 20)); // true
    ASSERT_EQ(b->answer(), 1);

    f.move(f.onPage(b, 150));
    // Picture 1 is the base and 4 the chosen true. Picture 2 comes with the pointer anywhere on
    // the button, 3 with the right half, and 6 because that half is not the chosen one.
    EXPECT_EQ(shownPictures(b), (Pictures{1, 2, 3, 4, 6})) << "right half over a true answer";
    f.move(f.onPage(b, 50));
    // Back on the left half, which is the chosen one, 3 and 6 go and 2 stays.
    EXPECT_EQ(shownPictures(b), (Pictures{1, 2, 4}));

    // Pressing the right half previews false before anything is chosen.
    f.press(f.onPage(b, 150));
    // The press swaps 4 for 5 and drops 6, while the hover pictures 2 and 3 remain.
    EXPECT_EQ(shownPictures(b), (Pictures{1, 2, 3, 5}));
    // The stored answer is still true here; the release is what commits the previewed one.
    EXPECT_EQ(b->answer(), 1);
    f.release(f.onPage(b, 150));
    EXPECT_EQ(b->answer(), 2);

    // Pressing the chosen half previews no choice.
    f.press(f.onPage(b, 150));
    // Neither choice picture shows, since releasing on the chosen half will clear the answer.
    EXPECT_FALSE(visible(b, 4) || visible(b, 5));
    f.release(f.onPage(b, 150));
    EXPECT_EQ(b->answer(), 0);

    // Off the button, over the bare page: the hover pictures go.
    f.move(QPoint(500, 300));
    EXPECT_EQ(shownPictures(b), Pictures{1});
}

// Press and release are checked apart: picture and sound belong to the press, the answer to the
// release.
TEST_F(ButtonTest, PlainButtonPressShowsTheSelectedPictureAndPlaysOnlyWhenNotSelected) {
    page().buildPage(plainButton("p", 50, 50));
    kx::kxButton* b = f.button(0);
    // A plain button has pictures 1 to 3, so asking for the fourth gives null.
    ASSERT_TRUE(b && b->picture(3) && !b->picture(4));
    EXPECT_EQ(b->sound(1), f.mediaPath("click.wav"));

    f.press(f.onPage(b, 10));
    EXPECT_TRUE(visible(b, 3));
    EXPECT_EQ(f.host.sounds, std::vector<std::string>{f.mediaPath("click.wav")});
    EXPECT_EQ(b->answer(), 0) << "the answer changes on the release";
    f.release(f.onPage(b, 10));
    EXPECT_EQ(b->answer(), 1);

    // This second press starts from answer 1. It is silent, and its release takes the answer back
    // to 0.
    f.press(f.onPage(b, 10));
    EXPECT_EQ(f.host.sounds.size(), 1u) << "no sound when already selected";
    f.release(f.onPage(b, 10));
    EXPECT_EQ(b->answer(), 0);
    EXPECT_FALSE(visible(b, 3));
}

// Two clicks back to back, read by the platform as a double click: each press
// and release counts, so the button ends as it began and sounds once.
TEST_F(ButtonTest, ADoubleClickTogglesTwice) {
    // The second press of a double click reaches a widget as a different event type, so a button
    // that handled plain presses alone would lose one toggle and end selected.
    page().buildPage(plainButton("p", 50, 50) + trueFalseButton("t", 50, 150));
    kx::kxButton *plain = f.button(0), *tf = f.button(1);
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {}, f.onPage(plain, 5));
    EXPECT_EQ(plain->answer(), 0);
    EXPECT_FALSE(visible(plain, 3));
    // The first press finds the button unselected and plays click.wav; the second finds it
    // selected and stays silent.
    EXPECT_EQ(f.host.sounds.size(), 1u);
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {}, f.onPage(tf, 150));
    // The statement goes from no choice to false and back, because both clicks land on the right
    // half.
    EXPECT_EQ(tf->answer(), 0);
    // No choice is left, but the pointer still rests on the right half, so its hover pictures 2
    // and 3 stay.
    EXPECT_EQ(shownPictures(tf), (Pictures{1, 2, 3}));
}

// The blocks are written in an order that differs from the expected one, so passing depends on
// depth and kind, not on position in the page text.
TEST_F(ButtonTest, DrawnInThePassOfItsDepthBetweenPicturesAndTexts) {
    ASSERT_TRUE(writePicture(f.mediaPath("p.bmp"), 40, 30, Qt::green, "BMP"));
    // Handed over as extra, this entry precedes the helper's ButtonLayer of 6 and wins, which puts
    // the button at depth 3.
    const std::string depth3 = "<ButtonLayer>3</ButtonLayer>";
    page().buildPage(textBlock("text 3", 3, 0, 0, 100, 20) + pictureBlock("p.bmp", 2, 0, 0, 40, 30) +
                     plainButton("b", 0, 0, "1", "0", depth3) + pictureBlock("p.bmp", 3, 0, 0, 40, 30));
    const auto order = stackingOrder(page().canvas());
    // Turns a widget into its position in the stacking list, so that two widgets can be compared
    // by number.
    auto at = [&](QWidget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    kx::kxButton* b = f.button(0);
    EXPECT_EQ(b->depth(), 3);
    // Picture layer 1 is the second picture block, the one at depth 3. The whole order expected is
    // that picture, the button, the text of depth 3, then the picture of depth 2.
    EXPECT_LT(at(page().pictureLayers()[1]->picture()), at(b->picture(1)));
    // The focus widget is compared on this side and picture 1 on the other, so all of the button's
    // pieces must lie between picture and text.
    EXPECT_LT(at(b->focusTarget()), at(page().textLayers()[0]->label()));
    EXPECT_LT(at(page().textLayers()[0]->label()), at(page().pictureLayers()[0]->picture()));
}

TEST_F(ButtonTest, ReleasedOffTheButtonStillAnswersAsThePointerStaysCaptured) {
    page().buildPage(plainButton("p", 50, 50));
    kx::kxButton* b = f.button(0);
    f.press(f.onPage(b, 10));
    // (400, 300) is bare page, far from the 40 x 30 button. The answer still changes because the
    // release goes to the widget that took the press.
    f.release(QPoint(400, 300));
    EXPECT_EQ(b->answer(), 1);
}

// Two kinds of broken button: one whose files are missing but whose type is known, and one whose
// files exist but whose type is not known.
TEST_F(ButtonTest, MissingPicturesOrUnknownTypeGiveNoControlsAndNoMarks) {
    page().buildPage(
        plainButton("nopic", 0, 0, "1", "0", "<s1>gone.bmp</s1><ButtonSound1>gone.wav</ButtonSound1>") +
        trueFalseButton("odd", 0, 100, "1", "0", "0", "<buttonType>3</buttonType>"));
    kx::kxButton* missing = f.button(0);
    kx::kxButton* odd = f.button(1);
    ASSERT_TRUE(missing && odd);
    // The picture object exists although its file did not load; it simply has no size. An unknown
    // type, below, gets no picture objects at all.
    EXPECT_TRUE(missing->picture(1)->size().isEmpty());
    // A sound that cannot be found is held as the text "0", not as an empty string.
    EXPECT_EQ(missing->sound(1), "0");
    EXPECT_EQ(missing->focusTarget(), nullptr) << "what cannot be seen cannot take focus";
    EXPECT_EQ(odd->picture(1), nullptr);
    const kx::MarkSums sums = f.mark();
    // Both buttons carry a best mark of 1, worth 100 in the sums. A total of 100 instead of 200
    // shows that the unknown type is left out.
    EXPECT_EQ(sums.maximum, 100) << "the picture-less button was drawn and marks";
    EXPECT_EQ(sums.minimum, 0);
    // The unknown type still returns its block, beginning with the 10 characters of its opening
    // tag, so leaving the page does not lose the item.
    EXPECT_EQ(odd->answerRecord().substr(0, 10), "<kxButton>");
}

// Follow the list of selected buttons, newest first: a; b a; then c pushes out a, leaving c b;
// then d pushes out b, leaving d c.
TEST_F(ButtonTest, SelectionLimitReleasesTheOldestButton) {
    page().buildPage("<numSelections>2</numSelections>" + plainButton("a", 0, 0) + plainButton("b", 50, 0) +
                     trueFalseButton("c", 100, 0) + plainButton("d", 0, 100));
    kx::kxButton *a = f.button(0), *b = f.button(1), *c = f.button(2), *d = f.button(3);
    f.click(f.onPage(a, 5));
    f.click(f.onPage(b, 5));
    f.click(f.onPage(c, 150)); // false counts as a selection
    // Releasing has to reach the answer, the selected picture and the stored definition alike; the
    // three checks here cover one each.
    EXPECT_EQ(a->answer(), 0);
    EXPECT_FALSE(visible(a, 3));
    EXPECT_EQ(kx::getTagValue(a->definition(), "userAnswer"), "0");
    EXPECT_EQ(b->answer(), 1);
    EXPECT_EQ(c->answer(), 2);

    // Changing c from false to true keeps it the newest; d then releases b.
    f.click(f.onPage(c, 5));
    f.click(f.onPage(d, 5));
    // Had the change from false to true counted as a new selection, b would have gone one click
    // earlier; this check alone could not tell, but c's place in the list below must also fit.
    EXPECT_EQ(b->answer(), 0);
    EXPECT_EQ(c->answer(), 1);
    EXPECT_EQ(d->answer(), 1);
    // Entry 0 is the newest selection, so the one to be released next stands at the end.
    EXPECT_EQ(page().selectedButtons().entries()[0], d);
    EXPECT_EQ(page().selectedButtons().entries()[1], c);
}

TEST_F(ButtonTest, MarksAndTicksFollowTheAnswerRules) {
    // Each block is one case: right when selected, equal marks either way, left alone, answered
    // wrongly, and a statement whose marks are 2, 0 and -1 for true, false and no choice.
    page().buildPage(plainButton("one-zero", 0, 0, "1", "0") + plainButton("equal", 50, 0, "1", "1") +
                     plainButton("unanswered", 100, 0, "1", "0") +
                     trueFalseButton("tf", 0, 100, "1", "0", "0") +
                     trueFalseButton("tf2", 0, 200, "2", "0", "-1"));
    kx::kxButton *oneZero = f.button(0), *equal = f.button(1), *unanswered = f.button(2), *tf = f.button(3),
                 *tf2 = f.button(4);
    f.click(f.onPage(oneZero, 5));
    f.click(f.onPage(equal, 5));
    f.click(f.onPage(tf, 150)); // false: wrong
    f.click(f.onPage(tf2, 20)); // true: right

    const kx::MarkSums sums = f.mark();
    // max 100+100+100+100+200, min 0+100+0+0-100, score 100+100+0+0+200
    EXPECT_EQ(sums.maximum, 600);
    // The 100 that "equal" gives in any case and the -100 that "tf2" gives without a choice cancel
    // out.
    EXPECT_EQ(sums.minimum, 0);
    // The wrong statement adds 0 and the unanswered button adds 0, its mark for not being
    // selected.
    EXPECT_EQ(sums.score, 400);

    // Copies of one pixmap share a cache key, so this tells whether the very tick or cross handed
    // to mark() is shown, without comparing pixels.
    auto indicatorIs = [&](kx::kxButton* b, const QPixmap& expected) {
        return b->indicator() && b->indicator()->isVisible() &&
               b->indicator()->pixmap().cacheKey() == expected.cacheKey();
    };
    EXPECT_TRUE(indicatorIs(oneZero, f.tick));
    // This item earns its full 100 and still gets a cross, so the sign cannot be derived from the
    // score alone.
    EXPECT_TRUE(indicatorIs(equal, f.cross)) << "maximum equals minimum: no tick";
    // A plain button left unselected here gets neither tick nor cross, although its mark counts in
    // the sums.
    EXPECT_FALSE(unanswered->indicator());
    EXPECT_TRUE(indicatorIs(tf, f.cross));
    EXPECT_TRUE(indicatorIs(tf2, f.tick));
    // Bottom-right corner of picture 1: left + width - 15, top + height - indicator height + 5.
    EXPECT_EQ(oneZero->indicator()->geometry(), QRect(0 + 40 - 15, 0 + 30 - 16 + 5, 20, 16));
    // For the statement this is x 185, y 127; the 18 x 18 cross ends 3 pixels right of the picture
    // and 5 below it.
    EXPECT_EQ(tf->indicator()->geometry(), QRect(200 - 15, 100 + 40 - 18 + 5, 18, 18));

    // Marking twice gives the same sums and the same indicators.
    QPointer<kx::PictureBox> first = oneZero->indicator();
    const kx::MarkSums again = f.mark();
    EXPECT_EQ(again.score, sums.score);
    EXPECT_EQ(again.maximum, sums.maximum);
    EXPECT_EQ(oneZero->indicator(), first.data());
    EXPECT_TRUE(indicatorIs(oneZero, f.tick));
    EXPECT_TRUE(indicatorIs(tf, f.cross));

    // Changing the answer takes the indicator away.
    f.press(f.onPage(tf, 20));
    // The sign is gone on the press already, before the release changes the answer.
    EXPECT_FALSE(tf->indicator());
    f.release(f.onPage(tf, 20));
    // The statement moves from false, worth 0, to true, worth 100, which lifts the score from 400
    // to 500.
    EXPECT_EQ(f.mark().score, 500);
    EXPECT_TRUE(indicatorIs(tf, f.tick));
}

// Answers are first set against the best ones, so that showing the best and restoring the
// candidate's both change what is visible.
TEST_F(ButtonTest, CheatShowsTheBestAnswersAndItsReleaseRestoresEveryAnswer) {
    page().buildPage(
        plainButton("best-selected", 0, 0, "1", "0") + plainButton("best-not", 50, 0, "0", "1") +
        trueFalseButton("true", 0, 100, "1", "0", "0") + trueFalseButton("tie", 0, 200, "1", "1", "0") +
        trueFalseButton("none", 0, 300, "0", "0", "1") +
        field("f", 300, 10, 0, entry("FieldAnswer1", "-empty45646-") + entry("FieldAnswer2", "Paris")));
    kx::kxButton *bestSelected = f.button(0), *bestNot = f.button(1), *t = f.button(2), *tie = f.button(3),
                 *none = f.button(4);
    // The clicks leave the five buttons at 0, 1, 2, 0 and 1 in slot order; the tie is left
    // unanswered.
    f.click(f.onPage(bestNot, 5)); // selected, though not selecting is best
    f.click(f.onPage(t, 150));     // false
    f.click(f.onPage(none, 20));   // true
    kx::kxField* typed = f.fieldAt(0);
    typed->edit()->setFocus();
    QTest::keyClicks(typed->edit(), "Rome");
    // Whole records are kept, not just answers, so a change to any entry during Cheat would show
    // up at the end.
    std::vector<std::string> before;
    for (int i = 0; i < 5; ++i)
        before.push_back(f.button(i)->answerRecord());
    const std::string fieldBefore = typed->answerRecord();

    // As the Cheat button's press does: buttons, then fields.
    for (auto& layer : page().buttonLayers())
        if (layer) layer->cheatShow();
    // Fields have a pair of calls, cheatShow and cheatHide, whereas buttons go back by
    // applyAnswer, which draws the stored answer again.
    for (auto& layer : page().fieldLayers())
        if (layer) layer->cheatShow();
    EXPECT_EQ(shownPictures(bestSelected), (Pictures{1, 3}));
    // The best answer here is not to select, so picture 3 goes although the candidate selected the
    // button.
    EXPECT_EQ(shownPictures(bestNot), Pictures{1});
    EXPECT_EQ(shownPictures(t), (Pictures{1, 4}));
    EXPECT_EQ(shownPictures(tie), (Pictures{1, 5})) << "false wins a tie with true";
    // No choice earns the most, so 4 and 5 are both hidden. The pointer still rests on this item
    // after the last click, yet no hover picture shows.
    EXPECT_EQ(shownPictures(none), Pictures{1});
    // FieldAnswer1 holds the blank marker "-empty45646-" and is passed over, so the second answer
    // is the one shown.
    EXPECT_EQ(typed->edit()->text(), "Paris");
    EXPECT_EQ(t->answer(), 2) << "cheating changes no answer";

    for (auto& layer : page().buttonLayers())
        if (layer) layer->applyAnswer();
    for (auto& layer : page().fieldLayers())
        if (layer) layer->cheatHide();
    EXPECT_EQ(shownPictures(bestSelected), Pictures{1});
    // The candidate's own answer is back, even where it is worth less than the one Cheat showed.
    EXPECT_EQ(shownPictures(bestNot), (Pictures{1, 3}));
    EXPECT_EQ(shownPictures(t), (Pictures{1, 5}));
    EXPECT_EQ(shownPictures(none), (Pictures{1, 4}));
    EXPECT_EQ(typed->edit()->text(), "Rome");
    // This loop also covers the tie, whose pictures are not checked after the release.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.button(i)->answerRecord(), before[i]) << i;
    EXPECT_EQ(typed->answerRecord(), fieldBefore);
}

// While Cheat is held a screen reader hears what the items show: their
// check states, values and descriptions follow Cheat's answers, with
// events, and the candidate's come back when it is let go.
TEST_F(ButtonTest, ScreenReadersHearWhatCheatShowsWhileItIsHeld) {
    // Answers and best answers are chosen to differ for all four items, so that each one has
    // something to announce in both directions.
    page().buildPage(plainButton("best-selected", 0, 0, "1", "0") + plainButton("best-not", 50, 0, "0", "1") +
                     trueFalseButton("true", 0, 100, "1", "0", "0") +
                     trueFalseButton("false", 0, 200, "0", "1", "0"));
    f.click(f.onPage(f.button(1), 5));   // selected, though not selecting is best
    f.click(f.onPage(f.button(2), 150)); // false, though true is best
    // Created after the clicks, so their events are not among those counted below.
    AccessEvents events;
    auto reader = [&](int i) { return QAccessible::queryAccessibleInterface(f.button(i)->focusTarget()); };
    // What a reader should find on one item: the check box's two state flags and its value text.
    struct Heard {
        bool checked, mixed;
        QString value;
    };
    // Used for both phases. It demands exactly one value event and one state event per item, so
    // the record must be cleared between the calls.
    auto expectHeard = [&](const std::vector<Heard>& want, const char* when) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(when) + ", item " + std::to_string(i));
            QAccessibleInterface* r = reader(i);
            ASSERT_TRUE(r);
            EXPECT_EQ(bool(r->state().checked), want[size_t(i)].checked);
            EXPECT_EQ(bool(r->state().checkStateMixed), want[size_t(i)].mixed);
            EXPECT_EQ(r->text(QAccessible::Value), want[size_t(i)].value);
            // Filtered by widget, so an event sent for the wrong item would leave this list empty.
            const auto values = events.of(f.button(i)->focusTarget(), QAccessible::ValueChanged);
            ASSERT_EQ(values.size(), 1u) << "every item changed what it shows";
            EXPECT_EQ(values[0].newValue.toString(), want[size_t(i)].value);
            EXPECT_EQ(events.of(f.button(i)->focusTarget(), QAccessible::StateChanged).size(), 1u);
        }
    };

    for (auto& layer : page().buttonLayers())
        if (layer) layer->cheatShow();
    // The last item goes from half checked to unchecked: showing false clears the mixed flag
    // without setting the checked one.
    expectHeard({{true, false, "[ButtonsSelected]"},
                 {false, false, "[ButtonsNotSelected]"},
                 {true, false, "[ButtonsTrue]"},
                 {false, false, "[ButtonsFalse]"}},
                "Cheat held");
    EXPECT_EQ(f.button(2)->answer(), 2) << "cheating changes no answer";

    // Without this, the second round would count two events per item.
    events.clear();
    for (auto& layer : page().buttonLayers())
        if (layer) layer->applyAnswer();
    // Back to the stored answers 0, 1, 2 and 0; the last statement has no choice again and is
    // therefore mixed.
    expectHeard({{false, false, "[ButtonsNotSelected]"},
                 {true, false, "[ButtonsSelected]"},
                 {false, false, "[ButtonsFalse]"},
                 {false, true, "[ButtonsNoChoice]"}},
                "Cheat let go");
}

// A picture that many buttons show is read once per page, and read afresh
// for the next page (a new bank may bring a new file of the same name).
TEST_F(ButtonTest, APictureSharedByButtonsIsReadOncePerPage) {
    // All three buttons name s1.bmp. Equal cache keys mean that they share one set of pixel data,
    // which three separate loads would not give.
    page().buildPage(plainButton("a", 0, 0) + plainButton("b", 50, 0) + plainButton("c", 100, 0));
    const qint64 shared = f.button(0)->picture(1)->pixmap().cacheKey();
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(f.button(i)->picture(1)->pixmap().cacheKey(), shared) << i;
    EXPECT_NE(f.button(0)->picture(2)->pixmap().cacheKey(), shared) << "another file, another picture";

    // The new file has another size, 44 x 34 against 40 x 30, so a picture kept from the old page
    // would be recognised by its size.
    writePicture(f.mediaPath("s1.bmp"), 44, 34, Qt::cyan, "BMP");
    // Clearing the page is what ends the sharing; the file on disk has already changed while the
    // old page was still up.
    page().clearPage();
    page().buildPage(plainButton("a", 0, 0));
    EXPECT_EQ(f.button(0)->picture(1)->pixmap().size(), QSize(44, 34));
}

// Five changes are tried: two clicks, the Left key, a typed letter and Backspace. Home is the
// sixth input and must pass without a message.
TEST_F(ButtonTest, FinishedTestRefusesEveryChangeWithMessageEightyThree) {
    f.host.state = 4;
    // The field's "kept" is passed as extra and so takes the place of the helper's empty
    // userAnswer.
    page().buildPage(plainButton("p", 0, 0) + trueFalseButton("tf", 0, 100) +
                     field("f", 300, 10, 0, entry("FieldAnswer1", "x"), entry("userAnswer", "kept")));
    kx::kxButton *plain = f.button(0), *tf = f.button(1);
    f.click(f.onPage(plain, 5));
    f.click(f.onPage(tf, 150));
    tf->focusTarget()->setFocus();
    QTest::keyClick(tf->focusTarget(), Qt::Key_Left);
    kx::kxField* box = f.fieldAt(0);
    box->edit()->setFocus();
    QTest::keyClick(box->edit(), Qt::Key_A);
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    QTest::keyClick(box->edit(), Qt::Key_Home); // moving the caret is no change

    EXPECT_EQ(plain->answer(), 0);
    EXPECT_EQ(tf->answer(), 0);
    EXPECT_EQ(box->edit()->text(), "kept");
    // A refused press does not play the button's sound either.
    EXPECT_TRUE(f.host.sounds.empty());
    // One entry per refused change, in step with the five dialogs checked below; a message
    // repeated on the release would make it more.
    EXPECT_EQ(f.host.said, std::vector<std::string>(5, "x83"));
    ASSERT_EQ(kx::Dialogs::shown().size(), 5);
    for (const auto& box : kx::Dialogs::shown()) {
        EXPECT_EQ(box.kind, kx::Dialogs::Kind::Plain);
        EXPECT_EQ(box.text, "text 83");
    }
}

// Space steps in the order 0, 1, 2 and starts over; the fourth press shows that it wraps round to
// true.
TEST_F(ButtonTest, SpaceStepsATrueFalseItemThroughNoChoiceTrueAndFalse) {
    page().buildPage(trueFalseButton("t", 0, 100));
    QWidget* target = f.button(0)->focusTarget();
    ASSERT_TRUE(target);
    target->setFocus();
    std::vector<int> answers;
    for (int n = 0; n < 4; ++n) {
        QTest::keyClick(target, Qt::Key_Space);
        answers.push_back(f.button(0)->answer());
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 0, 1}));
}

// The same answers given once with the mouse and once with the keyboard alone
// leave the same records and play the same sounds.
TEST_F(ButtonTest, KeyboardAnswersAsTheMouseDoes) {
    // One page text serves both runs, so a difference in the records can come only from how the
    // answers were given.
    const std::string file = plainButton("a", 0, 0) + plainButton("b", 50, 0) + trueFalseButton("t", 0, 100) +
                             trueFalseButton("u", 0, 200) + trueFalseButton("v", 0, 300) +
                             field("w", 300, 10, 1, entry("FieldAnswer1", "2.5"));
    // Joins the records of all buttons, then all fields, in slot order. One string comparison then
    // covers every item on the page.
    auto records = [&] {
        std::string all;
        for (auto& layer : page().buttonLayers())
            if (layer) all += layer->answerRecord();
        for (auto& layer : page().fieldLayers())
            if (layer) all += layer->answerRecord();
        return all;
    };

    page().buildPage(file);
    f.click(f.onPage(f.button(0), 5));
    f.click(f.onPage(f.button(1), 5));
    f.click(f.onPage(f.button(1), 5));
    f.click(f.onPage(f.button(2), 150));
    f.click(f.onPage(f.button(3), 5));
    // The last statement goes to true, then false, then back to no choice by a second click on its
    // right half.
    f.click(f.onPage(f.button(4), 5));
    f.click(f.onPage(f.button(4), 150));
    f.click(f.onPage(f.button(4), 150));
    f.fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(f.fieldAt(0)->edit(), "2.5");
    const std::string byMouse = records();
    // A copy is needed, because the host's list is emptied before the keyboard run.
    const auto mouseSounds = f.host.sounds;

    page().clearPage();
    // The host outlives the page, so its sounds have to be cleared separately or the second run
    // would add to the first.
    f.host.sounds.clear();
    page().buildPage(file);
    // Focus is set before the key, since the answer keys act on the focused item. A failed
    // assertion leaves just this lambda.
    auto key = [&](int slot, Qt::Key k) {
        QWidget* target = f.button(slot)->focusTarget();
        ASSERT_TRUE(target);
        target->setFocus();
        QTest::keyClick(target, k);
    };
    key(0, Qt::Key_Space);
    key(1, Qt::Key_Space);
    key(1, Qt::Key_Space);
    // Right chooses false directly and Left chooses true, matching clicks on those halves of the
    // button.
    key(2, Qt::Key_Right);
    key(2, Qt::Key_F); // already false: nothing more
    // T goes straight to true from no choice, like the click on the left half in the mouse run.
    key(3, Qt::Key_T);
    key(4, Qt::Key_Left);
    key(4, Qt::Key_Space); // true -> false
    key(4, Qt::Key_Space); // false -> no choice
    f.fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(f.fieldAt(0)->edit(), "2.5");

    EXPECT_EQ(records(), byMouse);
    // Both lists hold six sounds: click, click, false, true, true, false. Deselecting b, pressing
    // F on an item already false and clearing the last statement must add nothing.
    EXPECT_EQ(f.host.sounds, mouseSounds);
    EXPECT_EQ(f.button(2)->answer(), 2);
    EXPECT_EQ(f.button(3)->answer(), 1);
    EXPECT_EQ(f.button(4)->answer(), 0);
}

TEST_F(ButtonTest, ItemsTakeFocusWithAFrameAndTellScreenReadersWhatTheyAre) {
    // The second button is named with the blank marker, the statement has neither name nor results
    // text, and the field has no name: three cases for a made-up name.
    page().buildPage(plainButton("Apples", 20, 20) + plainButton("-empty45646-", 80, 20) +
                     trueFalseButton("", 20, 100, "1", "0", "0", entry("buttonResultsText", "-empty45646-")) +
                     field("", 300, 20, 0, ""));
    kx::kxButton *named = f.button(0), *blank = f.button(1), *tf = f.button(2);
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    auto value = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value);
    };
    auto checked = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state().checked; };

    EXPECT_EQ(name(named->focusTarget()), "Apples");
    // The number is the slot plus one, counted over all buttons, so the statement in the third
    // slot is 3 although it is the first of its kind.
    EXPECT_EQ(name(blank->focusTarget()), "[ButtonsPlainItem] 2");
    EXPECT_EQ(name(tf->focusTarget()), "[ButtonsTrueFalseItem] 3");
    // Fields are numbered on their own and start again from 1.
    EXPECT_EQ(name(f.fieldAt(0)->focusTarget()), "[ButtonsFieldItem] 1");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(named->focusTarget())->role(), QAccessible::CheckBox);
    EXPECT_FALSE(checked(named->focusTarget()));
    EXPECT_EQ(value(named->focusTarget()), "[ButtonsNotSelected]");
    // A statement without an answer has words of its own and is not reported as not selected.
    EXPECT_EQ(value(tf->focusTarget()), "[ButtonsNoChoice]");

    named->focusTarget()->setFocus();
    QTest::keyClick(named->focusTarget(), Qt::Key_Space);
    EXPECT_TRUE(checked(named->focusTarget()));
    EXPECT_EQ(value(named->focusTarget()), "[ButtonsSelected]");
    tf->focusTarget()->setFocus();
    QTest::keyClick(tf->focusTarget(), Qt::Key_Right);
    // The arrow keys set a definite answer; going from Right to Left moves straight from false to
    // true without passing through no choice.
    EXPECT_EQ(value(tf->focusTarget()), "[ButtonsFalse]");
    QTest::keyClick(tf->focusTarget(), Qt::Key_Left);
    EXPECT_EQ(value(tf->focusTarget()), "[ButtonsTrue]");

    // The focused item draws its frame over its pictures; the others none.
    const QImage image = f.grab();
    // The active colour group is the one to compare with, because the fixture activates the
    // window.
    const QColor highlight = tf->focusTarget()->palette().color(QPalette::Active, QPalette::Highlight);
    // The frame lies outside the picture: its left edge is at x 20, and the pixel read is at x 18.
    EXPECT_EQ(image.pixelColor(20 - 2, 100 + 20), highlight);
    // The picture covers rows 100 to 139, so row 141 is two pixels below it, the same distance as
    // on the left.
    EXPECT_EQ(image.pixelColor(20 + 100, 100 + 40 + 1), highlight);
    // The same offset beside the first button, which no longer has the focus, must not show the
    // highlight colour.
    EXPECT_NE(image.pixelColor(20 - 2, 20 + 10), highlight);
    // Keys other than the answer keys travel on to the page.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    // Sent directly so that the event's accepted flag can be read afterwards; it stays set if the
    // item swallows the key.
    QApplication::sendEvent(tf->focusTarget(), &pageDown);
    EXPECT_FALSE(pageDown.isAccepted());
}

// A window shortcut on an answer key does not take it from a focused item;
// the window keeps its other keys.
TEST_F(ButtonTest, AnswerKeysAreNotTakenByWindowShortcuts) {
    // Qt first offers a key to the focused widget as a shortcut override. Unless the widget claims
    // it there, the window's shortcut fires and the item receives no key press.
    page().buildPage(plainButton("p", 0, 0) + trueFalseButton("t", 0, 100));
    int spaces = 0, tees = 0, pageDowns = 0;
    QShortcut space(QKeySequence(Qt::Key_Space), &f.window, [&] { ++spaces; });
    QShortcut tee(QKeySequence(Qt::Key_T), &f.window, [&] { ++tees; });
    QShortcut pageDown(QKeySequence(Qt::Key_PageDown), &f.window, [&] { ++pageDowns; });
    QWidget* plain = f.button(0)->focusTarget();
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Space);
    // The plain button does not claim T, so this one goes to the window's shortcut.
    QTest::keyClick(plain, Qt::Key_T); // no answer key of a plain button
    QTest::keyClick(plain, Qt::Key_PageDown);
    EXPECT_EQ(f.button(0)->answer(), 1);
    // The item claimed Space, which is why it was answered above and the shortcut counted nothing.
    EXPECT_EQ(spaces, 0);
    EXPECT_EQ(tees, 1);
    EXPECT_EQ(pageDowns, 1);
    f.button(1)->focusTarget()->setFocus();
    QTest::keyClick(f.button(1)->focusTarget(), Qt::Key_T);
    EXPECT_EQ(f.button(1)->answer(), 1);
    // Still the single count from the plain button: the statement claims T for itself and answers
    // true.
    EXPECT_EQ(tees, 1);
}

// Leaving a page destroys its layers, so what is found on the return has to come from the stored
// page text.
TEST_F(ButtonTest, AnswersSurviveLeavingAndReturningToThePage) {
    const std::string page0 = "<numSelections>3</numSelections>" + plainButton("a", 0, 0) +
                              plainButton("b", 50, 0) + trueFalseButton("t", 0, 100) +
                              field("f", 300, 10, 0, entry("FieldAnswer1", "x"));
    int shownPage = -1, lastQuestion = 1, resultsView = 0;
    kx::RunState runState = kx::stateTest;
    bool autoPlay = false;
    // Each page sits in an element whose number is the question index passed to showQuestion.
    std::string list = "<questionFile0>" + page0 + "</questionFile0><questionFile1>" +
                       textBlock("other page", 6, 0, 0, 100, 20) + "</questionFile1>";
    const std::string preTest;
    const kx::PageFlowState state{shownPage, lastQuestion, runState, resultsView, autoPlay, list, preTest};

    kx::showQuestion(page(), state, 0);
    f.click(f.onPage(f.button(1), 5));
    f.click(f.onPage(f.button(2), 150));
    f.fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(f.fieldAt(0)->edit(), "New York");
    kx::showQuestion(page(), state, 1);
    // The other page has text only, so the button slots are empty and the earlier pointers must
    // not be used any more.
    EXPECT_FALSE(f.button(0));

    kx::showQuestion(page(), state, 0);
    // These are new layers built from the stored page, hence fetched again instead of kept in
    // variables.
    ASSERT_TRUE(f.button(2) && f.fieldAt(0));
    // An item the candidate left alone returns unselected; the two beside it return with their
    // answers and pictures.
    EXPECT_EQ(f.button(0)->answer(), 0);
    EXPECT_EQ(f.button(1)->answer(), 1);
    EXPECT_EQ(shownPictures(f.button(1)), (Pictures{1, 3}));
    EXPECT_EQ(f.button(2)->answer(), 2);
    EXPECT_EQ(shownPictures(f.button(2)), (Pictures{1, 5}));
    EXPECT_EQ(f.fieldAt(0)->edit()->text(), "New York");
    // The list of selections is rebuilt with the answers, newest first, so the limit of 3 counts
    // the restored ones as well.
    EXPECT_EQ(page().selectedButtons().entries()[0], f.button(2));
    EXPECT_EQ(page().selectedButtons().entries()[1], f.button(1));
    f.grab();
}

// A release that arrives after the page has gone reaches no layer.
TEST_F(ButtonTest, AReleaseAfterThePageWasClearedIsHarmless) {
    // The page goes between press and release, so the widget that holds the pointer is left
    // without its layer.
    page().buildPage(plainButton("p", 0, 0));
    QPointer<kx::PictureBox> picture = f.button(0)->picture(1);
    f.press(f.onPage(f.button(0), 5));
    page().clearPage();
    // Clearing the page does not delete the widgets at once, so the platform can still deliver
    // events to this one.
    ASSERT_TRUE(picture);
    // Built by hand to reach the left-over picture itself; the release through the window further
    // down ends the press in the ordinary way.
    QMouseEvent late(QEvent::MouseButtonRelease, QPointF(5, 5), picture->mapToGlobal(QPointF(5, 5)),
                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &late);
    f.release(QPoint(5, 5));
    // No event loop runs inside the test, so deletions put off until later have to be carried out
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picture) << "released controls go once the event loop runs";
}

// ---- what a screen reader hears of a true/false statement ----

// One step of a true/false answer and what a reader is told afterwards.
struct StatementStep {
    const char* how; // "key <Qt key>" or "click left" / "click right"
    // 1 is true, 2 is false and 0 is no choice; checked goes with 1, mixed with 0, and false has
    // neither flag.
    int answer;
    bool checked, mixed;
    const char* words;
};

// A statement reads as a check box: checked when true, unchecked when false,
// half checked without a choice; every change, by mouse or by key, sends one
// state change naming exactly the states that moved, and the words.
TEST_F(ButtonTest, ATrueFalseStatementTellsTrueFalseAndNoChoiceApartAndAnnouncesEachChange) {
    page().buildPage(trueFalseButton("tf", 100, 100));
    kx::kxButton* b = f.button(0);
    QWidget* item = b->focusTarget();
    ASSERT_TRUE(item);
    // Starts recording after the page is built, so the list holds nothing but what the steps
    // cause.
    AccessEvents events;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(item);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::CheckBox);
    EXPECT_TRUE(reader->state().checkable);
    EXPECT_TRUE(reader->state().checkStateMixed) << "no choice yet";
    EXPECT_FALSE(reader->state().checked);

    // The steps form a chain, each starting from the answer the one before it left, so inserting
    // or moving one changes what the later ones should expect.
    const StatementStep steps[] = {
        {"key space", 1, true, false, "[ButtonsTrue]"},
        {"key space", 2, false, false, "[ButtonsFalse]"},
        {"key space", 0, false, true, "[ButtonsNoChoice]"},
        {"key F", 2, false, false, "[ButtonsFalse]"},
        {"key F", 2, false, false, "[ButtonsFalse]"}, // already false: nothing changes
        {"key T", 1, true, false, "[ButtonsTrue]"},
        {"key left", 1, true, false, "[ButtonsTrue]"},
        {"click right", 2, false, false, "[ButtonsFalse]"},
        {"click right", 0, false, true, "[ButtonsNoChoice]"},
        {"click left", 1, true, false, "[ButtonsTrue]"},
        {"key right", 2, false, false, "[ButtonsFalse]"},
        {"click left", 1, true, false, "[ButtonsTrue]"},
        {"click left", 0, false, true, "[ButtonsNoChoice]"},
    };
    // These three hold the state before the current step and begin at no choice, as asserted
    // above.
    bool wasChecked = false, wasMixed = true;
    int was = 0;
    for (const StatementStep& step : steps) {
        SCOPED_TRACE(step.how);
        events.clear();
        const std::string how = step.how;
        if (how == "click left" || how == "click right") {
            // Offsets 30 and 170 lie well inside the halves, which part between 100 and 101.
            f.click(f.onPage(b, how == "click left" ? 30 : 170));
        } else {
            // A text that matches none of the listed ones ends as the Right key, so a new kind of
            // step needs a case of its own here.
            const Qt::Key key = how == "key space"  ? Qt::Key_Space
                                : how == "key T"    ? Qt::Key_T
                                : how == "key F"    ? Qt::Key_F
                                : how == "key left" ? Qt::Key_Left
                                                    : Qt::Key_Right;
            item->setFocus();
            QTest::keyClick(item, key);
        }
        ASSERT_EQ(b->answer(), step.answer);
        EXPECT_EQ(reader->state().checked, step.checked);
        EXPECT_EQ(reader->state().checkStateMixed, step.mixed);
        EXPECT_EQ(reader->text(QAccessible::Value), step.words);
        EXPECT_EQ(reader->text(QAccessible::Description), step.words);

        const auto states = events.of(item, QAccessible::StateChanged);
        const auto values = events.of(item, QAccessible::ValueChanged);
        const auto descriptions = events.of(item, QAccessible::DescriptionChanged);
        // Covers the repeated F and the Left key on an item already true: an unchanged answer must
        // send no event of any kind.
        if (step.answer == was) {
            EXPECT_TRUE(states.empty() && values.empty() && descriptions.empty()) << "no change, no news";
        } else {
            ASSERT_EQ(states.size(), 1u);
            // From no choice to true both flags move; from true to false only checked does; from
            // false to no choice only mixed does.
            EXPECT_EQ(bool(states[0].changed.checked), wasChecked != step.checked);
            EXPECT_EQ(bool(states[0].changed.checkStateMixed), wasMixed != step.mixed);
            ASSERT_EQ(values.size(), 1u);
            EXPECT_EQ(values[0].newValue.toString(), step.words);
            ASSERT_EQ(descriptions.size(), 1u);
            EXPECT_EQ(descriptions[0].description, step.words) << "the words are ready when the event is";
        }
        // Updated after the checks, which compare the step with the state before it.
        was = step.answer;
        wasChecked = step.checked;
        wasMixed = step.mixed;
    }
}

// A statement is named by its results text, which holds it in full, else by
// its name, else by its kind and number; a plain button by its name only.
TEST_F(ButtonTest, AStatementIsNamedByItsResultsTextElseItsName) {
    const std::string blank = "-empty45646-";
    // The results texts are passed as extra, ahead of the helper's "r", and cover a full text, the
    // blank marker and one made of spaces.
    page().buildPage(
        trueFalseButton("short", 0, 0, "1", "0", "0", entry("buttonResultsText", "Paris is in France")) +
        trueFalseButton("short", 0, 50, "1", "0", "0", entry("buttonResultsText", blank)) +
        trueFalseButton("short", 0, 100, "1", "0", "0", entry("buttonResultsText", "  ")) +
        trueFalseButton(blank, 0, 150, "1", "0", "0", entry("buttonResultsText", blank)) +
        plainButton("Apples", 0, 200, "1", "0", entry("buttonResultsText", "Pears")));
    // Spaces alone count as blank, so the third falls back to its name. The fourth has neither and
    // gets its slot number, 3 + 1. The plain button ignores "Pears".
    const char* names[] = {"Paris is in France", "short", "short", "[ButtonsTrueFalseItem] 4", "Apples"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(f.button(i)->focusTarget()) << i;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(f.button(i)->focusTarget())->text(QAccessible::Name),
                  names[i])
            << i;
    }
}

// Answers changed by something else than the item itself are news as well:
// the selection limit releasing the oldest item. A page coming up and a
// change refused after the finish are not.
TEST_F(ButtonTest, ScreenReadersHearOfAnswersTheSelectionLimitTakesAndOfNothingElse) {
    // Recording starts before the page is built, unlike in the other tests, because silence while
    // a page comes up is part of what is checked.
    AccessEvents events;
    // The plain button arrives already selected through its stored answer, so it fills the limit
    // of 1 before any key is pressed.
    page().buildPage("<numSelections>1</numSelections>" +
                     plainButton("a", 0, 0, "1", "0", entry("userAnswer", "1")) +
                     trueFalseButton("t", 0, 100));
    kx::kxButton *a = f.button(0), *t = f.button(1);
    ASSERT_EQ(a->answer(), 1);
    EXPECT_TRUE(events.of(a->focusTarget(), QAccessible::StateChanged).empty())
        << "a stored answer on a new page is no change";

    // Two answers back to back: the statement's choice releases the plain button.
    t->focusTarget()->setFocus();
    // F makes the statement the newest selection and pushes out the plain button; T then changes
    // its answer without a second release.
    QTest::keyClick(t->focusTarget(), Qt::Key_F);
    QTest::keyClick(t->focusTarget(), Qt::Key_T);
    ASSERT_EQ(a->answer(), 0);
    const auto released = events.of(a->focusTarget(), QAccessible::StateChanged);
    // One event for the released button, although two keys were pressed and the page was built in
    // the meantime.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_TRUE(released[0].changed.checked);
    EXPECT_EQ(events.of(a->focusTarget(), QAccessible::DescriptionChanged).back().description,
              "[ButtonsNotSelected]");
    // No choice to false, then false to true: two changes, each announced on its own.
    EXPECT_EQ(events.of(t->focusTarget(), QAccessible::StateChanged).size(), 2u);

    f.host.state = 4;
    events.clear();
    QTest::keyClick(t->focusTarget(), Qt::Key_Space);
    // The plain button is unselected by now, so the click would select it if changes were still
    // accepted.
    f.click(f.onPage(a, 5));
    EXPECT_EQ(t->answer(), 1);
    EXPECT_TRUE(events.of(t->focusTarget(), QAccessible::StateChanged).empty());
    EXPECT_TRUE(events.of(a->focusTarget(), QAccessible::StateChanged).empty());
}

// The tick or cross Mark puts beside an item is said with the item: its
// description gains "right" or "wrong" while the sign shows, and loses it
// when the sign goes; each time the reader hears of it.
TEST_F(ButtonTest, MarkedItemsSayTheirTickOrCrossWhileItShows) {
    // Four items for four outcomes: a right answer, a button left alone, a wrong statement and a
    // wrong typed answer.
    page().buildPage(plainButton("p", 0, 0) + plainButton("left", 50, 0) + trueFalseButton("t", 0, 100) +
                     field("f", 300, 10, 0, entry("FieldAnswer1", "Paris")));
    kx::kxButton *plain = f.button(0), *left = f.button(1), *tf = f.button(2);
    kx::kxField* box = f.fieldAt(0);
    f.click(f.onPage(plain, 5));
    f.click(f.onPage(tf, 150)); // false: wrong
    box->edit()->setFocus();
    QTest::keyClicks(box->edit(), "Rome");
    auto description = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    ASSERT_EQ(description(plain->focusTarget()), "[ButtonsSelected]");
    // A field describes nothing until it is marked, whereas a button's description already holds
    // its answer.
    ASSERT_EQ(description(box->edit()), "");

    // The typing and the clicks above are over, so what follows is due to marking alone.
    AccessEvents events;
    f.mark();
    ASSERT_TRUE(plain->indicator() && tf->indicator() && box->indicator());
    // The sign's word is added after the answer with a comma, so the reader still hears the answer
    // first.
    EXPECT_EQ(description(plain->focusTarget()), "[ButtonsSelected], [MarkRight]");
    EXPECT_EQ(description(tf->focusTarget()), "[ButtonsFalse], [MarkWrong]");
    EXPECT_EQ(description(box->edit()), "[MarkWrong]");
    EXPECT_EQ(description(left->focusTarget()), "[ButtonsNotSelected]") << "no sign, no word";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain->focusTarget())->text(QAccessible::Value),
              "[ButtonsSelected]")
        << "the answer itself stays the value";
    // The text sent with the event must equal what a reader gets by asking, so the description has
    // to be updated before the event goes out.
    for (QWidget* item : std::vector<QWidget*>{plain->focusTarget(), tf->focusTarget(), box->edit()}) {
        const auto heard = events.of(item, QAccessible::DescriptionChanged);
        ASSERT_EQ(heard.size(), 1u) << item->metaObject()->className();
        EXPECT_EQ(heard[0].description, description(item));
    }
    EXPECT_TRUE(events.of(left->focusTarget(), QAccessible::DescriptionChanged).empty());
    // The signs and the buttons' own pictures are decoration: the items say it all.
    for (QWidget* picture : std::vector<QWidget*>{plain->indicator(), tf->indicator(), box->indicator(),
                                                  plain->picture(1), tf->picture(5)})
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(picture)->state().invisible);

    // The sign goes with the next change; so does the word.
    events.clear();
    // The press removes the cross and the release changes the answer, so more than one description
    // event may come; the checks look at the last.
    f.click(f.onPage(tf, 20));
    EXPECT_FALSE(tf->indicator());
    EXPECT_EQ(description(tf->focusTarget()), "[ButtonsTrue]");
    EXPECT_FALSE(events.of(tf->focusTarget(), QAccessible::DescriptionChanged).empty());
    EXPECT_EQ(events.of(tf->focusTarget(), QAccessible::DescriptionChanged).back().description,
              "[ButtonsTrue]");
    // "Rome" becomes "Rom": editing the text removes the field's sign just as a click does for a
    // button.
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(box->indicator());
    EXPECT_EQ(description(box->edit()), "");
    ASSERT_EQ(events.of(box->edit(), QAccessible::DescriptionChanged).size(), 1u);
    EXPECT_EQ(description(plain->focusTarget()), "[ButtonsSelected], [MarkRight]")
        << "untouched items keep theirs";

    // Marked twice: the word is said once more, not doubled.
    f.mark();
    f.mark();
    EXPECT_EQ(description(plain->focusTarget()), "[ButtonsSelected], [MarkRight]");
    // The statement was changed to true after the first marking, so its word turns from wrong to
    // right.
    EXPECT_EQ(description(tf->focusTarget()), "[ButtonsTrue], [MarkRight]");
}

// Assistive technology sets an answer with Toggle, as Space does: a plain
// button on and off, a statement through true, false and no choice; the
// stored answer follows and the change is heard. After the finish Toggle is
// refused like every other change.
TEST_F(ButtonTest, ToggleFromAssistiveTechnologyAnswersAsSpaceDoes) {
    page().buildPage(plainButton("p", 0, 0) + trueFalseButton("t", 0, 100));
    kx::kxButton *plain = f.button(0), *tf = f.button(1);
    AccessEvents events;
    // Acts through the accessibility interface alone, with neither focus nor pointer involved.
    // value(0) gives an empty name if no action is offered, so the check fails instead of reading
    // past the list.
    auto toggle = [](kx::kxButton* b) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(b->focusTarget());
        ASSERT_TRUE(reader && reader->actionInterface());
        ASSERT_EQ(reader->actionInterface()->actionNames().value(0),
                  QAccessibleActionInterface::toggleAction());
        reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    struct Step {
        kx::kxButton* b;
        const char* stored;
    };
    // The plain button goes on and off, the statement through true, false and no choice, and the
    // plain button on again at the end.
    const Step steps[] = {{plain, "1"}, {plain, "0"}, {tf, "1"}, {tf, "2"}, {tf, "0"}, {plain, "1"}};
    size_t heard = 0;
    for (const Step& step : steps) {
        toggle(step.b);
        EXPECT_EQ(stored(step.b), step.stored);
        // Events are not cleared between steps, so the sum over both items must grow by exactly
        // one each time; a change announced twice, or on both items, would break the count.
        const size_t now = events.of(plain->focusTarget(), QAccessible::StateChanged).size() +
                           events.of(tf->focusTarget(), QAccessible::StateChanged).size();
        EXPECT_EQ(now, ++heard) << "each toggle is heard once";
    }
    // Six toggles give four sounds: switching the plain button off and stepping the statement to
    // no choice are silent.
    EXPECT_EQ(f.host.sounds, (std::vector<std::string>{f.mediaPath("click.wav"), f.mediaPath("true.wav"),
                                                       f.mediaPath("false.wav"), f.mediaPath("click.wav")}))
        << "with the sounds of a click";

    f.host.state = 4;
    events.clear();
    toggle(tf);
    toggle(plain);
    // Both keep the answers of the last steps, 0 and 1; an accepted toggle would have made them 1
    // and 0.
    EXPECT_EQ(stored(tf), "0");
    EXPECT_EQ(stored(plain), "1");
    // One message per refused toggle, as with the mouse and the keys.
    EXPECT_EQ(f.host.said, std::vector<std::string>(2, "x83"));
    EXPECT_TRUE(events.of(plain->focusTarget(), QAccessible::StateChanged).empty());
}

} // namespace
