// The outbox against a real xAPI statements service on a loopback port: what
// arrives, what happens while the way to it is cut, resends, refusals,
// kxpack send, and many players at once. Every statement sent is checked by
// the xAPI validator too.
#include "lrsserver.h"

#include "core/bank_test_support.h"
#include "outbox/net/lrsclient.h"
#include "outbox/service/outboxservice.h"
#include "outbox/statements.h"
#include "results/resultsfile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using kxtest::TempDir;

// Builds one answer button as the markup kept in a question file list. An answer of 1 earns
// selectedMark and 0 earns notSelected: button(1, "3.00") gives 3.00, while button(0, "2.00",
// "-1") takes 1.00 away.
std::string button(int answer, const std::string& selectedMark, const std::string& notSelected = "0") {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonMarkIfSelected>" + selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>" + notSelected +
           "</buttonMarkIfNotSelected></kxButton>";
}

// A finished two-question attempt. The candidate is written as the first user detail, and with the
// default start it is the only thing that differs between attempts, so tests that need separate
// attempts must pass different candidates.
kx::TestState finishedTest(const std::string& candidate, const std::string& start = "20261215090000") {
    kx::TestState state;
    state.testList = "<testName>Capitals</testName><userEntryLabel1>Email</userEntryLabel1><userDetails1>" +
                     candidate + "</userDetails1><testStartDate>" + start +
                     "</testStartDate><testEndDate>20261215092030</testEndDate><passPercentage>50"
                     "</passPercentage>";
    // Question 0 earns 3.00 and leaves 1.50 unselected; question 1 leaves 2.00 unselected and
    // loses 1.00. That makes 2.00 of a maximum 3.00 + 1.50 + 2.00 = 6.50, the numbers the first
    // test expects.
    state.questionFileList = "<questionFile0>" + button(1, "3.00") + button(0, "1.50") +
                             "</questionFile0><questionFile1>" + button(0, "2.00", "-1") + "</questionFile1>";
    state.lastQuestion = 1;
    state.bankPath = "/cd/Capitals.kxb";
    return state;
}

// Time for the retry schedules. It is read from the steady clock, so a change of the system time
// cannot make a retry come early or late. Calls that share a schedule must take their times from
// here.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives each test its own statements service, with storage and log in a folder of its own, so
// attempts left by one test cannot be counted by another.
class LrsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing tools fail the test instead of skipping it, so a run without the service cannot
        // pass for a good one. A fatal failure here also keeps the test body from running.
        if (kxtest::lrsToolsFolder().empty()) GTEST_FAIL() << "KX_LRS_TOOLS is not set";
        ASSERT_TRUE(lrs.start(dir.path() / "lrs"))
            << "the xAPI statements service did not start; see " << (dir.path() / "lrs" / "lrs.log");
    }

    // The port chooses the way: lrs.port() goes straight to the service, a relay's port goes
    // through a connection the test can cut.
    kx::LrsClient clientFor(int port) {
        return kx::LrsClient(*kx::parseLrsEndpoint(lrs.base(port)), {"kxx", "not-a-real-secret"}, 10000);
    }

    // Reads back by registration, straight from the service and not through a relay, so it works
    // while the way is cut. If the service does not answer 200 the result is a null JSON value,
    // whose size is 0, and the callers' size checks then fail instead of throwing.
    nlohmann::json stored(const std::string& registration) {
        const auto body = kxtest::storedStatements(lrs.base(lrs.port()), registration);
        if (!body) return nlohmann::json();
        return nlohmann::json::parse(body->toStdString())["statements"];
    }

    // Declared before lrs so that it is destroyed after it: the service's storage and log lie in
    // this folder.
    TempDir dir;
    kxtest::LrsServer lrs;
    const kx::StatementOptions options{"https://lms.school.example", 1};
};

// Follows one attempt from the outbox through a drain into the service, then compares what was
// stored with scoreTest's own totals. The entry's id doubles as the registration of its
// statements, which is how they are found again.
TEST_F(LrsTest, AFinishedAttemptArrivesWithTheReportsNumbersAndIsValid) {
    kx::Outbox outbox(dir.path() / "outbox");
    const kx::TestState state = finishedTest("ann@school.example");
    const kx::OutboxEntry entry = kx::attemptEntry(state, options);
    ASSERT_TRUE(outbox.put(entry));
    EXPECT_EQ(kxtest::invalidStatements(entry.statements, dir.path()), "");

    auto client = clientFor(lrs.port());
    kx::RetrySchedule schedule;
    const auto report = kx::drainOutbox(
        outbox, schedule, [&](const auto& e) { return client.post(e); }, nowMs());
    EXPECT_EQ(report.stored, 1);
    // Stored entries leave the outbox; one that stayed would be sent again by the next drain.
    EXPECT_EQ(outbox.pendingCount(), 0u);

    const auto statements = stored(entry.id);
    // One statement for the attempt and one for each of the two questions.
    ASSERT_EQ(statements.size(), 3u) << statements.dump(2);
    EXPECT_EQ(kxtest::invalidStatements(statements.dump(), dir.path()), "");
    const auto result = kx::scoreTest(state);
    const auto ids = kx::attemptIdsOf(state.testList, state.bankPath);
    for (const auto& s : statements) {
        EXPECT_EQ(s["context"]["registration"], entry.id);
        EXPECT_EQ(s["actor"]["account"]["name"], "ann@school.example");
        // The attempt's statement is picked out by its id, so the order in which the service
        // returns the three does not matter.
        if (s["id"] == ids.statement) {
            // 3.00 - 1.00 of 6.50: 30.76 %, below the pass mark of 50.
            EXPECT_EQ(s["verb"]["id"], "http://adlnet.gov/expapi/verbs/failed");
            // Totals are held in hundredths: a score of 200 is 2.00 in the statement.
            EXPECT_DOUBLE_EQ(s["result"]["score"]["raw"].get<double>(), result.totals.score / 100.0);
            EXPECT_DOUBLE_EQ(s["result"]["score"]["max"].get<double>(), result.totals.maximum / 100.0);
            EXPECT_DOUBLE_EQ(s["result"]["score"]["min"].get<double>(), result.totals.minimum / 100.0);
            // 200 / 650 is 0.30769, and the expected value is cut to four decimals; rounding would
            // give 0.3077.
            EXPECT_DOUBLE_EQ(s["result"]["score"]["scaled"].get<double>(), 0.3076);
            EXPECT_EQ(s["result"]["success"], false);
            // From 09:00:00 to 09:20:30 in the test list.
            EXPECT_EQ(s["result"]["duration"], "PT20M30S");
        } else {
            EXPECT_EQ(s["verb"]["id"], "http://adlnet.gov/expapi/verbs/answered");
        }
    }
}

// Drains once with nothing listening, then with the relay up, and checks that the entry survives
// the failure and is counted as stored a single time.
TEST_F(LrsTest, AnAttemptFinishedWhileTheWayIsCutArrivesOnceWhenItIsBack) {
    // Only constructed here, not started: its port is already known to the client, but nothing
    // listens on it yet.
    kxtest::Relay relay(lrs.port());
    kx::Outbox outbox(dir.path() / "outbox");
    const kx::OutboxEntry entry = kx::attemptEntry(finishedTest("bob@school.example"), options);
    ASSERT_TRUE(outbox.put(entry));
    auto client = clientFor(relay.port());
    kx::RetrySchedule schedule(200, 1000);
    const auto post = [&](const kx::OutboxEntry& e) { return client.post(e); };

    auto report = kx::drainOutbox(outbox, schedule, post, nowMs());
    // A failed connection counts as a retry and not as a refusal, so the entry stays pending.
    EXPECT_EQ(report.retried, 1) << "no relay: nothing answers";
    EXPECT_EQ(outbox.pendingCount(), 1u);

    ASSERT_TRUE(relay.start(dir.path() / "relay.log"));
    int arrived = 0;
    // A drain before the retry is due stores nothing, so the loop keeps asking, with at least ten
    // seconds in all (100 rounds of 100 ms) before it gives up.
    for (int round = 0; round < 100 && outbox.pendingCount() > 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        arrived += kx::drainOutbox(outbox, schedule, post, nowMs()).stored;
    }
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(stored(entry.id).size(), 3u);
    // The finish and the save of the same attempt: sent again, one attempt in the store.
    ASSERT_TRUE(outbox.put(entry));
    // The same ids with the same content count as stored, not as refused, and the three statements
    // in the service stay three.
    EXPECT_EQ(kx::drainOutbox(outbox, schedule, post, nowMs()).stored, 1);
    EXPECT_EQ(stored(entry.id).size(), 3u);
    relay.stop();
}

// Sends an attempt, changes its content but not its ids, and sends it again. The ids come from the
// test list and the bank path alone, so different options alter the statements without making a
// new attempt.
TEST_F(LrsTest, TheSameAttemptChangedAfterItsFirstSendingStaysOneAttempt) {
    // A store that holds an id with other content answers 409: it keeps the first, and the entry is done.
    kx::Outbox outbox(dir.path() / "outbox");
    kx::TestState state = finishedTest("cy@school.example");
    auto client = clientFor(lrs.port());
    kx::RetrySchedule schedule;
    const auto post = [&](const kx::OutboxEntry& e) { return client.post(e); };
    ASSERT_TRUE(outbox.put(kx::attemptEntry(state, options)));
    EXPECT_EQ(kx::drainOutbox(outbox, schedule, post, nowMs()).stored, 1);
    state.testList += "<testName>Renamed</testName>"; // the first entry of a name counts: same ids
    const auto changed = kx::attemptEntry(state, {"https://other.example", 1});
    ASSERT_TRUE(outbox.put(changed));
    // Posted directly to see the bare status. This does not touch the outbox, so the entry is
    // still pending for the drain below, which must count the 409 as stored; treated as a failure,
    // it would be retried without end.
    const auto answer = client.post(changed);
    EXPECT_EQ(answer.status, 409) << answer.reason;
    EXPECT_EQ(kx::drainOutbox(outbox, schedule, post, nowMs()).stored, 1);
    EXPECT_EQ(outbox.pendingCount(), 0u);
    EXPECT_EQ(stored(changed.id).size(), 3u);
}

// A 400 is final: the entry leaves the pending ones, is kept with its reason, and later drains
// pass it over.
TEST_F(LrsTest, ARefusalIsKeptAsideAndNotSentAgain) {
    kx::Outbox outbox(dir.path() / "outbox");
    // An entry the store cannot accept: a statement without its verb.
    const std::string id = "6a8c1a7e-0f2b-5d7c-8e4f-1a2b3c4d5e6f";
    ASSERT_TRUE(outbox.put(
        {id,
         R"([{"id":")" + id +
             R"(","actor":{"objectType":"Agent","account":{"homePage":"https://x.example","name":"a"}},"object":{"id":"urn:kxx:bank:x"}}])"}));
    auto client = clientFor(lrs.port());
    // Waits this short make sure that the schedule is not what holds back a second sending.
    kx::RetrySchedule schedule(10, 10);
    int posts = 0;
    // Counts the sendings themselves, since a drain's report alone would not show an entry posted
    // again.
    const auto post = [&](const kx::OutboxEntry& e) {
        ++posts;
        return client.post(e);
    };
    const auto report = kx::drainOutbox(outbox, schedule, post, nowMs());
    ASSERT_EQ(report.refused, 1);
    EXPECT_EQ(report.refusals[0].second.status, 400);
    EXPECT_NE(report.refusals[0].second.reason.find("verb"), std::string::npos)
        << report.refusals[0].second.reason;
    // The added time pretends that up to four seconds have passed, far beyond the schedule's waits
    // of 10, so an entry still pending would be due and would raise posts above 1.
    for (int round = 0; round < 5; ++round)
        kx::drainOutbox(outbox, schedule, post, nowMs() + 1000 * round);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(outbox.refused(), std::vector<std::string>{id});
    EXPECT_NE(outbox.refusalReason(id).find("HTTP 400"), std::string::npos);
}

// Runs the real kxpack program on two results files. The registrations are worked out here from
// the same test list and bank path that go into the files, so the statements are found only if the
// program derives the same ids.
TEST_F(LrsTest, KxpackSendsAFolderOfResultsFiles) {
    std::filesystem::create_directories(dir.path() / "results");
    std::vector<std::string> registrations;
    for (const std::string name : {"dee", "eve"}) {
        const kx::TestState state = finishedTest(name + "@school.example");
        ASSERT_TRUE(kx::writeResultsFile(kx::ResultsFile{"", "", state.bankPath.string(), "Capitals.kxb",
                                                         state.testList, state.questionFileList},
                                         dir.path() / "results" / (name + ".kxr")));
        registrations.push_back(kx::attemptIdsOf(state.testList, state.bankPath).registration);
    }
    const auto kxpack = std::filesystem::path(KX_BIN_DIR) / "kxpack";
    const auto log = dir.path() / "send.log";
    // The secret goes in through the environment and both output streams go to the log, where the
    // test looks for it. Input comes from /dev/null, so a prompt would meet the end of its input
    // instead of waiting for a person.
    const std::string command = "KXX_LRS_SECRET=not-a-real-secret '" + kxpack.string() + "' send --lrs '" +
                                lrs.base(lrs.port()) + "' --key kxx '" + (dir.path() / "results").string() +
                                "' >'" + log.string() + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, which WEXITSTATUS takes out of it.
    EXPECT_EQ(WEXITSTATUS(status), 0) << kxtest::readBytes(log);
    const std::string output = kxtest::readBytes(log);
    EXPECT_EQ(output.find("not-a-real-secret"), std::string::npos) << "the secret is never printed";
    for (const auto& registration : registrations) {
        const auto statements = stored(registration);
        ASSERT_EQ(statements.size(), 3u) << registration;
        EXPECT_EQ(kxtest::invalidStatements(statements.dump(), dir.path()), "");
    }
    // Sent again by hand: still one attempt each.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << kxtest::readBytes(log);
    EXPECT_EQ(stored(registrations[0]).size(), 3u);

    // A store that cannot be reached: named, non-zero, and nothing hangs.
    const std::string down = "KXX_LRS_SECRET=x '" + kxpack.string() +
                             "' send --lrs 'http://127.0.0.1:" + std::to_string(kxtest::freeLoopbackPort()) +
                             "/xAPI' '" + (dir.path() / "results").string() + "' >'" + log.string() +
                             "' 2>&1 </dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(down.c_str())), 1);
    EXPECT_NE(kxtest::readBytes(log).find("not sent"), std::string::npos) << kxtest::readBytes(log);
}

// The hard case is an attempt that reaches the service while its answer is lost in the cut: the
// player must send it again, and the service must still hold three statements for it.
TEST_F(LrsTest, ThreeHundredPlayersAtOnceWithTheWayCutLoseAndDuplicateNothing) {
    constexpr int kPlayers = 300;
    kxtest::Relay relay(lrs.port());
    ASSERT_TRUE(relay.start(dir.path() / "relay.log"));
    std::atomic<int> storedCount{0};
    std::atomic<bool> stop{false};
    // Sized before the threads start, so each writes its own slot without a lock and the vector
    // never moves. The slots are read only after the threads are joined.
    std::vector<std::string> registrations(kPlayers);
    std::vector<std::thread> players;
    const auto started = std::chrono::steady_clock::now();
    for (int p = 0; p < kPlayers; ++p) {
        // p is copied because the loop goes on changing it while the threads run. The rest is
        // shared by reference and must outlive the joins below.
        players.emplace_back([&, p] {
            // Each player: its own outbox folder, schedule and client, as on its own desktop.
            kx::Outbox outbox(dir.path() / "players" / std::to_string(p));
            const auto entry =
                kx::attemptEntry(finishedTest("p" + std::to_string(p) + "@school.example"), options);
            registrations[p] = entry.id;
            outbox.put(entry);
            kx::LrsClient client(*kx::parseLrsEndpoint(lrs.base(relay.port())), {"kxx", "x"}, 5000);
            kx::RetrySchedule schedule(250, 2000);
            // Ends when the player's entry is stored, or when stop is set after the deadline, so
            // that a lost entry cannot keep join waiting.
            while (!stop && outbox.pendingCount() > 0) {
                storedCount += kx::drainOutbox(
                                   outbox, schedule, [&](const auto& e) { return client.post(e); }, nowMs())
                                   .stored;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // Cut the way once about a third have arrived, for two seconds.
    const auto deadline = started + std::chrono::seconds(150);
    while (storedCount < kPlayers / 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    relay.stop();
    const int atCut = storedCount;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(relay.start(dir.path() / "relay.log"));
    while (storedCount < kPlayers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set whether or not all arrived, to release players that still have something pending.
    stop = true;
    for (auto& t : players)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("300 players: %d stored before the cut, all outboxes empty after %.1f s\n", atCut, seconds);
    // Exact in both directions: fewer means an attempt was lost, more means an entry was counted
    // twice.
    EXPECT_EQ(storedCount, kPlayers);
    EXPECT_LT(atCut, kPlayers) << "the cut came before the end";
    // The count above is the players' view; this is what the service holds, where a duplicate
    // would show as more than three.
    for (const auto& registration : registrations)
        ASSERT_EQ(stored(registration).size(), 3u) << registration;
    relay.stop();
}

// Runs the event loop until pred holds or timeoutMs passes.
template <typename Pred> bool waitFor(Pred pred, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred() && std::chrono::steady_clock::now() < until) {
        // Runs the loop in slices of 20 ms instead of sleeping, because the service's timers,
        // replies and signals need this thread's event loop to move on.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so that a condition met during the last slice still counts.
    return pred();
}

// Drives the service by signals and its own retries, with no drain called by the test. Two entries
// wait at first, a good one and one that will be refused, so the test also shows that neither
// holds up the other.
TEST_F(LrsTest, ThePlayersServiceSendsAtFinishRetriesWhileTheWayIsCutAndReportsARefusalOnce) {
    kxtest::Relay relay(lrs.port());
    kx::OutboxSettings settings;
    settings.endpoint = lrs.base(relay.port());
    settings.key = "kxx";
    settings.secret = "not-a-real-secret";
    settings.folder = dir.path() / "state" / "outbox";
    // Short waits keep the retries well inside the test's time limits.
    settings.firstRetryMs = 200;
    settings.longestRetryMs = 800;
    settings.timeoutMs = 5000;

    // Left from an earlier run: an entry the store refuses.
    const std::string bad = "6a8c1a7e-0f2b-5d7c-8e4f-1a2b3c4d5e6f";
    {
        // The block closes this outbox before the service opens the same folder.
        kx::Outbox earlier(settings.folder);
        ASSERT_TRUE(earlier.put({bad, R"([{"id":")" + bad + R"(","object":{"id":"urn:kxx:bank:x"}}])"}));
    }
    kx::OutboxService service(settings);
    ASSERT_TRUE(service.enabled()) << service.problem().toStdString();
    std::vector<std::pair<QString, int>> refusals;
    int sent = 0;
    // Both handlers are connected before start(), so no signal can be missed.
    QObject::connect(
        &service, &kx::OutboxService::refused,
        [&](const QString& id, int status, const QString&) { refusals.emplace_back(id, status); });
    QObject::connect(&service, &kx::OutboxService::sent, [&](int count) { sent += count; });

    // The way is cut at the finish: the attempt waits in the folder.
    const kx::TestState state = finishedTest("fay@school.example");
    ASSERT_TRUE(service.attemptFinished(state));
    const auto id = kx::attemptIdsOf(state.testList, state.bankPath).registration;
    EXPECT_TRUE(std::filesystem::exists(settings.folder / (id + ".json"))) << "written before any sending";
    service.start();
    // A condition that never holds simply runs the event loop for a second, long enough for
    // several failed tries.
    waitFor([&] { return false; }, 1000);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(refusals.empty()) << "nothing answered, so nothing was refused";
    // The attempt and the entry left from before: a cut connection removes neither.
    EXPECT_EQ(service.outbox()->pendingCount(), 2u);

    ASSERT_TRUE(relay.start(dir.path() / "relay.log"));
    // sent counts stored entries only, so the refused one does not add to it.
    ASSERT_TRUE(waitFor([&] { return sent == 1; }, 20000)) << "retried by the service itself";
    // The save of the same attempt afterwards: sent again, still one attempt.
    ASSERT_TRUE(service.resultsSaved(state));
    ASSERT_TRUE(waitFor([&] { return sent == 2; }, 20000));
    EXPECT_EQ(stored(id).size(), 3u);
    // The refused entry goes with whichever retry comes next; then it is told once and never sent again.
    ASSERT_TRUE(waitFor([&] { return !refusals.empty(); }, 20000)) << "the refusal is told";
    // Longer than the longest retry wait of 800 ms, so a second sending of the refused entry would
    // have shown itself by now.
    waitFor([&] { return false; }, 1500);
    ASSERT_EQ(refusals.size(), 1u) << "a refusal is told once";
    EXPECT_EQ(refusals[0].first.toStdString(), bad);
    EXPECT_EQ(refusals[0].second, 400);
    EXPECT_EQ(service.outbox()->pendingCount(), 0u);
    relay.stop();
}

// Checks where each setting comes from: the endpoint from the argument if given, else from the
// stored settings, and the secret from the environment.
TEST(OutboxServiceSettings, ReadFromThePlayersSettingsWithTheCommandLineFirst) {
    TempDir dir;
    QSettings stored(QString::fromStdString((dir.path() / "KXX.ini").string()), QSettings::IniFormat);
    stored.setValue("LrsEndpoint", "https://lrs.school.example/xapi");
    stored.setValue("LrsKey", "room12");
    stored.setValue("LrsAccountDetail", "2");
    stored.setValue("LrsHomePage", "https://moodle.school.example");
    setenv("KXX_LRS_SECRET", "from-the-environment", 1);
    auto settings = kx::OutboxService::settingsFrom(stored);
    EXPECT_EQ(settings.endpoint, "https://lrs.school.example/xapi");
    EXPECT_EQ(settings.key, "room12");
    EXPECT_EQ(settings.secret, "from-the-environment");
    EXPECT_EQ(settings.accountDetail, 2);
    EXPECT_EQ(settings.homePage, "https://moodle.school.example");
    settings = kx::OutboxService::settingsFrom(stored, "https://other.example/x");
    EXPECT_EQ(settings.endpoint, "https://other.example/x");
    stored.setValue("LrsAccountDetail", "7");
    // An account detail of 7 is not accepted and falls back to 1, whereas the 2 above was taken as
    // it stands.
    EXPECT_EQ(kx::OutboxService::settingsFrom(stored).accountDetail, 1);
    unsetenv("KXX_LRS_SECRET");
    // The secret is never kept with the settings.
    stored.sync();
    EXPECT_EQ(kxtest::readBytes(dir.path() / "KXX.ini").find("from-the-environment"), std::string::npos);
}

// Two ways to be switched off: no endpoint is a normal state with no problem to report, while an
// unusable one is off and says why. In the first case a finished attempt is not even written, so
// the folder never appears.
TEST(OutboxServiceSettings, NothingIsKeptOrSentWithoutAUsableEndpoint) {
    TempDir dir;
    kx::OutboxSettings settings;
    settings.folder = dir.path() / "outbox";
    kx::OutboxService none(settings);
    EXPECT_FALSE(none.enabled());
    EXPECT_TRUE(none.problem().isEmpty());
    EXPECT_FALSE(none.attemptFinished(finishedTest("x")));
    EXPECT_FALSE(std::filesystem::exists(settings.folder));
    settings.endpoint = "http://lrs.school.example/xapi";
    kx::OutboxService plain(settings);
    EXPECT_FALSE(plain.enabled());
    EXPECT_TRUE(plain.problem().contains("https"));
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run and outlive them: the event loops, timers and network
    // requests they use depend on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
