// Sound start-up: from playSoundFile's open and play to the sound playing
// (its position moving), against gst-launch-1.0 playing the same file to a
// null sink until it reports PLAYING, in the same run (aim: 1.5x or less).
// Page build time of a page with and without a movie layer (aim: within
// 10 %): the movie must open without holding up the window, so it opens
// from the event loop once the page is built; that step is timed apart.
#include "benchhost.h"
#include "layers/ui/questionpage.h"
#include "media/ui/soundplayer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using kxbench::BenchHost;

// Runs one gst-launch-1.0 pipeline and waits for it. splitCommand breaks the text into separate
// arguments and no shell is involved, so each "!" reaches the program as a plain word. The result
// is false when the program cannot start, exits with a code other than 0 or runs past 30 seconds.
bool gst(const QString& pipeline) {
    QProcess process;
    process.start(QStringLiteral("gst-launch-1.0"),
                  QStringList{QStringLiteral("-q")} + QProcess::splitCommand(pipeline));
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

// Test media in a temporary folder that goes away with the object. dir must stay declared before
// folder, whose initialiser reads the path of dir. The && in the constructor skips the clip when
// the tone fails, and ready is true only when both were made. The clip is 30 frames at 15 a
// second, so it lasts 2 seconds.
struct Media {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    bool ready = false;
    Media() {
        ready =
            gst("audiotestsrc num-buffers=30 samplesperbuffer=2205 ! audioconvert ! audioresample ! "
                "audio/x-raw,format=S16LE,rate=22050,channels=1 ! wavenc ! filesink location=" +
                dir.filePath("tone.wav")) &&
            gst("videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=15/1 ! theoraenc ! "
                "oggmux ! filesink location=" +
                dir.filePath("clip.ogv"));
    }
};

// Built on the first call, which each benchmark makes in its ready check ahead of its loop, so
// making the files is never timed.
Media& media() {
    static Media m;
    return m;
}

// Turns the event loop by hand, as no exec() runs here, until done() holds or 5 seconds have
// passed. processEvents returns once nothing is pending instead of sleeping, so the condition is
// tested again almost at once and the timings gain little from the polling.
void pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_PlaySoundFile(benchmark::State& state) {
    if (!media().ready) return state.SkipWithError("gst-launch-1.0 could not make the test media");
    kx::SoundPlayer player;
    const QString file = media().dir.filePath("tone.wav");
    for (auto _ : state) {
        player.open(file);
        player.play();
        // The clock stops at the first position above 0, so the figure covers opening, starting
        // and the first progress; closing the player comes after it, untimed.
        pumpUntil([&] { return player.position() > 0; });
        state.PauseTiming();
        player.close();
        state.ResumeTiming();
    }
}

// The counterpart of BM_PlaySoundFile on the same tone. Its time includes starting the process,
// and sync=true makes the null sink keep to the clock instead of swallowing the sound at full
// speed.
void BM_GstLaunchNullSink(benchmark::State& state) {
    if (!media().ready) return state.SkipWithError("gst-launch-1.0 could not make the test media");
    const QString uri = QStringLiteral("uri=file://") + media().dir.filePath("tone.wav");
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("gst-launch-1.0"),
                      {QStringLiteral("playbin"), uri, QStringLiteral("audio-sink=fakesink sync=true")});
        QByteArray out;
        // Output is gathered in out because one read may end in the middle of the word PLAYING.
        // The wait also ends when the process exits or stays silent for 5 seconds.
        while (!out.contains("PLAYING") && process.waitForReadyRead(5000))
            out += process.readAllStandardOutput();
        state.PauseTiming();
        process.kill();
        // Waiting here, with the timer paused, lets the process end before its destructor runs,
        // which happens after timing has resumed.
        process.waitForFinished();
        state.ResumeTiming();
    }
}

// Twenty text lines at tops 0, 18 and so on to 342, ending at 360 and so inside the 407-pixel
// canvas. The movie starts at 320, right of the texts that end at 310. The two variants differ in
// the movie block alone, so their build times can be divided.
std::string pageWithTexts(bool withMovie) {
    std::string page;
    for (int i = 0; i < 20; ++i)
        page += "<kxText><TextLayer>5</TextLayer><feedback>0</feedback><textLeft>10</textLeft><textTop>" +
                std::to_string(i * 18) +
                "</textTop><textWidth>300</textWidth><textHeight>18</textHeight>"
                "<kxString>A line of the question text</kxString></kxText>";
    if (withMovie)
        page += "<kxVideo><feedback>0</feedback><VideoLeft>320</VideoLeft><VideoTop>10</VideoTop>"
                "<VideoWidth>280</VideoWidth><VideoHeight>220</VideoHeight>"
                "<videoFilePathAbs>clip.ogv</videoFilePathAbs></kxVideo>";
    return page;
}

// A shown window with one question page over the test media.
struct MediaPage {
    BenchHost host;
    QWidget window;
    // The page is given the host and the window, so it is declared after them: members are
    // destroyed in reverse order, and the page goes first.
    kx::QuestionPage page{host, &window};
    MediaPage() {
        host.folder = media().folder;
        window.resize(632, 434);
        page.canvas()->setGeometry(0, 0, 632, 407);
        window.show();
    }
};

// The second argument picks which half is timed. With 0 the clock covers setCurrentPage and
// buildPage and pauses for the event-loop turn; with 1 it is the other way round. Either way each
// round must enter and leave with the timer running.
void BM_PageBuild(benchmark::State& state) {
    if (!media().ready) return state.SkipWithError("gst-launch-1.0 could not make the test media");
    MediaPage shown;
    kx::QuestionPage& page = shown.page;
    const std::string text = pageWithTexts(state.range(0) != 0);
    const bool openStep = state.range(1) != 0;
    for (auto _ : state) {
        if (openStep) state.PauseTiming();
        page.setCurrentPage(text);
        page.buildPage(text);
        if (openStep)
            state.ResumeTiming();
        else
            state.PauseTiming();
        QCoreApplication::processEvents();
        if (!openStep) state.ResumeTiming();
        state.PauseTiming();
        page.clearPage();
        // Outside a running exec(), processEvents leaves deleteLater objects waiting, so they are
        // sent for here; otherwise the layers of earlier pages could pile up from round to round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Leaving a page whose movie plays: the longest stretch the window thread is
// held from the page's clearing to the movie's last deferred deletion
// (aim: 50 ms or less).
double longestLeaveStallMs = 0;
void BM_LeaveMoviePage(benchmark::State& state) {
    if (!media().ready) return state.SkipWithError("gst-launch-1.0 could not make the test media");
    MediaPage shown;
    kx::QuestionPage& page = shown.page;
    const std::string text = pageWithTexts(true);
    for (auto _ : state) {
        state.PauseTiming();
        page.setCurrentPage(text);
        page.buildPage(text);
        // Waits for a player somewhere below the window to pass 200 ms, so that the page is left
        // in the middle of playback and not while the movie is still opening.
        pumpUntil([&] {
            const auto* player = shown.window.findChild<QMediaPlayer*>();
            return player && player->position() > 200;
        });
        state.ResumeTiming();
        // Each step of the leaving is one event-loop turn the window waits on.
        QElapsedTimer step;
        step.start();
        page.clearPage();
        double longest = static_cast<double>(step.nsecsElapsed()) / 1e6;
        // Deletions and closing events may post further ones, so twenty turns are measured. The
        // longest single step counts, not the sum: steps of 12, 31 and 4 ms give 31.
        for (int turn = 0; turn < 20; ++turn) {
            step.restart();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            longest = std::max(longest, static_cast<double>(step.nsecsElapsed()) / 1e6);
        }
        longestLeaveStallMs = std::max(longestLeaveStallMs, longest);
    }
}

BENCHMARK(BM_PlaySoundFile)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GstLaunchNullSink)->Unit(benchmark::kMillisecond)->Iterations(10);
// Args: with a movie; timing the event-loop step after the build instead of the build.
BENCHMARK(BM_PageBuild)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_LeaveMoviePage)->Unit(benchmark::kMillisecond)->Iterations(10);

// Prints the usual console table and also keeps each run's real time by name for the ratios in
// main. The times are in the unit of their benchmark, milliseconds throughout, so a quotient of
// two has no unit.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // The platform is read when QApplication is constructed, so it has to be set before that. A
    // value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looks up by prefix because the reported names carry a suffix such as "/iterations:20". A
    // benchmark that was filtered out gives 0, and its ratio is then not printed.
    auto time = [&](const char* prefix) {
        for (const auto& [name, value] : reporter.times)
            if (name.rfind(prefix, 0) == 0) return value;
        return 0.0;
    };
    const double sound = time("BM_PlaySoundFile"), gstLaunch = time("BM_GstLaunchNullSink");
    const double plain = time("BM_PageBuild/0/0"), movie = time("BM_PageBuild/1/0");
    if (sound > 0 && gstLaunch > 0)
        std::printf("playSoundFile / gst-launch-1.0: %.2f (aim: 1.50 or less)\n", sound / gstLaunch);
    if (plain > 0 && movie > 0)
        std::printf("page with movie / without: %.2f (aim: 1.10 or less)\n", movie / plain);
    if (longestLeaveStallMs > 0)
        std::printf("leaving a playing movie page: longest window-thread stall %.1f ms (aim: 50 or less)\n",
                    longestLeaveStallMs);
    benchmark::Shutdown();
    return 0;
}
