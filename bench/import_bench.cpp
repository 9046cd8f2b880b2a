// Importing a Moodle XML file: reading, laying out and converting pictures
// must grow in step with the input, and memory must stay flat. Run on the
// offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bin/import_bench
// Compare ImportQuestions/500 with ImportQuestions/5000 (ten times the
// questions: at most about twelve times the time); "per_question" is the time
// per question, "input_MB" the file's size, "peak_MB" the process's peak
// resident memory during the import (its high-water mark, VmHWM, is reset
// first) and "max_rss_MB" getrusage's maximum resident set of the process so
// far (never reset: it covers the earlier benchmarks too).
// Two questions in five hold a picture of 800 x 600 (about 250 KB of base64):
// 500 questions make about 55 MB with 200 pictures. The file is written to a
// temporary folder and imported as kxpack import does: read from the file a
// question at a time, each laid out as it comes, its media files written to a
// folder. A bank holds at most 500 pages, so a new bank is begun every 500
// questions, as ten imports would be.
// The PictureSize benchmark imports five questions whose pictures grow from
// 400 to 3200 pixels wide: the time grows with the pixels decoded, the peak
// memory ("peak_MB") with the largest picture decoded once, not with copies.
#include "authoring/pagelayout.h"
#include "authoring/readers.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

std::string pictureBase64(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 37) % width, (i * 53) % height, width / 5, height / 7),
                   QColor::fromHsv(i * 9 % 360, 160, 200));
    p.end();
    // A photograph's grain, so that the file is about as large as a photograph's.
    std::mt19937 grain(7);
    for (int y = 0; y < height; ++y)
        for (int x = y % 2; x < width; x += 2)
            if (grain() % 8 == 0) image.setPixel(x, y, image.pixel(x, y) ^ (grain() & 0x0F0F0F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

std::string moodleQuestion(int i, const std::string& picture) {
    std::string xml;
    const bool withPicture = i % 5 < 2 && !picture.empty();
    xml += "<question type=\"multichoice\"><name><text>Question " + std::to_string(i) +
           "</text></name><questiontext format=\"html\"><text><![CDATA[<p>Which answer is right for "
           "question " +
           std::to_string(i) + "? Read the text with care.</p>" +
           (withPicture ? "<p><img src=\"@@PLUGINFILE@@/p.png\"></p>" : "") + "]]></text>" +
           (withPicture ? "<file name=\"p.png\" path=\"/\" encoding=\"base64\">" + picture + "</file>" : "") +
           "</questiontext><defaultgrade>1</defaultgrade><single>true</single>";
    for (int a = 0; a < 4; ++a)
        xml += "<answer fraction=\"" + std::string(a == 0 ? "100" : "0") + "\"><text>Answer " +
               std::to_string(a) + "</text></answer>";
    xml += "</question>\n";
    return xml;
}

std::string moodleFile(int questions, const std::string& picture) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (int i = 0; i < questions; ++i)
        xml += moodleQuestion(i, picture);
    return xml + "</quiz>\n";
}

// The same file written a question at a time (the large one is never held whole); its size.
uintmax_t writeMoodleFile(const std::filesystem::path& path, int questions, const std::string& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (int i = 0; i < questions; ++i)
        out << moodleQuestion(i, picture);
    out << "</quiz>\n";
    out.close();
    return std::filesystem::file_size(path);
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

// The process's peak resident memory in MB since the last reset (Linux).
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
double maxRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}
void resetPeak() {
    malloc_trim(0); // what an earlier run freed leaves the resident set first
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ImportQuestions(benchmark::State& state) {
    ensureApplication();
    const int questions = int(state.range(0));
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const std::filesystem::path file = root / "bench.xml";
    const uintmax_t inputBytes = writeMoodleFile(file, questions, pictureBase64(800, 600));
    resetPeak();
    for (auto _ : state) {
        QFile in(QString::fromStdString(file.string()));
        if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read the generated file");
        size_t pages = 0;
        int read = 0, banks = 0;
        std::unique_ptr<kx::authoring::BankLayout> layout;
        std::filesystem::path media;
        const auto finishBank = [&] {
            pages += layout->finish().pages.size();
            layout.reset();
            std::filesystem::remove_all(media);
        };
        const auto result = kx::authoring::readMoodleXml(in, "bench.xml", [&](kx::authoring::Question&& q) {
            if (!layout) {
                media = root / ("media" + std::to_string(++banks));
                std::filesystem::create_directory(media);
                layout = std::make_unique<kx::authoring::BankLayout>(kx::authoring::LayoutOptions{1, "bench"},
                                                                     media);
            }
            layout->add(q);
            if (++read % 500 == 0) finishBank();
        });
        if (layout) finishBank();
        if (result.failed || pages != size_t(questions))
            state.SkipWithError("not every question became a page");
        benchmark::DoNotOptimize(pages);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inputBytes));
    state.counters["per_question"] = benchmark::Counter(
        double(questions), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["input_MB"] = double(inputBytes) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["max_rss_MB"] = maxRssMegabytes();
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
    resetPeak();
    for (auto _ : state) {
        const auto read = kx::authoring::readMoodleXml(xml, "bench.xml");
        const auto bank = kx::authoring::layOutBank(read.questions, {1, "bench"});
        benchmark::DoNotOptimize(bank.media.data());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_PictureSize)->Arg(400)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
