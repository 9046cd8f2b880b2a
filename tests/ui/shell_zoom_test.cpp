// The page's zoom in the real main window: every kind of answer item answered
// by mouse on a zoomed page gives the answers and marks it gives at actual
// size; the zoom is remembered, its menu items stop at the ends, a page
// zoomed while answered keeps its answers, and the window stops growing at
// the desktop's edge while the page scrolls.
#include "mainform_answers_testkit.h"

#include "layers/pagescale.h"
#include "shell/ui/settings.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace {

using namespace kxtest;

// A plain drag card (60 x 24) with two places: Paris (mark 1) and Rome (mark 0).
std::string card(int left, int top) {
    return lyonCard(left, top, 300, 450);
}

// Centres of the Paris and Rome places, in page pixels.
const QPoint kParis(340, 65);
const QPoint kRome(490, 65);

// Every kind of answer item on one page: a plain button at (50, 50), a
// true/false button at (50, 120), a field at (50, 200) and a card at (300, 220).
std::string answerPage(const std::string& id) {
    return page(id, textBlock("Which are right?", 6, 50, 10, 400, 30) + plainButton("p", 50, 50) +
                        trueFalseButton("t", 50, 120) + field("f", 50, 200, 1, entry("FieldAnswer1", "2.5")) +
                        card(300, 220));
}

struct Answered {
    std::string stored; // the page as the list keeps it after a page change
    kx::MarkSums marks;
};

class ZoomTest : public MainFormAnswerTest {
protected:
    void SetUp() override {
        MainFormAnswerTest::SetUp();
        // Every window of the test reads and writes this file, never the user's.
        kx::Settings::setFileOverride(QString::fromStdString((root / "settings.ini").string()));
    }
    void TearDown() override {
        MainFormAnswerTest::TearDown();
        kx::Settings::setFileOverride({});
    }

    // A new player window whose settings say zoom percent, on the answer bank.
    void openAtZoom(int percent, const std::string& settings = "") {
        kx::Settings::writeInt(QStringLiteral("PageZoom"), percent);
        startPlayer();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        main->activateWindow();
        QApplication::setActiveWindow(main);
        main->loadBank(writeGoodBank("zoom.kxb", settings, {answerPage("q0"), page("q1")}, {}, pictures()));
        waitForGlides();
        ASSERT_EQ(main->test().runState, kx::stateTest);
        ASSERT_EQ(main->pageZoom(), percent);
    }

    QAction* menuItem(const char* name) const { return main->findChild<QAction*>(QString::fromLatin1(name)); }
    const kx::PageScale& scale() const { return main->page().scale(); }

    // Where page pixel at shows in the window, as the bank's place times the zoom.
    QPoint inWindow(QPoint at) const {
        const QPoint screen(scale().toScreen(at.x()), scale().toScreen(at.y()));
        return main->page().canvas()->mapTo(main, screen);
    }
    // Mouse input as the window delivers it: the control under the point
    // gets the press and keeps the pointer until the release.
    QWidget* under(QPoint page) const { return main->childAt(inWindow(page)); }
    QPoint on(QWidget* control, QPoint page) const { return control->mapFrom(main, inWindow(page)); }
    void press(QPoint page) {
        grabbed_ = under(page);
        ASSERT_TRUE(grabbed_) << "nothing at " << page.x() << "," << page.y();
        QTest::mousePress(grabbed_, Qt::LeftButton, {}, on(grabbed_, page));
    }
    void move(QPoint page) { QTest::mouseMove(grabbed_, on(grabbed_, page)); }
    void release(QPoint page) { QTest::mouseRelease(grabbed_, Qt::LeftButton, {}, on(grabbed_, page)); }
    // Scrolls the page (when it scrolls) just enough to show page pixel at.
    void bringIntoView(QPoint at) {
        auto* scroller = main->findChild<QScrollArea*>(QStringLiteral("pageScroller"));
        ASSERT_TRUE(scroller);
        scroller->ensureVisible(scale().toScreen(at.x()), scale().toScreen(at.y()), 60, 60);
        settle();
    }
    void click(QPoint page) {
        bringIntoView(page);
        press(page);
        release(page);
        settle();
    }
    void drag(QPoint from, QPoint to) {
        bringIntoView(from);
        bringIntoView(to);
        press(from);
        move(from + QPoint(5, 5));
        move(to);
        release(to);
        waitForGlides();
    }
    void waitForGlides() {
        settle();
        EXPECT_TRUE(waitUntilNoCardGlides(main->page()));
    }

    // The candidate's round by mouse: the plain button chosen, "true" on the
    // true/false button, 2.5 typed into the field and the card onto Rome,
    // then onto Paris.
    void answerByMouse() {
        click({60, 60});
        click({80, 130}); // the left half (below 100 page pixels, not below 100 screen pixels): true
        bringIntoView({100, 210});
        ASSERT_EQ(under({100, 210}), fieldAt(0)->edit());
        click({100, 210});
        QTest::keyClicks(fieldAt(0)->edit(), "2.5");
        drag({310, 230}, kRome);
        EXPECT_EQ(item(0)->answer(), 1) << "dropped on Rome";
        drag(kRome, kParis);
    }

    Answered answersAndMarks() {
        Answered result;
        result.marks = main->page().markPage(false);
        main->questionSlider()->setValue(1);
        settle();
        result.stored = kx::getTagValue(main->test().questionFileList, "questionFile0");
        return result;
    }

private:
    QWidget* grabbed_ = nullptr;
};

TEST_F(ZoomTest, EveryAnswerItemAnsweredByMouseOnAZoomedPageStoresAndMarksAsAtActualSize) {
    openAtZoom(100);
    answerByMouse();
    EXPECT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(button(1)->answer(), 1);
    EXPECT_EQ(fieldAt(0)->edit()->text(), "2.5");
    EXPECT_EQ(item(0)->answer(), 0);
    const Answered actual = answersAndMarks();
    ASSERT_NE(actual.stored.find("<userAnswer>2.5</userAnswer>"), std::string::npos) << actual.stored;

    // 125 % and 175 % round half pixels; 200 % and 300 % are whole.
    for (const int percent : {200, 125, 175, 300}) {
        SCOPED_TRACE(percent);
        openAtZoom(percent);
        // The controls are where and as large as the bank says times the zoom.
        EXPECT_EQ(button(1)->picture(1)->geometry(), QRect(scale().toScreen(50), scale().toScreen(120),
                                                           scale().toScreen(200), scale().toScreen(40)));
        EXPECT_EQ(item(0)->control()->size(), QSize(scale().toScreen(60), scale().toScreen(24)));
        answerByMouse();
        EXPECT_EQ(button(0)->answer(), 1);
        EXPECT_EQ(button(1)->answer(), 1);
        EXPECT_EQ(fieldAt(0)->edit()->text(), "2.5");
        EXPECT_EQ(item(0)->answer(), 0);
        // The card sits on the centre of Paris, in page pixels and on screen.
        EXPECT_EQ(item(0)->controlRect(), QRect(310, 53, 60, 24));
        EXPECT_EQ(item(0)->control()->pos(), QPoint(scale().toScreen(310), scale().toScreen(53)));
        const Answered zoomed = answersAndMarks();
        EXPECT_EQ(zoomed.stored, actual.stored);
        EXPECT_EQ(zoomed.marks.score, actual.marks.score);
        EXPECT_EQ(zoomed.marks.minimum, actual.marks.minimum);
        EXPECT_EQ(zoomed.marks.maximum, actual.marks.maximum);
    }
}

TEST_F(ZoomTest, TheZoomIsRememberedByTheNextWindow) {
    openAtZoom(100);
    menuItem("ZoomIn1")->trigger();
    menuItem("ZoomIn1")->trigger();
    EXPECT_EQ(main->pageZoom(), 150);
    EXPECT_EQ(kx::Settings::readInt(QStringLiteral("PageZoom")), 150);

    startPlayer();
    EXPECT_EQ(main->pageZoom(), 150);
    // The empty window's page, 632 x 407, at one and a half times (610.5 rounds up).
    EXPECT_EQ(main->page().canvas()->size(), QSize(948, 611));
}

TEST_F(ZoomTest, ZoomItemsStepThroughTheZoomsAndStopAtTheEnds) {
    openAtZoom(100);
    QAction* in = menuItem("ZoomIn1");
    QAction* out = menuItem("ZoomOut1");
    QAction* actual = menuItem("ActualSize1");
    ASSERT_TRUE(in && out && actual);
    EXPECT_TRUE(in->isEnabled());
    EXPECT_FALSE(out->isEnabled()) << "nothing below actual size";

    std::vector<int> seen;
    while (in->isEnabled()) {
        in->trigger();
        seen.push_back(main->pageZoom());
    }
    EXPECT_EQ(seen, (std::vector<int>{125, 150, 175, 200, 250, 300}));
    EXPECT_TRUE(out->isEnabled());
    out->trigger();
    EXPECT_EQ(main->pageZoom(), 250);
    EXPECT_TRUE(in->isEnabled());
    actual->trigger();
    EXPECT_EQ(main->pageZoom(), 100);
    EXPECT_FALSE(out->isEnabled());

    // The keys: Ctrl+Plus and Ctrl+= zoom in, Ctrl+Minus out, Ctrl+0 back.
    struct Key {
        QKeySequence keys;
        int zoom;
    };
    for (const Key& key :
         {Key{QKeySequence(Qt::CTRL | Qt::Key_Equal), 125}, Key{QKeySequence(Qt::CTRL | Qt::Key_Plus), 150},
          Key{QKeySequence(Qt::CTRL | Qt::Key_Minus), 125}, Key{QKeySequence(Qt::CTRL | Qt::Key_0), 100}}) {
        EXPECT_TRUE(in->shortcuts().contains(key.keys) || out->shortcuts().contains(key.keys) ||
                    actual->shortcuts().contains(key.keys))
            << key.keys.toString().toStdString();
        QTest::keySequence(main, key.keys);
        settle();
        EXPECT_EQ(main->pageZoom(), key.zoom) << key.keys.toString().toStdString();
    }
}

TEST_F(ZoomTest, ZoomingAnAnsweredPageKeepsItsAnswersAndPlacesThemAtTheNewSize) {
    openAtZoom(100);
    answerByMouse();
    menuItem("ZoomIn1")->trigger();
    menuItem("ZoomIn1")->trigger();
    menuItem("ZoomIn1")->trigger();
    menuItem("ZoomIn1")->trigger();
    waitForGlides();
    ASSERT_EQ(main->pageZoom(), 200);
    ASSERT_EQ(main->test().shownPage, 0);
    ASSERT_TRUE(button(0) && button(1) && fieldAt(0) && item(0));
    EXPECT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(button(1)->answer(), 1);
    EXPECT_EQ(fieldAt(0)->edit()->text(), "2.5");
    EXPECT_EQ(item(0)->answer(), 0);
    EXPECT_EQ(item(0)->control()->pos(), QPoint(620, 106)) << "Paris's centre at twice the size";
    EXPECT_EQ(button(0)->picture(1)->geometry(), QRect(100, 100, 80, 60));
    EXPECT_EQ(fieldAt(0)->edit()->geometry(), QRect(100, 400, 240, 48));

    // At 200 % a second click on the plain button takes the choice back.
    click({60, 60});
    EXPECT_EQ(button(0)->answer(), 0);
    menuItem("ActualSize1")->trigger();
    waitForGlides();
    EXPECT_EQ(button(0)->answer(), 0);
    EXPECT_EQ(button(1)->answer(), 1);
    EXPECT_EQ(item(0)->control()->pos(), QPoint(310, 53));
    const std::string stored = answersAndMarks().stored;
    EXPECT_NE(stored.find("<userAnswer>2.5</userAnswer>"), std::string::npos) << stored;
}

TEST_F(ZoomTest, TheWindowStopsAtTheDesktopAndThePageScrolls) {
    kx::setDesktopSizeOverride(QSize(1280, 1024));
    openAtZoom(300);
    const QSize frame = main->frameGeometry().size();
    EXPECT_LE(frame.width(), 1280);
    EXPECT_LE(frame.height(), 1024);
    // The page is three times the bank's 800 x 573, the panel as it was.
    EXPECT_EQ(main->page().canvas()->size(), QSize(2400, 1719));
    EXPECT_EQ(main->ControlPanel()->height(), kx::kControlPanelHeight);
    // The panel's buttons keep to its right edge (7 pixels in), unscaled.
    EXPECT_EQ(main->FinishButton()->x() + 50 + 7, main->clientSize().width());
    EXPECT_EQ(main->FinishButton()->size(), QSize(50, 24));
    auto* scroller = main->findChild<QScrollArea*>(QStringLiteral("pageScroller"));
    ASSERT_TRUE(scroller);
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);

    // Scrolled along, the mouse still carries the card where it shows.
    scroller->horizontalScrollBar()->setValue(800);
    settle();
    drag({310, 230}, kRome);
    EXPECT_EQ(item(0)->answer(), 1);
    saveScreenshot(main, QStringLiteral("zoom_300_scrolled"));

    // Back at actual size the window is the bank's size again.
    menuItem("ActualSize1")->trigger();
    EXPECT_EQ(main->clientSize(), QSize(800, 600));
    EXPECT_EQ(main->FinishButton()->x(), 800 - 50 - 7) << "Finish follows the panel's right edge";
    EXPECT_EQ(main->page().canvas()->size(), QSize(800, 573));
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ZoomTest, AfterTheFinishTheReportFillsTheZoomedPageAreaAndReviewedPagesStayFixed) {
    openAtZoom(100, "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
                    "<ResultsSummaryPriority>1</ResultsSummaryPriority>"
                    "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>");
    answerByMouse();
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    main->FinishButtonClick();
    settle();
    clearShown();
    ASSERT_TRUE(kx::isFinished(main->test().runState));
    // The summary comes first with these settings.
    QWidget* report = main->summaryReport();
    ASSERT_TRUE(report && report->isVisible());
    const std::string list = main->test().questionFileList;

    menuItem("ZoomIn1")->trigger();
    menuItem("ZoomIn1")->trigger();
    EXPECT_EQ(main->pageZoom(), 150);
    EXPECT_TRUE(report->isVisible()) << "no page is built over the report";
    EXPECT_EQ(report->geometry(), main->pageArea()->rect());
    EXPECT_EQ(main->pageArea()->width(), 1200);
    EXPECT_EQ(main->test().questionFileList, list) << "zooming writes nothing into a finished test";

    // The answered page, reviewed and zoomed, shows the same fixed answers.
    main->questionSlider()->setValue(1);
    waitForGlides();
    ASSERT_EQ(kx::getTagValue(main->test().currentPage, "pageId"), "q0");
    menuItem("ZoomIn1")->trigger();
    waitForGlides();
    EXPECT_FALSE(report->isVisible());
    ASSERT_TRUE(button(0) && button(1) && item(0));
    EXPECT_EQ(button(0)->answer(), 1);
    EXPECT_EQ(button(1)->answer(), 1);
    EXPECT_EQ(item(0)->answer(), 0);
    EXPECT_EQ(item(0)->control()->pos(),
              QPoint(kx::PageScale(175).toScreen(310), kx::PageScale(175).toScreen(53)));
    EXPECT_EQ(main->test().questionFileList, list);
}

} // namespace
