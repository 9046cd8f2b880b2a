// import: Moodle XML, GIFT and Aiken files -> a bank or its source folder.
#include "cli.h"

#include "authoring/bankimport.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace kxpack {

namespace {

constexpr const char* kImportUsage = "usage: kxpack import [--window 640x480|800x600|1024x768] [--title "
                                     "TEXT] [--time-limit MINUTES] (--out OUT.kxb | --source DIR) FILE...\n";
// A week: the longest limit the player counts.
constexpr int kLongestTimeLimit = 7 * 24 * 60;

// Exit code 2 marks a command line that was not understood; a failed import goes through fail()
// instead.
int usage() {
    std::fputs(kImportUsage, stderr);
    return 2;
}

} // namespace

int runImport(const std::vector<std::string>& args) {
    kx::authoring::ImportRequest request;
    bool haveOut = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that comes last has no value: it matches none of the option branches and ends
        // at the "--" test as a usage error. A second --out or --source ends there too, because
        // haveOut is already set.
        const bool hasValue = i + 1 < args.size();
        if (a == "--window" && hasValue) {
            const int code = kx::authoring::windowSizeCode(args[++i]);
            if (code < 0) return usage();
            request.layout.windowSize = code;
        } else if (a == "--time-limit" && hasValue) {
            const std::string& text = args[++i];
            char* end = nullptr;
            const long minutes = std::strtol(text.c_str(), &end, 10);
            // strtol leaves end at the first character it did not use, so "90" passes and "90m"
            // does not. A number too large for long comes back as LONG_MAX and fails the upper
            // limit of 10080 minutes.
            if (text.empty() || *end != '\0' || minutes < 1 || minutes > kLongestTimeLimit) return usage();
            request.layout.timeLimitMinutes = static_cast<int>(minutes);
        } else if (a == "--title" && hasValue) {
            request.layout.title = args[++i];
        } else if ((a == "--out" || a == "--source") && hasValue && !haveOut) {
            request.sourceFolder = a == "--source";
            request.out = args[++i];
            haveOut = true;
        } else if (a.size() > 1 && a[0] == '-' && a.substr(0, 2) == "--") {
            return usage();
        } else {
            // A name with a single leading dash is still taken as a question file; only "--" marks
            // an option.
            request.files.emplace_back(a);
        }
    }
    if (!haveOut || request.files.empty()) return usage();
    // Without a title the first file's name serves, less its folder and extension:
    // "quiz/week1.xml" gives "week1".
    if (request.layout.title.empty()) request.layout.title = request.files.front().stem().string();

    // Font metrics need a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps references to argc and argv, so both must stay valid as long as it
    // exists; the name is an array because argv needs writable characters.
    static int argc = 1;
    static char name[] = "kxpack";
    static char* argv[] = {name, nullptr};
    // stderr is the import's report: Qt's own notes (a platform hint, a decoder's complaint) stay out of it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);

    // app must still exist during this call, which is why it is created here and not in a helper
    // that returns.
    const auto outcome = kx::authoring::importQuestionFiles(request);
    // The report is printed whether or not a bank was written, so its notes come before the error.
    for (const auto& line : outcome.report)
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!outcome.written) return fail(outcome.error);
    std::printf("%s: %zu question pages, %zu media files\n", request.out.string().c_str(), outcome.pages,
                outcome.mediaFiles);
    return 0;
}

} // namespace kxpack
