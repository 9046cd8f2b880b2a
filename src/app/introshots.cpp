// Build-time tool: runs the player offscreen on the demo bank and saves the
// pictures of the introduction with their captions.
// Usage: introshots PROGRAM_FOLDER DEMO.kxb OUT_FOLDER
#include "shell/ui/mainform.h"
#include "shell/ui/settings.h"
#include "shell/ui/windows.h"
#include "widgets/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Timers and repaints only move on while events are processed, so a plain sleep would leave the
// window as it was. processEvents returns once nothing is pending; the clock, not an empty queue,
// ends the wait.
void settle(int milliseconds = 300) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Draws a slide that needs no player window. The title is not wrapped and has to fit 720 pixels;
// the text below it wraps within 680.
QImage card(const QString& title, const QString& text) {
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 800, 600);
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0x2a, 0x9d, 0x8f));
    p.fillRect(image.rect(), sky);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(52);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 170, 720, 90), Qt::AlignCenter, title);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(22);
    p.setFont(small);
    p.setPen(QColor(0xe9, 0xc4, 0x6a));
    p.drawText(QRect(60, 280, 680, 160), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

// A desktop larger than any bank's window: on the offscreen platform's own
// small screen the player would refuse to grow to the bank's size and the
// pages would be cut off.
bool useLargeScreen(const QString& folder) {
    const QString config = folder + QStringLiteral("/screen.json");
    QFile file(config);
    // On failure the platform variable keeps the plain "offscreen" that main has set, so the tool
    // still runs, on the small screen.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(R"({"screens": [{"name": "shots", "x": 0, "y": 0, "width": 1920, "height": 1200,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
    file.close();
    // The platform's options are separated by colons: a folder holding one cannot be named.
    if (config.contains(QLatin1Char(':'))) return false;
    // Qt reads this variable when the QApplication is constructed, so a later call would change
    // nothing. The configuration file has to exist by then too.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // This is the fallback value; useLargeScreen replaces it when it succeeds. Both have to come
    // before the QApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // never the builder's own settings
    QTemporaryDir temp;
    // Temporary files made by way of TMPDIR from here on land in this folder, which goes when main
    // returns.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    if (!useLargeScreen(temp.path())) std::fputs("introshots: the pictures keep the small screen\n", stderr);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DravelKexelEx"));
    QApplication::setApplicationName(QStringLiteral("KXXIntroShots"));
    // QApplication has by now taken the options it knows out of argc, so the program name and the
    // three paths are left.
    if (argc != 4) return 2;
    const QString out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    // Settings of its own, thrown away at the end: the file-type warning was seen.
    kx::Settings::setFileOverride(temp.filePath(QStringLiteral("KXX.ini")));
    // The QSettings object lives for this one statement, and its destructor writes the value to
    // the file before the player's windows are created.
    QSettings(temp.filePath(QStringLiteral("KXX.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("registryWarningNeeded"), 0);
    kx::Dialogs::setTestMode(true);
    // A window of the player that waits for an answer would hang the build: give up instead.
    QTimer::singleShot(120000, [] {
        // _Exit runs no destructors, so nothing can wait on the window that is stuck.
        std::fputs("introshots: the player did not come back within two minutes\n", stderr);
        std::_Exit(1);
    });

    QFile captions(out + QStringLiteral("/captions.txt"));
    if (!captions.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    int count = 0;
    // Numbers the slides in the order of the calls (slide01.png, slide02.png) and writes one line
    // for each, name and caption separated by a tab. A caption must therefore hold no tab or line
    // break.
    auto save = [&](const QImage& image, const QString& caption) {
        const QString name = QStringLiteral("slide%1.png").arg(++count, 2, 10, QLatin1Char('0'));
        image.save(out + QLatin1Char('/') + name);
        captions.write((name + QLatin1Char('\t') + caption + QLatin1Char('\n')).toUtf8());
    };

    save(card(QStringLiteral("Kexel Exam"), QStringLiteral("A four-minute introduction")),
         QStringLiteral("Kexel Exam runs tests and examinations from question banks, marks every answer and "
                        "shows how you did."));

    // The windows are created only after the settings override and the dialogs' test mode are in
    // place, so that the player starts with both.
    kx::PlayerWindows windows = kx::createWindows({"openShellCall", argv[2]});
    TMainForm* main = windows.mainForm.get();
    main->setProgramFolder(std::filesystem::path(argv[1]));
    main->setSplashMilliseconds(0);
    main->show();
    main->startCall();
    settle(800);
    // grab renders the main window and its child widgets as they are now, so each change needs a
    // settle before its shot. Other top-level windows do not appear in the picture.
    auto shot = [&](const QString& caption) { save(main->grab().toImage(), caption); };
    shot(QStringLiteral("Open a bank and the player shows its welcome pages. Press the start button when you "
                        "are ready."));

    main->startTest();
    settle();
    // The captions belong to the demo bank's first five questions by position: the first goes with
    // showQuestion(0). Reordering those questions in the bank means reordering this list.
    const QStringList pages = {
        QStringLiteral("Answer buttons: click the boxes beside the answers you choose. The question says how "
                       "many you may pick."),
        QStringLiteral(
            "True or false: click the left half of a button for true and the right half for false."),
        QStringLiteral("Typed words: click into the field and type. Several spellings can be accepted."),
        QStringLiteral("Numbers: some questions take whole numbers, some decimals, some any answer within a "
                       "range."),
        QStringLiteral(
            "Drag and drop: drag each card onto its place. A card snaps into place; two cards never "
            "share one."),
    };
    for (int page = 0; page < pages.size(); ++page) {
        main->showQuestion(page);
        settle();
        shot(pages[page]);
    }
    main->showQuestion(0);
    settle();
    main->MarkButClick();
    settle();
    shot(QStringLiteral("Press Mark to check a page: ticks and crosses appear, with feedback that fits your "
                        "score."));
    main->showQuestion(1);
    settle();
    // The button stays down while the picture is taken, because the answers show only as long as
    // it is held. It is released before the test is finished.
    main->CheatButtonMouseDown();
    settle();
    shot(QStringLiteral(
        "Where the bank allows it, hold Cheat to see the right answers for as long as you hold "
        "the button."));
    main->CheatButtonMouseUp();
    // The answer has to be set before the click, since nobody is there to reply when Finish asks.
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    main->FinishButtonClick();
    settle(800);
    shot(QStringLiteral("Finish marks every answer and reports the scores by question and by subject. "
                        "Results can be printed and saved."));
    save(card(QStringLiteral("Try it yourself"),
              QStringLiteral("Press Install in the starter to put Kexel Exam on this computer, "
                             "then open Tutorial for one short lesson on each kind of question.")),
         QStringLiteral("The Documents folder on this CD holds the user guide."));
    main->requestExit();
    // Destroys the player's windows while the application object still exists. The pointer main
    // refers to one of them and must not be used after this.
    windows = {};
    // A full run counts 11 slides: two cards and nine pictures of the player.
    std::printf("%d slides\n", count);
    return 0;
}
