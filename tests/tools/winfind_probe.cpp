// A second process for the window-search tests, on a real X server:
//   winfind_probe show TITLE       shows a window, prints its X id, runs until killed
//   winfind_probe raise TITLE      prints "found" (exit 0) or "not found" (exit 1)
//   winfind_probe exists TITLE     the same, without bringing the window to the front
//   winfind_probe starter FOLDER   shows the starter for FOLDER and clicks Tutorial
#include "kexelwindow.h"
#include "winfind/winfind.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString argument = QString::fromLocal8Bit(argv[2]);
    if (mode == "show") {
        QWidget window;
        window.setWindowTitle(argument);
        window.resize(200, 100);
        window.show();
        QTimer::singleShot(0, [&] {
            std::printf("shown %llu\n", static_cast<unsigned long long>(window.winId()));
            std::fflush(stdout);
        });
        return app.exec();
    }
    if (mode == "raise" || mode == "exists") {
        const bool found =
            mode == "raise" ? kx::raiseWindowTitled(argument) : kx::windowTitledExists(argument);
        std::puts(found ? "found" : "not found");
        return found ? 0 : 1;
    }
    if (mode == "starter") {
        QStringList messages;
        TKexel::recordedMessages = &messages;
        TKexel starter(argument);
        starter.show();
        QApplication::processEvents();
        starter.StartTutorial->click();
        QApplication::processEvents();
        for (const QString& message : messages)
            std::printf("message %s\n", qPrintable(message));
        return 0;
    }
    return 2;
}
