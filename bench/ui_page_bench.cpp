// Turning to the heaviest page the format allows (a background, 60 pictures,
// 60 shapes, 60 texts) against creating and showing the same number of bare
// Qt widgets of the same kinds. Both include loading the pictures, one full
// paint of the page and freeing the previous page's controls. Prints the
// ratio of the two at the end (aim: within 2x).
//
// The same for the answer kinds: 60 true/false buttons (7 pictures each), 60
// fields, 60 drag items with 100 targets each and 20 feedback panels, against
// as many bare widgets (aim: within 1.5x); and one Mark and one Cheat press
// and release of that page, against building it.
#include "benchhost.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/questionpage.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxbench::BenchHost;

// Times the player's QuestionPage on generated page markup and plain Qt widgets laid out on the
// same grid, then divides the two times. Media writes the pictures once into a temporary folder,
// and both sides read them from there. Each timed pass ends in finishFrame, so the events, the
// paint and the deferred deletions a page causes are charged to that page. RatioReporter keeps the
// real time of each benchmark under its function name, and main looks the times up by the same
// names, so renaming a benchmark means changing main too.
struct Media {
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. The trailing slash lets callers
    // append a bare file name.
    std::string folder = dir.path().toStdString() + "/";
    Media() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 160));
        picture.save(dir.filePath("pic.jpg"), "JPEG");
        for (int n = 1; n <= 7; ++n) {
            QImage layer(60, 24, QImage::Format_ARGB32);
            // The first layer is opaque and the other six are translucent, so those need alpha
            // blending when drawn. Red climbs by 30 a layer and reaches 210 at the seventh, still
            // within a colour channel.
            layer.fill(QColor(30 * n, 90, 160, n == 1 ? 255 : 120));
            layer.save(dir.filePath(QStringLiteral("tf%1.png").arg(n)), "PNG");
        }
        QImage card(40, 20, QImage::Format_RGB32);
        card.fill(QColor(31, 58, 95));
        card.save(dir.filePath("card.bmp"), "BMP");
        QImage tile(100, 100, QImage::Format_RGB32);
        tile.fill(QColor(250, 245, 230));
        tile.save(dir.filePath("tile.jpg"), "JPEG");
    }
};

// The files are written on the first call and removed when the static is destroyed at program
// exit. Every caller asks for them before its timed loop, so writing them is never measured.
Media& media() {
    static Media m;
    return m;
}

// Used for the page's texts and for the bare labels, so both sides wrap the same words in a box 74
// pixels wide.
const char* kWords = "Which of these cities lies furthest north? Choose one answer & press Mark.";

// Each of the 60 rounds adds one picture, one shape and one text at the same corner, so the three
// overlap and the paint has to go through all of them.
std::string heaviestPage() {
    std::string page = "<bgColour>clWhite</bgColour><kxBackground><bgFilePathAbs>tile.jpg</bgFilePathAbs>"
                       "<bgPosition>5</bgPosition></kxBackground>";
    for (int i = 0; i < 60; ++i) {
        // Ten columns 78 pixels apart and six rows 90 apart: item 37 is in column 7, row 3, at
        // 556, 280. The last item starts at 712, 460, so even its 74 by 80 text ends inside the
        // 800 by 573 canvas.
        const std::string x = std::to_string(10 + (i % 10) * 78), y = std::to_string(10 + (i / 10) * 90);
        // Cycles through 0 to 9, which puts six items of each kind on every layer number.
        const std::string depth = std::to_string(i % 10);
        page += "<kxPicture><PictureLayer>" + depth +
                "</PictureLayer><feedback>0</feedback><picFilePathAbs>"
                "pic.jpg</picFilePathAbs><picOverFilePathAbs>0</picOverFilePathAbs><picDownFilePathAbs>0"
                "</picDownFilePathAbs><picAudioAbs>0</picAudioAbs><PictureLeft>" +
                x + "</PictureLeft><PictureTop>" + y +
                "</PictureTop><PictureWidth>64</PictureWidth><PictureHeight>48</PictureHeight><picPosition>0"
                "</picPosition></kxPicture>";
        // Shape runs modulo 3 and style modulo 7, so the pairs repeat only after 21 items and the
        // 60 shapes cover every combination.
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

// 60 true/false buttons, 60 fields, 60 drag items (100 targets each, the best
// a few pixels from the item's start) and 20 panels that always show.
std::string answerPage() {
    std::string page = "<bgColour>clWhite</bgColour><numSelections>0</numSelections>";
    for (int i = 0; i < 60; ++i) {
        // Each cell stacks a button at y, a field at y + 28 and a drag item at y + 52. With
        // heights of 24, 20 and 20 they end at y + 24, y + 48 and y + 72, so they don't overlap
        // and fit the row step of 95.
        const int x = 4 + (i % 10) * 79, y = 4 + (i / 10) * 95;
        const std::string left = std::to_string(x), top = std::to_string(y);
        page += "<kxButton><ButtonLayer>6</ButtonLayer><buttonType>1</buttonType><buttonLeft>" + left +
                "</buttonLeft><buttonTop>" + top + "</buttonTop>";
        // The names must match the tf1.png to tf7.png files that Media saves.
        for (int n = 1; n <= 7; ++n)
            page +=
                "<tf" + std::to_string(n) + ">tf" + std::to_string(n) + ".png</tf" + std::to_string(n) + ">";
        page +=
            "<ButtonSound2>0</ButtonSound2><ButtonSound3>0</ButtonSound3><userAnswer>" +
            std::to_string(i % 3) +
            "</userAnswer><buttonMarkIfTrueSelected>1</buttonMarkIfTrueSelected><buttonMarkIfFalseSelected>0"
            "</buttonMarkIfFalseSelected><buttonMarkIfNoTFSelection>0</buttonMarkIfNoTFSelection>"
            "<buttonMarkIfSelected>1</buttonMarkIfSelected></kxButton>";
        // Restriction, range flag and stored answer cycle with periods 3, 2 and 11, which together
        // repeat only after 66, so no two of the 60 fields are alike. The stored answers run from
        // 0 to 10, on both sides of the 1 and 9 given as field answers.
        page += "<kxField><FieldLeft>" + left + "</FieldLeft><FieldTop>" + std::to_string(y + 28) +
                "</FieldTop><FieldWidth>70</FieldWidth><FieldHeight>20</FieldHeight><editRestriction>" +
                std::to_string(i % 3) + "</editRestriction><useRange>" + std::to_string(i % 2) +
                "</useRange><FieldAnswer1>1</FieldAnswer1><FieldAnswer2>9</FieldAnswer2><FieldMarkIfCorrect>1"
                "</FieldMarkIfCorrect><FieldMarkIfIncorrect>0</FieldMarkIfIncorrect><FieldMarkIfNotSelected>0"
                "</FieldMarkIfNotSelected><userAnswer>" +
                std::to_string(i % 11) + "</userAnswer></kxField>";
        std::string targets;
        for (int t = 0; t < 100; ++t) {
            // The one target marked 1 comes last in the list, after the 99 others.
            const bool best = t == 99;
            // The others form a grid of 20 columns from 5, 400: target 23 becomes
            // "23,t23,0,122,430,40,20;". The best one follows its item: item 0 starts at 4, 56 and
            // its target 99 is at 10, 58, six pixels right and two down.
            const int tx = best ? x + 6 : 5 + (t % 20) * 39, ty = best ? y + 54 : 400 + (t / 20) * 30;
            targets += std::to_string(t) + ",t" + std::to_string(t) + "," + (best ? "1" : "0") + "," +
                       std::to_string(tx) + "," + std::to_string(ty) + ",40,20;";
        }
        page +=
            "<kxDrag><dragFilePathAbs>card.bmp</dragFilePathAbs><dragOverFilePathAbs>0</dragOverFilePathAbs>"
            "<dragDownFilePathAbs>0</dragDownFilePathAbs><DragLeft>" +
            left + "</DragLeft><DragTop>" + std::to_string(y + 52) +
            "</DragTop><DragWidth>40</DragWidth><DragHeight>20</DragHeight><DragName>d" + std::to_string(i) +
            "</DragName><targets>" + targets +
            "</targets><dragCanIntersect>1</dragCanIntersect><DragMarkIfNotSelected>0</DragMarkIfNotSelected>"
            "<userAnswer>" +
            std::string(i % 2 ? "99" : "-1") + "</userAnswer></kxDrag>";
    }
    // Five columns by four rows; the last panel starts at 610, 480 and ends at 750, 530, still on
    // the canvas.
    for (int i = 0; i < 20; ++i)
        page += "<kxFeedback><id>p" + std::to_string(i) +
                "</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>" +
                std::to_string(10 + (i % 5) * 150) + "</FeedbackLeft><FeedbackTop>" +
                std::to_string(300 + (i / 5) * 60) +
                "</FeedbackTop><FeedbackWidth>140</FeedbackWidth><FeedbackHeight>50</FeedbackHeight>"
                "<FeedbackColor>clSkyBlue</FeedbackColor><FeedbackStyle>" +
                std::to_string(i % 4) + "</FeedbackStyle><FeedbackAudioAbs>0</FeedbackAudioAbs></kxFeedback>";
    return page;
}

// What the event loop does once a page is built: the events the new controls
// posted (polish, layout, updates), one paint, then the old controls' deletion.
// Leaving the posted events queued would make every deletion scan a queue
// that grows with each page, a cost the player never pays.
void finishFrame(QWidget& window) {
    // No event loop runs in this program, so this general call leaves deferred deletions in the
    // queue; they go out only when asked for by type, as in the last step.
    QCoreApplication::sendPostedEvents();
    // Paints at once, where update would only post a request that could be merged with later ones.
    window.repaint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_QuestionPage(benchmark::State& state) {
    BenchHost host;
    host.folder = media().folder;
    QWidget window;
    window.resize(800, 600);
    // Declared after the host and the window it is given, so it is destroyed before both of them.
    kx::QuestionPage page(host, &window);
    page.canvas()->setGeometry(0, 0, 800, 573);
    window.show();
    const std::string text = heaviestPage();
    for (auto _ : state) {
        // Inside the timed loop on purpose: freeing the previous page belongs to the cost of
        // turning to a new one. The first pass has no earlier page to free.
        page.clearPage();
        page.setPageColour("clWhite");
        page.buildPage(text);
        finishFrame(window);
    }
    // Counts what the last pass left behind, adding one for each layer that really holds its
    // control. The markup asks for 60 of each kind, so a total below 180 means the time belongs to
    // a lighter page.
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
    // Must stay declared after window, its parent: the canvas then goes first and detaches itself,
    // otherwise the window would delete it and the pointer would delete it again.
    std::unique_ptr<QWidget> canvas;
    for (auto _ : state) {
        // Frees the old widgets before the new ones are made, in the same order as clearPage and
        // buildPage. Assigning straight away would build the new canvas while the old one was
        // still alive.
        canvas.reset();
        canvas = std::make_unique<QWidget>(&window);
        canvas->setGeometry(0, 0, 800, 573);
        QPalette palette = canvas->palette();
        palette.setBrush(QPalette::Window, QBrush(QPixmap(tilePath)));
        canvas->setPalette(palette);
        // Without this a child widget does not paint its palette's window brush, and the tiled
        // background would be missing from the measured paint.
        canvas->setAutoFillBackground(true);
        for (int i = 0; i < 60; ++i) {
            // The same grid as in heaviestPage; change both together, or the two sides no longer
            // paint comparable pages.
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
        // A child added to a visible window stays hidden until it is shown. Showing the canvas
        // last brings up its children with it.
        canvas->show();
        finishFrame(window);
    }
}

// A page of answer kinds built and shown, with its numbers of live controls.
struct AnswerBench {
    BenchHost host;
    QWidget window;
    kx::QuestionPage page{host, &window};
    const std::string text = answerPage();
    AnswerBench() {
        host.folder = media().folder;
        window.resize(800, 600);
        page.canvas()->setGeometry(0, 0, 800, 573);
        window.show();
    }
    // One complete page turn. BM_AnswerPage times it on every pass, while the Mark and Cheat
    // benchmarks call it once, before their timing starts.
    void build() {
        page.clearPage();
        page.setCurrentPage(text);
        page.loadMarkImages();
        page.buildPage(text);
        finishFrame(window);
    }
    // Skips empty layer entries. A page built in full gives 60 buttons, 60 fields, 60 drags and 20
    // panels.
    void count(benchmark::State& state) const {
        int buttons = 0, fields = 0, drags = 0, panels = 0;
        for (const auto& layer : page.buttonLayers())
            buttons += layer != nullptr;
        for (const auto& layer : page.fieldLayers())
            fields += layer != nullptr;
        for (const auto& layer : page.dragLayers())
            drags += layer != nullptr;
        for (const auto& layer : page.feedbackLayers())
            panels += layer != nullptr;
        state.counters["buttons"] = buttons;
        state.counters["fields"] = fields;
        state.counters["drags"] = drags;
        state.counters["panels"] = panels;
    }
};

void BM_AnswerPage(benchmark::State& state) {
    AnswerBench bench;
    for (auto _ : state)
        bench.build();
    bench.count(state);
}

void BM_AnswerPageMark(benchmark::State& state) {
    AnswerBench bench;
    bench.build();
    // Only marking and the frame after it are timed. The page is not rebuilt in between, so every
    // pass but the first marks a page that was marked before.
    for (auto _ : state) {
        bench.page.markPage(true);
        finishFrame(bench.window);
    }
    bench.count(state);
}

void BM_AnswerPageCheat(benchmark::State& state) {
    AnswerBench bench;
    bench.build();
    for (auto _ : state) {
        // Press and release each get a frame of their own; without the one in between, the shown
        // state would be hidden again before it was ever painted.
        bench.page.cheatShow();
        finishFrame(bench.window);
        bench.page.cheatHide();
        finishFrame(bench.window);
    }
    bench.count(state);
}

// The same numbers of plain widgets: 7 picture labels per button, line edits,
// a picture label per drag item and framed panels.
void BM_BareAnswerWidgets(benchmark::State& state) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    std::vector<QString> tf;
    // Only the paths are prepared here; the pixmaps are made inside the timed loop.
    for (int n = 1; n <= 7; ++n)
        tf.push_back(QString::fromStdString(media().folder + "tf" + std::to_string(n) + ".png"));
    const QString card = QString::fromStdString(media().folder + "card.bmp");
    std::unique_ptr<QWidget> canvas;
    for (auto _ : state) {
        canvas.reset();
        canvas = std::make_unique<QWidget>(&window);
        canvas->setGeometry(0, 0, 800, 573);
        for (int i = 0; i < 60; ++i) {
            // Repeats the cell layout of answerPage, including the offsets 28 and 52, and has to
            // change with it.
            const int x = 4 + (i % 10) * 79, y = 4 + (i / 10) * 95;
            for (int n = 0; n < 7; ++n) {
                auto* picture = new QLabel(canvas.get());
                picture->setPixmap(QPixmap(tf[n]));
                picture->setGeometry(x, y, 60, 24);
                // Hiding a label explicitly keeps it hidden when the canvas is shown, so one of
                // the seven is painted though all seven are created and loaded.
                picture->setVisible(n == 0);
            }
            auto* edit = new QLineEdit(QString::number(i % 11), canvas.get());
            edit->setGeometry(x, y + 28, 70, 20);
            auto* item = new QLabel(canvas.get());
            item->setPixmap(QPixmap(card));
            item->setGeometry(x, y + 52, 40, 20);
        }
        for (int i = 0; i < 20; ++i) {
            auto* panel = new QFrame(canvas.get());
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->setGeometry(10 + (i % 5) * 150, 300 + (i / 5) * 60, 140, 50);
        }
        canvas->show();
        finishFrame(window);
    }
}

// The reporter stores times in each benchmark's own unit, so all six must share one unit for
// main's ratios to hold.
BENCHMARK(BM_QuestionPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAnswerWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerPageMark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerPageCheat)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Real time per iteration, keyed by function name alone. A benchmark registered with several
    // arguments would keep only its last result.
    std::map<std::string, double> times;
    // With repetitions the single runs are reported first and the mean afterwards, so the mean
    // overwrites them. The call to the base class keeps the usual console table.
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
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already set wins, so the benchmarks can also run on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looking up a benchmark that was filtered out yields 0, and the checks below then skip the
    // ratio instead of dividing by zero.
    const double page = reporter.times["BM_QuestionPage"], bare = reporter.times["BM_BareWidgets"];
    if (page > 0 && bare > 0)
        std::printf("question page / bare widgets: %.2f (aim: 2.00 or less)\n", page / bare);
    const double answers = reporter.times["BM_AnswerPage"],
                 bareAnswers = reporter.times["BM_BareAnswerWidgets"];
    // Only the two page times are checked, so a Mark or Cheat benchmark that did not run is
    // printed as 0.00.
    if (answers > 0 && bareAnswers > 0) {
        std::printf("answer page / bare widgets: %.2f (aim: 1.50 or less)\n", answers / bareAnswers);
        std::printf("one Mark / building the answer page: %.2f\n",
                    reporter.times["BM_AnswerPageMark"] / answers);
        std::printf("one Cheat press and release / building the answer page: %.2f\n",
                    reporter.times["BM_AnswerPageCheat"] / answers);
    }
    benchmark::Shutdown();
    return 0;
}
