// Hand-offs that meet the running player at a bad moment: a question still
// waiting when the later start gives up, a second hand-off while the first one
// waits, and two hand-offs back to back.
#include "bank_testkit.h"

#include "shell/ui/singleinstance.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

namespace {

using namespace kxtest;
using kx::Dialogs;

const std::string kSettings = "<version>1</version>";

std::string openRequest(const fs::path& bank) {
    return "<p1>openShellCall</p1><p2>" + bank.string() + "</p2>";
}

// A later start: sends its text and collects the running player's answer.
struct LaterStart {
    explicit LaterStart(const QString& socketPath, const std::string& text) {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { answer += socket.readAll(); });
        socket.connectToServer(socketPath);
        socket.write(QByteArray::fromStdString(text) + '\n');
        socket.flush();
    }
    // Runs events until the answer came or the time is up.
    bool waitForAnswer(int milliseconds = 3000) {
        QElapsedTimer clock;
        clock.start();
        while (answer.isEmpty() && clock.elapsed() < milliseconds) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return !answer.isEmpty();
    }
    QLocalSocket socket;
    QByteArray answer;
};

// Runs events (nested, as a modal box would) for a while.
void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class HandOffTimingTest : public BankFlowTest {
protected:
    void listen() {
        instance = std::make_unique<kx::SingleInstance>(socketFolder.path());
        ASSERT_TRUE(instance->tryBecomePrimary());
        QObject::connect(instance.get(), &kx::SingleInstance::handOffReceived, main,
                         [this](const QByteArray& text) { main->handleHandOff(text.toStdString()); });
    }
    // Runs events until the bank is open or the time is up.
    void waitForBank(const fs::path& bank) {
        QElapsedTimer clock;
        clock.start();
        while (main->test().bankPath != bank && clock.elapsed() < 5000)
            runEventsFor(10);
        settle();
    }

    QTemporaryDir socketFolder;
    std::unique_ptr<kx::SingleInstance> instance;
};

TEST_F(HandOffTimingTest, TheLaterStartIsAnsweredBeforeTheQuestionAndALateYesStillOpensTheBank) {
    startPlayer();
    main->loadBank(writeGoodBank("running.kxb", kSettings, pages("run", 2)));
    ASSERT_EQ(main->test().runState, kx::stateTest);
    const fs::path other = writeGoodBank("other.kxb", kSettings, pages("other", 2));
    listen();

    auto later = std::make_unique<LaterStart>(instance->socketPath(), openRequest(other));
    bool answeredWhileAsking = false;
    Dialogs::setAnswerHook([&](Dialogs::Kind, const QString&) {
        answeredWhileAsking = later->waitForAnswer();
        // The later start has given up and gone; its connection is torn down
        // while the question still waits.
        later.reset();
        runEventsFor(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Dialogs::Answer::Yes;
    });
    waitForBank(other);

    EXPECT_TRUE(answeredWhileAsking);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T74"});
    EXPECT_EQ(main->test().bankPath, other);
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

TEST_F(HandOffTimingTest, AHandOffArrivingWhileTheQuestionWaitsIsActedOnAfterIt) {
    startPlayer();
    main->show();
    main->loadBank(writeGoodBank("running.kxb", kSettings, pages("run", 2)));
    ASSERT_EQ(main->test().runState, kx::stateTest);
    const fs::path first = writeGoodBank("first.kxb", kSettings, pages("first", 2));
    const fs::path second = root / "banks" / "empty.kxb";
    writeBytes(second, "");
    listen();

    LaterStart one(instance->socketPath(), openRequest(first));
    std::unique_ptr<LaterStart> two;
    int questions = 0;
    Dialogs::setAnswerHook([&](Dialogs::Kind, const QString&) {
        // The second start comes while the first one's question waits.
        if (++questions == 1) {
            two = std::make_unique<LaterStart>(instance->socketPath(), openRequest(second));
            EXPECT_TRUE(two->waitForAnswer());
            EXPECT_EQ(main->test().bankPath.filename(), "running.kxb") << "acted on inside the question";
        }
        return Dialogs::Answer::Yes;
    });
    waitForBank(first);
    QElapsedTimer clock;
    clock.start();
    while (messageWindow().first != "T78" && clock.elapsed() < 5000)
        runEventsFor(10);

    EXPECT_EQ(one.answer, "handled\n");
    // The second, no bank, is refused without asking: the test the first opened goes on.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(main->test().bankPath, first);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(messageWindow().first, "T78");
}

TEST_F(HandOffTimingTest, BackToBackHandOffsEachShowTheirMessageTheLaterReplacingTheEarlier) {
    startPlayer();
    main->show();
    settle();
    const fs::path tiny = writeRawBank("tiny.kxb", "<a>0", kSettings, kx::makePageList(pages("t", 1)));
    const fs::path empty = root / "banks" / "empty.kxb";
    writeBytes(empty, "");

    for (int attempt = 0; attempt < 4; ++attempt) {
        main->handleHandOff(openRequest(tiny));
        settle();
        EXPECT_EQ(messageWindow().first, "T76") << "attempt " << attempt;
        main->handleHandOff(openRequest(empty));
        settle();
        EXPECT_EQ(messageWindow().first, "T78") << "attempt " << attempt;
    }
}

} // namespace
