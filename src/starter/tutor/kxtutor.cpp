// kxTutor: the CD's tutorial. Lists the lesson banks in "lessons/" beside the
// program and starts the player on the one chosen.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// "2-true-or-false.kxb" is shown as "True or false".
QString lessonName(const QString& file) {
    QString name = QFileInfo(file).completeBaseName();
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash >= 0 && dash < 3) name = name.mid(dash + 1);
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// A player on the CD beside the tutorial wins; else the installed one.
QString findPlayer(const QString& folder) {
    for (const QString& candidate :
         {folder + QStringLiteral("/KXX"), QDir::homePath() + QStringLiteral("/.local/bin/KXX")}) {
        if (QFileInfo(candidate).isExecutable()) return candidate;
    }
    return QStandardPaths::findExecutable(QStringLiteral("KXX"));
}

class TutorWindow : public QWidget {
public:
    explicit TutorWindow(const QString& folder) : folder(folder) {
        setWindowTitle(QStringLiteral("Kexel Tutor"));
        auto* intro = new QLabel(
            QStringLiteral("Choose a lesson: each shows one kind of question and lets you try it."));
        intro->setWordWrap(true);
        lessons = new QListWidget;
        const QDir dir(folder + QStringLiteral("/lessons"));
        for (const QString& file : dir.entryList({QStringLiteral("*.kxb")}, QDir::Files, QDir::Name)) {
            auto* item = new QListWidgetItem(lessonName(file), lessons);
            item->setData(Qt::UserRole, dir.filePath(file));
        }
        if (lessons->count() > 0) lessons->setCurrentRow(0);
        auto* start = new QPushButton(QStringLiteral("Start the lesson"));
        start->setEnabled(lessons->count() > 0);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(intro);
        layout->addWidget(lessons, 1);
        layout->addWidget(start);
        resize(420, 320);
        connect(start, &QPushButton::clicked, this, &TutorWindow::startLesson);
        connect(lessons, &QListWidget::itemActivated, this, &TutorWindow::startLesson);
    }

private:
    void startLesson() {
        const QListWidgetItem* item = lessons->currentItem();
        if (!item) return;
        const QString player = findPlayer(folder);
        if (player.isEmpty() || !QProcess::startDetached(player, {QStringLiteral("openShellCall"),
                                                                  item->data(Qt::UserRole).toString()})) {
            QMessageBox::information(this, windowTitle(),
                                     QStringLiteral("Kexel Exam is not installed yet. Press Install in the "
                                                    "starter window first, then choose the lesson again."));
        }
    }

    QString folder;
    QListWidget* lessons;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxTutor"));
    TutorWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
