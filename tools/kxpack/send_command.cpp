// send: results files gathered by hand, as the same xAPI statements the
// player's outbox sends, posted to the LRS whose base address is given. The
// secret comes from KXX_LRS_SECRET, else from a prompt on the terminal; it is
// never taken from the command line, where other users could read it.
#include "cli.h"
#include "results_json.h"

#include "outbox/endpoint.h"
#include "outbox/net/lrsclient.h"
#include "outbox/statements.h"
#include "results/resultsfile.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kxpack {

namespace {

// The secret typed on the terminal without echo; nullopt without a terminal.
std::optional<std::string> promptSecret() {
    // As in the sealing commands, the terminal is opened directly, so redirected standard streams
    // do not matter. O_CLOEXEC keeps the descriptor out of programs started later.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return std::nullopt;
    const std::string_view prompt = "LRS secret: ";
    (void)!::write(tty, prompt.data(), prompt.size());
    termios old{};
    const bool haveTerm = ::tcgetattr(tty, &old) == 0;
    if (haveTerm) {
        // A copy is changed so that the old settings can be restored in full after the read.
        // TCSAFLUSH drops anything typed ahead.
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    std::string secret;
    char c = 0;
    // Reading stops at the line end, at end of input or on an error, and what has arrived by then
    // is the secret. An empty line therefore gives an empty string, not nullopt.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        secret += c;
    if (haveTerm) ::tcsetattr(tty, TCSAFLUSH, &old);
    (void)!::write(tty, "\n", 1);
    ::close(tty);
    return secret;
}

constexpr const char* kSendUsage =
    "usage: kxpack send --lrs URL [--key K] [--account-detail N] [--home-page URL] FILE.kxr|FOLDER...\n"
    "       the secret is read from KXX_LRS_SECRET, else asked for on the terminal\n";

} // namespace

int runSend(const std::vector<std::string>& args) {
    std::string base, key, homePage;
    int detail = 1;
    std::vector<std::filesystem::path> inputs;
    // Counting starts at 0, unlike in parseOptions: args must hold only what follows the command,
    // or the command name would be taken for an input.
    for (size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        // An option given last without its value fails each test that needs one, falls through to
        // the check for leading dashes and prints the usage.
        const bool hasValue = n + 1 < args.size();
        if (a == "--lrs" && hasValue)
            base = args[++n];
        else if (a == "--key" && hasValue)
            key = args[++n];
        else if (a == "--home-page" && hasValue)
            homePage = args[++n];
        else if (a == "--account-detail" && hasValue) {
            const std::string& v = args[++n];
            if (v != "1" && v != "2" && v != "3") return fail("--account-detail takes 1, 2 or 3");
            // The check above leaves one digit, so subtracting '0' turns "2" into 2.
            detail = v[0] - '0';
        } else if (a.starts_with("--")) {
            std::fputs(kSendUsage, stderr);
            return 2;
        } else {
            inputs.emplace_back(a);
        }
    }
    if (base.empty() || inputs.empty()) {
        std::fputs(kSendUsage, stderr);
        return 2;
    }
    std::string why;
    // The address is checked before the secret is sought, so a mistyped one is reported without a
    // prompt.
    const auto endpoint = kx::parseLrsEndpoint(base, &why);
    if (!endpoint) return fail("cannot send to \"" + base + "\": " + why);

    std::optional<std::string> secret;
    // A variable that is set but empty still counts as given, and no prompt follows.
    if (const char* fromEnvironment = std::getenv("KXX_LRS_SECRET"))
        secret = fromEnvironment;
    else
        secret = promptSecret();
    if (!secret) return fail("no secret: set KXX_LRS_SECRET or run on a terminal");

    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are locals declared before it. The client comes after it and is therefore destroyed first.
    int argc = 1;
    char name[] = "kxpack";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    kx::LrsClient client(*endpoint, {key, *secret});
    secret->assign(secret->size(), '\0');

    kx::StatementOptions options;
    // The fallback is the base address as parsed, not the text typed after --lrs.
    options.homePage = homePage.empty() ? endpoint->base : homePage;
    options.accountDetail = detail;

    // One bad file does not stop the run: the rest are still sent, and any failure makes the exit
    // code 1.
    bool failed = false;
    for (const auto& file : resultsFilesOf(inputs)) {
        std::error_code ec;
        // With ec the check does not throw, and a path that is no regular file takes the same way
        // out as one that cannot be read.
        const auto results =
            std::filesystem::is_regular_file(file, ec) ? kx::readResultsFile(file) : std::nullopt;
        if (!results || results->testSettings.empty()) {
            fail("\"" + file.string() + "\" is not a results file");
            failed = true;
            continue;
        }
        // The entry is built once, outside the retry loop, so each try posts the same statements
        // under the same id.
        const kx::OutboxEntry entry = kx::attemptEntry(kx::testStateOfResults(*results), options);
        // A store that is busy or briefly away gets three tries; then the file is reported.
        kx::SendAnswer answer;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // There is no wait before the first try, then one second and two seconds, so a file
            // that keeps failing adds three seconds of waiting besides the posts themselves.
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(attempt));
            answer = client.post(entry);
            // Stored and Refused both end the loop at once; repeating is only for answers classed
            // as Retry.
            if (kx::outcomeOfStatus(answer.status) != kx::SendOutcome::Retry) break;
        }
        switch (kx::outcomeOfStatus(answer.status)) {
        case kx::SendOutcome::Stored:
            std::printf("%s: stored (attempt %s)\n", file.string().c_str(), entry.id.c_str());
            break;
        case kx::SendOutcome::Refused:
            fail("\"" + file.string() + "\": refused by the LRS (HTTP " + std::to_string(answer.status) +
                 "): " + answer.reason);
            failed = true;
            break;
        case kx::SendOutcome::Retry:
            // A status of 0 means there is no HTTP code to show, so the message then carries the
            // reason alone.
            fail("\"" + file.string() + "\": not sent: " +
                 (answer.status ? "HTTP " + std::to_string(answer.status) + ": " : std::string()) +
                 answer.reason);
            failed = true;
            break;
        }
    }
    return failed ? 1 : 0;
}

} // namespace kxpack
