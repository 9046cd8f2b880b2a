/*
 * Lists the lesson files by readable name and keeps each one's path in its list item, so the label
 * never has to be turned back into a file name. Starting a lesson passes that path to a detached
 * player. The player is looked for at each start, so one installed while this window is open is
 * found without a restart.
 */
#include "tutorwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

QStringList* TutorWindow::recordedMessages = nullptr;

QString lessonName(const QString& file) {
    QString name = QFileInfo(file).completeBaseName();
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // Drops a prefix of up to two characters before the first dash, whether or not they are
    // digits: "10-matching" gives "Matching", while in "100-matching" the dash is at 3 and the
    // name becomes "100 matching".
    if (dash >= 0 && dash < 3) name = name.mid(dash + 1);
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

TutorWindow::TutorWindow(const QString& folder) : folder(folder) {
    setWindowTitle(QStringLiteral("Kexel Tutor"));
    auto* intro =
        new QLabel(QStringLiteral("Choose a lesson: each shows one kind of question and lets you try it."));
    intro->setWordWrap(true);
    lessons = new QListWidget;
    const QDir dir(folder + QStringLiteral("/lessons"));
    // Sorted as text, so "10-" comes before "2-"; with ten or more lessons the numbers need
    // leading zeros. A missing folder gives an empty list.
    for (const QString& file : dir.entryList({QStringLiteral("*.kxb")}, QDir::Files, QDir::Name)) {
        // Passing the list to the constructor both adds the item and gives the list ownership of
        // it.
        auto* item = new QListWidgetItem(lessonName(file), lessons);
        item->setData(Qt::UserRole, dir.filePath(file));
    }
    if (lessons->count() > 0) lessons->setCurrentRow(0);
    start = new QPushButton(QStringLiteral("Start the lesson"));
    start->setEnabled(lessons->count() > 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lessons, 1);
    layout->addWidget(start);
    resize(420, 320);
    connect(start, &QPushButton::clicked, this, &TutorWindow::startLesson);
    // The activated item is not passed on; startLesson reads the current one, so both ways of
    // starting share one path.
    connect(lessons, &QListWidget::itemActivated, this, &TutorWindow::startLesson);
}

// A player on the CD beside the tutorial wins; else the one installed for the
// user (whose bin folder need not be on the PATH), else the PATH's.
QString TutorWindow::findPlayer() const {
    for (const QString& candidate :
         {folder + QStringLiteral("/KXX"), QDir::homePath() + QStringLiteral("/.local/bin/KXX")}) {
        // Both tests are needed, since a folder can carry the executable permission too.
        if (QFileInfo(candidate).isExecutable() && QFileInfo(candidate).isFile()) return candidate;
    }
    // Empty when the PATH has none either.
    return QStandardPaths::findExecutable(QStringLiteral("KXX"));
}

void TutorWindow::startLesson() {
    const QListWidgetItem* item = lessons->currentItem();
    if (!item) return;
    const QString player = findPlayer();
    // No player found and a player that fails to start both fall through to the same message.
    if (!player.isEmpty() && QProcess::startDetached(player, {QStringLiteral("openShellCall"),
                                                              item->data(Qt::UserRole).toString()}))
        return;
    const QString message =
        QStringLiteral("Kexel Exam is not installed yet. Press Install in the starter window "
                       "first, then choose the lesson again.");
    if (recordedMessages) {
        recordedMessages->append(message);
        return;
    }
    QMessageBox::information(this, windowTitle(), message);
}
