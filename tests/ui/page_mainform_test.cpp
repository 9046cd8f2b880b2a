// The question page inside the real main window: pages of an opened bank on
// the page area, the start of the test from the last pre-test page, the
// slider, answers kept in the page list, subtitles, the hover reset, Mark,
// and the demo bank page by page.
#include "bank_testkit.h"
#include "layers_testkit.h"

#include "bank/banksource.h"
#include "layers/ui/picturebox.h"
#include "shell/ui/settings.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace kxtest;

// QRgb is laid out as 0xAARRGGBB. The alpha byte must be FF for these constants to equal the
// pixels read back from an opaque grab.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

class MainFormPageTest : public BankFlowTest {
protected:
    // The player shown on screen, with stand-ins for the answer layers whose
    // real classes come later.
    void startShownPlayer() {
        startPlayer();
        // This has to come before a bank is loaded: button() and MarkTest cast the page's layers
        // to the stub types without a check.
        main->page().setLayerFactory(std::make_unique<StubFactory>());
        main->show();
        // A failed ASSERT returns from this helper alone; the calling test records the failure but
        // runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    // Writes a one-colour GIF below the test's root and returns the name used inside the bank
    // together with the path of the source file. A single colour means that one sampled pixel is
    // enough to tell which picture is on screen.
    kx::BankMedia gif(const std::string& name, QRgb colour, int w = 40, int h = 30) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path path = root / "media-src" / name;
        fs::create_directories(path.parent_path());
        // EXPECT is used because ASSERT needs a function returning void.
        EXPECT_TRUE(writeGif(path.string(), image));
        return {name, path};
    }

    kx::PageCanvas* canvas() const { return main->page().canvas(); }

    // Labels of the page's text layers that are on screen, top to bottom.
    std::vector<std::string> shownTexts() const {
        // Empty slots and layers without a label are skipped. isVisible() is also false while a
        // parent is hidden, so the list stays empty until the window has been shown.
        std::vector<std::string> texts;
        for (const auto& layer : main->page().textLayers())
            if (layer && layer->label() && layer->label()->isVisible())
                texts.push_back(layer->label()->text().toStdString());
        return texts;
    }

    std::string shownPageId() const { return kx::getTagValue(main->test().currentPage, "pageId"); }

    // The slider moved by its right arrow, as the candidate moves it.
    void sliderStep(bool forward) {
        QScrollBar* slider = main->questionSlider();
        const int x = forward ? slider->width() - 4 : 4;
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        settle();
    }

    // The grab renders the page area with its child widgets, so the pixel is what ends up on top
    // at that point, in page area coordinates.
    QRgb pixelOnPage(QPoint at) const { return main->pageArea()->grab().toImage().pixel(at); }

    // The result is null for an empty slot, which the tests assert before using it. The cast holds
    // only with the stub factory set by startShownPlayer().
    StubButton* button(int slot) const {
        return static_cast<StubButton*>(main->page().buttonLayers()[slot].get());
    }
};

TEST_F(MainFormPageTest, APreTestPageShowsItsLayersOnThePageArea) {
    startShownPlayer();
    // Picture and shape sit apart on a yellow page so that three sampled points can tell them from
    // each other and from the background.
    const std::string welcome =
        page("pre0", "<bgColour>clYellow</bgColour>" + pictureBlock("red.gif", 6, 100, 50, 40, 30) +
                         shapeBlock(6, 300, 50, 60, 40,
                                    "<ShapeColor>clBlue</ShapeColor>"
                                    "<ShapeStyle>0</ShapeStyle>") +
                         textBlock("Welcome", 6, 20, 150, 300, 30));
    main->loadBank(
        writeGoodBank("pre.kxb", "", pages("q", 2), {welcome, page("pre1")}, {gif("red.gif", kRed)}));
    settle();

    EXPECT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_EQ(main->test().shownPage, 0);
    EXPECT_EQ(shownPageId(), "pre0");
    EXPECT_EQ(main->page().currentPage(), main->test().currentPage);
    // The window grew to the test's size and the page with it.
    EXPECT_EQ(main->pageArea()->size(), QSize(800, 573));
    EXPECT_EQ(canvas()->geometry(), main->pageArea()->rect());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Welcome"});
    EXPECT_TRUE(main->pageArea()->isAncestorOf(main->page().textLayers()[0]->label()));

    // The points lie inside their blocks: the picture covers x 100 to 139 and y 50 to 79, so (120,
    // 65) is its middle; the shape starts at (300, 50) and is 60 by 40, so (330, 70) is its
    // middle. (700, 500) is touched by no block.
    EXPECT_EQ(pixelOnPage({120, 65}), kRed) << "picture";
    EXPECT_EQ(pixelOnPage({330, 70}), kBlue) << "shape";
    EXPECT_EQ(pixelOnPage({700, 500}), 0xFFFFFF00) << "page colour";
    saveScreenshot(main, QStringLiteral("page_mainform_pretest"));
}

TEST_F(MainFormPageTest, TheStartTestPictureStartsTheTestAfterThePaint) {
    startShownPlayer();
    // PictureName StartTest is what turns this picture into the start control; with it on the page
    // the separate button must stay hidden.
    const std::string welcome =
        page("pre0", pictureBlock("go.gif", 6, 300, 200, 40, 30, 0, "<PictureName>StartTest</PictureName>"));
    const std::string question0 = page("q0", textBlock("First question", 6, 20, 20, 300, 30));
    main->loadBank(writeGoodBank("start.kxb", "", {question0, page("q1")}, {welcome}, {gif("go.gif", kRed)}));
    settle();
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_TRUE(main->StartTestButton()->isHidden()) << "the picture takes the button's place";

    // The picture starts at (300, 200) and is 40 by 30, so (320, 215) is its centre.
    QWidget* picture = canvas()->childAt(320, 215);
    // dynamic_cast passes null through, so this fails both when no widget lies there and when it
    // is of another type.
    ASSERT_TRUE(dynamic_cast<kx::PictureBox*>(picture));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    // Not from inside the click: the flag is set and the test waits for the paint.
    EXPECT_TRUE(main->startPending());
    EXPECT_EQ(main->test().runState, kx::statePreTest);

    // QTRY_COMPARE keeps the event loop running until the values match or its time is up, which
    // gives the pending start its chance to happen.
    QTRY_COMPARE(int(main->test().runState), int(kx::stateTest));
    EXPECT_FALSE(main->startPending());
    EXPECT_EQ(main->test().shownPage, 0);
    EXPECT_EQ(shownPageId(), "q0");
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"First question"});
    EXPECT_TRUE(main->StartTestButton()->isHidden());
    // The pre-test page was not written into the question list.
    EXPECT_EQ(pageIds(main->test().questionFileList), (std::vector<std::string>{"q0", "q1"}));
}

TEST_F(MainFormPageTest, TheLastPreTestPageWithoutAStartPictureShowsTheStartButton) {
    startShownPlayer();
    // Two pre-test pages are needed to show the button missing on the first and present on the
    // last.
    main->loadBank(writeGoodBank("button.kxb", "", pages("q", 2), pages("pre", 2)));
    settle();
    EXPECT_TRUE(main->StartTestButton()->isHidden()) << "only the last pre-test page carries it";

    sliderStep(true);
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(shownPageId(), "pre1");
    ASSERT_TRUE(main->StartTestButton()->isVisible());
    EXPECT_TRUE(main->StartTestButton()->isEnabled());
    // childAt() returns the topmost visible child at a point, so a page canvas lying over the
    // button would be found here instead.
    EXPECT_EQ(main->pageArea()->childAt(main->StartTestButton()->geometry().center()),
              main->StartTestButton())
        << "above the page";

    QTest::mouseClick(main->StartTestButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(shownPageId(), "q0");
    EXPECT_TRUE(main->StartTestButton()->isHidden());
}

TEST_F(MainFormPageTest, TheSliderChangesPagesAndAnswersTravelInTheQuestionFile) {
    startShownPlayer();
    std::vector<std::string> questions;
    for (int i = 0; i < 3; ++i)
        questions.push_back(
            page("q" + std::to_string(i), buttonBlock("b" + std::to_string(i), 6, 50, 50) +
                                              textBlock("page " + std::to_string(i), 6, 20, 100, 200, 30)));
    // No pre-test pages are passed, so loading goes straight into the running test and q0 is on
    // screen without a start step.
    main->loadBank(writeGoodBank("answers.kxb", "", questions));
    settle();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    ASSERT_EQ(shownPageId(), "q0");
    ASSERT_TRUE(button(0));
    // QPointer turns null when the label is destroyed, which lets the test watch the old page's
    // layers go without touching freed memory.
    QPointer<QLabel> firstLabel = main->page().textLayers()[0]->label();

    QTest::mouseClick(button(0)->control, Qt::LeftButton);
    EXPECT_EQ(button(0)->answer, 1);

    // Moving away is what stores the answer: the page on screen is written back into the question
    // list before the next one is built from it.
    sliderStep(true);
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"page 1"});
    // Objects released with deleteLater() wait for a DeferredDelete event, which ordinary event
    // processing may leave queued at this loop level. Sending these events by hand makes the check
    // below independent of that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstLabel.isNull()) << "the old page's layers are gone";
    // The list nests its tags: questionFile0 holds the whole page, kxButton the block within it
    // and userAnswer the value. The number in the tag counts from zero, as shownPage does.
    const std::string stored0 = kx::getTagValue(main->test().questionFileList, "questionFile0");
    EXPECT_EQ(kx::getTagValue(kx::getTagValue(stored0, "kxButton"), "userAnswer"), "1");
    EXPECT_EQ(kx::getTagValue(stored0, "pageId"), "q0");
    EXPECT_EQ(main->page().currentPage(), main->test().currentPage);

    // The same position again shows nothing anew.
    QPointer<QLabel> secondLabel = main->page().textLayers()[0]->label();
    // The slot is called directly with the slider unmoved, so the page's labels must survive.
    main->questionSliderScroll();
    EXPECT_FALSE(secondLabel.isNull());

    sliderStep(false);
    EXPECT_EQ(main->test().shownPage, 0);
    ASSERT_TRUE(button(0));
    EXPECT_EQ(button(0)->answer, 1) << "the selection came back from the question file";
    // The page on screen must be the stored text itself, not the bank's original page, or the
    // answer would be lost on the way back.
    EXPECT_EQ(main->test().currentPage, kx::getTagValue(main->test().questionFileList, "questionFile0"));
    // Page 1 was left unanswered and says so.
    const std::string stored1 = kx::getTagValue(main->test().questionFileList, "questionFile1");
    // An unanswered button is stored as an explicit 0, so going through a page without clicking
    // leaves a definite value.
    EXPECT_EQ(kx::getTagValue(kx::getTagValue(stored1, "kxButton"), "userAnswer"), "0");
}

TEST_F(MainFormPageTest, SubtitlesToggledWithThePageShown) {
    startShownPlayer();
    // The action toggles, so the two triggers below mean on and then off only if subtitles start
    // switched off.
    ASSERT_FALSE(main->Subtitles()->isChecked());
    const std::string question =
        page("q0", textBlock("Spoken words", 6, 20, 20, 300, 30, "<TextIsSubtitle>1</TextIsSubtitle>") +
                       textBlock("Always", 6, 20, 80, 300, 30));
    main->loadBank(writeGoodBank("subtitles.kxb", "", {question}));
    settle();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Always"});

    main->Subtitles()->trigger();
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Spoken words", "Always"}));
    // The option is read back through Settings after each toggle, which shows that the choice is
    // stored as well as applied to the page.
    EXPECT_TRUE(kx::Settings::readOptions().subtitles);

    main->Subtitles()->trigger();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Always"});
    EXPECT_FALSE(kx::Settings::readOptions().subtitles);
}

TEST_F(MainFormPageTest, MovingOffThePicturesHidesTheirHoverImages) {
    startShownPlayer();
    // The same picture block names a second image for the hover, so one pixel inside it tells by
    // its colour which of the two is drawn.
    const std::string question =
        page("q0", pictureBlock("red.gif", 6, 100, 100, 40, 30, 0,
                                "<picOverFilePathAbs>blue.gif</picOverFilePathAbs>"));
    main->loadBank(
        writeGoodBank("hover.kxb", "", {question}, {}, {gif("red.gif", kRed), gif("blue.gif", kBlue)}));
    settle();

    // The pointer is moved on the canvas, not on a picture widget. (120, 115) falls inside the
    // picture, which covers x 100 to 139 and y 100 to 129, while (400, 300) is bare page.
    QTest::mouseMove(canvas(), QPoint(120, 115));
    settle();
    EXPECT_EQ(pixelOnPage({120, 115}), kBlue) << "the over picture while the pointer is on it";
    QTest::mouseMove(canvas(), QPoint(400, 300));
    settle();
    EXPECT_EQ(pixelOnPage({120, 115}), kRed) << "the bare page takes the hover away";
}

// One ShowFeedback setting with its expected outcome. The name becomes part of the test's name, so
// it must be plain letters and digits.
struct MarkCase {
    const char* name;
    // An empty string means that the tag is left out of the settings altogether, which is a
    // different case from the value 0.
    const char* showFeedback;
    bool panelShown;
};

class MarkTest : public MainFormPageTest, public testing::WithParamInterface<MarkCase> {};

// A missing tag must behave like 1; an explicit 0 is what keeps the panel away.
const MarkCase kMarkCases[] = {
    {"FeedbackOn", "1", true},
    {"FeedbackMissing", "", true},
    {"FeedbackOff", "0", false},
};

TEST_P(MarkTest, TheMarkButtonMarksThePage) {
    const MarkCase& c = GetParam();
    startShownPlayer();
    // The condition looks at the first character, not at the number. For "" it is the terminating
    // zero and no tag is written; for "0" it is the character 0, which is non-zero, so
    // <ShowFeedback>0</ShowFeedback> goes in.
    const std::string settings =
        std::string("<allowMarking>1</allowMarking>") +
        (*c.showFeedback ? "<ShowFeedback>" + std::string(c.showFeedback) + "</ShowFeedback>" : "");
    const std::string question =
        page("q0", buttonBlock("b", 6, 50, 50) +
                       "<kxFeedback><id>7</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>200</"
                       "FeedbackLeft><FeedbackWidth>50</FeedbackWidth></kxFeedback>");
    main->loadBank(writeGoodBank("mark.kxb", settings, {question}));
    settle();
    // The cast relies on the stub factory having built this layer, and the panel is fetched before
    // the click so that marking is seen on the same object.
    auto* panel = static_cast<StubFeedback*>(main->page().feedbackLayers()[0].get());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(main->MarkButton()->isEnabled());

    QTest::mouseClick(main->MarkButton(), Qt::LeftButton);
    // The inner panel pointer may still be null when nothing was shown; the && counts that as not
    // visible and avoids using it.
    EXPECT_EQ(panel->panel && panel->panel->isVisible(), c.panelShown);
}

INSTANTIATE_TEST_SUITE_P(ShowFeedback, MarkTest, testing::ValuesIn(kMarkCases),
                         [](const testing::TestParamInfo<MarkCase>& info) {
                             // The returned name is appended to the test's, as in
                             // ShowFeedback/MarkTest.TheMarkButtonMarksThePage/FeedbackOn.
                             return std::string(info.param.name);
                         });

// The demo bank in the real window, page by page; the grabs land in
// <build>/screenshots for a look.
TEST_F(MainFormPageTest, TheDemoBankPageByPage) {
    // startPlayer() is called directly, without the stub factory, so the demo pages are built by
    // the player's own layer factory.
    startPlayer();
    // The language must be packed into the program folder before loadLanguageFile() can pick it
    // up.
    ASSERT_TRUE(kxtest::packShippedLanguage(main->programFolder(), "English (UK)"));
    main->loadLanguageFile();
    const fs::path bank = root / "Demo.kxb";
    const kx::BankSource source = kxtest::packDemoBank(bank);
    ASSERT_TRUE(source.content) << source.error;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

    // The bank is opened by a hand-off message, with the command in p1 and the path in p2, instead
    // of by loadBank().
    main->handleHandOff("<p1>openShellCall</p1><p2>" + bank.string() + "</p2>");
    settle();
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_FALSE(shownTexts().empty());
    EXPECT_TRUE(main->page().backgroundLayer());
    saveScreenshot(main, QStringLiteral("page_demo_welcome"));

    // The welcome page's own Start Test picture starts the test.
    QPointer<QWidget> start;
    // The start picture is looked up by its flag, so the test does not depend on where the demo
    // bank puts it. Ten pixels are added to its left and top to land inside the picture, and if
    // several layers match the last one is used.
    for (const auto& layer : main->page().pictureLayers())
        if (layer && layer->isStartTest())
            start = canvas()->childAt(kx::getTagInt(layer->definition(), "PictureLeft", 0) + 10,
                                      kx::getTagInt(layer->definition(), "PictureTop", 0) + 10);
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(10, 10));
    // The start waits for a paint after the click, so the state has to be polled here too.
    QTRY_COMPARE(int(main->test().runState), int(kx::stateTest));

    const int pages = static_cast<int>(source.content->questionPages.size());
    // lastQuestion counts from zero: with five pages it would be 4.
    ASSERT_EQ(main->test().lastQuestion, pages - 1);
    for (int p = 0; p < pages; ++p) {
        // Page 0 is already on screen after the start, so the first round takes no step.
        if (p > 0) sliderStep(true);
        SCOPED_TRACE(p);
        EXPECT_EQ(main->test().shownPage, p);
        EXPECT_FALSE(shownTexts().empty());
        saveScreenshot(main, QStringLiteral("page_demo_q%1").arg(p));
    }
}

} // namespace
