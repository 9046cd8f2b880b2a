// The outbox of the LRS: ids, statements with the report's numbers, the
// folder of waiting entries, the answers of a store and the retry schedule.
#include "bank/datestamps.h"
#include "core/bank_test_support.h"
#include "outbox/endpoint.h"
#include "outbox/outbox.h"
#include "outbox/statements.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sys/stat.h>

namespace {

using kxtest::TempDir;

TEST(OutboxIds, NameBasedUuidsFollowTheStandard) {
    // The example of RFC 4122's DNS namespace, as every UUID library gives it.
    EXPECT_EQ(kx::nameBasedUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8", "python.org"),
              "886313e1-3b8a-5372-9b90-0c9aee199e5d");
    // A namespace that can't be parsed gives an empty id instead of one hashed from something
    // else.
    EXPECT_EQ(kx::nameBasedUuid("not a uuid", "x"), "");
}

// The end stamp is fixed at 09:30:05, so a start of 09:00:00 makes an attempt of 30 minutes and 5
// seconds, which the duration check relies on. Whatever is passed as extra goes after the other
// entries.
std::string settings(const std::string& start, const std::string& name, const std::string& extra = "") {
    return "<testName>Geo</testName><ExaminerName>Ms Lee</ExaminerName><userDetails1>" + name +
           "</userDetails1><userEntryLabel1>Email</userEntryLabel1><testStartDate>" + start +
           "</testStartDate><testEndDate>20260101093005</testEndDate>" + extra;
}

// The ids are worked out from the attempt's own data and not drawn at random, so sending an
// attempt again can't make it look like a second one. The bank's folder must not count, as the two
// paths here differ in everything but the file name.
TEST(OutboxIds, AnAttemptIsItsBankItsStartAndItsCandidate) {
    const auto a = kx::attemptIdsOf(settings("20260101090000", "ann"), "/cd/Geo.kxb");
    // The same attempt read back from its results file elsewhere: same ids.
    const auto again = kx::attemptIdsOf(settings("20260101090000", "ann"), "/home/x/results/../Geo.kxb");
    EXPECT_EQ(a.registration, again.registration);
    EXPECT_EQ(a.statement, again.statement);
    EXPECT_EQ(a.question(3), again.question(3));
    EXPECT_NE(a.question(3), a.question(4));
    const auto otherStart = kx::attemptIdsOf(settings("20260101090001", "ann"), "/cd/Geo.kxb");
    const auto otherCandidate = kx::attemptIdsOf(settings("20260101090000", "bob"), "/cd/Geo.kxb");
    const auto otherBank = kx::attemptIdsOf(settings("20260101090000", "ann"), "/cd/Maths.kxb");
    // The start belongs to the attempt, not to the bank, so the bank's id stays the same while the
    // registration changes.
    EXPECT_EQ(a.bank, otherStart.bank);
    EXPECT_NE(a.registration, otherStart.registration);
    EXPECT_NE(a.registration, otherCandidate.registration);
    EXPECT_NE(a.bank, otherBank.bank);
    EXPECT_NE(a.registration, otherBank.registration);
    // The registration also has to pass as the name of an outbox entry.
    EXPECT_TRUE(kx::Outbox::isEntryId(a.registration));
}

// One answer item of a question. Both marks are text with a decimal point; a negative notSelected
// makes leaving the item out cost marks.
std::string button(int answer, const std::string& selectedMark, const std::string& notSelected = "0") {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonMarkIfSelected>" + selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>" + notSelected +
           "</buttonMarkIfNotSelected></kxButton>";
}

// A finished test of three questions, the middle one without any answer item. Question 0 earns
// 3.00 of 4.50. Question 2 loses 1.00 because its item, worth 2.00, was not selected. The name
// ends in the single byte E9, which is not valid UTF-8 by itself.
kx::TestState finished(const std::string& extraSettings) {
    kx::TestState state;
    state.testList = settings("20260101090000", "ann\xe9", extraSettings);
    state.questionFileList = "<questionFile0>" + button(1, "3.00") + button(0, "1.50") +
                             "</questionFile0><questionFile1><bgColour>1</bgColour></questionFile1>"
                             "<questionFile2>" +
                             button(0, "2.00", "-1") + "</questionFile2>";
    // The index of the last question, counted from 0, not the number of questions.
    state.lastQuestion = 2;
    state.bankPath = "/cd/Geo.kxb";
    return state;
}

// The pass marks 30 and 30.77 lie on either side of the score. 2.00 / 6.50 is 30.769 %, cut to
// 30.76, so rounding up instead would turn the "failed" case into a pass. A pass mark of 0 behaves
// like none at all.
TEST(OutboxStatements, CarryTheReportsNumbersAndAVerbByThePassMark) {
    struct Case {
        std::string extra;
        std::string verb;
        std::optional<bool> success;
    };
    // Score 3.00 - 1.00 = 2.00 of 6.50: 30.76 %.
    const Case cases[] = {{"", "completed", std::nullopt},
                          {"<passPercentage>30</passPercentage>", "passed", true},
                          {"<passPercentage>30.77</passPercentage>", "failed", false},
                          {"<passPercentage>0</passPercentage>", "completed", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        const kx::TestState state = finished(c.extra);
        const auto result = kx::scoreTest(state);
        const auto all =
            nlohmann::json::parse(kx::attemptStatements(state, result, {"https://lms.example", 1}));
        // Stops the test here, because the lines below index three statements.
        ASSERT_EQ(all.size(), 3u) << "the attempt and its two questions with answer items";
        const auto& attempt = all[0];
        const auto ids = kx::attemptIdsOf(state.testList, state.bankPath);
        EXPECT_EQ(attempt["id"], ids.statement);
        EXPECT_EQ(attempt["verb"]["id"], "http://adlnet.gov/expapi/verbs/" + c.verb);
        // JSON text has to be UTF-8, so the byte E9 must arrive as the two bytes C3 A9.
        EXPECT_EQ(attempt["actor"]["account"]["name"], "ann\xc3\xa9");
        EXPECT_EQ(attempt["actor"]["account"]["homePage"], "https://lms.example");
        EXPECT_EQ(attempt["object"]["id"], "urn:kxx:bank:" + ids.bank);
        EXPECT_EQ(attempt["object"]["definition"]["name"]["en-US"], "Geo");
        const auto& score = attempt["result"]["score"];
        EXPECT_DOUBLE_EQ(score["raw"].get<double>(), result.totals.score / 100.0);
        EXPECT_DOUBLE_EQ(score["raw"].get<double>(), 2.0);
        EXPECT_DOUBLE_EQ(score["max"].get<double>(), 6.5);
        EXPECT_DOUBLE_EQ(score["min"].get<double>(), -1.0);
        // The totals hold hundredths, for marks and for the percentage alike. A percentage value
        // of 3076 therefore becomes 0.3076 on the standard's scale, where 1 is full marks.
        EXPECT_DOUBLE_EQ(score["scaled"].get<double>(), result.totals.percentage.value / 10000.0);
        EXPECT_EQ(attempt["result"]["duration"], "PT30M5S");
        EXPECT_EQ(attempt["context"]["registration"], ids.registration);
        // Compared through the same conversion and not with a literal, since the offset in the
        // stamp depends on the machine's time zone.
        EXPECT_EQ(attempt["timestamp"], *kx::isoDateStamp("20260101093005"));
        // Without a pass mark the field must be absent; false would report a failure.
        if (c.success)
            EXPECT_EQ(attempt["result"]["success"], *c.success);
        else
            EXPECT_FALSE(attempt["result"].contains("success"));

        EXPECT_EQ(all[1]["id"], ids.question(0));
        EXPECT_EQ(all[1]["verb"]["id"], "http://adlnet.gov/expapi/verbs/answered");
        EXPECT_DOUBLE_EQ(all[1]["result"]["score"]["raw"].get<double>(), 3.0);
        EXPECT_DOUBLE_EQ(all[1]["result"]["score"]["max"].get<double>(), 4.5);
        // Question ids follow the position in the test, not in the array: the second question has
        // no statement, so the third one comes at index 2 under its own number.
        EXPECT_EQ(all[2]["id"], ids.question(2));
        EXPECT_DOUBLE_EQ(all[2]["result"]["score"]["raw"].get<double>(), -1.0);
        // Ties the answer to the statement of the whole attempt.
        EXPECT_EQ(all[2]["context"]["statement"]["id"], ids.statement);
    }
}

// With no first user detail the second one supplies the account name, and with no test name the
// bank's file name supplies the title.
TEST(OutboxStatements, TheAccountNameFallsBackAndScoresStayWithinTheStandardsBounds) {
    kx::TestState state = finished("");
    state.testList = "<testStartDate>20260101090000</testStartDate><userDetails2>bob</userDetails2>";
    state.questionFileList = "<questionFile0>" + button(0, "0") + "</questionFile0>"; // max = min = 0
    state.lastQuestion = 0;
    const auto all = nlohmann::json::parse(kx::attemptEntry(state, {"https://lms.example", 3}).statements);
    EXPECT_EQ(all[0]["actor"]["account"]["name"], "bob");
    // max must lie above min, and scaled needs a base: neither is sent for a test worth nothing.
    EXPECT_FALSE(all[0]["result"]["score"].contains("max"));
    EXPECT_FALSE(all[0]["result"]["score"].contains("scaled"));
    EXPECT_FALSE(all[0].contains("timestamp")) << "no end stamp, no timestamp";
    EXPECT_EQ(all[0]["object"]["definition"]["name"]["en-US"], "Geo") << "the bank's name stands in";
}

// Removing and setting aside take the whole entry, not just its id, and do nothing when the stored
// text differs from the one passed in. This keeps a result that was saved again while its older
// version was on the way.
TEST(OutboxFolder, EntriesAreReplacedRemovedAndKeptAsideOnlyWhileUnchanged) {
    TempDir dir;
    kx::Outbox outbox(dir.path() / "state" / "outbox");
    ASSERT_TRUE(outbox.usable()) << outbox.problem();
    struct stat info {};
    ASSERT_EQ(::stat(outbox.folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "candidates' results are private";

    const std::string id = "0b3cb4a4-6a57-5d8e-9e8b-6a2b2f2c1d10";
    const kx::OutboxEntry first{id, "[1]"};
    const kx::OutboxEntry second{id, "[2]"};
    ASSERT_TRUE(outbox.put(first));
    // The same id replaces the waiting entry, so only the second text is pending.
    ASSERT_TRUE(outbox.put(second)) << "the same attempt saved after its finish";
    EXPECT_EQ(outbox.pending(), std::vector<kx::OutboxEntry>{second});
    EXPECT_FALSE(outbox.removeSent(first)) << "a newer version arrived while the old one was sent";
    EXPECT_FALSE(outbox.keepAside(first, 400, "bad")) << "nor is it set aside for the old one's refusal";
    EXPECT_EQ(outbox.pendingCount(), 1u);
    EXPECT_TRUE(outbox.removeSent(second));
    EXPECT_EQ(outbox.pendingCount(), 0u);

    ASSERT_TRUE(outbox.put(first));
    // A refused entry leaves the pending list but stays on record with the status and the answer's
    // text.
    EXPECT_TRUE(outbox.keepAside(first, 401, "Unauthorised"));
    EXPECT_EQ(outbox.pendingCount(), 0u);
    EXPECT_EQ(outbox.refused(), std::vector<std::string>{id});
    EXPECT_EQ(outbox.refusalReason(id), "HTTP 401: Unauthorised\n");

    // Anything that is not an entry is left alone.
    kxtest::writeBytes(outbox.folder() / "notes.json", "x");
    // Neither file name is an entry id, so neither may be counted or sent. The id with "../" below
    // would lead out of the folder, and put turns it down.
    kxtest::writeBytes(outbox.folder() / ".kx0000.tmp", "x");
    EXPECT_FALSE(outbox.put({"../escape", "[]"}));
    EXPECT_EQ(outbox.pendingCount(), 0u);
}

TEST(OutboxFolder, AFolderThatCannotBeMadePrivateKeepsNothing) {
    TempDir dir;
    // A plain file sits where the folder should be, so the folder can't be created. The
    // constructor doesn't throw: usable() and problem() tell the caller, and put returns false.
    kxtest::writeBytes(dir.path() / "file", "x");
    kx::Outbox outbox(dir.path() / "file");
    EXPECT_FALSE(outbox.usable());
    EXPECT_FALSE(outbox.problem().empty());
    EXPECT_FALSE(outbox.put({"0b3cb4a4-6a57-5d8e-9e8b-6a2b2f2c1d10", "[]"}));
}

TEST(OutboxSending, AnswersDecideEachEntryAndARefusalIsNeverRetried) {
    // A 409 means that the store already holds a statement with that id, so the entry counts as
    // delivered. Status 0 stands for no answer at all. A 404 or a redirect is retried and not
    // refused, so the entry goes on waiting.
    const std::pair<int, kx::SendOutcome> table[] = {
        {200, kx::SendOutcome::Stored},  {204, kx::SendOutcome::Stored},  {409, kx::SendOutcome::Stored},
        {400, kx::SendOutcome::Refused}, {401, kx::SendOutcome::Refused}, {403, kx::SendOutcome::Refused},
        {0, kx::SendOutcome::Retry},     {404, kx::SendOutcome::Retry},   {500, kx::SendOutcome::Retry},
        {503, kx::SendOutcome::Retry},   {302, kx::SendOutcome::Retry}};
    for (const auto& [status, outcome] : table)
        EXPECT_EQ(kx::outcomeOfStatus(status), outcome) << status;

    TempDir dir;
    kx::Outbox outbox(dir.path() / "outbox");
    // Three well-formed ids, one for each outcome; put accepts nothing that isn't an entry id.
    const std::string stored = "10000000-0000-5000-8000-000000000000";
    const std::string refused = "20000000-0000-5000-8000-000000000000";
    const std::string down = "30000000-0000-5000-8000-000000000000";
    for (const auto& id : {stored, refused, down})
        ASSERT_TRUE(outbox.put({id, "[\"" + id + "\"]"}));
    std::map<std::string, int> posts;
    // Takes the place of the network: it counts the calls for each entry and picks the answer by
    // id.
    const auto post = [&](const kx::OutboxEntry& e) {
        ++posts[e.id];
        if (e.id == stored) return kx::SendAnswer{200, ""};
        if (e.id == refused) return kx::SendAnswer{403, "Forbidden"};
        return kx::SendAnswer{0, "Connection refused"};
    };
    kx::RetrySchedule schedule(1000, 8000);
    const auto first = kx::drainOutbox(outbox, schedule, post, 0);
    EXPECT_EQ(first.stored, 1);
    EXPECT_EQ(first.refused, 1);
    EXPECT_EQ(first.retried, 1);
    ASSERT_EQ(first.refusals.size(), 1u);
    EXPECT_EQ(first.refusals[0].second.status, 403);
    // Moves the clock by hand through one minute in steps of 100 ms. Even if each wait took its
    // full length, the unreachable entry would be tried again at 1, 3, 7, 15 and so on up to 55 s,
    // which is nine times and above the lower bound of seven.
    for (int64_t now = 0; now <= 60000; now += 100)
        kx::drainOutbox(outbox, schedule, post, now);
    EXPECT_EQ(posts[stored], 1);
    EXPECT_EQ(posts[refused], 1) << "kept aside, never sent again by itself";
    // Back-off: 1 s, 2 s, 4 s, then 8 s at most, each between half and all of it.
    EXPECT_GE(posts[down], 1 + 7);
    EXPECT_LE(posts[down], 1 + 16);
    // An entry that can't be delivered is neither dropped nor changed, however many tries have
    // failed.
    EXPECT_EQ(outbox.pending(), (std::vector<kx::OutboxEntry>{{down, "[\"" + down + "\"]"}}));
}

TEST(OutboxSending, TheBackOffDoublesUpToItsLimitAndSpreadsMachines) {
    kx::RetrySchedule schedule(2000, 300000);
    for (int failures = 1; failures <= 12; ++failures) {
        // The full wait doubles from 2 s: the fifth failure gives 32 s and the eighth 256 s. The
        // ninth would give 512 s and is held at 300 s.
        const int64_t full = std::min<int64_t>(2000ll << (failures - 1), 300000);
        const int64_t delay = schedule.delayAfter(failures, "a");
        EXPECT_GE(delay, full / 2);
        EXPECT_LE(delay, full);
    }
    std::set<int64_t> spread;
    // The id decides where between half and all of the wait an entry lands. A few of the 50 may
    // share a value, hence a bound of 40.
    for (int n = 0; n < 50; ++n)
        spread.insert(schedule.delayAfter(5, "machine" + std::to_string(n)));
    EXPECT_GT(spread.size(), 40u) << "machines cut off together come back at different moments";
    schedule.failed("a", 100);
    EXPECT_FALSE(schedule.due("a", 100));
    EXPECT_TRUE(schedule.due("b", 100));
    // This holds only because delayAfter gives the same delay each time for the same count and id.
    // An id that has never failed, such as "b" above, is due at once.
    EXPECT_EQ(schedule.nextDue(), 100 + schedule.delayAfter(1, "a"));
}

// Plain http is accepted for the loopback addresses and localhost only. The scheme is matched in
// either case but kept as written, and a trailing slash is not doubled when "statements" is added.
TEST(OutboxEndpoint, SecretsGoOnlyOverHttpsOrToThisMachine) {
    const std::pair<const char*, const char*> good[] = {
        {"https://lrs.school.example/xapi/", "https://lrs.school.example/xapi/statements"},
        {"HTTPS://lrs.example", "HTTPS://lrs.example/statements"},
        {"http://127.0.0.1:8080/xAPI", "http://127.0.0.1:8080/xAPI/statements"},
        {"http://localhost/xAPI", "http://localhost/xAPI/statements"},
        {"http://[::1]:9/x", "http://[::1]:9/x/statements"}};
    for (const auto& [base, statements] : good) {
        const auto e = kx::parseLrsEndpoint(base);
        ASSERT_TRUE(e) << base;
        EXPECT_EQ(e->statements, statements);
    }
    // A host that merely begins with the loopback address is a different machine, and 256 doesn't
    // fit an address byte. User names, queries, spaces and a missing host or scheme are turned
    // down too, each with a reason.
    for (const char* bad : {"http://lrs.school.example/xapi", "http://127.0.0.1.evil.example/", "ftp://x",
                            "https://user:pw@lrs.example/", "https://lrs.example/x?y=1", "lrs.example",
                            "https://", "https://lrs example/", "http://127.0.0.256/"}) {
        std::string why;
        EXPECT_FALSE(kx::parseLrsEndpoint(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(OutboxStamps, IsoTimesAndDurations) {
    // Fixes the zone so that the offsets below can be literals. The setting holds for the whole
    // process, and tzset makes the C library take it up.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    // The same clock time in June and January gets different offsets, so the offset must come from
    // the stamp's own date and not from today's.
    EXPECT_EQ(kx::isoDateStamp("20020628094205"), "2002-06-28T09:42:05+02:00");
    EXPECT_EQ(kx::isoDateStamp("20020128094205"), "2002-01-28T09:42:05+01:00");
    // Fourteen digits that form a real date are required: 31 February and month 13 fail and are
    // not carried over into the next month or year.
    for (const char* bad : {"", "2002062809420", "20020231094205", "2002062809420x", "20021328094205"})
        EXPECT_FALSE(kx::isoDateStamp(bad)) << bad;
    EXPECT_EQ(kx::isoDuration(0), "PT0S");
    EXPECT_EQ(kx::isoDuration(-5), "PT0S");
    // 3723 is 3600 + 2 * 60 + 3. Parts that are zero are left out, except that a duration of
    // nothing still needs its "0S".
    EXPECT_EQ(kx::isoDuration(3723), "PT1H2M3S");
    EXPECT_EQ(kx::isoDuration(3600), "PT1H");
    EXPECT_EQ(kx::isoDuration(61), "PT1M1S");
}

} // namespace
