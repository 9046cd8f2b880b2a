// What the layers draw, checked on grabbed pages: background placement and
// tiling, picture boxes, pictures by reader, shapes' fills and outlines, and
// texts' colours, markers and ampersands.
#include "layers_testkit.h"

#include "layers/ui/loadpicture.h"

#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Builds question pages from tag markup, grabs the canvas as an image and compares single pixels,
// widget geometry and label properties with values worked out by hand. A test first writes its
// pictures into the fixture's temporary folder, then calls buildPage, then f.grab(), which handles
// pending events before it takes the image. PicturePosition adds one prepared picture to what
// RenderTest offers. Tests that build several pages call clearPage in between. Exact colour
// comparisons rest on lossless picture files, so the JPEG is checked with thresholds instead.
const QColor kPage(255, 255, 255);

// GoogleTest constructs a new fixture object for each test, so no test sees the page, files or
// host counters of another.
class RenderTest : public ::testing::Test {
protected:
    PageFixture f;
    kx::QuestionPage& page() { return *f.page; }
    QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    // The page colour is set to white here so that pixels beside the picture can be compared with
    // kPage. The file is given by its bare name; the picture itself lies in the host's work
    // folder.
    static std::string background(const std::string& file, int position) {
        return "<bgColour>clWhite</bgColour><kxBackground><bgFilePathAbs>" + file +
               "</bgFilePathAbs><bgFilePathRel></bgFilePathRel><bgPosition>" + std::to_string(position) +
               "</bgPosition></kxBackground>";
    }
};

// A 100 x 100 tile whose top-left pixel is red and the rest blue: every
// red pixel on the page is the origin of one drawn tile.
TEST_F(RenderTest, BackgroundTilesSevenBySixOnThePageArea) {
    QImage tile(100, 100, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    tile.setPixelColor(0, 0, Qt::red);
    ASSERT_TRUE(tile.save(QString::fromStdString(f.mediaPath("tile.bmp")), "BMP"));
    page().buildPage(background("tile.bmp", 5));
    const QImage image = f.grab();
    int origins = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            origins += image.pixelColor(x, y) == QColor(Qt::red);
    // On the 632 x 407 canvas, tile origins fall at x = 0, 100 ... 600 (7 columns) and y = 0, 100
    // ... 400 (5 rows), which makes 35. A further row would start at y = 500, below the canvas,
    // and cannot be counted.
    EXPECT_EQ(origins, 35);
    EXPECT_EQ(at(image, 600, 400), QColor(Qt::red)) << "the last column and row are drawn, cut at the edges";
    // This corner is pixel (31, 6) of the tile that starts at (600, 400), so it is blue although
    // the tile is cut off there.
    EXPECT_EQ(at(image, 631, 406), QColor(Qt::blue)) << "no page colour left in the corner";
}

TEST_F(RenderTest, BackgroundCornersAndCentre) {
    ASSERT_TRUE(writePicture(f.mediaPath("bg.bmp"), 50, 40, Qt::darkGreen, "BMP"));
    struct Case {
        int position;
        QPoint inside, outside;
    };
    // Each pair is a pixel just inside the 50 x 40 picture and one just beyond it, so an error of
    // one pixel in that direction shows. At the right edge the picture starts at 632 - 50 = 582,
    // hence 581 is outside; at the bottom it starts at 407 - 40 = 367, hence 366. Centred, it
    // starts at (291, 183), since 183.5 is rounded down, and ends at (340, 222). Positions 0 and 9
    // both centre.
    const Case cases[] = {{1, {0, 0}, {50, 40}},       {2, {631, 0}, {581, 0}},
                          {3, {0, 406}, {0, 366}},     {4, {631, 406}, {581, 406}},
                          {0, {291, 183}, {290, 182}}, {9, {340, 222}, {341, 223}}};
    for (const auto& c : cases) {
        // Starting from a cleared page keeps the picture of the previous case from colouring the
        // pixels checked in this one.
        page().clearPage();
        page().buildPage(background("bg.bmp", c.position));
        const QImage image = f.grab();
        EXPECT_EQ(at(image, c.inside.x(), c.inside.y()), QColor(Qt::darkGreen)) << c.position;
        EXPECT_EQ(at(image, c.outside.x(), c.outside.y()), kPage) << c.position;
    }
}

TEST_F(RenderTest, PageWithoutBackgroundPaintsItsColourOnly) {
    page().setPageColour("$00D0E0F0"); // BGR
    // The path "0" stands for no picture, and position 5, which would tile one, must then draw
    // nothing. The markup has no bgColour entry, so the colour set above has to survive buildPage.
    page().buildPage(
        "<kxBackground><bgFilePathAbs>0</bgFilePathAbs><bgPosition>5</bgPosition></kxBackground>");
    EXPECT_FALSE(page().backgroundLayer()->hasPicture());
    // Read as BGR, D0 is blue, E0 green and F0 red, which gives the reversed order in the expected
    // colour.
    EXPECT_EQ(at(f.grab(), 10, 10), QColor(0xF0, 0xE0, 0xD0));
    page().setPageColour("not a colour");
    EXPECT_EQ(at(f.grab(), 10, 10), QColor(0xF0, 0xE0, 0xD0)) << "unknown colours keep the page colour";
}

// A 64 x 48 picture: top-left quadrant red, bottom-right quadrant blue, the
// rest green.
class PicturePosition : public RenderTest {
protected:
    // The quadrants let a pixel tell which part of the picture was drawn there, so cutting,
    // stretching and centring can be told apart. BMP keeps the colours exact.
    void SetUp() override {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::green);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The halves meet between 31 and 32 across and between 23 and 24 down: (31, 23) is
                // the last red pixel and (32, 24) the first blue one.
                if (x < 32 && y < 24) image.setPixelColor(x, y, Qt::red);
                if (x >= 32 && y >= 24) image.setPixelColor(x, y, Qt::blue);
            }
        ASSERT_TRUE(image.save(QString::fromStdString(f.mediaPath("quad.bmp")), "BMP"));
    }
};

TEST_F(PicturePosition, BoxAndPictureFollowPicPosition) {
    struct Case {
        int position, w, h;
        QSize box;
        std::vector<std::pair<QPoint, QColor>> pixels; // relative to the box at 100, 100
    };
    // The points are chosen so that a wrong mode fails. In case 0, (19, 19) is red because the
    // picture is cut; scaled into 20 x 20 it would be blue. In case 2 the scale is 2, so (70, 10)
    // comes from (35, 5), right of the red quadrant and above the blue one: green. In case 3 the
    // margins are (100 - 64) / 2 = 18 and (100 - 48) / 2 = 26, so the picture covers 18 to 81
    // across and 26 to 73 down.
    const Case cases[] = {
        // 0: given box, natural size from the top-left, cut at the edges.
        {0, 20, 20, {20, 20}, {{{0, 0}, Qt::red}, {{19, 19}, Qt::red}, {{20, 20}, kPage}}},
        // 1: the box takes the picture's natural size.
        {1, 20, 20, {64, 48}, {{{0, 0}, Qt::red}, {{63, 47}, Qt::blue}, {{63, 0}, Qt::green}}},
        // 2: stretched to fill the box.
        {2, 128, 96, {128, 96}, {{{0, 0}, Qt::red}, {{127, 95}, Qt::blue}, {{70, 10}, Qt::green}}},
        // 3 (any other value): centred in the box.
        {3,
         100,
         100,
         {100, 100},
         {{{17, 25}, kPage}, {{18, 26}, Qt::red}, {{81, 73}, Qt::blue}, {{82, 74}, kPage}}},
    };
    for (const auto& c : cases) {
        page().clearPage();
        page().buildPage(pictureBlock("quad.bmp", 6, 100, 100, c.w, c.h, c.position));
        kx::kxPicture* layer = page().pictureLayers()[0].get();
        // Ends the test on a missing layer or control, because the next line dereferences both.
        ASSERT_TRUE(layer && layer->picture()) << c.position;
        EXPECT_EQ(layer->picture()->geometry(), QRect(QPoint(100, 100), c.box)) << c.position;
        const QImage image = f.grab();
        for (const auto& [point, colour] : c.pixels)
            EXPECT_EQ(at(image, 100 + point.x(), 100 + point.y()), colour)
                << "position " << c.position << " at " << point.x() << "," << point.y();
        // With position 1 the natural size must also be written back into the layer's definition,
        // replacing the 20 x 20 it was built with.
        if (c.position == 1) {
            EXPECT_EQ(kx::getTagValue(layer->definition(), "PictureWidth"), "64");
            EXPECT_EQ(kx::getTagValue(layer->definition(), "PictureHeight"), "48");
        }
    }
}

// Extension and content both have to fit: a valid PNG is refused for its extension, while BMP
// bytes named .jpg and PNG bytes named .bmp are refused for their content.
TEST_F(RenderTest, PicturesLoadByExtensionAndSignature) {
    ASSERT_TRUE(writePicture(f.mediaPath("a.bmp"), 8, 6, Qt::red, "BMP"));
    ASSERT_TRUE(writePicture(f.mediaPath("b.JPG"), 9, 7, Qt::red, "JPEG")); // capitals: still JPEG
    ASSERT_TRUE(writePicture(f.mediaPath("c.png"), 8, 6, Qt::red, "PNG"));
    ASSERT_TRUE(writePicture(f.mediaPath("d.jpg"), 8, 6, Qt::red, "BMP")); // signature does not fit
    QImage gif(5, 4, QImage::Format_RGB32);
    gif.fill(Qt::magenta);
    ASSERT_TRUE(writeGif(f.mediaPath("e.gif"), gif));
    ASSERT_TRUE(writePicture(f.mediaPath("f.bmp"), 8, 6, Qt::red, "PNG")); // not a BMP inside
    {
        // The inner block ends the QFile's life, which flushes and closes the file before
        // loadPicture reads it.
        QFile broken(QString::fromStdString(f.mediaPath("g.jpg")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The first four bytes look like the start of a JPEG, so the refusal has to come from
        // decoding the rest. The length is 4 marker bytes plus 30 characters of text.
        broken.write("\xFF\xD8\xFF\xE0garbage that is no JPEG stream", 34);
    }
    struct Case {
        const char* file;
        QSize size; // empty: nothing loads
    };
    const Case cases[] = {{"a.bmp", {8, 6}}, {"b.JPG", {9, 7}}, {"c.png", {}},       {"d.jpg", {}},
                          {"e.gif", {5, 4}}, {"f.bmp", {}},     {"missing.gif", {}}, {"g.jpg", {}}};
    for (const auto& c : cases) {
        const QPixmap pixmap = kx::loadPicture(f.mediaPath(c.file));
        // A default QSize is (-1, -1) but a null pixmap reports (0, 0), so the empty expectation
        // is translated before the comparison.
        EXPECT_EQ(pixmap.size(), c.size.isEmpty() ? QSize(0, 0) : c.size) << c.file;
    }
    const QImage jpeg = kx::loadPicture(f.mediaPath("b.JPG")).toImage();
    // JPEG is lossy, so the middle pixel only has to be close to red. The GIF below stores palette
    // colours and can be compared exactly.
    const QColor centre = jpeg.pixelColor(4, 3);
    EXPECT_GT(centre.red(), 230);
    EXPECT_LT(centre.green(), 30);
    EXPECT_EQ(kx::loadPicture(f.mediaPath("e.gif")).toImage().pixelColor(2, 2), QColor(Qt::magenta));

    // A picture whose file does not load leaves the layer without controls.
    page().buildPage(pictureBlock("c.png", 6, 0, 0, 20, 20));
    // The layer object itself must still exist at index 0; only its control is absent.
    EXPECT_FALSE(page().pictureLayers()[0]->picture());
}

TEST_F(RenderTest, ShapesFillAndOutline) {
    // Five shapes side by side on one page, each showing one rule; the gaps between them keep
    // their pixels apart.
    page().buildPage(
        shapeBlock(6, 10, 10, 60, 60,
                   "<ShapeColor>255</ShapeColor><ShapeStyle>0</ShapeStyle><ShapePenWidth>3</ShapePenWidth>"
                   "<ShapePenColour>clBlue</ShapePenColour>") +
        shapeBlock(6, 100, 10, 60, 60,
                   "<ShapeColor>clRed</ShapeColor><ShapeStyle>0</ShapeStyle><ShapePenWidth>0</ShapePenWidth>"
                   "<ShapePenColour>clBlue</ShapePenColour>") +
        shapeBlock(6, 200, 10, 60, 60,
                   "<ShapeColor>clRed</ShapeColor><ShapeTransparent>1</ShapeTransparent>") +
        shapeBlock(6, 300, 10, 60, 60,
                   "<ShapeShape>2</ShapeShape><ShapeColor>clLime</ShapeColor>"
                   "<ShapeStyle>0</ShapeStyle>") +
        shapeBlock(6, 400, 10, 64, 64, "<ShapeColor>clBlack</ShapeColor>")); // no ShapeStyle: rising hatch
    const QImage image = f.grab();
    EXPECT_EQ(at(image, 40, 40), QColor(Qt::red)) << "fill colour 255 is red (BGR)";
    // The outline is 3 wide and the shape starts at x = 10, so x = 11 lies within the line and not
    // in the red fill.
    EXPECT_EQ(at(image, 11, 40), QColor(Qt::blue)) << "outline inside the shape's bounds";
    EXPECT_EQ(at(image, 100, 40), QColor(Qt::red)) << "pen width 0: no outline even with a colour";
    EXPECT_EQ(at(image, 230, 40), kPage) << "transparent: no fill";
    EXPECT_EQ(at(image, 330, 40), QColor(Qt::green));
    EXPECT_EQ(at(image, 301, 11), kPage) << "an ellipse leaves its corners";

    // Hatch lines rise to the right: a set pixel continues up-right, not down-right.
    int rising = 0, falling = 0;
    // The window lies well inside the shape, which spans 400 to 463 across and 10 to 73 down, so
    // the diagonal neighbours read below are still hatch and never the shape's edge.
    for (int y = 20; y < 60; ++y)
        for (int x = 410; x < 450; ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::black)) continue;
            rising += image.pixelColor(x + 1, y - 1) == QColor(Qt::black);
            falling += image.pixelColor(x + 1, y + 1) == QColor(Qt::black);
        }
    EXPECT_GT(rising, 20);
    EXPECT_EQ(falling, 0);
    // The number-to-style mappings are also asked directly, because the grabbed shapes do not
    // cover these values.
    EXPECT_EQ(kx::kxShape::fillPattern(2), Qt::FDiagPattern);
    EXPECT_EQ(kx::kxShape::fillPattern(7), Qt::SolidPattern);
    EXPECT_EQ(kx::kxShape::penStyle(4), Qt::DashDotDotLine);
}

TEST_F(RenderTest, TextStyleColourMarkersAndAmpersands) {
    // Layers are checked by their order in this markup: 0 is the two-line text, 1 the ampersands,
    // 2 "third", 3 the text without geometry.
    page().buildPage(
        textBlock("<kxLine>Hello</kxLine><kxLine>world</kxLine>", 6, 10, 10, 200, 30,
                  "<kxAlignment>2</kxAlignment><kxBold>1</kxBold><kxItalic>2</kxItalic>") +
        "<kxText><TextLayer>6</TextLayer><feedback>0</feedback><textLeft>10</textLeft><textTop>50</textTop>"
        "<textWidth>200</textWidth><textHeight>60</textHeight><kxFontSize>28</kxFontSize>"
        "<kxFontColour>$000000FF</kxFontColour><kxString>&amp; & Tom &amp;&amp; Jerry</kxString></kxText>" +
        textBlock("third", 6, 10, 120, 200, 30) +
        "<kxText><TextLayer>6</TextLayer><feedback>0</feedback><kxFontColour><newColour>1</newColour>"
        "</kxFontColour><kxString>\x80 \x93quoted\x94</kxString></kxText>");
    QLabel* hello = page().textLayers()[0]->label();
    ASSERT_TRUE(hello);
    // Neighbouring kxLine entries are joined with nothing between them, neither a space nor a line
    // break.
    EXPECT_EQ(hello->text(), "Helloworld");
    EXPECT_EQ(hello->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(hello->font().bold());
    EXPECT_FALSE(hello->font().italic()) << "only 1 switches a style on";
    EXPECT_TRUE(hello->wordWrap());

    QLabel* amp = page().textLayers()[1]->label();
    // Entities are not decoded: "&amp;" in the markup stays five characters in the label.
    EXPECT_EQ(amp->text(), "&amp; & Tom &amp;&amp; Jerry");
    EXPECT_EQ(amp->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(amp->geometry(), QRect(10, 50, 200, 60));
    EXPECT_EQ(amp->font().pointSize(), 28);

    QLabel* defaults = page().textLayers()[3]->label();
    // The last text gives no position or size, so the defaults apply; its colour entry holds a
    // nested entry instead of a colour and falls back to black.
    EXPECT_EQ(defaults->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(defaults->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Bytes 0x80, 0x93 and 0x94 are the euro sign and the curly quotes in Windows-1252; taken as
    // UTF-8 they would be invalid.
    EXPECT_EQ(defaults->text(), QString::fromUtf8("\u20AC \u201Cquoted\u201D")) << "Windows-1252 text";

    // A lone ampersand is drawn: the label shows red ink where "&" stands.
    page().clearPage();
    page().buildPage(
        "<kxText><TextLayer>6</TextLayer><feedback>0</feedback><textWidth>80</textWidth>"
        "<textHeight>80</textHeight><kxFontSize>40</kxFontSize><kxFontColour>clRed</kxFontColour>"
        "<kxString>&</kxString></kxText>");
    const QImage image = f.grab();
    int ink = 0;
    // Glyph edges may be smoothed into paler shades, so strongly red pixels are counted instead of
    // comparing one exact point. White has green 255 and does not count.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ink += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
    EXPECT_GT(ink, 30);
}

} // namespace
