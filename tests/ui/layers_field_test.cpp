// Answer fields on real widgets: what each restriction lets through from real
// key events, Backspace as the only deletion, nothing pasted or dropped in,
// marks with ranges and accepted answers, the indicator, cheat and its
// restore (also when held twice or released without a press), and the page
// keys left to the window.
#include "layers_answers_testkit.h"

#include "support/uitest.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Drives answer fields with simulated key, mouse, drop and context-menu events and compares the
// visible text, the stored record and the mark sums with expected values. Tests work on the page
// held by the fixture: build puts one field on it, type sends the keys, and then the test marks,
// cheats or collects. Because that page is shared within a test, a test with several cases clears
// it before it builds the next field. The last test marks buttons and fields together on one page.
class FieldTest : public ::testing::Test {
protected:
    AnswerPageFixture f;
    kx::QuestionPage& page() { return *f.page; }

    // Returns null when no layer was made, so a caller can assert on it before use. The two 100s
    // are the position from which the indicator's place is worked out further down.
    kx::kxField* build(int restriction, const std::string& answers = "", const std::string& extra = "") {
        page().buildPage(field("f", 100, 100, restriction, answers, extra));
        kx::kxField* made = f.fieldAt(0);
        if (made) made->edit()->setFocus();
        return made;
    }
    // Real key events, one per character; characters beyond ASCII come as
    // a keyboard layout sends them (an unknown key with its text).
    static void type(QWidget* edit, const QString& keys) {
        for (const QChar c : keys) {
            // The char overload of keyClick can only map ASCII to a key code. The pound sign,
            // U+00A3, therefore goes the other way, with its text carried in the event.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
};

TEST_F(FieldTest, RealKeysTypeWhatEachRestrictionAllows) {
    // Characters are refused one at a time, so later keys still arrive. For "-2,5e" under
    // restriction 1 the minus passes at the start, the comma and the e are dropped, and "-25"
    // remains. Restriction 2 also refuses the point but keeps leading zeros.
    const struct {
        int restriction;
        QString keys;
        QString expected;
    } cases[] = {
        {1, "1.5.", "1.5"},
        {1, "1-5", "15"},
        {1, "-2,5e", "-25"},
        {2, "12.5", "125"},
        {2, "-0-07", "-007"},
        {0, "New York-2.5", "New York-2.5"},
        {0, "a<b>\"c\\d", "abcd"},
        {0, QString::fromUtf8("\u00a35 \u20ac3 \u00e9t\u00e9"), QString::fromUtf8("\u00a35 3 t")},
        {9, "-1-", "-1-"},
    };
    for (const auto& c : cases) {
        kx::kxField* box = build(c.restriction);
        ASSERT_TRUE(box);
        type(box->edit(), c.keys);
        EXPECT_EQ(box->edit()->text(), c.expected) << c.restriction << " " << c.keys.toStdString();
        page().clearPage();
    }
}

TEST_F(FieldTest, MinusOnlyAtTheStartOnceTheCaretIsMovedThere) {
    kx::kxField* box = build(1);
    type(box->edit(), "1.5");
    // The caret stands behind "1.5" here, so the minus is refused for its position; after Home the
    // same key is accepted.
    QTest::keyClick(box->edit(), Qt::Key_Minus);
    EXPECT_EQ(box->edit()->text(), "1.5");
    QTest::keyClick(box->edit(), Qt::Key_Home);
    QTest::keyClick(box->edit(), Qt::Key_Minus);
    EXPECT_EQ(box->edit()->text(), "-1.5");
    QTest::keyClick(box->edit(), Qt::Key_Home);
    QTest::keyClick(box->edit(), Qt::Key_Minus);
    EXPECT_EQ(box->edit()->text(), "-1.5") << "one minus only";
    // In the middle after moving the caret left.
    QTest::keyClick(box->edit(), Qt::Key_End);
    // Left puts the caret between the point and the 5 of "-1.5", so the 2 lands there and gives
    // "-1.25".
    QTest::keyClick(box->edit(), Qt::Key_Left);
    type(box->edit(), "2");
    EXPECT_EQ(box->edit()->text(), "-1.25");
    // The answer is stored as Windows-1252 text.
    page().clearPage();
    box = build(0);
    type(box->edit(), QString::fromUtf8("\u00a3"
                                        "5"));
    // Windows-1252 stores the pound sign as the single byte A3, where UTF-8 would need two. The
    // literal is split because a \x escape swallows all hex digits that follow, the 5 included.
    EXPECT_EQ(kx::getTagValue(box->answerRecord(), "userAnswer"), "\xA3"
                                                                  "5");
}

TEST_F(FieldTest, BackspaceIsTheOnlyDeletion) {
    kx::kxField* box = build(0);
    type(box->edit(), "abcd");
    QTest::keyClick(box->edit(), Qt::Key_Left);
    // Undo is in the list because it would take typed characters out again, just as cutting and
    // word deletion would.
    for (const auto& [key, mods] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Delete, Qt::NoModifier},
                                                                {Qt::Key_X, Qt::ControlModifier},
                                                                {Qt::Key_Z, Qt::ControlModifier},
                                                                {Qt::Key_K, Qt::ControlModifier},
                                                                {Qt::Key_Backspace, Qt::ControlModifier},
                                                                {Qt::Key_Delete, Qt::ControlModifier},
                                                                {Qt::Key_Delete, Qt::ShiftModifier}}) {
        // With everything selected, a deletion that got through would change the text visibly.
        // Selecting afresh in each pass keeps it independent of what the previous key did to the
        // selection.
        QTest::keyClick(box->edit(), Qt::Key_A, Qt::ControlModifier); // select all
        QTest::keyClick(box->edit(), key, mods);
        EXPECT_EQ(box->edit()->text(), "abcd") << key << " " << mods;
    }
    QTest::keyClick(box->edit(), Qt::Key_End);
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    EXPECT_EQ(box->edit()->text(), "abc");
    QTest::keyClick(box->edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    EXPECT_EQ(box->edit()->text(), "") << "Backspace takes a selection";
}

TEST_F(FieldTest, NothingCanBePastedOrDroppedIn) {
    kx::kxField* box = build(0);
    type(box->edit(), "ab");
    // Filtering the pasted characters one by one would still let the letters in, so an unchanged
    // "ab" shows that the paste as a whole is refused.
    QApplication::clipboard()->setText("<kxField>x</kxField>");
    QTest::keyClick(box->edit(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box->edit(), Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(box->edit(), Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(box->edit()->text(), "ab");

    EXPECT_FALSE(box->edit()->acceptDrops());
    // The drag and drop events keep a pointer to this object and do not own it, so it has to
    // outlive both.
    QMimeData data;
    data.setText("dropped");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->edit(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->edit(), &drop);
    EXPECT_EQ(box->edit()->text(), "ab");

    // The box's menu offers copying and selecting, never pasting.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                box->edit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box->edit(), &menuEvent);
    // This relies on the menu being a child of the edit box and on the event returning while the
    // menu is still open; a menu that blocked would hang the test here.
    QMenu* menu = box->edit()->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList offered;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) offered << action->text();
    EXPECT_FALSE(offered.join(' ').contains("Paste")) << offered.join(',').toStdString();
    EXPECT_FALSE(offered.join(' ').contains("Cut")) << offered.join(',').toStdString();
    EXPECT_TRUE(offered.join(' ').contains("Select All")) << offered.join(',').toStdString();
    menu->close();
}

TEST_F(FieldTest, MarksByRestrictionThroughTypedAnswers) {
    // The bounds are stored with the larger one first. Their order does not matter and both ends
    // count: 1 and 1.5 score, 0.99 and 1.51 do not.
    const std::string reversedRange =
        entry("useRange", "1") + entry("FieldAnswer1", "1.5") + entry("FieldAnswer2", "1");
    // Numbers are compared by value, so "2.50" matches 2.5 and "007" matches 7. Typed text is
    // trimmed, its runs of spaces are collapsed and case is ignored, so "  New   York " matches
    // "new york". The accepted answer is not collapsed in the same way: "new  york" with two
    // spaces cannot be met. A first answer of "-empty45646-" does not stop the second from
    // matching.
    const struct {
        int restriction;
        std::string answers;
        QString typed;
        int32_t score;
    } cases[] = {
        {1, reversedRange, "1.25", 200},
        {1, reversedRange, "1.5", 200},
        {1, reversedRange, "1", 200},
        {1, reversedRange, "1.51", 0},
        {1, reversedRange, "0.99", 0},
        {1, entry("FieldAnswer1", "2.5"), "2.50", 200},
        {2, entry("FieldAnswer1", "7"), "007", 200},
        {2, entry("useRange", "1") + entry("FieldAnswer1", "10") + entry("FieldAnswer2", "-10"), "-10", 200},
        {0, entry("FieldAnswer1", "-empty45646-") + entry("FieldAnswer2", "new york"), "  New   York ", 200},
        {0, entry("FieldAnswer1", "new  york"), "New York", 0},
        {0, entry("FieldAnswer1", "x"), "", 0},
    };
    for (const auto& c : cases) {
        kx::kxField* box = build(c.restriction, c.answers);
        type(box->edit(), c.typed);
        const kx::MarkSums sums = f.mark();
        EXPECT_EQ(sums.score, c.score) << c.answers << " typed " << c.typed.toStdString();
        EXPECT_EQ(sums.maximum, 200);
        // The minimum is 0 in every row, so a wrong answer earns nothing but costs nothing either.
        EXPECT_EQ(sums.minimum, 0);
        page().clearPage();
    }
}

TEST_F(FieldTest, IndicatorShowsAfterMarkingAndGoesWithTheNextAllowedKey) {
    kx::kxField* box = build(0, entry("FieldAnswer1", "Paris"));
    f.mark();
    EXPECT_FALSE(box->indicator()) << "an empty field shows none";
    type(box->edit(), "Rome");
    f.mark();
    ASSERT_TRUE(box->indicator());
    // Copies of a QPixmap share their cache key, so equal keys show that this is the fixture's own
    // cross and not merely a similar picture.
    EXPECT_EQ(box->indicator()->pixmap().cacheKey(), f.cross.cacheKey());
    EXPECT_EQ(box->indicator()->geometry(), QRect(100 + 120, 100 - 12, 18, 18));

    QTest::keyClick(box->edit(), Qt::Key_Less); // not allowed: nothing at all happens
    EXPECT_TRUE(box->indicator());
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(box->indicator());

    page().clearPage();
    box = build(1, entry("FieldAnswer1", "2.5"));
    type(box->edit(), "2.5");
    f.mark();
    ASSERT_TRUE(box->indicator());
    EXPECT_EQ(box->indicator()->pixmap().cacheKey(), f.tick.cacheKey());
    // A refused key can still clear the indicator. The point is a character that restriction 1
    // knows and refuses only at this place, while the less-than sign above is foreign to
    // restriction 0 and changes nothing.
    type(box->edit(), "."); // refused (second point), yet the indicator goes
    EXPECT_EQ(box->edit()->text(), "2.5");
    EXPECT_FALSE(box->indicator());
}

TEST_F(FieldTest, CheatShowsAnAcceptedAnswerAndOnlyItsReleaseRestores) {
    kx::kxField* box = build(0, entry("FieldAnswer1", "-empty45646-") + entry("FieldAnswer2", "Paris"));
    type(box->edit(), "Rome");
    box->cheatShow();
    EXPECT_EQ(box->edit()->text(), "Paris");
    // A second press must not take the shown "Paris" for the typed answer, or the release would
    // put back "Paris" instead of "Rome".
    box->cheatShow(); // held with the mouse and a key at once
    type(box->edit(), "x");
    EXPECT_EQ(box->edit()->text(), "Paris") << "no typing into the shown answer";
    EXPECT_EQ(kx::getTagValue(box->answerRecord(), "userAnswer"), "Rome") << "collected while cheating";
    EXPECT_EQ(f.mark().score, 0) << "marked while cheating: the typed answer";
    box->cheatHide();
    EXPECT_EQ(box->edit()->text(), "Rome");
    // A release without a press (the Help button's mouse-up) keeps the answer.
    box->cheatHide();
    EXPECT_EQ(box->edit()->text(), "Rome");

    page().clearPage();
    box =
        build(1, entry("useRange", "1") + entry("FieldAnswer1", "-empty45646-") + entry("FieldAnswer2", "3"));
    box->cheatShow();
    // An empty bound of a range is spelled out as "(nothing)", so the user still sees that the
    // answer is a range.
    EXPECT_EQ(box->edit()->text(), "(nothing) to 3");
    box->cheatHide();
    EXPECT_EQ(box->edit()->text(), "");
}

TEST_F(FieldTest, PageKeysTravelOnToTheWindow) {
    kx::kxField* box = build(0);
    struct KeySpy : QObject {
        std::vector<int> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            const int key = e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e)->key() : 0;
            // QTest sends a press of the Control key itself before Ctrl+Home, and that press would
            // otherwise turn up in the list.
            if (key && key != Qt::Key_Control) seen.push_back(key);
            return false;
        }
    } spy;
    // Qt passes a key press that a widget ignores on to its parent. A filter on the window
    // therefore sees the presses that nothing below it consumed.
    f.window.installEventFilter(&spy);
    QTest::keyClick(box->edit(), Qt::Key_PageDown);
    QTest::keyClick(box->edit(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box->edit(), Qt::Key_Left); // the box's own
    f.window.removeEventFilter(&spy);
    // Left is missing because the edit box used it. Ctrl+Home appears as plain Key_Home since the
    // spy records no modifiers.
    EXPECT_EQ(spy.seen, (std::vector<int>{Qt::Key_PageDown, Qt::Key_Home}));
}

// A page with every kind of answer as the demo bank draws them, marked, for a look.
TEST_F(FieldTest, PageWithButtonsAndFieldsRendersMarked) {
    const QString demoMedia = QStringLiteral(KX_FIXTURES_DIR "/../../demo/media/");
    f.host.folder = demoMedia.toStdString();
    auto plain = [](const std::string& name, int left, int top, const std::string& s) {
        return "<kxButton>" + entry("buttonType", "0") + entry("buttonLeft", std::to_string(left)) +
               entry("buttonTop", std::to_string(top)) + entry("s1", "check-normal.bmp") +
               entry("s2", "check-over.bmp") + entry("s3", "check-selected.bmp") + entry("userAnswer", "0") +
               entry("buttonMarkIfSelected", s) + entry("buttonMarkIfNotSelected", "0") +
               entry("ButtonName", name) + "</kxButton>";
    };
    // The arguments t and fl are the marks for choosing true and false; choosing neither is worth
    // 0.
    auto tf = [](const std::string& name, int top, const std::string& t, const std::string& fl) {
        std::string block = "<kxButton>" + entry("buttonType", "1") + entry("buttonLeft", "330") +
                            entry("buttonTop", std::to_string(top));
        for (int n = 1; n <= 7; ++n)
            block += entry("tf" + std::to_string(n), "tf" + std::to_string(n) + ".gif");
        return block + entry("userAnswer", "0") + entry("buttonMarkIfSelected", "0") +
               entry("buttonMarkIfTrueSelected", t) + entry("buttonMarkIfFalseSelected", fl) +
               entry("buttonMarkIfNoTFSelection", "0") + entry("ButtonName", name) + "</kxButton>";
    };
    const std::string file = "<tickFileAbs>tick.gif</tickFileAbs><crossFileAbs>cross.gif</crossFileAbs>" +
                             plain("a", 40, 40, "1") + plain("b", 40, 90, "0") + plain("c", 40, 140, "1") +
                             tf("t1", 40, "1", "0") + tf("t2", 100, "0", "1") +
                             field("w", 40, 220, 0, entry("FieldAnswer1", "Tokyo")) +
                             field("n", 40, 270, 1, entry("FieldAnswer1", "2.5")) +
                             field("e", 40, 320, 2, entry("FieldAnswer1", "7"));
    // loadMarkImages takes no argument and reads the current page, so the page must be set before
    // it is called.
    page().setCurrentPage(file);
    page().loadMarkImages();
    page().buildPage(file);
    ASSERT_FALSE(page().tickImage().isNull());
    f.click(f.onPage(f.button(0), 5));
    f.click(f.onPage(f.button(1), 5));
    // The same spot on both true/false buttons chooses true, which is worth 1 on t1 and 0 on t2.
    // Button 2, named c, is passed over on purpose.
    f.click(f.onPage(f.button(3), 5));
    f.click(f.onPage(f.button(4), 5));
    f.fieldAt(0)->edit()->setFocus();
    type(f.fieldAt(0)->edit(), "tokyo");
    type(f.fieldAt(1)->edit(), "2.4");
    f.fieldAt(2)->edit()->setFocus();
    type(f.fieldAt(2)->edit(), "7");
    const kx::MarkSums sums = page().markPage(false);
    // Right: a, t1, tokyo, 7; wrong: b (worth nothing), t2, 2.4; c left alone.
    EXPECT_EQ(sums.maximum, 100 + 0 + 100 + 100 + 100 + 200 + 200 + 200);
    EXPECT_EQ(sums.score, 100 + 100 + 200 + 200);
    const QImage image = f.grab();
    saveScreenshot(page().canvas(), QStringLiteral("answers-marked"));
    EXPECT_FALSE(image.isNull());
}

} // namespace
