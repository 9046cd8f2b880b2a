// The Debian package, built from this build tree with cpack: what it holds,
// what it depends on, and that the player unpacked from it finds its
// language files beside itself.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a program to its end and returns what it printed, with error output merged in so that a
// failed check can show it. A caller that wants the exit code passes code; a program that crashed
// gives -1 there, which no check for 0 accepts.
QString run(const QString& program, const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300000)) process.kill();
    if (code) *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// Fixture around one package built for the suite. The setup leaves one of three results in the
// static strings: a skipReason when a tool or the player is missing, a buildLog with deb empty
// when packing failed, or the path in deb. SetUp() turns these into a skip, a failure or a run for
// each test.
class DebianPackage : public testing::Test {
protected:
    // Built once for all the tests of this file.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("dpkg-deb").isEmpty()) {
            skipReason = "dpkg-deb is not installed";
            return;
        }
        if (!QFileInfo(QStringLiteral(KX_BIN_DIR "/KXX")).isExecutable()) {
            skipReason = "KXX is not built";
            return;
        }
        output = new QTemporaryDir;
        int code = 0;
        // The -B option sends the package to the temporary folder, so an older package in the
        // build tree can't be mistaken for this one. The cpack configuration lies one level above
        // the folder with the programs.
        const QString log = run(
            QStringLiteral(KX_CPACK),
            {"--config", QStringLiteral(KX_BIN_DIR "/../CPackConfig.cmake"), "-B", output->path()}, &code);
        const QStringList debs = QDir(output->path()).entryList({"*.deb"}, QDir::Files);
        // Exactly one package is accepted. With none there would be nothing to test, and with
        // several front() could pick the wrong one.
        if (code != 0 || debs.size() != 1) {
            buildLog = log;
            return;
        }
        deb = QDir(output->path()).filePath(debs.front());
    }
    // Deleting the QTemporaryDir removes the package as well. If the setup stopped early, output
    // is still null and the delete does nothing.
    static void TearDownTestSuite() {
        delete output;
        output = nullptr;
    }
    void SetUp() override {
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();
        // A failed ASSERT in SetUp() keeps the test body from running, so the tests can rely on
        // deb being set.
        ASSERT_FALSE(deb.isEmpty()) << "cpack failed:\n" << buildLog.toStdString();
    }

    static inline QTemporaryDir* output = nullptr;
    static inline QString deb, buildLog, skipReason;
};

TEST_F(DebianPackage, HoldsThePlayerInItsOwnFolderAndNoCdPrograms) {
    int code = 0;
    const QString listing = run("dpkg-deb", {"-c", deb}, &code);
    ASSERT_EQ(code, 0) << listing.toStdString();
    QStringList paths;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        // "mode owner size date time ./path[ -> target]"
        const qsizetype start = line.indexOf(QStringLiteral(" ./"));
        if (start < 0) continue;
        // Skips the blank and the dot: "... ./usr/bin/kxpack" becomes "/usr/bin/kxpack". The rest
        // of the line is kept whole, so names with blanks such as "English (UK).kxc" survive and a
        // link keeps its " -> target".
        paths.append(line.mid(start + 2));
        EXPECT_TRUE(line.contains("root/root")) << line.toStdString();
    }
    for (const char* expected :
         {"/usr/lib/kxx/KXX", "/usr/lib/kxx/ExLang/English (UK).kxc", "/usr/lib/kxx/ExLang/Deutsch.kxc",
          "/usr/bin/KXX -> ../lib/kxx/KXX", "/usr/bin/kxpack", "/usr/share/applications/kxx.desktop",
          "/usr/share/mime/packages/kexel-kxx.xml", "/usr/share/icons/hicolor/scalable/apps/kxx.svg",
          "/usr/share/icons/hicolor/scalable/mimetypes/application-x-kexel-bank.svg",
          "/usr/share/icons/hicolor/scalable/mimetypes/application-x-kexel-results.svg",
          "/usr/share/man/man1/KXX.1.gz", "/usr/share/man/man1/kxpack.1.gz", "/usr/share/doc/kxx/copyright",
          "/usr/share/doc/kxx/changelog.gz"}) {
        // This compares whole entries, not parts of them. The link to the player therefore has to
        // be listed with exactly the relative target given above.
        EXPECT_TRUE(paths.contains(QString::fromUtf8(expected))) << expected << "\n" << listing.toStdString();
    }
    for (const QString& path : paths) {
        // Here a part of the path is enough, so a folder or a link target with one of these names
        // fails too. Banks are found by their ending.
        EXPECT_FALSE(path.contains("kxstart") || path.contains("kxIntro") || path.contains("kxTutor") ||
                     path.contains("probe") || path.endsWith(".kxb"))
            << "CD and test files stay out: " << path.toStdString();
    }
}

TEST_F(DebianPackage, DependsOnItsLibrariesAndTheMediaPlugins) {
    const QString depends = run("dpkg-deb", {"-f", deb, "Depends"});
    for (const char* expected : {"libqt6widgets6", "libqt6multimedia6", "libc6", "gstreamer1.0-plugins-good",
                                 "gstreamer1.0-plugins-base", "gstreamer1.0-libav"}) {
        // Looks for a part of the text, so version limits such as "libc6 (>= ...)" and longer
        // package names such as "libqt6widgets6t64" also match.
        EXPECT_TRUE(depends.contains(QLatin1String(expected))) << expected << " in " << depends.toStdString();
    }
    EXPECT_EQ(run("dpkg-deb", {"-f", deb, "Package"}).trimmed(), "kxx");
}

TEST_F(DebianPackage, DesktopOpensBanksAndResultsWithThePlayer) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty() ||
        QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "shared-mime-info or xdg-utils is not installed";
    QTemporaryDir root;
    int code = 0;
    // The -x option only unpacks the files. It installs nothing and runs no package scripts, so
    // the test needs no root rights.
    run("dpkg-deb", {"-x", deb, root.path()}, &code);
    ASSERT_EQ(code, 0);
    // What the system's triggers do after installing, here inside the unpacked tree.
    const QString share = root.filePath("usr/share");
    run("update-mime-database", {share + "/mime"}, &code);
    ASSERT_EQ(code, 0);
    QFile globs(share + "/mime/globs2");
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QByteArray patterns = globs.readAll();
    // A line in globs2 reads weight:type:pattern. The search leaves out the weight, so a different
    // priority would not fail the test.
    EXPECT_TRUE(patterns.contains("application/x-kexel-bank:*.kxb"));
    EXPECT_TRUE(patterns.contains("application/x-kexel-results:*.kxr"));

    for (const char* type : {"application/x-kexel-bank", "application/x-kexel-results"}) {
        QProcess query;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Home, settings and data folders point into the temporary tree, and the unpacked share
        // folder is the only system data. The answer then can't come from the user's own choices
        // or from a player installed on this machine.
        environment.insert("HOME", root.path());
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_DATA_DIRS", share);
        // Without this variable xdg-mime can't use it to pick a particular desktop's own tool.
        environment.remove("XDG_CURRENT_DESKTOP");
        query.setProcessEnvironment(environment);
        query.start("xdg-mime", {"query", "default", type});
        ASSERT_TRUE(query.waitForFinished(20000));
        EXPECT_EQ(query.readAllStandardOutput().trimmed(), "kxx.desktop") << type;
    }
}

TEST_F(DebianPackage, LintianFindsNoErrors) {
    if (QStandardPaths::findExecutable("lintian").isEmpty()) GTEST_SKIP() << "lintian is not installed";
    int code = 0;
    // With --fail-on error, warnings leave the exit code at 0. The text is searched as well;
    // MultilineOption lets ^ match at the start of each line and not only at the start of the
    // report.
    const QString report = run("lintian", {"--fail-on", "error", deb}, &code);
    EXPECT_EQ(code, 0) << report.toStdString();
    EXPECT_FALSE(report.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)))
        << report.toStdString();
}

TEST_F(DebianPackage, UnpackedPlayerFindsItsLanguageFiles) {
    QTemporaryDir root;
    int code = 0;
    const QString unpacked = run("dpkg-deb", {"-x", deb, root.path()}, &code);
    ASSERT_EQ(code, 0) << unpacked.toStdString();

    // The demo bank, packed by the unpacked kxpack.
    const QString bank = root.filePath("Demo.kxb");
    // Packing with the unpacked kxpack also shows that this program runs from its place in the
    // package. The bank is written beside the usr folder.
    const QString packed = run(root.filePath("usr/bin/kxpack"),
                               {"bank", QStringLiteral(KX_FIXTURES_DIR "/../../demo"), bank}, &code);
    ASSERT_EQ(code, 0) << packed.toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the player open its windows on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* sub : {"run", "config", "tmp"})
        QDir(root.path()).mkpath(sub);
    // A runtime folder has to belong to the user and be closed to others (mode 0700), which
    // mkpath() alone doesn't ensure.
    QFile::setPermissions(root.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    // An empty settings folder, so the language found at the end isn't one that the user of this
    // machine had saved.
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("TMPDIR", root.filePath("tmp"));
    // Switches on the debug category whose start-up line the loop below waits for. Without that
    // line the loop could only end by time or by the player's exit.
    environment.insert("QT_LOGGING_RULES", "kx.startup.debug=true");
    QProcess player;
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::MergedChannels);
    // Started through bin/KXX, as the desktop file does.
    player.start(root.filePath("usr/bin/KXX"), {"openShellCall", bank});
    ASSERT_TRUE(player.waitForStarted(5000));
    QString log;
    QElapsedTimer clock;
    clock.start();
    // Ends when the line has come, after 30 seconds, or when the player has quit. The output is
    // collected in log because a line may arrive in pieces.
    while (!log.contains("start-up: language") && clock.elapsed() < 30000 &&
           player.state() == QProcess::Running) {
        player.waitForReadyRead(200);
        log += QString::fromLocal8Bit(player.readAll());
    }
    // The player would keep running with its window open, so it is killed once the log is in. The
    // wait lets it finish before its QProcess and the temporary folder are destroyed.
    player.kill();
    player.waitForFinished(5000);
    EXPECT_TRUE(log.contains("start-up: language English (UK)")) << log.toStdString();
}

} // namespace
