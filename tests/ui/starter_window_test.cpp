// The CD starter on the offscreen platform: its layout, and each button with
// its target present, missing or unusable, in a CD folder of its own.
#include "kexelwindow.h"
#include "support/uitest.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Collects what the starter hands to the desktop's file browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through Qt's meta-object system: the "open" given to setUrlHandler() must
    // match this slot, and the class needs Q_OBJECT and the .moc include at the end of the file.
    void open(const QUrl& url) { opened.append(url); }
};

// Gives each test a CD folder of its own and catches what the starter sends out: messages in a
// list, folder requests in the recorder, program starts in the log files of the stubs.
class Starter : public testing::Test {
protected:
    void SetUp() override {
        TKexel::recordedMessages = &messages;
        // While this handler is set, file URLs opened through QDesktopServices reach the recorder
        // and no file browser appears. TearDown() removes it before the recorder is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TKexel::recordedMessages = nullptr;
    }
    // A stub that notes each start in <its folder>/started.log.
    void addStub(const QString& relativePath, bool executable = true) const {
        const QString path = cd.filePath(relativePath);
        // Opening a file for writing does not create its folder, so the folder has to be made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QFile stub(path);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.log\"\n");
        stub.close();
        // Without this step the file exists but lacks the right to be executed, which is the
        // unusable program of the third variant further down.
        if (executable) stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    // Waits a while for the stub's note; a start that must not happen gets the full wait.
    bool started(const QString& relativePath, int milliseconds = 5000) const {
        // The log lies beside the stub: "Tutorial/kxTutor" leads to Tutorial/started.log in the CD
        // folder. Programs in different folders therefore never share a log.
        const QString log = QFileInfo(cd.filePath(relativePath)).path() + QStringLiteral("/started.log");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            if (QFileInfo::exists(log)) return true;
            QThread::msleep(20);
        }
        // One last look, for a note written during the final sleep.
        return QFileInfo::exists(log);
    }
    // The fixture keeps ownership of the window. A further call replaces it, and the pointer
    // returned earlier is then no longer valid.
    TKexel* showStarter() {
        window = std::make_unique<TKexel>(cd.path());
        window->show();
        kxtest::settle();
        return window.get();
    }

    QTemporaryDir cd;
    QStringList messages;
    UrlRecorder recorder;
    // Declared last and so destroyed first, while the folder, the list and the recorder still
    // exist.
    std::unique_ptr<TKexel> window;
};

TEST_F(Starter, WindowLayoutFontAndPicture) {
    // The built picture when there is one, so the screenshot shows the real thing.
    const QString picture = QStringLiteral(KX_BIN_DIR "/kxstart.png");
    // Copied before the window is created, so the picture is already in place when the starter is
    // built.
    if (QFileInfo::exists(picture)) QFile::copy(picture, cd.filePath("kxstart.png"));
    TKexel* starter = showStarter();
    EXPECT_EQ(starter->windowTitle(), "Kexel");
    EXPECT_EQ(starter->objectName(), "Kexel");
    EXPECT_EQ(starter->size(), QSize(319, 414));
    EXPECT_EQ(starter->minimumSize(), starter->maximumSize()) << "not resizable";
    // The mask holds both hints, so the expectation fails if even one of them is set.
    EXPECT_FALSE(starter->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(starter->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(starter->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(starter->font().pointSize(), 12);
    // QFontInfo tells which font is really used, while font() only tells which one was asked for.
    EXPECT_EQ(QFontInfo(starter->font()).family(), "DejaVu Sans") << "Verdana's look-alike";

    EXPECT_EQ(starter->Image1->geometry(), QRect(8, 8, 305, 257));
    // Both sides depend on the file, so the line holds with and without a built picture: the label
    // is empty exactly when kxstart.png is absent.
    EXPECT_EQ(starter->Image1->pixmap().isNull(), !QFileInfo::exists(cd.filePath("kxstart.png")));
    // Geometries are x, y, width and height. The right edges line up, as 6 + 307 and 168 + 145
    // both give 313, and the rows at 278, 326 and 374 are 48 apart.
    const struct {
        QToolButton* button;
        QRect geometry;
        const char* caption;
    } buttons[] = {
        {starter->SpeedButton1, {6, 278, 307, 33}, "Four-Minute Introduction"},
        {starter->InstallKX, {6, 326, 153, 33}, "Install"},
        {starter->StartTutorial, {168, 326, 145, 33}, "Tutorial"},
        {starter->OpenDocs, {6, 374, 153, 33}, "Documents"},
        {starter->Other, {168, 374, 145, 33}, "Installers"},
    };
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.caption);
        EXPECT_EQ(expected.button->geometry(), expected.geometry);
        EXPECT_EQ(expected.button->text(), expected.caption);
        EXPECT_TRUE(expected.button->autoRaise()) << "flat";
        EXPECT_TRUE(expected.button->toolTip().isEmpty());
        // The geometry is fixed, so a caption that needs more width than this would not fit its
        // button.
        EXPECT_LE(expected.button->sizeHint().width(), expected.geometry.width()) << "caption fits";
    }
    kxtest::saveScreenshot(starter, "kxstart");
}

struct ProgramCase {
    const char* name;
    const char* program;
    // A pointer to member, because the parameters are made before any window exists; each test
    // applies it to its own starter with ->*.
    QToolButton* TKexel::*button;
    const char* missing;
};

// Joins the CD folder fixture with a parameter, so both tests below run once for each button in
// the list.
class StarterPrograms : public Starter, public testing::WithParamInterface<ProgramCase> {};

TEST_P(StarterPrograms, PresentProgramStartsWithoutAMessage) {
    addStub(GetParam().program);
    TKexel* starter = showStarter();
    kxtest::mouseClick(starter->*GetParam().button);
    EXPECT_TRUE(started(GetParam().program));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_P(StarterPrograms, MissingOrUnusableProgramGetsItsMessage) {
    // Missing, a folder in its place, and a file that may not be run.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        messages.clear();
        // Each variant begins with an empty folder at the same path, so cd stays usable and
        // nothing is left over from the variant before. Variant 0 adds nothing to it.
        QDir(cd.path()).removeRecursively();
        QDir().mkpath(cd.path());
        // Creates a folder at the program's own path. Folders usually carry the execute permission
        // too, so a check of that permission alone would not be enough here.
        if (variant == 1) QDir().mkpath(cd.filePath(GetParam().program));
        if (variant == 2) addStub(GetParam().program, false);
        TKexel* starter = showStarter();
        kxtest::mouseClick(starter->*GetParam().button);
        // Compares the whole list: exactly one message with exactly this text.
        EXPECT_EQ(messages, QStringList{GetParam().missing});
        EXPECT_TRUE(starter->isVisible());
        // No start is expected, so the full 300 ms pass in each variant.
        EXPECT_FALSE(started(GetParam().program, 300));
    }
}

// The last argument names each run after its case, as in
// "PresentProgramStartsWithoutAMessage/Tutorial". These names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, StarterPrograms,
    testing::Values(ProgramCase{"Introduction", "Introduction/kxIntro", &TKexel::SpeedButton1,
                                "Error: The introduction package appears to be missing from this CD-ROM."},
                    ProgramCase{"Tutorial", "Tutorial/kxTutor", &TKexel::StartTutorial,
                                "Error: The tutorial package appears to be missing from this CD-ROM."},
                    ProgramCase{"Installer", "Installer/KXSetup", &TKexel::InstallKX,
                                "Error: The Kexel Installer appears to be missing from this CD-ROM."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Starter, InstallerStartCloses) {
    addStub("Installer/KXSetup");
    TKexel* starter = showStarter();
    kxtest::mouseClick(starter->InstallKX);
    EXPECT_TRUE(started("Installer/KXSetup"));
    // The window is only closed, not deleted; the fixture still owns it, so it can be asked.
    EXPECT_FALSE(starter->isVisible());
}

TEST_F(Starter, IntroductionAndTutorStayOpenAndStartAgain) {
    addStub("Introduction/kxIntro");
    TKexel* starter = showStarter();
    kxtest::mouseClick(starter->SpeedButton1);
    ASSERT_TRUE(started("Introduction/kxIntro"));
    EXPECT_TRUE(starter->isVisible());
    // No window carries the title, so a second click starts a second copy.
    QFile::remove(cd.filePath("Introduction/started.log"));
    // The first note has been removed, so a log found now can only come from the second start.
    kxtest::mouseClick(starter->SpeedButton1);
    EXPECT_TRUE(started("Introduction/kxIntro"));
}

TEST_F(Starter, FoldersOpenRelativeToTheStarterPresentOrNot) {
    // Only Documents is created. The Installer folder that the Other button opens does not exist,
    // which covers the missing case.
    QDir(cd.path()).mkpath("Documents");
    TKexel* starter = showStarter();
    kxtest::mouseClick(starter->OpenDocs);
    kxtest::mouseClick(starter->Other);
    kxtest::mouseClick(starter->OpenDocs);
    // Has to stop the test on failure, because the next lines index the list.
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QDir(cd.path()).absoluteFilePath("Documents")));
    EXPECT_EQ(recorder.opened[1], QUrl::fromLocalFile(QDir(cd.path()).absoluteFilePath("Installer")));
    EXPECT_EQ(recorder.opened[2], recorder.opened[0]);
    EXPECT_TRUE(messages.isEmpty()) << "a missing folder is not reported";
    EXPECT_TRUE(starter->isVisible());
}

TEST_F(Starter, RunningTutorIsBroughtToTheFrontInsteadOfStartedAgain) {
    addStub("Tutorial/kxTutor");
    addStub("Introduction/kxIntro");
    // A plain widget of the test process plays the running tutor; its title is all that makes it
    // one.
    QWidget tutor;
    tutor.setWindowTitle("Kexel Tutor");
    tutor.show();
    TKexel* starter = showStarter();
    starter->activateWindow();
    kxtest::settle();
    // Precondition: with the starter active first, the tutor being active afterwards must be the
    // work of the click.
    ASSERT_EQ(QApplication::activeWindow(), starter);

    kxtest::mouseClick(starter->StartTutorial);
    kxtest::settle();
    EXPECT_EQ(QApplication::activeWindow(), &tutor);
    // The stub is there and would run, so a missing note means that the starter chose the open
    // window over a new start.
    EXPECT_FALSE(started("Tutorial/kxTutor", 500));
    EXPECT_TRUE(messages.isEmpty());
    // The check is by exact title: the introduction still starts.
    kxtest::mouseClick(starter->SpeedButton1);
    EXPECT_TRUE(started("Introduction/kxIntro"));
}

} // namespace

#include "starter_window_test.moc"
