// Exam mode on a real X server: a player started with --kiosk on a bank with
// a one-minute limit holds the keyboard while the exam runs (another client
// cannot grab it) and lets it go when the time is up and the test finishes.
#include "bank_testkit.h"
#include "support/xvfb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

using namespace kxtest;

class ExamOnX11 : public BankFlowTest {
protected:
    void SetUp() override {
        BankFlowTest::SetUp();
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        if (!QFileInfo(QStringLiteral(KX_BIN_DIR "/KXX")).isExecutable()) GTEST_SKIP() << "KXX is not built";
        ASSERT_TRUE(server.start(120, "1280x1024x24")) << "no free display for Xvfb";
        display = server.display();
        x = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        rootWindow = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    }
    void TearDown() override {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
        if (x) xcb_disconnect(x);
        server.stop();
        BankFlowTest::TearDown();
    }
    // Whether this client could take the keyboard now (it gives it back at once).
    bool keyboardFree() {
        auto* answer = xcb_grab_keyboard_reply(
            x,
            xcb_grab_keyboard(x, 0, rootWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool free = answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(answer);
        if (free) {
            xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
            xcb_flush(x);
        }
        return free;
    }
    QString playerLog() {
        log += QString::fromLocal8Bit(player.readAllStandardError());
        return log;
    }

    XvfbServer server;
    QProcess player;
    QString display, log;
    xcb_connection_t* x = nullptr;
    xcb_window_t rootWindow = 0;
};

TEST_F(ExamOnX11, TheKeyboardIsHeldWhileTheExamRunsAndGivenBackWhenItFinishes) {
    const fs::path bank = writeGoodBank(
        "kiosk.kxb", "<version>1</version><timeLimitMinutes>1</timeLimitMinutes>", {page("q0"), page("q1")});
    const fs::path home = root / "home";
    for (const char* sub : {"run", "config/DravelKexelEx", "state", "tmp"})
        fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all);
    QSettings(kx::fromPath(home / "config/DravelKexelEx/KXX.ini"), QSettings::IniFormat)
        .setValue("registryWarningNeeded", 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.insert("HOME", kx::fromPath(home));
    environment.insert("XDG_RUNTIME_DIR", kx::fromPath(home / "run"));
    environment.insert("XDG_CONFIG_HOME", kx::fromPath(home / "config"));
    environment.insert("XDG_STATE_HOME", kx::fromPath(home / "state"));
    environment.insert("TMPDIR", kx::fromPath(home / "tmp"));
    environment.insert("QT_LOGGING_RULES", "kx.examlock.info=true");
    player.setProcessEnvironment(environment);
    player.setWorkingDirectory(kx::fromPath(home));
    player.start(QStringLiteral(KX_BIN_DIR "/KXX"), {"--kiosk", kx::fromPath(bank)});
    ASSERT_TRUE(player.waitForStarted(10000));

    // The exam starts at once (no welcome pages): the player says it holds the keyboard ...
    QElapsedTimer clock;
    clock.start();
    while (!playerLog().contains("keyboard held") && !playerLog().contains("could not be held") &&
           clock.elapsed() < 30000)
        player.waitForReadyRead(200);
    ASSERT_TRUE(log.contains("keyboard held")) << log.toStdString();
    // ... and indeed no other program can take it.
    EXPECT_FALSE(keyboardFree());
    const qint64 heldAt = clock.elapsed();

    // When the minute is up the test finishes by itself and the keyboard is free again.
    while (!keyboardFree() && clock.elapsed() < heldAt + 120000)
        QThread::msleep(250);
    const qint64 freedAfter = clock.elapsed() - heldAt;
    EXPECT_GE(freedAfter, 50000) << "held until the time was up";
    EXPECT_LT(freedAfter, 120000) << "given back at the finish";
    player.waitForReadyRead(1000);
    EXPECT_TRUE(playerLog().contains("keyboard released")) << log.toStdString();
    EXPECT_EQ(player.state(), QProcess::Running) << "the player stays, showing the results";
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(home / "state"))
        saved = saved || entry.path().extension() == ".kxr";
    EXPECT_TRUE(saved) << "the results were saved when the time was up";
}

} // namespace
