// Builds every page of the demo bank's source as the player would (media in
// the work folder under their own names) and checks what the page layers
// show. With KX_RENDER_DIR set, each page is also saved there as a PNG.
#include "layers_testkit.h"

#include "layers/ui/loadpicture.h"

#include <QDir>
#include <QLabel>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace kxtest;

namespace {

const QString kDemo = QStringLiteral(KX_FIXTURES_DIR "/../../demo");

// A page source as kxpack reads it: "#" lines are comments, "##" keeps one "#".
std::string readPageSource(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.rfind("##", 0) == 0)
            line.erase(0, 1);
        else if (line.rfind('#', 0) == 0)
            continue;
        text += line + "\n";
    }
    return text;
}

struct DemoPage {
    QString file;
    int runState;
};

std::vector<DemoPage> demoPages() {
    std::vector<DemoPage> pages;
    for (const auto& [folder, state] : {std::pair{"pretest", 1}, std::pair{"questions", 2}}) {
        const QDir dir(kDemo + "/" + folder);
        for (const QString& name : dir.entryList({"*.txt"}, QDir::Files, QDir::Name))
            pages.push_back({dir.filePath(name), state});
    }
    return pages;
}

TEST(DemoPages, EveryPageBuildsWithItsBackgroundPicturesAndTexts) {
    const auto pages = demoPages();
    ASSERT_GE(pages.size(), 6u) << kDemo.toStdString();
    const QImage tile = kx::loadPicture((kDemo + "/media/paper-tile.jpg").toStdString()).toImage();
    ASSERT_FALSE(tile.isNull());

    for (const auto& demo : pages) {
        PageFixture f;
        f.host.folder = (kDemo + "/media/").toStdString();
        f.host.state = demo.runState;
        f.window.resize(800, 600);
        f.page->canvas()->setGeometry(0, 0, 800, 573); // window size 1 less the control panel
        f.page->setLayerFactory(nullptr);              // the page's own layers only
        const std::string source = readPageSource(demo.file);
        f.page->setCurrentPage(source);
        f.page->loadMarkImages();
        f.page->setPageColour(kx::getTagValue(source, "bgColour"));
        f.page->buildPage(source);
        const QImage image = f.grab();
        const std::string name = QFileInfo(demo.file).fileName().toStdString();

        ASSERT_TRUE(f.page->backgroundLayer() && f.page->backgroundLayer()->hasPicture()) << name;
        EXPECT_FALSE(f.page->tickImage().isNull()) << name;
        EXPECT_FALSE(f.page->crossImage().isNull()) << name;
        // Near the bottom-right corner only the tiled background shows.
        EXPECT_EQ(image.pixelColor(799, 572), tile.pixelColor(799 % 100, 572 % 100)) << name;

        int texts = 0, pictures = 0;
        for (const auto& layer : f.page->textLayers())
            texts += layer && layer->label();
        for (const auto& layer : f.page->pictureLayers())
            pictures += layer && layer->picture();
        EXPECT_GE(texts, 2) << name;
        if (demo.runState == 1) {
            EXPECT_EQ(pictures, 2) << name;
            EXPECT_TRUE(f.page->hasStartTestPicture()) << name;
            EXPECT_EQ(f.page->pictureLayers()[0]->picture()->size(), QSize(760, 150)) << "natural size";
        }

        if (const QByteArray dir = qgetenv("KX_RENDER_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/" + QFileInfo(demo.file).baseName() + ".png");
    }
}

} // namespace
