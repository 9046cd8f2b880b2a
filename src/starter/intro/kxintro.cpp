// kxIntro: the CD's four-minute introduction, from the pictures in "slides/"
// beside the program.
#include "introwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxIntro"));
    IntroWindow window(readIntroSlides(QCoreApplication::applicationDirPath() + QStringLiteral("/slides")));
    window.show();
    return app.exec();
}
