// The answer journal in the main window: a snapshot of the test goes to the
// journal writer after every page change and answer change, and opening a
// bank with an unfinished test of it offers to carry on with it.
#include "results/ui/journalstore.h"
#include "widgets/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/qtext.h"

#include "bank/bankfile.h"
#include "bank/datestamps.h"
#include "bank/ui/localdates.h"
#include "bank/windowsize.h"
#include "kxutils/markup.h"
#include "layers/ui/questionpage.h"

#include <QLoggingCategory>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>

using namespace kx;

// Which journal was found and what was offered: a crashed player's next start
// can be followed from outside (QT_LOGGING_RULES="kx.journal.info=true").
Q_LOGGING_CATEGORY(lcJournal, "kx.journal", QtWarningMsg)

namespace {

// Longer than the write of a page change takes, short enough that a crash
// loses at most the last second of typing.
constexpr int kTypingQuietMs = 1000;

bool journalled(RunState state) {
    return isTakingTest(state) || state == stateFinished;
}

JournalStore& storeOf(TMainForm& form) {
    if (!form.journalStore) {
        form.journalStore = std::make_shared<JournalStore>();
        if (!form.journalStore->usable())
            qWarning("No private state folder at %s: answers are not journalled",
                     JournalStore::defaultFolder().c_str());
        // Heard on the writer thread, told on the window's; an event for a
        // window already gone is dropped with it.
        TMainForm* window = &form;
        form.journalStore->setWriteStateListener(
            [window](bool writing, const std::string& reason, const std::filesystem::path& file) {
                const QString why = QString::fromLocal8Bit(reason.c_str());
                QMetaObject::invokeMethod(
                    window, [window, writing, why, file] { window->journalWritingChanged(writing, why, file); },
                    Qt::QueuedConnection);
            });
    }
    return *form.journalStore;
}

} // namespace

void TMainForm::writeJournal() {
    if (!journalled(test_.runState) || getTagInt(test_.testList, "questionPreview", 0) == 1) return;
    if (journalTimer) journalTimer->stop();
    JournalRecord record;
    record.questionFileList = test_.questionFileList;
    // Answers are fixed once the test is finished; before that the page on
    // screen holds the newest ones. They go into the snapshot only: the
    // window's own list changes on page changes, as it always did.
    if (test_.runState != stateFinished) {
        page().setCurrentPage(test_.currentPage);
        page().collectAnswers(record.questionFileList, test_.shownPage);
        page().setCurrentPage(test_.currentPage);
    }
    record.bankPath = JournalStore::normalisedBankPath(test_.bankPath.string());
    if (journalBank) record.bank = *journalBank;
    record.testList = test_.testList;
    // The time a limited test has used, so that a resume after a crash counts on from there.
    if (examClock_.running()) {
        const int64_t used = examClock_.usedMs(steadyMsNow());
        record.testList = setTagValue(record.testList, "timeUsedMs", std::to_string(used));
    }
    record.shownPage = test_.shownPage;
    record.lastQuestion = test_.lastQuestion;
    record.runState = static_cast<RunState>(static_cast<int>(test_.runState));
    // A sealed bank with the examiner's key: the answers on disk are the examiner's to read.
    storeOf(*this).write(std::move(record), test_.resultsKey);
}

void TMainForm::journalWritingChanged(bool writing, const QString& reason, const std::filesystem::path& file) {
    qCInfo(lcJournal).noquote() << (writing ? "journal written again:" : "journal not written:") << fromPath(file)
                                << reason;
    const std::string name = writing ? "JournalWritingAgain" : "JournalWriteFailed";
    sayMessage("x" + name);
    QString text = namedText(name);
    if (!writing) text = text.arg(fromPath(file), reason);
    Dialogs::warningOk(this, text);
}

void TMainForm::answerChanged() {
    if (!journalled(test_.runState)) return;
    if (!journalTimer) {
        journalTimer = new QTimer(this);
        journalTimer->setSingleShot(true);
        connect(journalTimer, &QTimer::timeout, this, [this] { writeJournal(); });
    }
    // Never collect from inside a layer's handler: the page may be half built
    // or half marked there. The queued write sees the page as it settles.
    journalTimer->start(0);
}

void TMainForm::answerTyped() {
    if (!journalled(test_.runState)) return;
    if (journalTimer && journalTimer->isActive() && journalTimer->interval() == 0)
        return; // written at once anyway
    answerChanged();
    journalTimer->start(kTypingQuietMs);
}

void TMainForm::removeJournal() {
    if (journalTimer) journalTimer->stop();
    if (test_.bankPath.empty()) return;
    storeOf(*this).remove(test_.bankPath.string());
}

void TMainForm::discardJournal() {
    // The last keystrokes, still waiting for their quiet second, go into the kept copy.
    if (journalTimer && journalTimer->isActive()) writeJournal();
    if (test_.bankPath.empty()) return;
    storeOf(*this).discard(test_.bankPath.string());
}

bool TMainForm::offerResume() {
    journalBank = bankIdentityOf(test_.bankPath, test_.bankTextLength);
    if (getTagInt(test_.testList, "questionPreview", 0) == 1) return false;
    JournalStore& store = storeOf(*this);
    if (!store.usable()) {
        // Once per run, before the first test: its answers live only in memory.
        if (!journalFolderTold) {
            journalFolderTold = true;
            sayMessage("xJournalNoFolder");
            Dialogs::warningOk(this, namedText("JournalNoFolder")
                                         .arg(fromPath(JournalStore::defaultFolder()),
                                              QString::fromLocal8Bit(store.problem())));
        }
        return false;
    }
    const std::string bank = test_.bankPath.string();
    const JournalRead found = store.read(bank);
    const auto tell = [this](const std::string& name, const std::filesystem::path& file) {
        sayMessage("x" + name);
        Dialogs::warningOk(this, namedText(name).arg(fromPath(file)));
    };
    const std::filesystem::path aside = found.file.string() + ".discarded";
    if (found.found != JournalFound::none)
        qCInfo(lcJournal).noquote() << "journal found:" << fromPath(found.file)
                                    << static_cast<int>(found.found);
    switch (found.found) {
    case JournalFound::none:
        return false;
    case JournalFound::notPrivate:
        tell("JournalNotPrivate", found.file);
        return false;
    case JournalFound::damaged:
        store.discard(bank);
        tell("JournalDamaged", aside);
        return false;
    case JournalFound::sealed:
        // Only the examiner can read it: kept aside for them, and the test begins afresh.
        store.discard(bank);
        tell("JournalSealed", aside);
        return false;
    case JournalFound::ok:
        break;
    }
    const JournalRecord& record = *found.record;
    const bool finished = record.runState == stateFinished;
    const bool running = record.runState == stateTest || record.runState == stateExam;
    // A finished test's review may stand one past the last page (the report first).
    const bool consistent = (running || finished) && record.lastQuestion >= 0 && record.lastQuestion < 500 &&
                            countPages(record.questionFileList) == record.lastQuestion + 1 &&
                            record.shownPage <= record.lastQuestion + (finished ? 1 : 0);
    if (!consistent) {
        store.discard(bank);
        tell("JournalDamaged", aside);
        return false;
    }
    if (record.bankPath != JournalStore::normalisedBankPath(bank) || !journalBank ||
        record.bank != *journalBank) {
        // Answers to another version of the bank could land on the wrong questions.
        store.discard(bank);
        tell("JournalBankChanged", aside);
        return false;
    }
    // In CD mode unsaved results go to the results folder without a question,
    // as the finish does; at a plain start the candidate may have asked for them already.
    const bool asked = finished && unsavedResultsAccepted == JournalStore::normalisedBankPath(bank);
    if ((!finished || test_.resultsFolder.empty()) && !asked) {
        const std::string question = finished ? "JournalFinished" : "JournalResume";
        qCInfo(lcJournal).noquote() << "journal offered:" << QString::fromStdString(question);
        sayMessage("x" + question);
        const QString started = toDisplayText(getTagValue(record.testList, "testStartDisplayDate"));
        const bool yes = Dialogs::warningYesNo(this, namedText(question).arg(started));
        // Another bank or results file opened while the box waited wins over
        // the late answer; this opening ends here and the journal stays.
        if (test_.bankPath.string() != bank || test_.runState != stateIdle || journalBank != record.bank) return true;
        if (!yes) {
            store.discard(bank); // the fresh test's journal takes its place
            return false;
        }
    }
    resumeTest(record);
    return true;
}

void TMainForm::offerUnsavedResults() {
    if (!test_.bankPath.empty() || test_.runState != stateIdle) return;
    JournalStore& store = storeOf(*this);
    for (const JournalRead& found : store.readAll()) {
        const JournalRecord& record = *found.record;
        if (record.runState != stateFinished) continue; // an unfinished test waits for its bank to be opened
        // A bank that is gone (or on a disc not in the drive) keeps its journal for later.
        std::error_code error;
        const std::filesystem::path bank(record.bankPath);
        if (!std::filesystem::is_regular_file(bank, error)) continue;
        std::string stamp = getTagValue(record.testList, "testEndDisplayDate");
        if (stamp.empty()) stamp = getTagValue(record.testList, "testStartDisplayDate");
        qCInfo(lcJournal).noquote() << "unsaved results offered:" << fromPath(found.file);
        sayMessage("xJournalUnsavedResults");
        const bool yes = Dialogs::warningYesNo(
            this, namedText("JournalUnsavedResults")
                      .arg(fromPath(bank.filename()), toDisplayText(stamp),
                           fromPath(std::filesystem::path(found.file.string() + ".discarded"))));
        // A bank or results file handed over while the box waited wins.
        if (!test_.bankPath.empty() || test_.runState != stateIdle) return;
        if (!yes) {
            store.discard(record.bankPath); // kept aside, not offered again
            continue;
        }
        unsavedResultsAccepted = JournalStore::normalisedBankPath(record.bankPath);
        loadBank(bank);
        unsavedResultsAccepted.clear();
        return;
    }
}

void TMainForm::noteInterruption() {
    // The journal's last write is the last moment the test was known to run.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(storeOf(*this).fileFor(test_.bankPath.string()), error);
    if (error) return;
    const std::time_t stopped =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    const std::string from = displayStampOf(stopped);
    const std::string to = displayStampOf(std::time(nullptr));
    const std::string list = getTagValue(test_.testList, "interruptions") + "<interruption><from>" + from +
                             "</from><to>" + to + "</to></interruption>";
    test_.testList = setTagValue(test_.testList, "interruptions", list);
}

void TMainForm::resumeTest(const JournalRecord& record) {
    startPending = false;
    if (!extractEmbeddedFiles(test_.fileHeader)) return;
    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!fitWindowToPages(size.width, size.height)) return;
    repaint();

    // The password and the details were given when the test began; the
    // journal brings back the details, the stamps and the drawn order.
    test_.testList = record.testList;
    test_.questionFileList = record.questionFileList;
    if (record.runState != stateFinished) noteInterruption();
    resumeLastQuestion = record.lastQuestion;
    startTest();
    resumeLastQuestion.reset();
    if (test_.runState != stateTest && test_.runState != stateExam) return;
    if (record.runState == stateFinished) {
        // Scored and shown again from the journal's answers and stamps, without asking.
        finishResumed = true;
        FinishButtonClick();
        finishResumed = false;
        return;
    }
    questionSlider->setValue(std::clamp(record.shownPage, 0, test_.lastQuestion));
}
