// Turning to the heaviest page the format allows (a background, 60 pictures,
// 60 shapes, 60 texts) against creating and showing the same number of bare
// Qt widgets of the same kinds. Both include loading the pictures, one full
// paint of the page and freeing the previous page's controls. Prints the
// ratio of the two at the end (aim: within 2x).
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchHost : public kx::PageHost {
public:
    std::string folder;
    int runState() const override { return 2; }
    bool subtitlesOn() const override { return true; }
    std::string workFolder() const override { return folder; }
    std::span<const std::string> mediaNames() const override { return {}; }
    std::span<const std::string> mediaFiles() const override { return {}; }
    void playSoundFile(const std::string&) override {}
    void sayMessage(const std::string&) override {}
    void requestStartTest() override {}
    QWidget* startTestButton() override { return nullptr; }
    void markPage() override {}
};

struct Media {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    Media() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 160));
        picture.save(dir.filePath("pic.jpg"), "JPEG");
        QImage tile(100, 100, QImage::Format_RGB32);
        tile.fill(QColor(250, 245, 230));
        tile.save(dir.filePath("tile.jpg"), "JPEG");
    }
};

Media& media() {
    static Media m;
    return m;
}

const char* kWords = "Which of these cities lies furthest north? Choose one answer & press Mark.";

std::string heaviestPage() {
    std::string page = "<bgColour>clWhite</bgColour><kxBackground><bgFilePathAbs>tile.jpg</bgFilePathAbs>"
                       "<bgPosition>5</bgPosition></kxBackground>";
    for (int i = 0; i < 60; ++i) {
        const std::string x = std::to_string(10 + (i % 10) * 78), y = std::to_string(10 + (i / 10) * 90);
        const std::string depth = std::to_string(i % 10);
        page += "<kxPicture><PictureLayer>" + depth +
                "</PictureLayer><feedback>0</feedback><picFilePathAbs>"
                "pic.jpg</picFilePathAbs><picOverFilePathAbs>0</picOverFilePathAbs><picDownFilePathAbs>0"
                "</picDownFilePathAbs><picAudioAbs>0</picAudioAbs><PictureLeft>" +
                x + "</PictureLeft><PictureTop>" + y +
                "</PictureTop><PictureWidth>64</PictureWidth><PictureHeight>48</PictureHeight><picPosition>0"
                "</picPosition></kxPicture>";
        page += "<kxShape><ShapeLayer>" + depth + "</ShapeLayer><feedback>0</feedback><ShapeLeft>" + x +
                "</ShapeLeft><ShapeTop>" + y +
                "</ShapeTop><ShapeWidth>70</ShapeWidth><ShapeHeight>80</ShapeHeight>"
                "<ShapeShape>" +
                std::to_string(i % 3) +
                "</ShapeShape><ShapePenWidth>1</ShapePenWidth>"
                "<ShapePenColour>clNavy</ShapePenColour><ShapeColor>clSkyBlue</ShapeColor><ShapeStyle>" +
                std::to_string(i % 7) + "</ShapeStyle></kxShape>";
        page +=
            "<kxText><TextLayer>" + depth + "</TextLayer><feedback>0</feedback><textLeft>" + x +
            "</textLeft><textTop>" + y +
            "</textTop><textWidth>74</textWidth><textHeight>80</textHeight>"
            "<kxFontName>Verdana</kxFontName><kxFontSize>8</kxFontSize><kxFontColour>$005F3A1F</kxFontColour>"
            "<kxString><kxLine>" +
            std::string(kWords) + "</kxLine></kxString><kxBold>" + std::to_string(i % 2) +
            "</kxBold><kxAlignment>" + std::to_string(i % 3) + "</kxAlignment></kxText>";
    }
    return page;
}

void finishFrame(QWidget& window) {
    window.repaint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_QuestionPage(benchmark::State& state) {
    BenchHost host;
    host.folder = media().folder;
    QWidget window;
    window.resize(800, 600);
    kx::QuestionPage page(host, &window);
    page.canvas()->setGeometry(0, 0, 800, 573);
    window.show();
    const std::string text = heaviestPage();
    for (auto _ : state) {
        page.clearPage();
        page.setPageColour("clWhite");
        page.buildPage(text);
        finishFrame(window);
    }
    int controls = 0;
    for (const auto& layer : page.pictureLayers())
        controls += layer && layer->picture();
    for (const auto& layer : page.shapeLayers())
        controls += layer && layer->shape();
    for (const auto& layer : page.textLayers())
        controls += layer && layer->label();
    state.counters["controls"] = controls;
}

// The same widgets made directly: picture labels, framed shapes, word-wrapped
// labels and a tiled background brush.
void BM_BareWidgets(benchmark::State& state) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    const QString picturePath = QString::fromStdString(media().folder + "pic.jpg");
    const QString tilePath = QString::fromStdString(media().folder + "tile.jpg");
    std::unique_ptr<QWidget> canvas;
    for (auto _ : state) {
        canvas.reset();
        canvas = std::make_unique<QWidget>(&window);
        canvas->setGeometry(0, 0, 800, 573);
        QPalette palette = canvas->palette();
        palette.setBrush(QPalette::Window, QBrush(QPixmap(tilePath)));
        canvas->setPalette(palette);
        canvas->setAutoFillBackground(true);
        for (int i = 0; i < 60; ++i) {
            const int x = 10 + (i % 10) * 78, y = 10 + (i / 10) * 90;
            auto* picture = new QLabel(canvas.get());
            picture->setPixmap(QPixmap(picturePath));
            picture->setGeometry(x, y, 64, 48);
            auto* shape = new QFrame(canvas.get());
            shape->setFrameShape(QFrame::Box);
            shape->setStyleSheet("background: #a6caf0");
            shape->setGeometry(x, y, 70, 80);
            auto* text = new QLabel(QString::fromLatin1(kWords), canvas.get());
            text->setWordWrap(true);
            QFont font = text->font();
            font.setPointSize(8);
            text->setFont(font);
            text->setGeometry(x, y, 74, 80);
        }
        canvas->show();
        finishFrame(window);
    }
}

BENCHMARK(BM_QuestionPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWidgets)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Plain runs, or the means when repetitions are asked for.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double page = reporter.times["BM_QuestionPage"], bare = reporter.times["BM_BareWidgets"];
    if (page > 0 && bare > 0)
        std::printf("question page / bare widgets: %.2f (aim: 2.00 or less)\n", page / bare);
    benchmark::Shutdown();
    return 0;
}
