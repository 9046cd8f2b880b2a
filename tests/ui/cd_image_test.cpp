// The CD folder built by the cd-image target: the starter run from inside it
// starts its programs and opens its folders, and its installer installs for
// the current user.
#include "kexelwindow.h"
#include "support/uitest.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Builds the CD folder through the build system and then uses it as a user would: it clicks
// through the starter, opens the pictures and lessons, and runs the installer script. The suite's
// set-up runs the build and keeps its output only when it failed, and SetUp then stops each test
// with that output. Programs launched by the starter are found again through a mark in their
// environment, read from /proc. The installer runs with a temporary home, so its user installation
// lands there.
const QString kCd = QStringLiteral(KX_BIN_DIR "/../cd");

// Stands in for the desktop's file manager. QDesktopServices calls the slot by its name through
// the meta-object, which is why the class needs Q_OBJECT and the moc file included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of the clicks, which the test relies on to tell the two folders apart.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The programs whose environment holds KX_CD_TEST_RUN=mark, by name; ended when asked.
QStringList endMarkedPrograms(const QByteArray& mark, bool end) {
    QStringList names;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Besides processes /proc holds entries such as self and meminfo; only names that are
        // numbers are process ids.
        bool number = false;
        const int id = pid.toInt(&number);
        if (!number) continue;
        QFile environ("/proc/" + pid + "/environ");
        // The entries of environ are separated by zero bytes, and the whole entry must match.
        // Processes of other users, or ones that have just ended, cannot be opened and are passed
        // over. The file shows the environment a process was started with, so the test, which sets
        // the mark later with qputenv, does not find and kill itself.
        if (!environ.open(QIODevice::ReadOnly) ||
            !environ.readAll().split('\0').contains("KX_CD_TEST_RUN=" + mark))
            continue;
        // The name is read before the kill, because the exe link goes away with the process.
        names.append(QFileInfo(QFile::symLinkTarget("/proc/" + pid + "/exe")).fileName());
        if (end) ::kill(id, SIGKILL);
    }
    return names;
}

class CdImage : public testing::Test {
protected:
    // Built once, by the build's own target, for all the tests of this file.
    static void SetUpTestSuite() {
        // ctest runs each test case as a process of its own: one build at a time in the tree.
        QLockFile lock(QStringLiteral(KX_BIN_DIR "/../cd-image.lock"));
        // Zero keeps a lock from counting as stale by its age. The default is 30 seconds, and a
        // build can take longer than that.
        lock.setStaleLockTime(0);
        lock.lock();
        QProcess build;
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start(QStringLiteral(KX_CMAKE),
                    {"--build", QStringLiteral(KX_BIN_DIR "/.."), "--target", "cd-image"});
        // Ten minutes in place of the 30 seconds that waitForFinished allows by default.
        if (!build.waitForFinished(600000)) build.kill();
        if (build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0)
            buildLog = QString::fromLocal8Bit(build.readAll());
    }
    void SetUp() override { ASSERT_TRUE(buildLog.isEmpty()) << buildLog.toStdString(); }
    // Filled only when the build failed. It is static because the set-up for the suite runs before
    // any test object exists.
    static inline QString buildLog;
};

TEST_F(CdImage, StarterFromInsideFindsAllThreeProgramsAndBothFolders) {
    QStringList messages;
    // Points at a local list, so it has to be reset before the test returns. That is why only
    // EXPECT checks stand between here and the reset: an ASSERT would leave early and skip it.
    TKexel::recordedMessages = &messages;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // The programs started from here carry this mark, so that the test finds (and ends) exactly them.
    const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // Child processes inherit the environment, so the mark must be set before the first click and
    // is removed once the starter is gone.
    qputenv("KX_CD_TEST_RUN", mark);
    {
        // The starter lives only in this block. The programs it started are looked for after its
        // destruction and must outlive it.
        TKexel starter(kCd);
        starter.show();
        kxtest::settle();
        kxtest::mouseClick(starter.SpeedButton1);
        kxtest::mouseClick(starter.StartTutorial);
        kxtest::mouseClick(starter.OpenDocs);
        kxtest::mouseClick(starter.Other);
        // Install is not clicked: it would install. The installer is run below.
        EXPECT_TRUE(QFileInfo(kCd + "/" + starter.installerProgram).isExecutable());
    }
    qunsetenv("KX_CD_TEST_RUN");
    QStringList running;
    QElapsedTimer clock;
    clock.start();
    // Looks every tenth of a second without ending anything, until two programs are there or ten
    // seconds have passed.
    do {
        QThread::msleep(100);
        running = endMarkedPrograms(mark, false);
    } while (running.size() < 2 && clock.elapsed() < 10000);
    QThread::msleep(500); // still there a moment later: they did not fail on start
    running = endMarkedPrograms(mark, true);
    // The names come in the order of the /proc entries, which says nothing about the clicks, so
    // they are sorted before comparing.
    running.sort();
    EXPECT_EQ(running, (QStringList{"kxIntro", "kxTutor"}));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    TKexel::recordedMessages = nullptr;

    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(recorder.opened.size(), 2);
    // OpenDocs was clicked before Other, so the first recorded address is the documents folder and
    // the second the installer folder.
    const QDir documents(recorder.opened[0].toLocalFile());
    const QDir installers(recorder.opened[1].toLocalFile());
    EXPECT_EQ(documents.dirName(), "Documents");
    for (const char* guide : {"user-guide.html", "bank-source.html", "language-files.html"}) {
        QFile page(documents.filePath(guide));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << guide;
        const QByteArray html = page.readAll();
        EXPECT_TRUE(html.contains("<h1>")) << guide;
        EXPECT_FALSE(html.contains(".md\"")) << "links between the guides lead to their pages";
    }
    EXPECT_EQ(installers.dirName(), "Installer");
    EXPECT_EQ(installers.entryList({"kxx_*.deb"}, QDir::Files).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(kCd + "/kxstart") && QFileInfo::exists(kCd + "/kxstart.png"));
}

TEST_F(CdImage, IntroductionHasItsPicturesAndTutorItsLessons) {
    QFile captions(kCd + "/Introduction/slides/captions.txt");
    ASSERT_TRUE(captions.open(QIODevice::ReadOnly));
    int slides = 0;
    for (const QByteArray& line : captions.readAll().split('\n')) {
        // The newline at the end of the file makes split return an empty last entry.
        if (line.isEmpty()) continue;
        ++slides;
        // A line is a picture's file name, one tab and its caption; a second tab would give three
        // fields and fail.
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        const QImage slide(kCd + "/Introduction/slides/" + QString::fromUtf8(fields[0]));
        EXPECT_FALSE(slide.isNull()) << line.toStdString();
        // The player's pictures show the demo bank's whole 800 x 600 window, never a cut-off part.
        EXPECT_GE(slide.width(), 800) << line.toStdString();
        EXPECT_GE(slide.height(), 600) << line.toStdString();
        EXPECT_GT(fields[1].size(), 20) << "a caption each";
    }
    EXPECT_GE(slides, 8);
    EXPECT_EQ(QDir(kCd + "/Tutorial/lessons").entryList({"*.kxb"}, QDir::Files).size(), 5)
        << "one lesson per kind of answer";

    const QDir lessons(kCd + "/Tutorial/lessons");
    for (const QString& lesson : lessons.entryList({"*.kxb"}, QDir::Files)) {
        QProcess dump;
        dump.start(QStringLiteral(KX_BIN_DIR "/kxpack"), {"dump", lessons.filePath(lesson)});
        // False also when kxpack could not be started, so the checks below look at a finished run.
        ASSERT_TRUE(dump.waitForFinished(20000));
        EXPECT_EQ(dump.exitCode(), 0) << lesson.toStdString();
        EXPECT_TRUE(dump.readAllStandardOutput().contains("<testName>Kexel lesson: "))
            << lesson.toStdString();
    }
}

TEST_F(CdImage, InstallerInstallsForTheUserAndRegistersTheFileTypes) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // The XDG folders take precedence over HOME. If the tester's session sets them, changing HOME
    // alone would let the installer write into the real home.
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    // The xdg tools choose their method by the desktop named here, so the result would depend on
    // where the test runs.
    environment.remove("XDG_CURRENT_DESKTOP");
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"}) // no terminal window for its report
        environment.remove(display);
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    // --user: these tests may run as root, and must not install for everyone.
    setup.start(kCd + "/Installer/KXSetup", {"--user"});
    ASSERT_TRUE(setup.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(setup.readAll());
    ASSERT_EQ(setup.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("copied the player")) << log.toStdString();

    const QString local = home.filePath(".local");
    EXPECT_TRUE(QFileInfo(local + "/lib/kxx/KXX").isExecutable());
    EXPECT_TRUE(QFileInfo::exists(local + "/lib/kxx/ExLang/English (UK).kxc"));
    QFile desktop(local + "/share/applications/kxx.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // The path stands in quotes because a home folder may contain spaces; %f is where the desktop
    // puts the file to open.
    EXPECT_TRUE(desktop.readAll().contains(("Exec=\"" + local + "/lib/kxx/KXX\" %f").toUtf8()));
    // Registering file types needs the system's own tools, so these two checks apply only where
    // the tool is installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(local + "/share/mime/application/x-kexel-bank.xml"));
    }
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        QProcess query;
        // The query needs the same environment as the installer, or it would answer from the
        // tester's own settings.
        query.setProcessEnvironment(environment);
        query.start("xdg-mime", {"query", "default", "application/x-kexel-bank"});
        query.waitForFinished(20000);
        EXPECT_EQ(query.readAllStandardOutput().trimmed(), "kxx.desktop");
    }
}

TEST_F(CdImage, InstallerRefusesWithoutItsPackage) {
    QTemporaryDir folder;
    const QString script = folder.filePath("KXSetup");
    // Only the script is copied, so it finds no package beside it. QFile::copy keeps the
    // permissions, and the copy can be run.
    ASSERT_TRUE(QFile::copy(kCd + "/Installer/KXSetup", script));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home is the same temporary folder, so the last check can see whether anything was put under
    // .local before the script gave up.
    environment.insert("HOME", folder.path());
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(display);
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.start(script, {"--user"});
    ASSERT_TRUE(setup.waitForFinished(20000));
    EXPECT_EQ(setup.exitCode(), 1);
    // The channels are not merged here: the refusal has to arrive on standard error.
    const QString error = QString::fromLocal8Bit(setup.readAllStandardError());
    EXPECT_TRUE(error.contains("missing") && error.contains("nothing was installed")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(".local")));
}

} // namespace

#include "cd_image_test.moc"
