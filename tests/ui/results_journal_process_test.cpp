// A player killed in the middle of a test: the next real KXX process started
// on the same bank finds the journal and asks whether to resume.
#include "bank/bankfile.h"
#include "bank/bankwriter.h"
#include "kxutils/markup.h"
#include "results/journal.h"
#include "results/ui/journalstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(JournalProcess, TheNextStartOnTheBankOffersToResume) {
    const QString built = QStringLiteral(KX_BIN_DIR "/KXX");
    if (!QFileInfo(built).isExecutable() || !QFileInfo::exists(QStringLiteral(KX_BIN_DIR "/ExLang")))
        GTEST_SKIP() << "KXX is not built";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A program folder of its own, with no bank beside it (that would be CD mode).
    QDir(home.path()).mkpath("program/ExLang");
    const QString program = home.filePath("program/KXX");
    ASSERT_TRUE(QFile::copy(built, program));
    QFile::setPermissions(program, QFile::permissions(built));
    const QDir languages(QStringLiteral(KX_BIN_DIR "/ExLang"));
    for (const QString& file : languages.entryList({"*.kxc"}, QDir::Files))
        QFile::copy(languages.filePath(file), home.filePath("program/ExLang/" + file));
    for (const char* sub : {"run", "config/DravelKexelEx", "tmp", "state", "banks"})
        QDir(home.path()).mkpath(sub);
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings(home.filePath("config/DravelKexelEx/KXX.ini"), QSettings::IniFormat)
        .setValue("registryWarningNeeded", 0);

    const fs::path root = home.path().toStdString();
    const fs::path bank = root / "banks" / "crash.kxb";
    kx::BankContent content;
    for (int n = 0; n < 4; ++n)
        content.questionPages.push_back("<bgColour>clWhite</bgColour><pageId>q" + std::to_string(n) +
                                        "</pageId>");
    ASSERT_TRUE(kx::writeBank(content, bank).ok);

    // What the killed player had written: the test on page 2 with its stamps.
    const int64_t length = *kx::readBankTextLength(bank);
    const auto lists = *kx::readBankLists(bank, length);
    kx::JournalRecord record;
    record.bankPath = bank.string();
    record.bank = *kx::bankIdentityOf(bank, length);
    record.testList =
        kx::setTagValue(lists.testList, "testStartDisplayDate", "8:15 am, Tuesday 15 December, 2026");
    record.questionFileList = lists.questionFileList;
    record.lastQuestion = 3;
    record.shownPage = 2;
    record.runState = kx::stateTest;
    kx::JournalStore(root / "state" / "kxx").write(record);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    environment.insert("TMPDIR", home.filePath("tmp"));
    environment.insert("QT_LOGGING_RULES", "kx.journal.info=true");
    QProcess player;
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(program, {QStringLiteral("openShellCall"), QString::fromStdString(bank.string())});
    ASSERT_TRUE(player.waitForStarted(5000));

    // The question is a real modal box now; the log says it was asked.
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("journal offered: JournalResume") && clock.elapsed() < 20000 &&
           player.state() == QProcess::Running) {
        player.waitForReadyRead(200);
        output += player.readAll();
    }
    player.kill();
    player.waitForFinished(5000);
    EXPECT_TRUE(output.contains("journal offered: JournalResume")) << output.toStdString();
}

} // namespace
