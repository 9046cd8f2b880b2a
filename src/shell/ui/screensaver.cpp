/*
 * Asks the screen saver service on the session bus to hold off, keeps the cookie it returns and
 * hands that cookie back to end the hold. setInhibited records the wish first and calls the
 * service only when the cookie shows a different state; the destructor releases a hold that is
 * left.
 */
#include "shell/ui/screensaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace kx {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

bool serviceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kService).value();
}

} // namespace

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    setInhibited(false);
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    wanted = on;
    // A repeated request ends here, but after a failed Inhibit the cookie is still 0, so another
    // setInhibited(true) tries again.
    if (on == (cookie != 0)) return;
    if (!serviceAvailable()) {
        cookie = 0;
        return;
    }
    QDBusInterface saver(kService, kPath, kService, QDBusConnection::sessionBus());
    if (on) {
        const QDBusReply<uint32_t> reply =
            saver.call(QStringLiteral("Inhibit"), QStringLiteral("KXX"), QStringLiteral("A test is running"));
        cookie = reply.isValid() ? reply.value() : 0;
    } else {
        saver.call(QStringLiteral("UnInhibit"), cookie);
        cookie = 0;
    }
}

} // namespace kx
