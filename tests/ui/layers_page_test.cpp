// Page assembly on real widgets: depth passes, slot counts and block loops,
// answers written back and rebuilt, the selection limit, drag overlap, hover
// reset and feedback layers. Answer layers are simple stand-ins.
#include "layers_testkit.h"

#include "layers/ui/pageflow.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Builds pages from blocks of tagged text and checks the widgets that result, from their stacking
// and slots to their release. Texts, pictures and shapes are the real layers, while buttons,
// fields, drag items and feedback are stubs whose members the tests reach by casting. The usual
// path is buildPage, then clicks, drops or marking, then clearPage. The round-trip test goes
// through showQuestion instead, which also collects the answers into the list. An unused slot
// holds null, so a slot is checked before it is used where a layer may be missing.
class PageTest : public ::testing::Test {
protected:
    PageFixture f;
    void SetUp() override { ASSERT_TRUE(writePicture(f.mediaPath("p.bmp"), 40, 30, Qt::green, "BMP")); }
    kx::QuestionPage& page() { return *f.page; }
};

TEST_F(PageTest, DepthNineLowestDepthZeroOnTopAndKindsOrderedWithinADepth) {
    // The blocks are given in a different order from the one expected on screen, with a picture of
    // depth 6 ahead of the texts of depth 9. A build that simply followed the file would fail.
    const std::string file =
        pictureBlock("p.bmp", 6, 10, 10, 40, 30) + textBlock("deep text", 9, 10, 10, 100, 40) +
        textBlock("deep subtitle", 9, 10, 10, 100, 40, "<TextIsSubtitle>1</TextIsSubtitle>") +
        shapeBlock(6, 10, 10, 50, 50) + buttonBlock("b6", 6, 10, 10) +
        textBlock("text six", 6, 10, 10, 100, 40) + pictureBlock("p.bmp", 0, 10, 10, 40, 30) +
        "<kxField><FieldLeft>5</FieldLeft><FieldTop>5</FieldTop><userAnswer></userAnswer></kxField>";
    page().buildPage(file);

    const auto& pictures = page().pictureLayers();
    const auto& texts = page().textLayers();
    auto* button = static_cast<StubButton*>(page().buttonLayers()[0].get());
    auto* field = static_cast<StubField*>(page().fieldLayers()[0].get());
    ASSERT_TRUE(pictures[0] && pictures[1] && texts[0] && texts[1] && button && field);
    // A subtitle takes its slot even while it has no label, so the text of depth 6 is found in
    // slot 2 and not in slot 1.
    kx::kxText* subtitle = texts[1].get();
    kx::kxText* textSix = texts[2].get();
    EXPECT_FALSE(subtitle->label()) << "subtitles are off";
    // Listed from bottom to top. Within depth 6 the order is picture, shape, button, text; the
    // picture of depth 0 covers these, and the field's edit box lies above everything.
    std::vector<QWidget*> expected = {
        texts[0]->label(), pictures[0]->picture(), page().shapeLayers()[0]->shape(),
        button->control,   textSix->label(),       pictures[1]->picture(),
        field->edit};
    EXPECT_EQ(stackingOrder(page().canvas()), expected);

    // The subtitle appears in place at depth 9, under everything of depth 6
    // and with the windowed field still on top.
    f.host.subtitles = true;
    page().subtitlesChanged();
    ASSERT_TRUE(subtitle->label());
    // Index 1 is directly above the other text of depth 9, where the subtitle would have been had
    // it been visible from the start.
    expected.insert(expected.begin() + 1, subtitle->label());
    EXPECT_EQ(stackingOrder(page().canvas()), expected);
    f.host.subtitles = false;
    page().subtitlesChanged();
    EXPECT_FALSE(subtitle->label());
}

TEST_F(PageTest, SixtyOneTextsGiveSixty) {
    std::string file;
    for (int i = 0; i < 61; ++i)
        file += textBlock("text " + std::to_string(i), 6, 0, 0, 50, 20);
    page().buildPage(file);
    int made = 0;
    for (const auto& layer : page().textLayers())
        made += layer != nullptr;
    EXPECT_EQ(made, 60);
    // Slots count from 0, so "text 59" is the sixtieth text. It is the surplus one at the end that
    // is dropped, not an earlier one.
    EXPECT_EQ(page().textLayers()[59]->label()->text(), "text 59");
    // With all slots taken, adding a layer by hand gives null as well, so callers must be ready
    // for that.
    EXPECT_FALSE(page().addTextLayer(textBlock("one more", 6, 0, 0, 50, 20)));
}

TEST_F(PageTest, BlockLoopsEndAtShortBlocksAndCreatorsDropShortOnes) {
    // A button block with 29 characters of content is too short for the loop, which ends there.
    // The good button "after" that follows it is therefore never made.
    const std::string shortButton = "<kxButton>" + std::string(29, 'x') + "</kxButton>";
    // This block is long enough for the loop but is refused when the layer is created. The loop
    // goes on, and "second" is still reached.
    const std::string noMark =
        "<kxButton><ButtonLayer>6</ButtonLayer><ButtonName>nomark</ButtonName></kxButton>";
    const std::string file = buttonBlock("first", 6, 0, 0) + noMark + buttonBlock("second", 6, 40, 0) +
                             shortButton + buttonBlock("after", 6, 80, 0) +
                             "<kxText>tiny text ok</kxText>" + // 5..19 characters: dropped, loop goes on
                             textBlock("kept", 6, 0, 50, 50, 20) + "<kxShape>abc</kxShape>" +
                             shapeBlock(6, 0, 0, 10, 10); // under 5: the shape loop ends
    page().buildPage(file);
    std::vector<std::string> buttons;
    for (const auto& layer : page().buttonLayers())
        if (layer) buttons.push_back(kx::getTagValue(layer->definition(), "ButtonName"));
    EXPECT_EQ(buttons, (std::vector<std::string>{"first", "second"}));
    // The dropped text uses up no slot: "kept" moves into slot 0 and slot 1 stays empty.
    EXPECT_TRUE(page().textLayers()[0] && !page().textLayers()[1]);
    EXPECT_EQ(page().textLayers()[0]->label()->text(), "kept");
    EXPECT_FALSE(page().shapeLayers()[0]);
}

TEST_F(PageTest, PreTestPagesBuildNoAnswerLayers) {
    // State 1 is the pre-test phase. The button, field and drag blocks are left out there while
    // the text is built as usual.
    f.host.state = 1;
    page().buildPage(buttonBlock("b", 6, 0, 0) +
                     "<kxField><FieldLeft>5</FieldLeft><FieldTop>5</FieldTop></kxField>" +
                     "<kxDrag><DragLeft>1</DragLeft><DragTop>1</DragTop><DragWidth>9</DragWidth></kxDrag>" +
                     textBlock("still shown", 6, 0, 0, 80, 20));
    EXPECT_FALSE(page().buttonLayers()[0]);
    EXPECT_FALSE(page().fieldLayers()[0]);
    EXPECT_FALSE(page().dragLayers()[0]);
    EXPECT_TRUE(page().textLayers()[0]);
}

TEST_F(PageTest, FinishedTestPagesAreMarkedOnceBuilt) {
    // State 4 is a finished test. The page holds no answer at all, so the single mark comes from
    // the build itself and not from anything answered.
    f.host.state = 4;
    page().buildPage(textBlock("t", 6, 0, 0, 80, 20));
    EXPECT_EQ(f.host.marks, 1);
}

// Leaving a page writes its answers into the page list; coming back rebuilds
// the layers from those records.
TEST_F(PageTest, AnswersSurviveLeavingAndReturning) {
    const std::string page0 =
        "<numSelections>0</numSelections>" + buttonBlock("alpha", 6, 10, 10) +
        buttonBlock("beta", 6, 50, 10) +
        "<kxField><FieldLeft>10</FieldLeft><FieldTop>60</FieldTop><FieldWidth>80</FieldWidth>"
        "<FieldHeight>22</FieldHeight><userAnswer></userAnswer><FieldName>f</FieldName></kxField>"
        "<kxDrag><DragLeft>200</DragLeft><DragTop>10</DragTop><DragWidth>40</DragWidth><DragHeight>20</"
        "DragHeight>"
        "<DragName>d</DragName><userAnswer>-1</userAnswer></kxDrag>" +
        "<kxButton>" + std::string(29, 'x') + "</kxButton>" + buttonBlock("never", 6, 90, 10);
    const std::string page1 = textBlock("second page", 6, 0, 0, 100, 20);
    // With -1 no page counts as shown, so the first request has no earlier page whose answers must
    // be collected.
    int shownPage = -1, lastQuestion = 1, resultsView = 0;
    kx::RunState runState = kx::stateTest;
    bool autoPlay = false;
    std::string list =
        "<questionFile0>" + page0 + "</questionFile0><questionFile1>" + page1 + "</questionFile1>";
    const std::string preTest;
    // Refers to the locals above, so they must live as long as it does, and the changes made by
    // showQuestion can be read from them directly.
    const kx::PageFlowState state{shownPage, lastQuestion, runState, resultsView, autoPlay, list, preTest};

    kx::showQuestion(page(), state, 0);
    auto* beta = static_cast<StubButton*>(page().buttonLayers()[1].get());
    ASSERT_TRUE(beta && beta->control);
    clickAt(page().canvas(), centreOf(beta->control));
    auto* field = static_cast<StubField*>(page().fieldLayers()[0].get());
    field->edit->setText("Paris");
    // Drops the item on target 2, in place of the stored -1 that stands for no target.
    static_cast<StubDrag*>(page().dragLayers()[0].get())->drop(2);

    // Moving to page 1 first collects page 0 into the list and then builds the new page. The layer
    // pointers taken above must not be used after this call.
    kx::showQuestion(page(), state, 1);
    EXPECT_EQ(shownPage, 1);
    const std::string stored = kx::getTagValue(list, "questionFile0");
    // Blocks that were not layers stay as stored, and still make no layer when shown again.
    EXPECT_NE(stored.find(buttonBlock("never", 6, 90, 10)), std::string::npos);
    EXPECT_NE(stored.find("<kxButton>" + std::string(29, 'x') + "</kxButton>"), std::string::npos);

    kx::showQuestion(page(), state, 0);
    // The layers were built anew from the stored records, so the pointers are fetched again.
    auto* alpha = static_cast<StubButton*>(page().buttonLayers()[0].get());
    beta = static_cast<StubButton*>(page().buttonLayers()[1].get());
    EXPECT_EQ(alpha->answer, 0);
    EXPECT_EQ(beta->answer, 1);
    EXPECT_EQ(static_cast<StubField*>(page().fieldLayers()[0].get())->edit->text(), "Paris");
    EXPECT_EQ(static_cast<StubDrag*>(page().dragLayers()[0].get())->answer, 2);
    // Slot 2 stays empty because the short block ended the button loop this time too, so "never"
    // gets no layer on return.
    EXPECT_FALSE(page().buttonLayers()[2]);

    // Collecting again changes nothing: records replace records.
    kx::showQuestion(page(), state, 1);
    EXPECT_EQ(kx::getTagValue(list, "questionFile0"), stored);
}

TEST_F(PageTest, SelectionLimitReleasesTheOldestInEachKind) {
    std::string file = "<numSelections>2</numSelections>" + buttonBlock("a", 6, 0, 0) +
                       buttonBlock("b", 6, 40, 0) + buttonBlock("c", 6, 80, 0);
    // The drag items start at 200, 240 and 280, well clear of the buttons at 0, 40 and 80, so the
    // clicks below cannot hit them.
    for (int i = 0; i < 3; ++i)
        file += "<kxDrag><DragLeft>" + std::to_string(200 + 40 * i) +
                "</DragLeft><DragTop>0</DragTop><DragWidth>20</DragWidth><DragHeight>20</DragHeight>"
                "<userAnswer>-1</userAnswer></kxDrag>";
    page().buildPage(file);
    std::vector<StubButton*> buttons;
    std::vector<StubDrag*> drags;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(static_cast<StubButton*>(page().buttonLayers()[i].get()));
        drags.push_back(static_cast<StubDrag*>(page().dragLayers()[i].get()));
    }
    // With a limit of 2 the third click pushes out the first choice: a goes back to 0 while b and
    // c stay at 1.
    for (auto* button : buttons)
        clickAt(page().canvas(), centreOf(button->control));
    EXPECT_EQ(buttons[0]->answer, 0);
    EXPECT_EQ(buttons[1]->answer, 1);
    EXPECT_EQ(buttons[2]->answer, 1);
    // The newest choice stands first in the list, so c is entry 0 and b is entry 1.
    EXPECT_EQ(page().selectedButtons().entries()[0], buttons[2]);
    EXPECT_EQ(page().selectedButtons().entries()[1], buttons[1]);

    // Drag items keep a list of their own under the same limit.
    for (int i = 0; i < 3; ++i)
        drags[i]->drop(i);
    // A drag item that is pushed out goes back to -1, since 0 is a valid target, the one it was
    // just dropped on.
    EXPECT_EQ(drags[0]->answer, -1);
    EXPECT_EQ(drags[1]->answer, 1);
    EXPECT_EQ(drags[2]->answer, 2);
    EXPECT_EQ(buttons[1]->answer, 1) << "buttons are not touched by drag selections";
    EXPECT_EQ(buttons[2]->answer, 1);

    // Leaving the page empties both lists.
    page().clearSelections();
    EXPECT_EQ(page().selectedButtons().entries()[0], nullptr);
    EXPECT_EQ(page().selectedDrags().entries()[0], nullptr);
}

TEST_F(PageTest, DragIntersectsCountsTouchingEdgesAndSkipsItself) {
    page().buildPage("<kxDrag><DragLeft>0</DragLeft><DragTop>0</DragTop><DragWidth>50</DragWidth>"
                     "<DragHeight>40</DragHeight><userAnswer>-1</userAnswer></kxDrag>"
                     "<kxDrag><DragLeft>200</DragLeft><DragTop>0</DragTop><DragWidth>50</DragWidth>"
                     "<DragHeight>40</DragHeight><userAnswer>-1</userAnswer></kxDrag>");
    // The second item lies at 200 to 250. The rectangle to test is passed in separately, so the
    // cases can probe other places without moving the item.
    const kx::DragLayer* moving = page().dragLayers()[1].get();
    struct Case {
        kx::EdgeRect rect;
        bool overlaps;
    };
    // Rectangles are left, top, right, bottom. The other item covers 0 to 50 across and 0 to 40
    // down, and sharing an edge counts as overlap: a left edge of 50 hits, 51 misses.
    const Case cases[] = {{{50, 0, 100, 40}, true},  // left edge on the other's right edge
                          {{51, 0, 101, 40}, false}, // one pixel clear
                          {{10, 40, 40, 80}, true},  // top on the other's bottom edge
                          {{10, 41, 40, 81}, false}, {{-10, -10, 60, 50}, true}, // covering it
                          {{200, 0, 250, 40}, false}};                           // only over itself
    for (const auto& c : cases)
        EXPECT_EQ(page().dragIntersects(moving, c.rect), c.overlaps) << c.rect.left << "," << c.rect.top;
}

TEST_F(PageTest, MovingOverTheBarePageHidesHoverImages) {
    ASSERT_TRUE(writePicture(f.mediaPath("over.bmp"), 40, 30, Qt::red, "BMP"));
    page().buildPage(
        "<kxPicture><PictureLayer>6</PictureLayer><feedback>0</feedback>"
        "<picFilePathAbs>p.bmp</picFilePathAbs><picOverFilePathAbs>over.bmp</picOverFilePathAbs>"
        "<picDownFilePathAbs>0</picDownFilePathAbs><PictureLeft>10</PictureLeft>"
        "<PictureTop>10</PictureTop><PictureWidth>40</PictureWidth><PictureHeight>30</PictureHeight>"
        "</kxPicture>" +
        buttonBlock("b", 6, 100, 100));
    kx::kxPicture* picture = page().pictureLayers()[0].get();
    // The hover picture is created together with the page and only shown and hidden later, so it
    // has to exist before the mouse ever moves.
    ASSERT_TRUE(picture->overPicture());
    EXPECT_FALSE(picture->overPicture()->isVisible());
    // The picture covers 10 to 50 across and 10 to 40 down, so 15,15 lies on it.
    moveTo(page().canvas(), QPoint(15, 15));
    EXPECT_TRUE(picture->overPicture()->isVisible());
    moveTo(page().canvas(), QPoint(20, 20)); // now over the over picture: it stays
    EXPECT_TRUE(picture->overPicture()->isVisible());
    // This point is clear of both the picture and the button at 100,100, so the move reaches the
    // bare page, which hides the hover images.
    moveTo(page().canvas(), QPoint(300, 300));
    EXPECT_FALSE(picture->overPicture()->isVisible());
    // Only a lower bound is checked, because the page may tell a button to hide its hover image
    // more than once.
    EXPECT_GE(static_cast<StubButton*>(page().buttonLayers()[0].get())->hoverHides, 1);
}

TEST_F(PageTest, FeedbackLayersAppearOnlyOnTheirPanel) {
    page().buildPage(
        textBlock("page text", 6, 10, 10, 100, 20) + textBlock("panel text", 6, 5, 6, 100, 20, "", "good") +
        textBlock("panel subtitle", 6, 5, 30, 100, 20, "<TextIsSubtitle>1</TextIsSubtitle>", "good") +
        "<kxFeedback><id>good</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>300</FeedbackLeft>"
        "<FeedbackTop>200</FeedbackTop><FeedbackWidth>200</FeedbackWidth>"
        "<FeedbackHeight>100</FeedbackHeight></kxFeedback>");
    // The last argument "good" of textBlock ties a text to the panel with that id. Such a layer
    // exists from the start but has no label until its panel is shown.
    kx::kxText* panelText = page().textLayers()[1].get();
    kx::kxText* panelSubtitle = page().textLayers()[2].get();
    EXPECT_TRUE(page().textLayers()[0]->label());
    EXPECT_FALSE(panelText->label()) << "panel layers wait for their panel";

    // Subtitles switched on while the panel is hidden: nothing appears on the page.
    f.host.subtitles = true;
    page().subtitlesChanged();
    EXPECT_FALSE(panelSubtitle->label());

    // Marking with feedback on shows the panel and then its layers, the subtitle included, because
    // subtitles were switched on before.
    page().markPage(true);
    auto* panel = static_cast<StubFeedback*>(page().feedbackLayers()[0].get())->panel.data();
    ASSERT_TRUE(panel && panelText->label() && panelSubtitle->label());
    // The label must be a child of the panel, or its position 5,6 would be taken from the page and
    // not from the panel's corner at 300,200.
    EXPECT_EQ(panelText->label()->parentWidget(), panel);
    EXPECT_EQ(panelText->label()->geometry(), QRect(5, 6, 100, 20)) << "relative to the panel";
    EXPECT_EQ(stackingOrder(page().canvas()).back(), panel) << "panels stay above lightweight layers";

    // Marking again hides the earlier panel's layers first, then shows them again.
    page().markPage(true);
    // The panel is fetched again after each marking, since the earlier widget need not be the one
    // that is shown now.
    panel = static_cast<StubFeedback*>(page().feedbackLayers()[0].get())->panel.data();
    ASSERT_TRUE(panel && panelText->label());
    EXPECT_EQ(panelText->label()->parentWidget(), panel);

    page().hideFeedbackLayers("good");
    EXPECT_FALSE(panelText->label());
    // Switching subtitles off and on again makes the page decide afresh which subtitles to show.
    // The one on the hidden panel must not come back through that.
    f.host.subtitles = false;
    page().subtitlesChanged();
    f.host.subtitles = true;
    page().subtitlesChanged();
    EXPECT_FALSE(panelSubtitle->label()) << "a hidden panel's subtitle stays away";

    // Feedback off: panels stay as they were.
    page().markPage(false);
    // The same pointer as before shows that marking without feedback neither replaced nor removed
    // the panel.
    EXPECT_EQ(static_cast<StubFeedback*>(page().feedbackLayers()[0].get())->panel.data(), panel);
}

TEST_F(PageTest, HostileMediaReferencesLoadNothingOutsideTheWorkFolder) {
    // The work folder is a subfolder; the picture lies beside it.
    ASSERT_TRUE(QDir(f.media.path()).mkdir("work"));
    const std::string outside = f.mediaPath("p.bmp");
    f.host.folder = f.mediaPath("work/");
    // Tries four spellings: a parent step with a slash, one with a backslash, a full path, and a
    // parent step hidden behind a folder name.
    page().buildPage(pictureBlock("../p.bmp", 6, 0, 0, 40, 30) + pictureBlock("..\\p.bmp", 6, 0, 0, 40, 30) +
                     pictureBlock(outside, 6, 0, 0, 40, 30) + pictureBlock("work/../p.bmp", 6, 0, 0, 40, 30));
    for (int i = 0; i < 4; ++i) {
        // The layer itself is still made and keeps its slot; only its picture is missing. Code
        // that walks the layers must therefore check picture() before using it.
        ASSERT_TRUE(page().pictureLayers()[i]) << i;
        EXPECT_FALSE(page().pictureLayers()[i]->picture()) << i;
    }
    // A bank file listed under such a name maps to its plain extracted copy.
    ASSERT_TRUE(writePicture(f.mediaPath("R0.bmp"), 10, 10, Qt::red, "BMP"));
    // Names and files are parallel lists: the name as the bank has it and the extracted file at
    // the same index.
    f.host.names = {"../p.bmp"};
    f.host.files = {"R0.bmp"};
    page().clearPage();
    // The reference mixes a backslash and a slash while the listed name has a single slash, and it
    // is still matched.
    page().buildPage(pictureBlock("..\\/p.bmp", 6, 0, 0, 40, 30));
    ASSERT_TRUE(page().pictureLayers()[0]->picture());
    // The size tells the files apart: 10 by 10 is the extracted copy, whereas the picture outside
    // the folder is 40 by 30.
    EXPECT_EQ(page().pictureLayers()[0]->picture()->pixmap().size(), QSize(10, 10));
}

TEST_F(PageTest, ClearPageReleasesEveryLayerAndStopsTheSound) {
    page().buildPage(pictureBlock("p.bmp", 6, 0, 0, 40, 30) + shapeBlock(6, 0, 0, 10, 10) +
                     textBlock("t", 6, 0, 0, 50, 20) + buttonBlock("b", 6, 0, 0));
    EXPECT_FALSE(stackingOrder(page().canvas()).empty());
    QWidget* window = page().canvas()->window();
    // A QPointer turns null when its widget is deleted, so these show both that the controls still
    // exist after clearPage and that they are gone later.
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* control : page().canvas()->findChildren<QWidget*>())
        controls.emplace_back(control);
    ASSERT_FALSE(controls.empty());
    page().clearPage();
    EXPECT_TRUE(stackingOrder(page().canvas()).empty());
    EXPECT_FALSE(page().pictureLayers()[0] || page().textLayers()[0] || page().buttonLayers()[0]);
    EXPECT_FALSE(page().backgroundLayer());
    ASSERT_FALSE(f.host.sounds.empty());
    // The sound "0" is the request to stop, and it must be the last one sent when a page is
    // cleared.
    EXPECT_EQ(f.host.sounds.back(), "0");
    // Every control left the window at once, and is deleted at the event loop.
    for (const QPointer<QWidget>& control : controls) {
        ASSERT_TRUE(control) << "not deleted before the event loop";
        EXPECT_NE(control->window(), window) << control->metaObject()->className();
    }
    EXPECT_TRUE(page().canvas()->findChildren<QWidget*>().empty());
    // The widget that takes over the released controls must not stay behind in the window either,
    // or a search of the window would still find them.
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("releasedControls")));
    // No event loop runs inside the test, so the pending deletions are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& control : controls)
        EXPECT_FALSE(control);
}

// A picture is read by its PictureName; without a usable one it is
// decoration and screen readers pass it by, as they pass its hover picture.
TEST_F(PageTest, PicturesAreReadByTheirNameAndDecorationIsLeftOut) {
    ASSERT_TRUE(writePicture(f.mediaPath("over.bmp"), 40, 30, Qt::yellow, "BMP"));
    struct Case {
        std::string entry; // the PictureName entry, whole
        QString name;      // empty: decoration
    };
    // Names are trimmed and converted from the bank's bytes, so E9 becomes U+00E9. Empty, blank
    // and placeholder names all count as no name, and so does a missing entry.
    const Case cases[] = {
        {"<PictureName>Map of Europe</PictureName>", "Map of Europe"},
        {"<PictureName>  Caf\xe9 sign  </PictureName>", "Caf\u00e9 sign"}, // the bank's code page
        {"<PictureName></PictureName>", ""},
        {"<PictureName>   </PictureName>", ""},
        {"<PictureName>-empty45646-</PictureName>", ""},
        {"<PictureName>starttest</PictureName>", ""}, // no start picture on a test page
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        page().clearPage();
        page().buildPage(pictureBlock("p.bmp", 6, 10, 10, 40, 30, 0,
                                      c.entry + "<picOverFilePathAbs>over.bmp</picOverFilePathAbs>"));
        kx::kxPicture* layer = page().pictureLayers()[0].get();
        ASSERT_TRUE(layer && layer->picture() && layer->overPicture());
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(layer->picture());
        ASSERT_TRUE(reader);
        const QString& expected = c.name;
        EXPECT_EQ(reader->text(QAccessible::Name), expected);
        // Decoration gets no role and is reported as invisible, though the picture is on screen.
        // Both are checked because the two answers are given separately.
        EXPECT_EQ(reader->role(), expected.isEmpty() ? QAccessible::NoRole : QAccessible::Graphic);
        EXPECT_EQ(bool(reader->state().invisible), expected.isEmpty()) << "decoration is left out";
        // A picture may have no action interface at all or one without Press; either is accepted.
        EXPECT_FALSE(reader->actionInterface() && reader->actionInterface()->actionNames().contains(
                                                      QAccessibleActionInterface::pressAction()))
            << "a plain picture has nothing to press";
        QAccessibleInterface* hover = QAccessible::queryAccessibleInterface(layer->overPicture());
        EXPECT_TRUE(hover->state().invisible) << "the hover picture repeats the picture";

        // The page lists what it reads and nothing else.
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(page().canvas());
        ASSERT_TRUE(area);
        // Objects are collected and not interfaces, so that entries can be compared with the
        // widgets themselves.
        std::vector<QObject*> listed;
        for (int i = 0; i < area->childCount(); ++i)
            listed.push_back(area->child(i)->object());
        const bool pictureListed = std::find(listed.begin(), listed.end(), layer->picture()) != listed.end();
        EXPECT_EQ(pictureListed, !expected.isEmpty());
        // The page must give the same answer both ways: what it does not list as a child must have
        // no index either.
        EXPECT_EQ(area->indexOfChild(reader) >= 0, !expected.isEmpty());
        EXPECT_EQ(std::find(listed.begin(), listed.end(), layer->overPicture()), listed.end());
        if (!expected.isEmpty()) {
            // Going from child to index and back must end at the same widget, or a screen reader
            // would move to the wrong element.
            EXPECT_EQ(area->child(area->indexOfChild(reader))->object(), layer->picture());
        }
    }
}

} // namespace
