// The player's window and the record store: a test finished and saved in the
// real window reaches a real xAPI statements service once, with the report's
// numbers; an endpoint handed over by a later start takes effect; a refusal is
// told to the candidate once.
#include "lrsserver.h"

#include "ui/bank_testkit.h"

#include "outbox/service/outboxservice.h"
#include "outbox/statements.h"
#include "results/scoring.h"
#include "widgets/ui/colorbutton.h"

#include <QSettings>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using namespace kxtest;
using kx::Dialogs;

std::string button(int answer, const std::string& selectedMark) {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonMarkIfSelected>" + selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
}

// What the store refuses (a statement without actor or verb): 400.
const std::string kBadId = "6a8c1a7e-0f2b-5d7c-8e4f-1a2b3c4d5e6f";
const std::string kBadEntry = R"([{"id":")" + kBadId + R"(","object":{"id":"urn:kxx:bank:x"}}])";

class LrsWindowTest : public BankFlowTest {
protected:
    void SetUp() override {
        BankFlowTest::SetUp();
        if (lrsToolsFolder().empty()) GTEST_FAIL() << "KX_LRS_TOOLS is not set";
        ASSERT_TRUE(lrs.start(root / "lrs"))
            << "the xAPI statements service did not start; see " << (root / "lrs" / "lrs.log");
        savedState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString((root / "state").string()));
        qputenv("KXX_LRS_SECRET", "not-a-real-secret");
        kx::Settings::setFileOverride(kx::fromPath(root / "settings.ini"));
        languageExtras = "Texts LrsRefusedCaption Not delivered\r\nTexts LrsRefused The store said %1.\r\n";
    }
    void TearDown() override {
        windows = {};
        kx::Settings::setFileOverride({});
        qunsetenv("KXX_LRS_SECRET");
        qputenv("XDG_STATE_HOME", savedState);
        BankFlowTest::TearDown();
    }

    void setEndpointSetting(const std::string& endpoint) {
        QSettings settings(kx::fromPath(root / "settings.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("LrsEndpoint"), QString::fromStdString(endpoint));
        settings.setValue(QStringLiteral("LrsKey"), QStringLiteral("kxx"));
    }
    fs::path outboxFolder() const { return root / "state" / "kxx" / "outbox"; }

    // Page 0 has no answers; pages 1 and 2 were answered: 7.50 of 10.00.
    fs::path bank() {
        return writeGoodBank(
            "geo.kxb",
            "<testName>Geography</testName><ExaminerName>0</ExaminerName>"
            "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>",
            {page("p0"), page("p1", button(1, "5.00") + button(0, "2.50")), page("p2", button(1, "2.50"))});
    }
    void finish() {
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        QTest::mouseClick(main->FinishButton(), Qt::LeftButton);
        ASSERT_EQ(main->test().runState, kx::stateFinished);
    }
    std::string registration() const {
        return kx::attemptIdsOf(main->test().testList, main->test().bankPath).registration;
    }
    nlohmann::json stored(const std::string& id) {
        const auto body = storedStatements(lrs.base(lrs.port()), id);
        if (!body) return nlohmann::json::array();
        return nlohmann::json::parse(body->toStdString())["statements"];
    }

    LrsServer lrs;
    QByteArray savedState;
};

TEST_F(LrsWindowTest, AFinishReachesTheStoreWithTheReportsNumbersAndASaveAddsNoSecondAttempt) {
    setEndpointSetting(lrs.base(lrs.port()));
    startPlayer();
    main->show();
    ASSERT_TRUE(main->outbox()) << "the setting gives the window an outbox";
    int sent = 0;
    QObject::connect(main->outbox(), &kx::OutboxService::sent, [&](int count) { sent += count; });

    main->loadBank(bank());
    ASSERT_EQ(main->test().runState, kx::stateTest);
    finish();
    const std::string id = registration();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 1; }, 20000)) << "sent within seconds of the finish";

    const auto statements = stored(id);
    ASSERT_EQ(statements.size(), 3u) << statements.dump(2); // the attempt and its two answered questions
    EXPECT_EQ(invalidStatements(statements.dump(), root), "");
    const kx::FinishResult result = kx::scoreTest(main->test());
    int answered = 0;
    for (const auto& s : statements) {
        if (s["verb"]["id"] == "http://adlnet.gov/expapi/verbs/answered") {
            ++answered;
            continue;
        }
        EXPECT_EQ(s["verb"]["id"], "http://adlnet.gov/expapi/verbs/completed");
        EXPECT_DOUBLE_EQ(s["result"]["score"]["raw"].get<double>(), 7.5);
        EXPECT_DOUBLE_EQ(s["result"]["score"]["max"].get<double>(), 10.0);
        EXPECT_DOUBLE_EQ(s["result"]["score"]["raw"].get<double>(), result.totals.score / 100.0);
        EXPECT_DOUBLE_EQ(s["result"]["score"]["scaled"].get<double>(), 0.75);
        EXPECT_EQ(s["object"]["definition"]["name"]["en-US"], "Geography");
    }
    EXPECT_EQ(answered, 2);

    // Saving the results sends the attempt again: the store keeps one.
    const fs::path saved = root / "saved.kxr";
    ASSERT_TRUE(main->saveResultsFile(saved));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 2; }, 20000));
    EXPECT_EQ(stored(id).size(), 3u);
    EXPECT_EQ(main->outbox()->outbox()->pendingCount(), 0u);
    EXPECT_EQ(messageWindow(), std::make_pair(std::string(), std::string())) << "nothing to tell";
}

TEST_F(LrsWindowTest, AnEndpointHandedOverIsUsedForTheNextFinishAndARefusalIsToldOnce) {
    // Left from earlier runs: two entries the store refuses.
    {
        kx::Outbox earlier(outboxFolder());
        ASSERT_TRUE(earlier.put({kBadId, kBadEntry}));
        const std::string other = "7b9d2b8f-1a3c-5e8d-9f5a-2b3c4d5e6f70";
        ASSERT_TRUE(earlier.put({other, R"([{"id":")" + other + R"(","object":{"id":"urn:kxx:bank:x"}}])"}));
    }
    startPlayer();
    main->show();
    EXPECT_FALSE(main->outbox()) << "no endpoint set: nothing is sent";
    EXPECT_EQ(fs::exists(outboxFolder() / (kBadId + ".json")), true);

    const fs::path file = bank();
    main->handleHandOff("<p1>openShellCall</p1><p2>" + file.string() + "</p2><p3>" + lrs.base(lrs.port()) +
                        "</p3>");
    ASSERT_EQ(main->test().runState, kx::stateTest) << "the bank of the hand-off is open";
    ASSERT_TRUE(main->outbox()) << "the handed-over endpoint is used";
    int refusals = 0;
    QObject::connect(main->outbox(), &kx::OutboxService::refused,
                     [&](const QString&, int, const QString&) { ++refusals; });
    // The refusals may come with the first sending, before the test could listen: the window tells.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageWindow().first == "Not delivered"; }, 20000))
        << "told to the candidate, in the window that does not wait";
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->outbox()->outbox()->refused().size() == 2; }, 20000));
    EXPECT_EQ(messageWindow().second.rfind("The store said 400", 0), 0u) << messageWindow().second;
    EXPECT_EQ(main->tellMeKey(), "xLrsRefused");
    EXPECT_EQ(main->test().runState, kx::stateTest) << "the test goes on";

    // A refusal later in the run is not told again. The signals reach the
    // window in order, and the window's handler before the test's: once the
    // test has counted the next refusal, the window has had it too.
    QTest::qWait(300); // the two first refusals, should they be on their way still
    clearShown();
    const int before = refusals;
    ASSERT_TRUE(kx::Outbox(outboxFolder()).put({kBadId, kBadEntry}));
    finish();
    const std::string id = registration();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id).size() == 3u; }, 20000))
        << "the finish reached the store";
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusals > before; }, 20000)) << "refused again";
    settle();
    EXPECT_EQ(messageWindow().first, "") << "a refusal is told once a run";
}

} // namespace
