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

// A program folder of its own (with no bank beside it: that would be CD
// mode), private run, config, state and temporary folders, and a bank.
class JournalProcess : public testing::Test {
protected:
    void SetUp() override {
        const QString built = QStringLiteral(KX_BIN_DIR "/KXX");
        if (!QFileInfo(built).isExecutable() || !QFileInfo::exists(QStringLiteral(KX_BIN_DIR "/ExLang")))
            GTEST_SKIP() << "KXX is not built";
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("program/ExLang");
        program = home.filePath("program/KXX");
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

        root = home.path().toStdString();
        bank = root / "banks" / "crash.kxb";
        kx::BankContent content;
        for (int n = 0; n < 4; ++n)
            content.questionPages.push_back("<bgColour>clWhite</bgColour><pageId>q" + std::to_string(n) +
                                            "</pageId>");
        ASSERT_TRUE(kx::writeBank(content, bank).ok);
    }

    // What the killed player had written: the test on page 2 with its stamps.
    kx::JournalRecord leftByTheKill() const {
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
        return record;
    }

    void leave(const kx::JournalRecord& record) const {
        kx::JournalStore(root / "state" / "kxx").write(record);
    }

    // Starts KXX with arguments offscreen and waits until its log says expected
    // (or it ends, or 20 s pass); the log so far.
    QByteArray runUntilLogged(const QStringList& arguments, const QByteArray& expected) {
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
        player.start(program, arguments);
        if (!player.waitForStarted(5000)) return "not started";
        // The question is a real modal box now; the log says it was asked.
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(expected) && clock.elapsed() < 20000 && player.state() == QProcess::Running) {
            player.waitForReadyRead(200);
            output += player.readAll();
        }
        player.kill();
        player.waitForFinished(5000);
        return output;
    }

    QTemporaryDir home;
    QString program;
    fs::path root;
    fs::path bank;
};

TEST_F(JournalProcess, TheNextStartOnTheBankOffersToResume) {
    leave(leftByTheKill());
    const QByteArray output =
        runUntilLogged({QStringLiteral("openShellCall"), QString::fromStdString(bank.string())},
                       "journal offered: JournalResume");
    EXPECT_TRUE(output.contains("journal offered: JournalResume")) << output.toStdString();
}

TEST_F(JournalProcess, APlainStartOffersUnsavedResults) {
    kx::JournalRecord finished = leftByTheKill();
    finished.runState = kx::stateFinished;
    finished.shownPage = -1;
    leave(finished);
    const QByteArray output = runUntilLogged({}, "unsaved results offered");
    EXPECT_TRUE(output.contains("unsaved results offered")) << output.toStdString();
}

} // namespace
