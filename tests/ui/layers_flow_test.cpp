// The page flow of the main window over a test host: same-page requests,
// the results position of a finished test, subtitles switched with a page
// shown, question and click sounds, and the start of the test from the last
// pre-test page.
#include "layers_testkit.h"

#include "layers/ui/pageflow.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Calls showQuestion on a fixture page and checks what the page shows and what the test host
// recorded: marks, reports, sounds and start requests. The position, run state and page lists are
// plain members that the state object refers to, so a test steers the next call by assigning them.
// A request for the page already shown is ignored, which is why tests set shownPage to -1 before
// they show the same page again. Most pages hold one text, by which shownText tells them apart.
class FlowTest : public ::testing::Test {
protected:
    PageFixture f;
    int shownPage = -1, lastQuestion = 2, resultsView = 0;
    kx::RunState runState = kx::stateTest;
    bool autoPlay = true;
    std::string list, preTest;
    // Holds references and not copies: showQuestion writes shownPage and the lists through it, and
    // a value assigned by a test is seen by the next call.
    kx::PageFlowState state{shownPage, lastQuestion, runState, resultsView, autoPlay, list, preTest};

    void SetUp() override {
        for (int i = 0; i <= 2; ++i)
            list += "<questionFile" + std::to_string(i) + ">" +
                    textBlock("page " + std::to_string(i), 6, 0, 0, 200, 20) + "</questionFile" +
                    std::to_string(i) + ">";
        writeSound("click.wav");
    }
    // The host and the page flow each read a run state of their own. Setting one alone would let
    // the page be built for one state and the flow run in another.
    void setRunState(int s) {
        f.host.state = s;
        runState = static_cast<kx::RunState>(s);
    }
    void writeSound(const std::string& name) {
        QFile file(QString::fromStdString(f.mediaPath(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the header contains zero bytes, at which a plain C string
        // would end after five characters.
        file.write("RIFF\x24\0\0\0WAVEfmt ", 16);
    }
    // Texts without a label, such as subtitles that are switched off, are passed over; a page with
    // no visible text gives an empty string.
    QString shownText() {
        for (const auto& layer : f.page->textLayers())
            if (layer && layer->label()) return layer->label()->text();
        return {};
    }
};

TEST_F(FlowTest, ShowsPagesAndIgnoresThePageAlreadyShown) {
    kx::showQuestion(*f.page, state, 1);
    EXPECT_EQ(shownPage, 1);
    EXPECT_EQ(shownText(), "page 1");
    const std::string before = list;
    // The extra entry would reach the list if the page were collected, so an unchanged list proves
    // that the second request returned before that step.
    f.page->setCurrentPage(f.page->currentPage() + "<changed>1</changed>");
    kx::showQuestion(*f.page, state, 1);
    EXPECT_EQ(list, before) << "showing the shown page does not even collect";
    kx::showQuestion(*f.page, state, 3);
    EXPECT_EQ(shownPage, 1) << "beyond the last question nothing happens";
}

TEST_F(FlowTest, FinishedTestWithResultsShowsTheReportAtPositionZero) {
    setRunState(4);
    resultsView = 1;
    // With results on view, position 0 belongs to the report and the pages move up by one.
    // Position 3 is therefore page 2, although lastQuestion is 2.
    kx::showQuestion(*f.page, state, 3);
    EXPECT_EQ(shownPage, 3);
    EXPECT_EQ(shownText(), "page 2");
    EXPECT_EQ(f.host.marks, 1) << "pages of a finished test are marked at once";
    kx::showQuestion(*f.page, state, 0);
    // The report is no question page, so the position falls back to -1 and the page is left empty.
    EXPECT_EQ(shownPage, -1);
    EXPECT_EQ(f.host.reportsShown, 1);
    EXPECT_EQ(shownText(), "");

    resultsView = 0; // no report: position p is page p
    kx::showQuestion(*f.page, state, 0);
    EXPECT_EQ(shownPage, 0);
    EXPECT_EQ(shownText(), "page 0");
}

TEST_F(FlowTest, SubtitlesToggledWithThePageShown) {
    list = "<questionFile0>" +
           textBlock("spoken words", 6, 10, 300, 300, 20, "<TextIsSubtitle>1</TextIsSubtitle>") +
           textBlock("always", 6, 10, 10, 300, 20) + "</questionFile0>";
    kx::showQuestion(*f.page, state, 0);
    // The layer outlives its label: switching subtitles creates and removes the label while this
    // pointer stays valid.
    kx::kxText* subtitle = f.page->textLayers()[0].get();
    EXPECT_FALSE(subtitle->label());
    f.host.subtitles = true;
    f.page->subtitlesChanged();
    ASSERT_TRUE(subtitle->label());
    EXPECT_TRUE(subtitle->label()->isVisible());
    EXPECT_EQ(subtitle->label()->geometry(), QRect(10, 300, 300, 20));
    f.host.subtitles = false;
    f.page->subtitlesChanged();
    EXPECT_FALSE(subtitle->label());
    EXPECT_TRUE(f.page->textLayers()[1]->label()) << "other texts stay";
}

TEST_F(FlowTest, QuestionAudioPlaysWithAutoPlayOnly) {
    list = "<questionFile0><questionAudioAbs>click.wav</questionAudioAbs></questionFile0>"
           "<questionFile1><questionAudioAbs>click.wav</questionAudioAbs></questionFile1>"
           "<questionFile2><questionAudioAbs>../click.wav</questionAudioAbs></questionFile2>";
    kx::showQuestion(*f.page, state, 0);
    // The last entry is compared because a stop, recorded as "0", goes out before the new sound.
    EXPECT_EQ(f.host.sounds.back(), f.mediaPath("click.wav"));
    autoPlay = false;
    f.host.sounds.clear();
    kx::showQuestion(*f.page, state, 1);
    EXPECT_EQ(f.host.sounds, std::vector<std::string>{"0"}) << "only the clearing stop";
    // Playing is switched on again so that the silence on page 2 cannot be owed to autoPlay.
    autoPlay = true;
    f.host.sounds.clear();
    kx::showQuestion(*f.page, state, 2);
    EXPECT_EQ(f.host.sounds, std::vector<std::string>{"0"}) << "a hostile reference plays nothing";
}

// The last pre-test page: a "starttest" picture takes the Start Test
// button's place; clicking it asks for the test to start.
TEST_F(FlowTest, StartTestPictureOnTheLastPreTestPage) {
    ASSERT_TRUE(writePicture(f.mediaPath("go.bmp"), 60, 30, Qt::darkGreen, "BMP"));
    QPushButton startButton("Start", &f.window);
    startButton.setGeometry(208, 66, 201, 25);
    startButton.hide();
    f.host.startButton = &startButton;
    setRunState(1);
    // Makes page 0 the last pre-test page, the one on which a start picture counts.
    lastQuestion = 0;
    // The name " Start\tTest " has capitals, a tab and outer spaces, yet it is recognised as
    // "starttest".
    preTest = "<questionFile0>" +
              pictureBlock("go.bmp", 6, 100, 100, 60, 30, 0,
                           "<PictureName> Start\tTest </PictureName><picAudioAbs>click.wav</picAudioAbs>") +
              "</questionFile0>";
    kx::showQuestion(*f.page, state, 0);
    EXPECT_FALSE(startButton.isVisible()) << "the picture takes the button's place";

    kx::kxPicture* go = f.page->pictureLayers()[0].get();
    ASSERT_TRUE(go->picture());
    // The picture covers 100 to 160 across and 100 to 130 down, so this point hits it.
    clickAt(f.page->canvas(), QPoint(110, 110));
    EXPECT_EQ(f.host.startRequests, 1);
    EXPECT_FALSE(go->picture()->isVisible());
    EXPECT_EQ(f.host.sounds.back(), f.mediaPath("click.wav"));

    // The same picture on a test page only plays its sound.
    setRunState(2);
    // Cuts off the opening tag of 15 characters and the closing tag of 16, together 31, and wraps
    // the same content as a test page.
    list = "<questionFile0>" + preTest.substr(15, preTest.size() - 31) + "</questionFile0>";
    lastQuestion = 2;
    shownPage = -1;
    kx::showQuestion(*f.page, state, 0);
    f.host.sounds.clear();
    clickAt(f.page->canvas(), QPoint(110, 110));
    EXPECT_EQ(f.host.startRequests, 1);
    EXPECT_EQ(f.host.sounds, std::vector<std::string>{f.mediaPath("click.wav")});
    EXPECT_TRUE(f.page->pictureLayers()[0]->picture()->isVisible());
}

// The start picture is a button named like the one it replaces; Press
// starts the test as a click does. A press reaching the picture after its
// page went, or a second one before the test has started, starts nothing.
TEST_F(FlowTest, TheStartPictureIsAButtonAssistiveTechnologyCanPress) {
    ASSERT_TRUE(writePicture(f.mediaPath("go.bmp"), 60, 30, Qt::darkGreen, "BMP"));
    QPushButton startButton("&Start", &f.window);
    startButton.hide();
    f.host.startButton = &startButton;
    setRunState(1);
    lastQuestion = 0;
    preTest = "<questionFile0>" +
              pictureBlock("go.bmp", 6, 100, 100, 60, 30, 0, "<PictureName>starttest</PictureName>") +
              "</questionFile0>";
    kx::showQuestion(*f.page, state, 0);
    QWidget* picture = f.page->pictureLayers()[0]->picture();
    ASSERT_TRUE(picture);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(picture);
    ASSERT_TRUE(reader && reader->actionInterface());
    EXPECT_EQ(reader->role(), QAccessible::Button);
    // The name comes from the replaced button, without the ampersand that marks its shortcut
    // letter.
    EXPECT_EQ(reader->text(QAccessible::Name), "Start");
    EXPECT_FALSE(reader->state().invisible);
    EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.host.startRequests, 1);
    EXPECT_FALSE(picture->isVisible());
    // Pressed again before the test has started: the hidden picture starts nothing.
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.host.startRequests, 1);

    shownPage = -1;
    kx::showQuestion(*f.page, state, 0);
    reader = QAccessible::queryAccessibleInterface(f.page->pictureLayers()[0]->picture());
    // clearPage leaves its controls to be deleted by the event loop, so the interface fetched
    // before it can still receive the press.
    f.page->clearPage();
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.host.startRequests, 1);
}

TEST_F(FlowTest, LastPreTestPageWithoutStartPictureHighlightsTheButton) {
    QPushButton startButton("Start", &f.window);
    startButton.setGeometry(208, 66, 201, 25);
    startButton.hide();
    // The button starts out both hidden and disabled, so the checks below show that the page flow
    // undoes both.
    startButton.setEnabled(false);
    f.host.startButton = &startButton;
    setRunState(1);
    lastQuestion = 1;
    preTest = "<questionFile0>" + textBlock("first", 6, 0, 0, 100, 20) + "</questionFile0><questionFile1>" +
              textBlock("last", 6, 0, 0, 100, 20) + "</questionFile1>";
    kx::showQuestion(*f.page, state, 0);
    EXPECT_FALSE(startButton.isVisible()) << "not the last pre-test page";

    QElapsedTimer timer;
    timer.start();
    kx::showQuestion(*f.page, state, 1);
    // showQuestion returns only after the highlight has finished, so callers must expect it to
    // take half a second or more here.
    EXPECT_GE(timer.elapsed(), 500) << "the highlight runs before the button appears";
    EXPECT_TRUE(startButton.isVisible());
    EXPECT_TRUE(startButton.isEnabled());
    EXPECT_EQ(stackingOrder(&f.window), (std::vector<QWidget*>{f.page->canvas(), &startButton}))
        << "the button on top, the highlight frame removed";
}

TEST_F(FlowTest, MarkImagesFallBackToTheExeBaseFolder) {
    QImage tick(6, 6, QImage::Format_RGB32);
    tick.fill(Qt::green);
    ASSERT_TRUE(writeGif(f.mediaPath("basetick.gif"), tick));
    ASSERT_TRUE(writePicture(f.mediaPath("cross.bmp"), 7, 7, Qt::red, "BMP"));
    // The tick is missing under its own name, so "base" is put directly in front of "tick.gif" and
    // finds basetick.gif. The sizes, 6 and 7, tell which file was loaded.
    list = "<questionFile0><tickFileAbs>missing.gif</tickFileAbs><crossFileAbs>cross.bmp</crossFileAbs>"
           "<exeBase>base</exeBase></questionFile0>";
    kx::showQuestion(*f.page, state, 0);
    EXPECT_EQ(f.page->tickImage().size(), QSize(6, 6));
    EXPECT_EQ(f.page->crossImage().size(), QSize(7, 7));
    f.page->clearPage();
    EXPECT_TRUE(f.page->tickImage().isNull());
}

} // namespace
