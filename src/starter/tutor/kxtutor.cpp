// kxTutor: the CD's tutorial, over the lesson banks in "lessons/" beside the
// program.
#include "tutorwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxTutor"));
    TutorWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
