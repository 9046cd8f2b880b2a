/*
 * Runs an Xvfb process for a test and finds it a display number. `start` tries numbers in turn
 * until a server answers for one, and `display_` stays empty until then, which is also what keeps
 * its loop going. Once a display is set, a further `start` launches nothing until `stop` clears
 * it.
 */
#include "support/xvfb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace kxtest {

bool XvfbServer::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbServer::start(int firstNumber, const QString& screen) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    // Tries at most 100 numbers: from 50 that is 50 to 149.
    for (int number = firstNumber; number < firstNumber + 100 && display_.isEmpty(); ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        server_.start(xvfb, {QStringLiteral(":%1").arg(number), "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) continue;
        QElapsedTimer clock;
        clock.start();
        // A started process cannot take clients yet; its socket shows that it can.
        while (!QFileInfo::exists(socket) && server_.state() == QProcess::Running && clock.elapsed() < 10000)
            QThread::msleep(20);
        if (QFileInfo::exists(socket) && server_.state() == QProcess::Running)
            display_ = QStringLiteral(":%1").arg(number);
        else
            stop(); // another test took that number first
    }
    return !display_.isEmpty();
}

void XvfbServer::stop() {
    display_.clear();
    if (server_.state() == QProcess::NotRunning) return;
    // Asked to end first, so that Xvfb can remove its socket and lock file.
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
}

} // namespace kxtest
