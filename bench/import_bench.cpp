// Importing a Moodle XML file: reading, laying out and converting pictures
// must grow in step with the input. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bin/import_bench
// Compare Questions/500 with Questions/5000 (ten times the questions: at most
// about twelve times the time); the time per question is the "per_question"
// counter. Every fifth question holds a picture of about 180 KB of base64,
// 500 questions make about 18 MB (200 pictures of 800 x 600 make ~50 MB; the
// PictureSize benchmark shows that the time per picture stays flat in its size
// once it is scaled to the page).
#include "authoring/pagelayout.h"
#include "authoring/readers.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string pictureBase64(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 37) % width, (i * 53) % height, width / 5, height / 7),
                   QColor::fromHsv(i * 9 % 360, 160, 200));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

std::string moodleFile(int questions, const std::string& picture) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (int i = 0; i < questions; ++i) {
        const bool withPicture = i % 5 == 0 && !picture.empty();
        xml += "<question type=\"multichoice\"><name><text>Question " + std::to_string(i) +
               "</text></name><questiontext format=\"html\"><text><![CDATA[<p>Which answer is right for "
               "question " +
               std::to_string(i) + "? Read the text with care.</p>" +
               (withPicture ? "<p><img src=\"@@PLUGINFILE@@/p.png\"></p>" : "") + "]]></text>" +
               (withPicture ? "<file name=\"p.png\" path=\"/\" encoding=\"base64\">" + picture + "</file>"
                            : "") +
               "</questiontext><defaultgrade>1</defaultgrade><single>true</single>";
        for (int a = 0; a < 4; ++a)
            xml += "<answer fraction=\"" + std::string(a == 0 ? "100" : "0") + "\"><text>Answer " +
                   std::to_string(a) + "</text></answer>";
        xml += "</question>\n";
    }
    return xml + "</quiz>\n";
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "import_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // The font database loads on first use: once, before anything is timed.
    static const bool warm = [] {
        const auto read = kx::authoring::readMoodleXml(moodleFile(1, {}), "warm.xml");
        return !kx::authoring::layOutBank(read.questions, {1, "warm"}).pages.empty();
    }();
    (void)warm;
}

void BM_ImportQuestions(benchmark::State& state) {
    ensureApplication();
    const int questions = int(state.range(0));
    const std::string xml = moodleFile(questions, pictureBase64(800, 600));
    for (auto _ : state) {
        const auto read = kx::authoring::readMoodleXml(xml, "bench.xml");
        const auto bank = kx::authoring::layOutBank(read.questions, {1, "bench"});
        benchmark::DoNotOptimize(bank.pages.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
    state.counters["per_question"] = benchmark::Counter(
        double(questions), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Real time: smooth scaling of large pictures runs on Qt's worker threads.
BENCHMARK(BM_ImportQuestions)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_PictureSize(benchmark::State& state) {
    ensureApplication();
    const int side = int(state.range(0));
    const std::string xml = moodleFile(5, pictureBase64(side, side * 3 / 4));
    for (auto _ : state) {
        const auto read = kx::authoring::readMoodleXml(xml, "bench.xml");
        const auto bank = kx::authoring::layOutBank(read.questions, {1, "bench"});
        benchmark::DoNotOptimize(bank.media.data());
    }
}
BENCHMARK(BM_PictureSize)->Arg(400)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
