// An X server of the test's own (Xvfb) on the first free display number from
// a given one, stopped with the object. Tests that need a real X server skip
// when Xvfb is not installed.
#pragma once

#include <QProcess>
#include <QString>

namespace kxtest {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool installed();
    // Starts a server with one screen of size ("1280x1024x24") on the first
    // display from firstNumber that no other server holds; false when none came up.
    bool start(int firstNumber, const QString& screen);
    void stop();
    // ":N" once started, else empty.
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace kxtest
