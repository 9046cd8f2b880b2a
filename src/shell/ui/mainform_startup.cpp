// Start-up work of the main window: the one-time startCall on first paint and
// the handling of a later start's hand-off.
#include "shell/ui/aboutbox.h"
#include "shell/ui/filetype.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/folderentries.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "kxutils/scramble.h"
#include "shell/shellrequest.h"
#include "winfind/winfind.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <system_error>

using namespace kx;

// Off unless asked for ("QT_LOGGING_RULES=kx.handoff.debug=true"): what a later start handed over.
Q_LOGGING_CATEGORY(lcHandOff, "kx.handoff", QtInfoMsg)
// Likewise ("kx.startup.debug=true"): which language file an installed player found.
Q_LOGGING_CATEGORY(lcStartup, "kx.startup", QtInfoMsg)

namespace {

// Another program of the family (its titles are language texts 14 and 19) is
// on screen: no splash then.
bool topLevelWindowTitled(const QStringList& titles) {
    return std::any_of(titles.begin(), titles.end(),
                       [](const QString& title) { return windowTitledExists(title); });
}

void pauseWithEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

void TMainForm::FormCreate() {
    initScrambleTables();
    cleanWorkFolder();
}

void TMainForm::FormPaint() {
    if (startPending_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (startPending_) startTest();
            },
            Qt::QueuedConnection);
    if (startupPending)
        QMetaObject::invokeMethod(
            this, [this] { startCall(); }, Qt::QueuedConnection);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // startCall may show modal boxes, which must not run inside a paint.
    if (startupPending)
        QMetaObject::invokeMethod(
            this, [this] { startCall(); }, Qt::QueuedConnection);
}

void TMainForm::startCall() {
    if (!startupPending) return;
    startupPending = false;

    setUpLanguages();
    if (exitRequested_) return;
    qCDebug(lcStartup).noquote() << "start-up: language" << languageName_;
    if (aboutBox_)
        aboutBox_->setVersionTexts(languageText(LanguageText::ProgramVersion),
                                   languageText(LanguageText::ProgramDescription));

    const bool splash =
        aboutBox_ && !topLevelWindowTitled({languageText(LanguageText::AuthorName),
                                            languageText(LanguageText::AuthorPreviewCaption)});
    if (splash) {
        aboutBox_->showAsSplash();
        QCoreApplication::processEvents();
    }

    flashAvailable_ = false; // no Flash player exists on this platform

    Settings::readRecentFiles(recentBanks_, recentResults_);
    const ShellOptions options = Settings::readOptions();
    for (kx::RecentList* list : {&recentBanks_, &recentResults_}) {
        for (QString& entry : *list) {
            if (!entry.isEmpty() && !QFileInfo::exists(entry)) entry.clear();
        }
    }
    rebuildReopenMenu();
    Subtitles_->setChecked(options.subtitles);
    AudioMessages_->setChecked(options.audioMessages);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    OpenDialog_->initialFolder = desktop;
    SaveDialog_->initialFolder = desktop;

    installApplicationHandlers();

    std::error_code error;
    if (!spokenMessagesAvailable()) {
        AudioMessages_->setEnabled(false);
        TellMeAudio1_->setEnabled(false);
    }

    if (splash) {
        pauseWithEvents(splashMilliseconds_);
        aboutBox_->endSplash();
    }

    // Before any bank: what earlier runs left in the outbox goes out now.
    setUpOutbox(lrsEndpoint_);

    // "KXX exam.kxb" (the desktop's way) or the two-word form with a mode word.
    const std::string refused = loneFileRefused(commandLine_);
    if (!refused.empty()) {
        // Told why, then the start goes on as without it (a bank beside the program is still opened).
        tellCannotOpen(refused);
    } else if (commandLine_.size() == 1 || (commandLine_.size() >= 2 && isShellModeWord(commandLine_[0]))) {
        if (const auto request = parseCommandLine(commandLine_)) {
            // A results file printed at start-up ends the program.
            if (actOnShellRequest(*request) == ShellRequest::Mode::Print &&
                request->kind == ShellRequest::FileKind::Results)
                close();
            return;
        }
        if (commandLine_.size() >= 2) return;
    }

    if (options.registryWarningNeeded) {
        if (!bankFileTypeRegistered()) {
            playAudioMessage(spokenKey(LanguageText::BanksNotAssociated));
            Dialogs::warningOk(this, languageText(LanguageText::BanksNotAssociated));
        }
        Settings::writeFlag(QStringLiteral("registryWarningNeeded"), false);
    }

    const std::filesystem::path startFile = programFolder_ / "KXX.txt";
    if (std::filesystem::is_regular_file(startFile, error)) {
        const std::string bank = getTagValue(readKxFile(startFile), "f");
        std::filesystem::remove(startFile, error);
        loadBank(std::filesystem::path(bank));
        return;
    }

    // CD mode: a bank lying beside the program.
    std::filesystem::path cdBank;
    for (const FolderEntry& entry : folderEntries(programFolder_)) {
        std::string extension = entry.path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".kxb" && entry.regularFile) {
            cdBank = entry.path;
            break;
        }
    }
    if (cdBank.empty()) {
        journal_->offerUnsavedResults([this](const std::filesystem::path& bank) { loadBank(bank); });
        return;
    }

    test_.resultsFolder = programFolder_.parent_path() / "KXResults";
    if (std::filesystem::is_directory(test_.resultsFolder, error)) {
        if (writeKxFile("xx", test_.resultsFolder / "test.txt")) {
            SaveResults1_->setVisible(false);
        } else {
            sayMessage(spokenKey(LanguageText::ResultsFolderNotWritable));
            Dialogs::plain(this, languageText(LanguageText::ResultsFolderNotWritable));
            test_.resultsFolder.clear();
        }
    }
    for (QAction* item : {kxWebJump1_, kxWebJump2_, kxWebJump3_, kxWebJump4_, FileOpenItem_, Reopen_}) {
        item->setVisible(false);
    }
    loadBank(cdBank);
}

bool TMainForm::handleHandOff(const std::string& text) {
    // A question of the earlier request may be waiting in a nested event loop:
    // the new request is taken up once that one is done.
    handOffs.receive(text, [this](const std::string& current) { actOnHandOff(current); });
    return true;
}

void TMainForm::actOnHandOff(const std::string& current) {
    if (isMinimized()) showNormal();
    show();
    raise();
    // A window of ours already in front (the message of an earlier hand-off)
    // keeps it: activating the main window would close that message late,
    // after the new one had taken its place.
    if (!QApplication::activeWindow()) activateWindow();

    const auto request = parseHandOff(current);
    if (!request) {
        qCDebug(lcHandOff) << "hand-off: front only";
        // A later start named a file that cannot be opened: say why nothing happens.
        if (const std::string refused = refusedHandOffPath(current); !refused.empty())
            tellCannotOpen(refused);
    } else {
        qCDebug(lcHandOff).noquote() << "hand-off:"
                                     << (request->mode == ShellRequest::Mode::Open ? "open" : "print")
                                     << (request->kind == ShellRequest::FileKind::Bank ? "bank" : "results")
                                     << QString::fromStdString(request->path);
        actOnShellRequest(*request);
    }
}

void TMainForm::tellCannotOpen(const std::string& file) {
    const QString name = QString::fromLocal8Bit(file.c_str());
    sayMessage("xCannotOpenFile", name);
    Dialogs::warningOk(this, namedText("CannotOpenFile").arg(name));
}

ShellRequest::Mode TMainForm::actOnShellRequest(const ShellRequest& request) {
    // A later start that names an endpoint sends this run's results there.
    if (!request.lrsEndpoint.empty()) setUpOutbox(request.lrsEndpoint);
    // Extra time named by a later start is the candidate's for the bank it opens.
    if (request.extraTimePercent) extraTimePercent_ = request.extraTimePercent;
    const std::filesystem::path path(request.path);
    if (request.mode == ShellRequest::Mode::Open) {
        if (request.kind == ShellRequest::FileKind::Bank)
            loadBank(path);
        else
            openResultsFile(path);
        return request.mode;
    }
    sayMessage(spokenKey(LanguageText::BanksCannotBePrinted));
    if (request.kind == ShellRequest::FileKind::Bank) {
        Dialogs::plain(this, languageText(LanguageText::BanksCannotBePrinted));
    } else {
        openResultsFile(path);
        Print1Click();
    }
    return request.mode;
}
