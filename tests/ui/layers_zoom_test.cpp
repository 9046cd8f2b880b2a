// A zoomed page drawn: every layer (background, pictures stretched or at
// their own size, shapes with their outlines, texts, answer buttons, fields,
// drag cards, feedback panels and the ticks on marked items) shows at the
// page's scale, so the zoomed grab is the actual-size grab made larger.
#include "layers_answers_testkit.h"

#include "layers/pagescale.h"
#include "layers/ui/kxdrag.h"
#include "layers/ui/kxfeedback.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

std::string panel() {
    return "<kxFeedback><id>1</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>330</FeedbackLeft>"
           "<FeedbackTop>230</FeedbackTop><FeedbackWidth>200</FeedbackWidth><FeedbackHeight>60</"
           "FeedbackHeight>"
           "<FeedbackColor>clYellow</FeedbackColor><FeedbackStyle>3</FeedbackStyle>"
           "<FeedbackAudioAbs>0</FeedbackAudioAbs></kxFeedback>";
}

std::string pictureCard(int left, int top) {
    return "<kxDrag><dragFilePathAbs>card.bmp</dragFilePathAbs><dragOverFilePathAbs>0</dragOverFilePathAbs>"
           "<dragDownFilePathAbs>0</dragDownFilePathAbs><DragLeft>" +
           std::to_string(left) + "</DragLeft><DragTop>" + std::to_string(top) +
           "</DragTop><DragName>card</DragName><targets>0,Here,1,400,150,100,60;</targets>"
           "<dragCanIntersect>1</dragCanIntersect><DragMarkIfNotSelected>0</DragMarkIfNotSelected></kxDrag>";
}

// Layers of every kind, each a solid colour where it can be.
std::string everyLayer() {
    return "<bgColour>clWhite</bgColour><kxBackground><bgFilePathAbs>bg.bmp</bgFilePathAbs>"
           "<bgFilePathRel></bgFilePathRel><bgPosition>4</bgPosition></kxBackground>" +
           pictureBlock("pic.bmp", 6, 20, 20, 40, 30) + pictureBlock("pic.bmp", 6, 20, 60, 80, 20, 2) +
           shapeBlock(6, 100, 20, 60, 40,
                      "<ShapeColor>clBlue</ShapeColor><ShapePenWidth>3</ShapePenWidth>"
                      "<ShapePenColour>clRed</ShapePenColour><ShapeStyle>0</ShapeStyle>") +
           textBlock("Zoom", 6, 180, 10, 200, 60, "<kxFontSize>-30</kxFontSize>") +
           plainButton("p", 20, 150, "1", "0", entry("userAnswer", "1")) +
           field("f", 20, 230, 0, entry("FieldAnswer1", "yes")) + pictureCard(400, 20) + panel() +
           textBlock("Well done", 6, 10, 10, 180, 40, "", "1");
}

class ZoomRenderTest : public ::testing::Test {
protected:
    AnswerPageFixture f;

    void SetUp() override {
        ASSERT_TRUE(writePicture(f.mediaPath("pic.bmp"), 40, 30, Qt::darkCyan, "BMP"));
        ASSERT_TRUE(writePicture(f.mediaPath("card.bmp"), 50, 30, Qt::darkMagenta, "BMP"));
        ASSERT_TRUE(writePicture(f.mediaPath("bg.bmp"), 30, 20, Qt::darkYellow, "BMP"));
        // The page's own tick and cross (tick.gif and cross.gif beside its media).
        QImage mark(20, 16, QImage::Format_RGB32);
        mark.fill(Qt::green);
        ASSERT_TRUE(writeGif(f.mediaPath("tick.gif"), mark));
        mark.fill(Qt::red);
        ASSERT_TRUE(writeGif(f.mediaPath("cross.gif"), mark));
        f.host.state = kx::stateTest;
    }

    // The page built and marked at percent, its canvas the bank's 632 x 407 at that scale.
    QImage drawn(int percent) {
        const kx::PageScale scale(percent);
        f.page->clearPage();
        f.page->setScale(scale);
        f.window.resize(scale.toScreen(632), scale.toScreen(434));
        f.page->canvas()->setGeometry(0, 0, scale.toScreen(632), scale.toScreen(407));
        f.page->setCurrentPage(everyLayer());
        f.page->loadMarkImages();
        f.page->buildPage(everyLayer());
        auto* field = dynamic_cast<kx::kxField*>(f.page->fieldLayers()[0].get());
        if (field) field->edit()->setText("yes");
        f.page->markPage(true);
        return f.grab();
    }
};

TEST_F(ZoomRenderTest, AZoomedPageIsTheActualSizePageMadeLarger) {
    const QImage actual = drawn(100);
    // Points inside each layer, near its far corner, and just outside it:
    // an unscaled layer leaves the zoomed one's far corner in the wrong colour.
    const QPoint samples[] = {
        {57, 47},   {62, 52},                         // picture at its own size
        {97, 77},   {98, 82},                         // stretched picture
        {101, 21},  {130, 40},  {157, 57}, {162, 62}, // the shape's outline, fill, edge and outside
        {57, 177},  {62, 182},                        // plain button picture (chosen: picture 3)
        {447, 47},  {452, 52},                        // drag card
        {520, 285}, {535, 285},                       // feedback panel
        {625, 400}, {600, 380},                       // background in the bottom-right corner
        {135, 250}, {142, 256},                       // the field's box and beyond it
        {63, 183},  {66, 186},                        // the tick on the chosen button
        {158, 232}, {161, 235},                       // the tick beside the field
    };
    for (const int percent : {125, 200, 300}) {
        SCOPED_TRACE(percent);
        const kx::PageScale scale(percent);
        const QImage zoomed = drawn(percent);
        ASSERT_EQ(zoomed.size(), QSize(scale.toScreen(632), scale.toScreen(407)));
        for (const QPoint at : samples)
            EXPECT_EQ(zoomed.pixelColor(scale.toScreen(at.x()), scale.toScreen(at.y())),
                      actual.pixelColor(at))
                << at.x() << "," << at.y();

        // The text grows with the page: its ink spans the zoom's times as much.
        auto inkHeight = [](const QImage& image, QRect area) {
            int top = -1, bottom = -1;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 80) {
                        if (top < 0) top = y;
                        bottom = y;
                        break;
                    }
            return top < 0 ? 0 : bottom - top + 1;
        };
        const int small = inkHeight(actual, QRect(180, 10, 200, 60));
        const int large = inkHeight(
            zoomed, QRect(scale.toScreen(180), scale.toScreen(10), scale.toScreen(200), scale.toScreen(60)));
        ASSERT_GT(small, 10);
        EXPECT_NEAR(large, small * scale.factor(), 2 + small * scale.factor() / 10);
    }
}

TEST_F(ZoomRenderTest, ATextDrawnAgainKeepsItsZoomedSize) {
    // A subtitle drawn again as Subtitles changes; without a size of its own
    // it takes the page's font, scaled once however often it is drawn.
    std::string subtitle = textBlock("Said aloud", 6, 20, 300, 300, 40, "<TextIsSubtitle>1</TextIsSubtitle>");
    subtitle.replace(subtitle.find("<kxFontSize>12<"), 27, "<kxFontSize>0</kxFontSize>");
    std::string sized = textBlock("Sized", 6, 20, 350, 300, 40, "<TextIsSubtitle>1</TextIsSubtitle>");
    f.host.subtitles = true;
    const kx::PageScale scale(200);
    f.page->setScale(scale);
    f.page->buildPage("<bgColour>clWhite</bgColour>" + subtitle + sized);
    const QLabel* plain = f.page->textLayers()[0]->label();
    const QLabel* twelve = f.page->textLayers()[1]->label();
    ASSERT_TRUE(plain && twelve);
    const QFont page = f.page->canvas()->font();
    const auto size = [](const QFont& font) {
        return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    };
    EXPECT_DOUBLE_EQ(size(plain->font()), 2 * size(page));
    EXPECT_DOUBLE_EQ(twelve->font().pointSizeF(), 24.0);
    for (int redraw = 0; redraw < 3; ++redraw)
        f.page->subtitlesChanged();
    EXPECT_DOUBLE_EQ(size(f.page->textLayers()[0]->label()->font()), 2 * size(page));
    EXPECT_DOUBLE_EQ(f.page->textLayers()[1]->label()->font().pointSizeF(), 24.0);
}

} // namespace
