// kxstart: the starter at the root of the CD. Everything it starts or opens
// lies in folders beside it.
#include "kexelwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxstart"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kexel"));
    TKexel window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
