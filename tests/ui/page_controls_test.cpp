// The control panel in the real main window: Cheat held with the mouse or a
// key and let go (also late, after the page changed), Mark twice, the phase
// rule of which controls work, page keys, the tab chain, the start of the
// test from the keyboard, and a page change while a message box waits.
#include "bank_testkit.h"
#include "layers_testkit.h"

#include "bank/banksource.h"
#include "layers/pageblocks.h"
#include "layers/ui/kxfeedback.h"
#include "shell/ui/controlpanel.h"
#include "support/accessevents.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

using namespace kxtest;

// Stand-ins that show a best answer while Cheat is held, as the real layers do.
class CheatButton : public StubButton {
public:
    using StubButton::StubButton;
    void show(int d) override {
        StubButton::show(d);
        if (control) control->setFocusPolicy(Qt::TabFocus);
    }
    void cheatShow() override { showingBest = true; }
    void applyAnswer() override {
        showingBest = false;
        StubButton::applyAnswer();
    }
    QWidget* focusTarget() const override { return control; }
    bool showingBest = false;
};

class CheatField : public StubField {
public:
    CheatField(std::string definition, kx::QuestionPage& page) : StubField(std::move(definition), page) {
        edit->setFocusPolicy(Qt::StrongFocus);
    }
    // The real field keeps the typed text aside and shows the first accepted answer.
    void cheatShow() override {
        saved = edit->text();
        edit->setText(QString::fromStdString(readText("FieldAnswer1")));
    }
    void cheatHide() override { edit->setText(saved); }
    QWidget* focusTarget() const override { return edit; }
    QString saved;
};

class CheatDrag : public StubDrag {
public:
    using StubDrag::StubDrag;
    void show() override {
        StubDrag::show();
        control->setFocusPolicy(Qt::TabFocus);
    }
    // Best target at BestLeft, BestTop; the real item reports it as selected.
    void cheatShow() override {
        moveTo(readInt("BestLeft", 0), readInt("BestTop", 0));
        page_.dragSelected(this);
    }
    void placeFromAnswer() override {
        moveTo(answer >= 0 ? 300 + 50 * answer : readInt("DragLeft", 0),
               answer >= 0 ? 200 : readInt("DragTop", 0));
        StubDrag::placeFromAnswer();
    }
    void forceDeselect() override {
        StubDrag::forceDeselect();
        moveTo(readInt("DragLeft", 0), readInt("DragTop", 0));
    }
    void mark(const QPixmap&, const QPixmap&, kx::MarkSums& sums) override {
        sums.maximum += 100;
        sums.score += answer == 0 ? 100 : 0;
    }
    QWidget* focusTarget() const override { return control; }
};

// A button that, in a finished test, answers a press with a message box and
// still uses itself once the box has closed.
class BoxButton : public CheatButton {
public:
    BoxButton(std::string definition, kx::QuestionPage& page, std::vector<BoxButton*>& alive)
        : CheatButton(std::move(definition), page), alive(alive) {
        static int made = 0;
        serial = ++made;
        alive.push_back(this);
    }
    ~BoxButton() override { std::erase(alive, this); }
    void show(int d) override {
        CheatButton::show(d);
        if (control && !connected) {
            connected = true;
            QObject::connect(control.data(), &QPushButton::pressed, [this] {
                kx::Dialogs::plain(nullptr, QStringLiteral("T83"));
                aliveAfterBox = std::find(alive.begin(), alive.end(), this) != alive.end();
                definition_ += " "; // touches the layer after the box
            });
        }
    }
    std::vector<BoxButton*>& alive;
    bool connected = false;
    bool aliveAfterBox = false;
    int serial = 0;
};

class CheatFactory : public StubFactory {
public:
    std::vector<BoxButton*> alive;
    bool boxButtons = false;
    std::unique_ptr<kx::ButtonLayer> makeButton(std::string d, kx::QuestionPage& p) override {
        if (boxButtons) return std::make_unique<BoxButton>(std::move(d), p, alive);
        return std::make_unique<CheatButton>(std::move(d), p);
    }
    std::unique_ptr<kx::FieldLayer> makeField(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<CheatField>(std::move(d), p);
    }
    std::unique_ptr<kx::DragLayer> makeDrag(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<CheatDrag>(std::move(d), p);
    }
};

std::string fieldBlock(const std::string& answer, int top = 300) {
    return "<kxField><FieldLeft>20</FieldLeft><FieldTop>" + std::to_string(top) +
           "</FieldTop><FieldWidth>100</FieldWidth><FieldHeight>22</FieldHeight><FieldAnswer1>Best</"
           "FieldAnswer1><userAnswer>" +
           answer + "</userAnswer></kxField>";
}

std::string dragBlock(int left, int answer) {
    return "<kxDrag><DragLeft>" + std::to_string(left) +
           "</DragLeft><DragTop>100</DragTop><DragWidth>40</DragWidth><DragHeight>20</DragHeight><BestLeft>" +
           std::to_string(left + 200) + "</BestLeft><BestTop>250</BestTop><userAnswer>" +
           std::to_string(answer) + "</userAnswer></kxDrag>";
}

const char* kAllowAll = "<allowMarking>1</allowMarking><allowCheating>1</allowCheating>";

class PanelTest : public BankFlowTest {
protected:
    CheatFactory* factory = nullptr;

    void startShownPlayer() {
        startPlayer();
        auto made = std::make_unique<CheatFactory>();
        factory = made.get();
        main->page().setLayerFactory(std::move(made));
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        activate();
    }

    // Keys go to the focus widget of the active window.
    void activate() {
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    void open(const std::string& settings, std::vector<std::string> questions,
              std::vector<std::string> preTest = {}) {
        main->loadBank(writeGoodBank("panel.kxb", settings, std::move(questions), std::move(preTest)));
        settle();
        activate();
    }

    CheatButton* button(int slot) const {
        return static_cast<CheatButton*>(main->page().buttonLayers()[slot].get());
    }
    CheatField* field(int slot) const {
        return static_cast<CheatField*>(main->page().fieldLayers()[slot].get());
    }
    CheatDrag* drag(int slot) const { return static_cast<CheatDrag*>(main->page().dragLayers()[slot].get()); }
    std::string stored(int page, const char* tag, int n = 0) const {
        std::string file = kx::getTagValue(main->test().questionFileList, kx::questionFileTag(page));
        for (int i = 0; i < n; ++i)
            file = kx::removeTagEntry(file, tag);
        return kx::getTagValue(kx::getTagValue(file, tag), "userAnswer");
    }
    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(target, k, mods);
        settle();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // The names of the controls outside the page that took the focus, as a
    // screen reader heard it move (a page change should not pass by them).
    QStringList panelFocusHeard(const AccessEvents& events) const {
        QStringList names;
        for (const auto& heard : events.all()) {
            auto* widget = qobject_cast<QWidget*>(heard.object.data());
            if (heard.type != QAccessible::Focus || !widget) continue;
            if (widget != main->page().canvas() && !main->page().canvas()->isAncestorOf(widget))
                names << heard.name;
        }
        return names;
    }
};

// A page answered with one of each kind; numSelections 1 with two drag items.
std::string answeredPage(const std::string& id) {
    return page(id, "<numSelections>1</numSelections>" + buttonBlock("b", 6, 20, 20, 1) + fieldBlock("mine") +
                        dragBlock(20, 0) + dragBlock(100, -1));
}

TEST_F(PanelTest, CheatHeldWithTheMouseShowsBestAnswersAndLettingGoRestoresEveryOne) {
    startShownPlayer();
    open(kAllowAll, {answeredPage("q0"), page("q1")});
    ASSERT_TRUE(main->CheatButton()->isVisible() && main->CheatButton()->isEnabled());
    ASSERT_EQ(drag(0)->control->pos(), QPoint(300, 200));

    QTest::mousePress(main->CheatButton(), Qt::LeftButton);
    EXPECT_TRUE(button(0)->showingBest);
    EXPECT_EQ(field(0)->edit->text(), "Best");
    EXPECT_EQ(drag(0)->control->pos(), QPoint(220, 250));
    EXPECT_EQ(drag(1)->control->pos(), QPoint(300, 250));
    // Two items on their best targets under a limit of one: neither answer is touched.
    EXPECT_EQ(drag(0)->answer, 0);

    QTest::mouseRelease(main->CheatButton(), Qt::LeftButton);
    EXPECT_FALSE(button(0)->showingBest);
    EXPECT_EQ(button(0)->answer, 1);
    EXPECT_EQ(field(0)->edit->text(), "mine");
    EXPECT_EQ(drag(0)->control->pos(), QPoint(300, 200));
    EXPECT_EQ(drag(1)->control->pos(), QPoint(100, 100));
    EXPECT_EQ(drag(0)->answer, 0);
    EXPECT_EQ(drag(1)->answer, -1);

    // Releasing again, or letting go over Help, changes nothing more.
    main->CheatButtonMouseUp();
    QTest::mouseClick(main->HelpButton(), Qt::LeftButton);
    EXPECT_EQ(field(0)->edit->text(), "mine");
    key(main, Qt::Key_PageDown);
    EXPECT_EQ(stored(0, "kxField"), "mine");
    EXPECT_EQ(stored(0, "kxDrag"), "0");
    EXPECT_EQ(stored(0, "kxButton"), "1");
}

TEST_F(PanelTest, LettingGoOverHelpEndsACheat) {
    startShownPlayer();
    open(kAllowAll, {answeredPage("q0")});
    main->CheatButtonMouseDown();
    ASSERT_EQ(field(0)->edit->text(), "Best");
    QTest::mouseClick(main->HelpButton(), Qt::LeftButton);
    EXPECT_EQ(field(0)->edit->text(), "mine");
    EXPECT_EQ(drag(0)->control->pos(), QPoint(300, 200));
}

TEST_F(PanelTest, ALateReleaseAfterThePageChangedTouchesNothing) {
    startShownPlayer();
    open(kAllowAll, {answeredPage("q0"), page("q1", fieldBlock("second"))});
    QTest::mousePress(main->CheatButton(), Qt::LeftButton);
    ASSERT_EQ(field(0)->edit->text(), "Best");

    // The page changes while Cheat is held: the candidate's answers are stored, not the shown ones.
    key(main, Qt::Key_PageDown);
    ASSERT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(stored(0, "kxField"), "mine");
    EXPECT_EQ(field(0)->edit->text(), "second");

    QTest::mouseRelease(main->CheatButton(), Qt::LeftButton);
    EXPECT_EQ(field(0)->edit->text(), "second") << "no cheat of this page to undo";
    key(main, Qt::Key_PageUp);
    EXPECT_EQ(field(0)->edit->text(), "mine");
    EXPECT_EQ(stored(1, "kxField"), "second");
}

TEST_F(PanelTest, CheatHeldWithSpaceLastsWhileTheKeyIsDownDespiteRepeats) {
    startShownPlayer();
    open(kAllowAll, {answeredPage("q0")});
    main->CheatButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), main->CheatButton());

    QTest::sendKeyEvent(QTest::KeyAction::Press, main->CheatButton(), Qt::Key_Space, ' ', {});
    EXPECT_EQ(field(0)->edit->text(), "Best");
    for (int i = 0; i < 5; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" "), true);
        QApplication::sendEvent(main->CheatButton(), &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), true);
        QApplication::sendEvent(main->CheatButton(), &press);
        EXPECT_EQ(field(0)->edit->text(), "Best") << "repeat " << i;
    }
    EXPECT_EQ(field(0)->saved, "mine") << "a repeat never saved the shown answer";
    QTest::sendKeyEvent(QTest::KeyAction::Release, main->CheatButton(), Qt::Key_Space, ' ', {});
    EXPECT_EQ(field(0)->edit->text(), "mine");
}

TEST_F(PanelTest, MarkWhileCheatIsHeldJudgesTheCandidatesAnswers) {
    startShownPlayer();
    open(kAllowAll, {page("q0", dragBlock(20, -1))});
    main->CheatButton()->setFocus(Qt::TabFocusReason);
    QTest::sendKeyEvent(QTest::KeyAction::Press, main->CheatButton(), Qt::Key_Space, ' ', {});
    ASSERT_EQ(drag(0)->control->pos(), QPoint(220, 250));
    QTest::mouseClick(main->MarkButton(), Qt::LeftButton);
    EXPECT_EQ(main->page().lastMarkSums().score, 0);
    EXPECT_EQ(drag(0)->control->pos(), QPoint(20, 100)) << "back home: the answer is none";
    QTest::sendKeyEvent(QTest::KeyAction::Release, main->CheatButton(), Qt::Key_Space, ' ', {});
    EXPECT_EQ(drag(0)->control->pos(), QPoint(20, 100));
}

TEST_F(PanelTest, MarkPressedTwiceQuicklyGivesTheSameSumsAndOnePanel) {
    startShownPlayer();
    const std::string panel =
        "<kxFeedback><id>7</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>400</"
        "FeedbackLeft><FeedbackWidth>80</FeedbackWidth></kxFeedback>" +
        textBlock("Well done", 6, 5, 5, 70, 20, "", "7");
    open(kAllowAll, {page("q0", buttonBlock("b", 6, 20, 20, 1) + dragBlock(20, 0) + panel)});
    QTest::mouseClick(main->MarkButton(), Qt::LeftButton);
    const kx::MarkSums first = main->page().lastMarkSums();
    EXPECT_EQ(first.maximum, 200);
    EXPECT_EQ(first.score, 200);
    QTest::mouseDClick(main->MarkButton(), Qt::LeftButton);
    QTest::mouseClick(main->MarkButton(), Qt::LeftButton);
    settle();
    const kx::MarkSums again = main->page().lastMarkSums();
    EXPECT_EQ(std::tie(again.minimum, again.maximum, again.score),
              std::tie(first.minimum, first.maximum, first.score));
    auto* shown = static_cast<StubFeedback*>(main->page().feedbackLayers()[0].get());
    ASSERT_TRUE(shown->panel);
    int panels = 0;
    for (QObject* child : main->page().canvas()->children())
        if (auto* frame = qobject_cast<QFrame*>(child); frame && frame->isVisible()) ++panels;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(stored(0, "kxButton"), "1") << "marking changes no answer";
}

// ---- the phase rule ----

struct PhaseCase {
    const char* name;
    const char* settings;
    int runState; // 0: the bank's own start (pre-test pages or the test)
    bool bankFound;
    bool preTest;
    bool finish, mark, cheat, slider, markShown, cheatShown;
};

const PhaseCase kPhases[] = {
    {"PreTest", "<allowMarking>1</allowMarking><allowCheating>1</allowCheating>", 0, true, true, false, false,
     false, true, true, true},
    {"Test", "<allowMarking>1</allowMarking><ShowAnswer>1</ShowAnswer>", 0, true, false, true, true, true,
     true, true, true},
    {"TestPreview", "<allowMarking>1</allowMarking><questionPreview>1</questionPreview>", 0, true, false,
     false, true, false, true, true, false},
    {"Exam", "<isExam>1</isExam><allowMarking>1</allowMarking><allowCheating>1</allowCheating>", 0, true,
     false, true, false, false, true, false, false},
    {"Finished", "<allowMarking>1</allowMarking>", 4, true, false, false, false, false, false, true, false},
    {"FinishedViewing", "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>", 4, true, false,
     false, false, false, true, false, false},
    {"ResultsBankFound", "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>", 5, true, false,
     false, false, false, true, false, false},
    {"ResultsBankMissing", "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>", 5, false, false,
     false, false, false, false, false, false},
};

class PhaseTest : public PanelTest, public testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, ControlsWorkOnlyInTheirPhase) {
    const PhaseCase& c = GetParam();
    startShownPlayer();
    open(c.settings, {page("q0"), page("q1")},
         c.preTest ? std::vector<std::string>{page("pre0")} : std::vector<std::string>{});
    if (c.runState) {
        main->setRunState(static_cast<kx::RunState>(c.runState));
        main->applyPanelPhase(c.bankFound);
    }
    EXPECT_EQ(main->FinishButton()->isEnabled(), c.finish);
    EXPECT_EQ(main->MarkButton()->isEnabled(), c.mark);
    EXPECT_EQ(main->CheatButton()->isEnabled(), c.cheat);
    EXPECT_EQ(main->questionSlider()->isEnabled(), c.slider);
    EXPECT_EQ(main->MarkButton()->isVisible(), c.markShown);
    EXPECT_EQ(main->CheatButton()->isVisible(), c.cheatShown);
    if (c.runState >= 4) {
        EXPECT_FALSE(main->AutoPlay()->isChecked());
        EXPECT_EQ(main->autoPlay(), 0);
        EXPECT_EQ(main->AutoPlay()->isEnabled(), true);
    }
    // A disabled Cheat shows nothing, even when called.
    if (!c.cheat) {
        main->CheatButtonMouseDown();
        EXPECT_FALSE(main->page().cheating());
    }
}

INSTANTIATE_TEST_SUITE_P(RunStates, PhaseTest, testing::ValuesIn(kPhases),
                         [](const testing::TestParamInfo<PhaseCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- keys ----

TEST_F(PanelTest, PageKeysMoveThroughTheSliderFromAnywhere) {
    startShownPlayer();
    open(kAllowAll, {page("q0", fieldBlock("")), page("q1", fieldBlock("")), page("q2"), page("q3")});
    QSignalSpy moved(main->questionSlider(), &QScrollBar::valueChanged);
    field(0)->edit->setFocus();
    ASSERT_EQ(focused(), field(0)->edit);
    typeInto(field(0)->edit, QStringLiteral("ab"));

    key(field(0)->edit, Qt::Key_PageDown);
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(stored(0, "kxField"), "ab");
    key(main, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(main->test().shownPage, 3);
    key(main, Qt::Key_PageDown);
    EXPECT_EQ(main->test().shownPage, 3) << "no page beyond the last";
    key(main, Qt::Key_PageUp);
    EXPECT_EQ(main->test().shownPage, 2);
    key(main, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(main->test().shownPage, 0);
    EXPECT_EQ(moved.count(), 4);

    // The slider itself is a tab stop and takes its own keys.
    main->questionSlider()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), main->questionSlider());
    saveScreenshot(main, QStringLiteral("panel_slider_focused"));
    key(main->questionSlider(), Qt::Key_Right);
    EXPECT_EQ(main->test().shownPage, 1);
    key(main->questionSlider(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(main->test().shownPage, 3);

    // No bank: the slider is disabled and the keys do nothing.
    main->questionSlider()->setEnabled(false);
    key(main, Qt::Key_PageUp);
    EXPECT_EQ(main->test().shownPage, 3);
}

// A new page is read from its first answer item: after the start and after
// every page change the focus is there, not on the first panel button. The
// slider's own keys keep it on the slider, so the next arrow pages on.
TEST_F(PanelTest, TheFocusGoesToTheNewPagesFirstAnswer) {
    startShownPlayer();
    main->loadBank(
        writeGoodBank("focus.kxb", kAllowAll,
                      {page("q0", textBlock("Which city is  the capital?", 5, 10, 10, 300, 20) +
                                      textBlock("A second text", 5, 10, 40, 300, 20) + fieldBlock("")),
                       page("q1", buttonBlock("b", 6, 20, 20, 1)), page("q2"), page("q3", fieldBlock(""))},
                      {page("pre0")}));
    settle();
    activate();
    ASSERT_TRUE(main->StartTestButton()->isVisible());
    EXPECT_EQ(focused(), main->StartTestButton()) << "a welcome page without items: its Start Test button";
    auto events = std::make_unique<AccessEvents>();
    key(main->StartTestButton(), Qt::Key_Return);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(focused(), field(0)->edit) << "after the start";
    EXPECT_EQ(panelFocusHeard(*events), QStringList()) << "the focus went straight to the question";

    // Page Down from an item and back: straight from item to item.
    events->clear();
    key(field(0)->edit, Qt::Key_PageDown);
    ASSERT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(focused(), button(0)->focusTarget());
    key(button(0)->focusTarget(), Qt::Key_PageUp);
    ASSERT_EQ(main->test().shownPage, 0);
    EXPECT_EQ(focused(), field(0)->edit);
    EXPECT_EQ(panelFocusHeard(*events), QStringList());
    events.reset();
    EXPECT_EQ(main->page().canvas()->accessibleName(), QStringLiteral("Which city is the capital?"))
        << "the page is named by its first text";

    main->HelpButton()->setFocus(Qt::TabFocusReason);
    key(main->HelpButton(), Qt::Key_PageDown);
    ASSERT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(focused(), button(0)->focusTarget()) << "after Page Down from the panel";
    EXPECT_TRUE(main->page().canvas()->accessibleName().isEmpty()) << "a page without text has no name";

    main->questionSlider()->setFocus(Qt::TabFocusReason);
    key(main->questionSlider(), Qt::Key_Right);
    ASSERT_EQ(main->test().shownPage, 2);
    EXPECT_EQ(focused(), main->questionSlider());
    key(main->questionSlider(), Qt::Key_Right);
    ASSERT_EQ(main->test().shownPage, 3);
    EXPECT_EQ(focused(), main->questionSlider()) << "the slider keeps it while it pages";

    // Mark keeps the focus on Mark: the page is the same.
    main->MarkButton()->setFocus(Qt::TabFocusReason);
    key(main->MarkButton(), Qt::Key_Space);
    EXPECT_EQ(focused(), main->MarkButton());
}

TEST_F(PanelTest, TheSliderIsReadAsTheQuestionNumberOfTheCount) {
    languageExtras =
        "Texts PanelQuestionSlider Question page\r\nTexts PanelQuestionSliderValue Question %1 of %2\r\n";
    startShownPlayer();
    open(kAllowAll, {page("q0"), page("q1"), page("q2")});
    const auto said = [this] {
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(main->questionSlider());
        return slider ? slider->text(QAccessible::Value).toStdString() : std::string();
    };
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(main->questionSlider());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Question page");
    EXPECT_EQ(said(), "Question 1 of 3");
    key(main, Qt::Key_PageDown);
    key(main, Qt::Key_PageDown);
    EXPECT_EQ(said(), "Question 3 of 3");
    auto* value = slider->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->maximumValue().toInt(), 2);
    value->setCurrentValue(1); // a screen reader may set it too
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(said(), "Question 2 of 3");
}

TEST_F(PanelTest, TabVisitsTheAnswerItemsInFileOrderThenThePanel) {
    startShownPlayer();
    // File order: field, button, drag, button, field.
    const std::string question =
        page("q0", fieldBlock("", 300) + buttonBlock("b0", 6, 20, 20) + dragBlock(60, -1) +
                       buttonBlock("b1", 6, 60, 20) + fieldBlock("", 340));
    open(kAllowAll, {question});
    main->page().canvas()->setFocus();
    const std::vector<QWidget*> expected = {field(0)->edit,     button(0)->control,     drag(0)->control,
                                            button(1)->control, field(1)->edit,         main->HelpButton(),
                                            main->AutoPlay(),   main->questionSlider(), main->CheatButton(),
                                            main->MarkButton(), main->FinishButton(),   field(0)->edit};
    field(0)->edit->setFocus(Qt::TabFocusReason);
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), expected[i]) << "step " << i;
    }
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), main->FinishButton());

    // Space ticks Auto Play off and presses the focused panel buttons.
    main->AutoPlay()->setFocus(Qt::TabFocusReason);
    key(main->AutoPlay(), Qt::Key_Space);
    EXPECT_EQ(main->autoPlay(), 0);
    main->MarkButton()->setFocus(Qt::TabFocusReason);
    QSignalSpy marked(main->MarkButton(), &QPushButton::clicked);
    key(main->MarkButton(), Qt::Key_Space);
    EXPECT_EQ(marked.count(), 1);
    main->FinishButton()->setFocus(Qt::TabFocusReason);
    QSignalSpy finished(main->FinishButton(), &QPushButton::clicked);
    key(main->FinishButton(), Qt::Key_Space);
    EXPECT_EQ(finished.count(), 1);
    saveScreenshot(main, QStringLiteral("panel_finish_focused"));
}

TEST_F(PanelTest, ThePanelControlsHaveAccessibleNames) {
    startShownPlayer();
    ASSERT_TRUE(kxtest::packShippedLanguage(main->programFolder(), "English (UK)"));
    main->loadLanguageFile();
    open(kAllowAll, {page("q0")});
    for (QWidget* control :
         {static_cast<QWidget*>(main->HelpButton()), static_cast<QWidget*>(main->AutoPlay()),
          static_cast<QWidget*>(main->questionSlider()), static_cast<QWidget*>(main->CheatButton()),
          static_cast<QWidget*>(main->MarkButton()), static_cast<QWidget*>(main->FinishButton())}) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(access);
        EXPECT_FALSE(access->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main->questionSlider())->text(QAccessible::Name),
              "Question page");
}

// The focus ring of a start picture lies outside the picture, so its own dark
// border cannot hide it, and stands out from the page whatever its colour.
TEST_F(PanelTest, TheStartPicturesFocusRingStandsOutFromThePage) {
    startShownPlayer();
    QImage framed(40, 30, QImage::Format_RGB32);
    framed.fill(QColor(20, 30, 60));
    const fs::path gif = root / "media-src" / "framed.gif";
    fs::create_directories(gif.parent_path());
    ASSERT_TRUE(writeGif(gif.string(), framed));
    auto contrast = [](QColor a, QColor b) {
        auto lum = [](QColor c) {
            auto ch = [](int v) {
                const double x = v / 255.0;
                return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
        };
        const double la = lum(a), lb = lum(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const char* colour : {"clWhite", "clBlack", "clGray", "clNavy"}) {
        const std::string welcome =
            pictureBlock("framed.gif", 6, 300, 200, 40, 30, 0, "<PictureName>StartTest</PictureName>") +
            "<bgColour>" + colour + "</bgColour><pageId>pre0</pageId>";
        kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
        main->loadBank(writeGoodBank(std::string("ring-") + colour + ".kxb", "", {page("q0")}, {welcome},
                                     {{"framed.gif", gif}}));
        settle();
        activate();
        QWidget* picture = main->page().pictureLayers()[0]->picture();
        QWidget* canvas = main->page().canvas();
        const QColor pageColour = main->page().canvas()->pageColour();
        const QRect box = picture->geometry();
        // The ring's outer line, next to the page.
        const std::vector<QPoint> outside = {{box.left() - 3, box.center().y()},
                                             {box.right() + 3, box.center().y()},
                                             {box.center().x(), box.top() - 3},
                                             {box.center().x(), box.bottom() + 3}};
        picture->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(focused(), picture) << colour;
        QImage shot = canvas->grab().toImage();
        for (const QPoint& at : outside)
            EXPECT_GE(contrast(shot.pixelColor(at), pageColour), 3.0)
                << colour << " at " << at.x() << "," << at.y();
        if (std::string(colour) == "clNavy") saveScreenshot(main, QStringLiteral("panel_start_ring_navy"));

        main->HelpButton()->setFocus(Qt::TabFocusReason);
        settle();
        shot = canvas->grab().toImage();
        for (const QPoint& at : outside)
            EXPECT_EQ(shot.pixelColor(at), pageColour) << colour << ": the ring goes with the focus";
    }
}

TEST_F(PanelTest, TheStartPictureAndTheStartButtonAnswerTheKeyboard) {
    startShownPlayer();
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const fs::path gif = root / "media-src" / "go.gif";
    fs::create_directories(gif.parent_path());
    ASSERT_TRUE(writeGif(gif.string(), red));
    const std::string welcome =
        page("pre0", pictureBlock("go.gif", 6, 300, 200, 40, 30, 0, "<PictureName>StartTest</PictureName>"));
    main->loadBank(writeGoodBank("start.kxb", "", {page("q0")}, {welcome}, {{"go.gif", gif}}));
    settle();
    activate();
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    QWidget* picture = main->page().pictureLayers()[0]->picture();
    main->HelpButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), picture) << "the picture comes before the panel";
    saveScreenshot(main, QStringLiteral("panel_start_picture_focused"));
    {
        AccessEvents events;
        QTest::keyClick(picture, Qt::Key_Space);
        QTRY_COMPARE(int(main->test().runState), int(kx::stateTest));
        settle();
        EXPECT_EQ(panelFocusHeard(events), QStringList()) << "the picture left the focus quietly";
    }

    // The Start Test button of a last pre-test page without the picture: Enter.
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    main->loadBank(writeGoodBank("button.kxb", "", {page("q0")}, {page("pre0")}));
    settle();
    activate();
    ASSERT_TRUE(main->StartTestButton()->isVisible());
    main->HelpButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    ASSERT_EQ(focused(), main->StartTestButton());
    QTest::keyClick(main->StartTestButton(), Qt::Key_Return);
    settle();
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

// ---- a page change while a message box waits ----

TEST_F(PanelTest, ThePageChangingWhileABoxWaitsLeavesTheAskingLayerAlive) {
    startShownPlayer();
    factory->boxButtons = true;
    open(kAllowAll, {page("q0", buttonBlock("b", 6, 20, 20, 1) + fieldBlock("typed")), page("q1")});
    main->setRunState(kx::stateFinished);
    main->applyPanelPhase(true);
    main->questionSlider()->setEnabled(true);
    ASSERT_EQ(factory->alive.size(), 1u);
    auto* asking = static_cast<BoxButton*>(button(0));
    const int askingSerial = asking->serial;

    kx::Dialogs::setWhileOpen([this] { main->questionSlider()->setValue(1); });
    QTest::mousePress(asking->control, Qt::LeftButton);
    EXPECT_EQ(main->test().shownPage, 1) << "the page changed while the box waited";
    EXPECT_TRUE(asking->aliveAfterBox);
    // With the box closed, the next page change lets the old layer go.
    main->questionSlider()->setValue(0);
    EXPECT_EQ(factory->alive.size(), 1u);
    EXPECT_NE(factory->alive.front()->serial, askingSerial) << "only the new page's button is left";
}

TEST_F(PanelTest, AnswersOfAPageLeftWhileABoxWaitsAreStored) {
    startShownPlayer();
    open(kAllowAll, {page("q0", fieldBlock("")), page("q1")});
    typeInto(field(0)->edit, QStringLiteral("late"));
    kx::Dialogs::setWhileOpen([this] { main->questionSlider()->setValue(1); });
    kx::Dialogs::plain(main, QStringLiteral("T83"));
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(stored(0, "kxField"), "late");
}

// ---- the demo bank with the real layers, keyboard only ----

TEST_F(PanelTest, TheDemoBankFromTheKeyboard) {
    startPlayer();
    ASSERT_TRUE(kxtest::packShippedLanguage(main->programFolder(), "English (UK)"));
    main->loadLanguageFile();
    const fs::path bank = root / "Demo.kxb";
    const kx::BankSource source = kxtest::packDemoBank(bank);
    ASSERT_TRUE(source.content) << source.error;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->loadBank(bank);
    settle();
    activate();
    ASSERT_EQ(main->test().runState, kx::statePreTest);

    // The welcome page's start picture, reached backwards from Help and pressed with Enter.
    main->HelpButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    ASSERT_TRUE(focused());
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_COMPARE(int(main->test().runState), int(kx::stateTest));

    // The feedback page, one before the last: primes by Tab and Space, then Mark with Space.
    key(main, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(main->test().shownPage, main->test().lastQuestion);
    key(main, Qt::Key_PageUp);
    const int primesPage = main->test().lastQuestion - 1;
    ASSERT_EQ(main->test().shownPage, primesPage);
    const auto& buttons = main->page().buttonLayers();
    ASSERT_TRUE(buttons[0] && buttons[2]);
    buttons[0]->focusTarget()->setFocus(Qt::TabFocusReason);
    key(focused(), Qt::Key_Space); // 2
    key(focused(), Qt::Key_Tab);
    key(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), buttons[2]->focusTarget());
    key(focused(), Qt::Key_Space); // 5
    main->MarkButton()->setFocus(Qt::TabFocusReason);
    key(main->MarkButton(), Qt::Key_Space);
    const kx::MarkSums sums = main->page().lastMarkSums();
    EXPECT_EQ(sums.score, 200);
    EXPECT_EQ(sums.maximum, 300);
    std::vector<std::string> shown;
    for (const auto& layer : main->page().feedbackLayers()) {
        auto* panel = dynamic_cast<kx::kxFeedback*>(layer.get());
        if (panel && panel->panel() && panel->panel()->isVisible()) shown.push_back(panel->id());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"some", "always"})) << "range and always, all matches shown";
    saveScreenshot(main, QStringLiteral("panel_demo_primes_marked"));

    // Cheat held with Space shows the third prime; letting go restores the two chosen.
    main->CheatButton()->setFocus(Qt::TabFocusReason);
    QTest::sendKeyEvent(QTest::KeyAction::Press, main->CheatButton(), Qt::Key_Space, ' ', {});
    settle();
    saveScreenshot(main, QStringLiteral("panel_demo_primes_cheat"));
    QTest::sendKeyEvent(QTest::KeyAction::Release, main->CheatButton(), Qt::Key_Space, ' ', {});
    settle();
    key(main, Qt::Key_PageUp);
    const std::string stored =
        kx::getTagValue(main->test().questionFileList, kx::questionFileTag(primesPage));
    int selected = 0;
    std::string rest = stored;
    for (std::string block; !(block = kx::getTagValue(rest, "kxButton")).empty();
         rest = kx::removeTagEntry(rest, "kxButton"))
        selected += kx::getTagValue(block, "userAnswer") == "1";
    EXPECT_EQ(selected, 2) << "cheating chose nothing";
}

} // namespace
