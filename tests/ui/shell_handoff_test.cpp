// One player per user: the running player's socket server, and two real KXX
// processes where the second hands its command line to the first.
#include "shell/shellrequest.h"
#include "shell/ui/singleinstance.h"
#include "support/uitest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Sends text the way a later start does, while this thread's event loop lets the server answer.
QByteArray sendAndWaitForAnswer(const QString& socketPath, const QByteArray& text) {
    // The server lives in this same thread, so a blocking wait on the client would keep it from
    // ever answering. The client works through signals and a local event loop instead.
    QLocalSocket client;
    QByteArray answer;
    QEventLoop loop;
    // The newline is added here, so callers pass the bare text. The tests below compare what the
    // server hands on with that bare text, without the newline.
    QObject::connect(&client, &QLocalSocket::connected, [&] { client.write(text + '\n'); });
    QObject::connect(&client, &QLocalSocket::readyRead, [&] {
        answer += client.readAll();
        loop.quit();
    });
    // An error or five seconds without an answer also ends the loop. The function then returns an
    // empty array, and a test that compares the answer with "handled\n" fails instead of hanging.
    QObject::connect(&client, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // Connecting comes after the handlers are attached, as a local socket can report its
    // connection before this call returns and the text would then not be written.
    client.connectToServer(socketPath);
    loop.exec();
    return answer;
}

// Both instances are built on the same folder and so compete for one socket. The order of the two
// calls decides the holder: the first to ask gets it, the other is refused.
TEST(SingleInstance, OnlyOneHolderAndTextsReachIt) {
    QTemporaryDir folder;
    kx::SingleInstance first(folder.path());
    kx::SingleInstance second(folder.path());
    ASSERT_TRUE(first.tryBecomePrimary());
    EXPECT_FALSE(second.tryBecomePrimary());
    EXPECT_TRUE(QFileInfo(first.socketPath()).exists());

    QList<QByteArray> received;
    QObject::connect(&first, &kx::SingleInstance::handOffReceived,
                     [&](const QByteArray& text) { received.append(text); });
    const QByteArray text = "<p1>openShellCall</p1><p2>/x/bank.kxb</p2>";
    EXPECT_EQ(sendAndWaitForAnswer(first.socketPath(), text), "handled\n");
    // An empty text is a valid hand-off: it is answered like any other and must still reach the
    // receiver, as the count of two below shows.
    EXPECT_EQ(sendAndWaitForAnswer(first.socketPath(), ""), "handled\n");
    // A fatal check, because the lines after it index into the list.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], text);
    EXPECT_EQ(received[1], "");
}

// A plain file at the socket's path plays the part of the leftover: the name is taken but nobody
// listens behind it. The new run must still become primary.
TEST(SingleInstance, SocketLeftByACrashedRunIsTakenOver) {
    QTemporaryDir folder;
    kx::SingleInstance instance(folder.path());
    QFile stale(instance.socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(instance.tryBecomePrimary());
}

TEST(SingleInstance, OversizedTextsArriveEmpty) {
    QTemporaryDir folder;
    kx::SingleInstance first(folder.path());
    ASSERT_TRUE(first.tryBecomePrimary());
    QList<QByteArray> received;
    QObject::connect(&first, &kx::SingleInstance::handOffReceived,
                     [&](const QByteArray& text) { received.append(text); });
    // Ten characters over the limit. The hand-off is not dropped: the signal still comes once, but
    // with an empty text, so a cut-off command never reaches the receiver.
    sendAndWaitForAnswer(first.socketPath(), QByteArray(kx::kMaxHandOffLength + 10, 'a'));
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].isEmpty());
}

// Two real players on the offscreen platform, with their own settings, socket folder and temp folder.
class TwoPlayers : public testing::Test {
protected:
    // Builds a closed world for the players, starts the first and returns once it can take
    // hand-offs. If this skips or fails, the test body does not run but TearDown still does.
    void SetUp() override {
        const QString built = QStringLiteral(KX_BIN_DIR "/KXX");
        if (!QFileInfo(built).isExecutable() || !QFileInfo::exists(QStringLiteral(KX_BIN_DIR "/ExLang"))) {
            GTEST_SKIP() << "KXX is not built";
        }
        // A copy in a folder of its own: a bank lying beside the built program would start CD mode.
        QDir(home.path()).mkpath("program/ExLang");
        program = home.filePath("program/KXX");
        ASSERT_TRUE(QFile::copy(built, program));
        QFile::setPermissions(program, QFile::permissions(built));
        const QDir languages(QStringLiteral(KX_BIN_DIR "/ExLang"));
        for (const QString& file : languages.entryList({"*.kxc"}, QDir::Files)) {
            QFile::copy(languages.filePath(file), home.filePath("program/ExLang/" + file));
        }
        // Starts from the real environment, so that whatever the program needs to load is still
        // there, and then redirects the places where it keeps its state.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The socket is created below this folder, so these players never meet one the user is
        // really running.
        environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("TMPDIR", home.filePath("tmp"));
        // Switches on the debug lines that firstLog() collects. Without them the tests could not
        // see what the first player did with a hand-off.
        environment.insert("QT_LOGGING_RULES", "kx.handoff.debug=true");
        for (const char* sub : {"run", "config/DravelKexelEx", "tmp"})
            QDir(home.path()).mkpath(sub);
        // Owner-only access (0700) is what the XDG rules ask of a runtime folder.
        QFile::setPermissions(home.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The file-type warning was seen before: no modal box in the way.
        QSettings(home.filePath("config/DravelKexelEx/KXX.ini"), QSettings::IniFormat)
            .setValue("registryWarningNeeded", 0);
        bank = home.filePath("sample.kxb");
        results = home.filePath("sample.kxr");
        std::ofstream(bank.toStdString()) << "bank";
        std::ofstream(results.toStdString()) << "results";

        first.setProcessEnvironment(environment);
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(5000));
        // The name ends in the effective user id: for user 1000 it is run/kxExamv1Running-1000.
        const QString socket = home.filePath(QStringLiteral("run/kxExamv1Running-%1").arg(::geteuid()));
        QElapsedTimer clock;
        clock.start();
        // A started process is not yet a listening one. A second start made too early would find
        // no socket and become the first player itself, so this polls for up to 15 seconds.
        while (!QFileInfo::exists(socket) && clock.elapsed() < 15000)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(socket)) << "the first player never listened";
    }
    // The first player would run on after the test, so it is killed and waited for before its home
    // folder is removed.
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
    // Gives the second player's exit code, or -1 if it crashed or had not ended after 15 seconds.
    // Blocking here is harmless, as the first player answers from its own process.
    int runSecond(const QStringList& arguments, const QString& workingFolder = {}) {
        QProcess second;
        second.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty()) second.setWorkingDirectory(workingFolder);
        second.start(program, arguments);
        if (!second.waitForFinished(15000)) {
            second.kill();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    // Reading empties the process's buffer, so new output is appended to log and the whole log so
    // far is returned. The short wait gives late lines a chance to arrive.
    QString firstLog() {
        first.waitForReadyRead(200);
        log += QString::fromLocal8Bit(first.readAllStandardError());
        return log;
    }

    // Declared before the process, so it is destroyed after it.
    QTemporaryDir home;
    QString program, bank, results, log;
    QProcessEnvironment environment;
    QProcess first;
};

TEST_F(TwoPlayers, SecondStartHandsOverAndEnds) {
    EXPECT_EQ(runSecond({"openShellCall", bank}), 0);
    EXPECT_TRUE(firstLog().contains("hand-off: open bank " + bank)) << log.toStdString();
    // A lone file is opened too (the desktop's way); no file only brings the first player to the front.
    EXPECT_EQ(runSecond({bank}), 0);
    EXPECT_EQ(runSecond({}), 0);
    EXPECT_TRUE(firstLog().contains("hand-off: front only")) << log.toStdString();
    // The log reaches back to the start, so two matches are one from openShellCall and one from
    // the lone file.
    EXPECT_EQ(firstLog().count("hand-off: open bank " + bank), 2) << log.toStdString();
    // Last, as printing leaves the print dialog open in the first player.
    EXPECT_EQ(runSecond({"printShellCall", results}), 0);
    EXPECT_TRUE(firstLog().contains("hand-off: print results " + results)) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(TwoPlayers, ARelativePathIsHandedOverAsAnAbsoluteOne) {
    // The second player runs in the home folder while the first has the test's own working folder.
    // Only a path made absolute by the second, before sending, can name the right file.
    EXPECT_EQ(runSecond({"openShellCall", "sample.kxb"}, home.path()), 0);
    EXPECT_TRUE(firstLog().contains("hand-off: open bank " + bank)) << log.toStdString();
}

} // namespace
