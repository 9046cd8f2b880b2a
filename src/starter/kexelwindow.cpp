/*
 * Lays out a fixed-size window and turns each click into a path made from the program folder and a
 * constant. The introduction and the tutorial are first looked for among the open windows and
 * started only if absent; the installer is started directly and ends the starter; the two folders
 * go to the desktop. A program that cannot be started ends in showMessage.
 */
#include "kexelwindow.h"

#include "winfind/winfind.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

QStringList* TKexel::recordedMessages = nullptr;

// The folder is made absolute, so a later change of working directory does not matter, and gets
// its slash here because the handlers simply append names. Listing the title bar's parts one by
// one leaves out the minimise and maximise buttons.
TKexel::TKexel(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      folder(QDir(programFolder).absolutePath() + QLatin1Char('/')) {
    setObjectName(QStringLiteral("Kexel"));
    setWindowTitle(QStringLiteral("Kexel"));
    setFixedSize(319, 414);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    // Designed in Verdana; DejaVu Sans is the look-alike Debian has.
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    setFont(QFont(QStringLiteral("Verdana"), 12));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 305, 257);
    // If the picture cannot be loaded the label stays empty, and the buttons work as usual.
    Image1->setPixmap(QPixmap(folder + QLatin1String(pictureFile)));

    // Positions are fixed pixels within 319 by 414. The picture, this button and the right column
    // all end at x 313 (8 + 305, 6 + 307, 168 + 145), so a change to one width affects that edge.
    SpeedButton1 = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("Four-Minute Introduction"),
                             {6, 278, 307, 33}, &TKexel::StartIntro);
    InstallKX = addButton(QStringLiteral("InstallKX"), QStringLiteral("Install"), {6, 326, 153, 33},
                          &TKexel::InstallKXClick);
    StartTutorial = addButton(QStringLiteral("StartTutorial"), QStringLiteral("Tutorial"),
                              {168, 326, 145, 33}, &TKexel::StartTutorialClick);
    OpenDocs = addButton(QStringLiteral("OpenDocs"), QStringLiteral("Documents"), {6, 374, 153, 33},
                         &TKexel::OpenDocsFolder);
    Other = addButton(QStringLiteral("Other"), QStringLiteral("Installers"), {168, 374, 145, 33},
                      &TKexel::OtherInstallerOpen);

    // Centres within the area left free by panels. On a free 1920 by 1080 screen, (959, 539) minus
    // (159, 206) puts the corner at (800, 333).
    if (const QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
}

// The window owns the button as its parent; the returned pointer is only for reference.
QToolButton* TKexel::addButton(const QString& name, const QString& caption, QRect geometry,
                               void (TKexel::*handler)()) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(geometry);
    // Flat until the pointer is over it.
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

void TKexel::StartIntro() {
    startOrRaise(introTitle, introProgram, introMissing);
}

void TKexel::StartTutorialClick() {
    startOrRaise(tutorTitle, tutorProgram, tutorMissing);
}

void TKexel::InstallKXClick() {
    // A running installer is not looked for: starting it twice is harmless.
    if (!launch(folder + installerProgram)) {
        showMessage(installerMissing);
        return;
    }
    // Reached only after a successful start, so a failed one leaves the window open for another
    // choice.
    close();
}

void TKexel::OpenDocsFolder() {
    openFolder(folder + documentsFolder);
}

void TKexel::OtherInstallerOpen() {
    openFolder(folder + installersFolder);
}

// The title must equal the one the started program gives its window, as IntroWindow and
// TutorWindow do; if they differ, each click starts another copy.
void TKexel::startOrRaise(const QString& title, const QString& program, const QString& missing) {
    if (kx::raiseWindowTitled(title)) return;
    if (!launch(folder + program)) showMessage(missing);
}

bool TKexel::launch(const QString& program) const {
    // A file that cannot be run counts as missing too, rather than doing nothing.
    if (!QFileInfo(program).isFile()) return false;
    // Detached, so the program outlives the starter. True means only that it started, not that it
    // ended well.
    return QProcess::startDetached(program, {});
}

void TKexel::openFolder(const QString& path) const {
    // A missing folder is not reported; the desktop's file browser says what it finds.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TKexel::showMessage(const QString& text) {
    // The list belongs to whoever set the pointer and must live until the pointer is cleared.
    if (recordedMessages) {
        recordedMessages->append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    // Blocks in its own event loop until the user closes the box.
    box.exec();
}
