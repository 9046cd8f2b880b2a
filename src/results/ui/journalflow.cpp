#include "results/ui/journalflow.h"

#include "results/ui/journalstore.h"
#include "widgets/ui/playerview.h"
#include "widgets/ui/qtext.h"

#include "bank/bankfile.h"
#include "kxutils/markup.h"
#include "widgets/ui/localdates.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <ctime>

// Which journal was found and what was offered: a crashed player's next start
// can be followed from outside (QT_LOGGING_RULES="kx.journal.info=true").
Q_LOGGING_CATEGORY(lcJournal, "kx.journal", QtWarningMsg)

namespace kx {

namespace {

// Longer than the write of a page change takes, short enough that a crash
// loses at most the last second of typing.
constexpr int kTypingQuietMs = 1000;

bool journalled(RunState state) {
    return isTakingTest(state) || state == stateFinished;
}

bool previewed(const TestState& test) {
    return getTagInt(test.testList, "questionPreview", 0) == 1;
}

} // namespace

JournalFlow::JournalFlow(TestState& test, PlayerView& view, Source& source, std::filesystem::path folder,
                         QObject* parent)
    : QObject(parent), test_(test), view_(view), source_(source), folder_(std::move(folder)) {}

JournalFlow::~JournalFlow() {
    // The writer finishes what it was given while this object is still whole.
    store_.reset();
}

JournalStore& JournalFlow::store() {
    if (!store_) {
        store_ = std::make_unique<JournalStore>(folder_.empty() ? JournalStore::defaultFolder() : folder_);
        if (!store_->usable())
            qWarning("No private state folder at %s: answers are not journalled",
                     JournalStore::defaultFolder().c_str());
        // Heard on the writer thread, told on the window's.
        store_->setWriteStateListener(
            [this](bool writing, const std::string& reason, const std::filesystem::path& file) {
                const QString why = QString::fromLocal8Bit(reason.c_str());
                QMetaObject::invokeMethod(
                    this, [this, writing, why, file] { writingChanged(writing, why, file); },
                    Qt::QueuedConnection);
            });
    }
    return *store_;
}

void JournalFlow::write() {
    if (!journalled(test_.runState) || previewed(test_)) return;
    if (timer_) timer_->stop();
    JournalRecord record;
    record.questionFileList = test_.questionFileList;
    // Answers are fixed once the test is finished; before that the page on
    // screen holds the newest ones. They go into the snapshot only: the
    // test's own list changes on page changes, as it always did.
    if (test_.runState != stateFinished) source_.collectShownAnswers(record.questionFileList);
    record.bankPath = JournalStore::normalisedBankPath(test_.bankPath.string());
    if (bank_) record.bank = *bank_;
    record.testList = test_.testList;
    // The time a limited test has used, so that a resume after a crash counts on from there.
    if (const auto used = source_.examTimeUsedMs())
        record.testList = setTagValue(record.testList, "timeUsedMs", std::to_string(*used));
    record.shownPage = test_.shownPage;
    record.lastQuestion = test_.lastQuestion;
    record.runState = test_.runState;
    // A sealed bank with the examiner's key: the answers on disk are the examiner's to read.
    store().write(std::move(record), test_.resultsKey);
}

void JournalFlow::writingChanged(bool writing, const QString& reason, const std::filesystem::path& file) {
    qCInfo(lcJournal).noquote() << (writing ? "journal written again:" : "journal not written:")
                                << fromPath(file) << reason;
    if (writing)
        view_.tell("JournalWritingAgain");
    else
        view_.tell("JournalWriteFailed", {fromPath(file), reason});
}

void JournalFlow::answerChanged() {
    if (!journalled(test_.runState)) return;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, [this] { write(); });
    }
    // Never collect from inside a layer's handler: the page may be half built
    // or half marked there. The queued write sees the page as it settles.
    timer_->start(0);
}

void JournalFlow::answerTyped() {
    if (!journalled(test_.runState)) return;
    if (timer_ && timer_->isActive() && timer_->interval() == 0) return; // written at once anyway
    answerChanged();
    timer_->start(kTypingQuietMs);
}

void JournalFlow::remove() {
    if (timer_) timer_->stop();
    if (test_.bankPath.empty()) return;
    store().remove(test_.bankPath.string());
}

void JournalFlow::discard() {
    // The last keystrokes, still waiting for their quiet second, go into the kept copy.
    if (timer_ && timer_->isActive()) write();
    if (test_.bankPath.empty()) return;
    store().discard(test_.bankPath.string());
}

JournalFlow::Leave JournalFlow::askToLeave(const std::function<bool()>& ask) {
    const std::string askedAbout = testIdentity(test_);
    const bool yes = ask();
    if (testIdentity(test_) != askedAbout) return Leave::changed;
    if (!yes) return Leave::stay;
    discard(); // the candidate chose to leave that test; kept aside all the same
    return Leave::leave;
}

JournalFlow::Offer JournalFlow::offerResume() {
    using Outcome = Offer::Outcome;
    bank_ = bankIdentityOf(test_.bankPath, test_.bankTextLength);
    if (previewed(test_)) return {};
    JournalStore& journals = store();
    if (!journals.usable()) {
        // Once per run, before the first test: its answers live only in memory.
        if (!folderTold_) {
            folderTold_ = true;
            view_.tell("JournalNoFolder",
                       {fromPath(JournalStore::defaultFolder()), QString::fromLocal8Bit(journals.problem())});
        }
        return {};
    }
    const std::string bank = test_.bankPath.string();
    const JournalRead found = journals.read(bank);
    const std::filesystem::path aside = found.file.string() + ".discarded";
    const auto keptAside = [&](const std::string& name) {
        journals.discard(bank);
        view_.tell(name, {fromPath(aside)});
        return Offer{};
    };
    if (found.found != JournalFound::none)
        qCInfo(lcJournal).noquote() << "journal found:" << fromPath(found.file)
                                    << static_cast<int>(found.found);
    switch (found.found) {
    case JournalFound::none:
        return {};
    case JournalFound::notPrivate:
        view_.tell("JournalNotPrivate", {fromPath(found.file)});
        return {};
    case JournalFound::damaged:
        return keptAside("JournalDamaged");
    case JournalFound::sealed:
        // Only the examiner can read it: kept aside for them, and the test begins afresh.
        return keptAside("JournalSealed");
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
    if (!consistent) return keptAside("JournalDamaged");
    // Answers to another version of the bank could land on the wrong questions.
    if (record.bankPath != JournalStore::normalisedBankPath(bank) || !bank_ || record.bank != *bank_)
        return keptAside("JournalBankChanged");
    // In CD mode unsaved results go to the results folder without a question,
    // as the finish does; at a plain start the candidate may have asked for them already.
    const bool asked = finished && unsavedResultsAccepted_ == JournalStore::normalisedBankPath(bank);
    if ((!finished || test_.resultsFolder.empty()) && !asked) {
        const std::string question = finished ? "JournalFinished" : "JournalResume";
        qCInfo(lcJournal).noquote() << "journal offered:" << QString::fromStdString(question);
        const bool yes =
            view_.ask(question, {toDisplayText(getTagValue(record.testList, "testStartDisplayDate"))});
        // Another bank or results file opened while the box waited wins over
        // the late answer; this opening ends here and the journal stays.
        if (test_.bankPath.string() != bank || test_.runState != stateIdle || bank_ != record.bank)
            return {Outcome::overtaken, std::nullopt};
        if (!yes) {
            journals.discard(bank); // the fresh test's journal takes its place
            return {};
        }
    }
    return {Outcome::resume, record};
}

void JournalFlow::offerUnsavedResults(const std::function<void(const std::filesystem::path&)>& open) {
    if (!test_.bankPath.empty() || test_.runState != stateIdle) return;
    JournalStore& journals = store();
    for (const JournalRead& found : journals.readAll()) {
        const JournalRecord& record = *found.record;
        if (record.runState != stateFinished) continue; // an unfinished test waits for its bank to be opened
        // A bank that is gone (or on a disc not in the drive) keeps its journal for later.
        std::error_code error;
        const std::filesystem::path bank(record.bankPath);
        if (!std::filesystem::is_regular_file(bank, error)) continue;
        std::string stamp = getTagValue(record.testList, "testEndDisplayDate");
        if (stamp.empty()) stamp = getTagValue(record.testList, "testStartDisplayDate");
        qCInfo(lcJournal).noquote() << "unsaved results offered:" << fromPath(found.file);
        const bool yes = view_.ask("JournalUnsavedResults",
                                   {fromPath(bank.filename()), toDisplayText(stamp),
                                    fromPath(std::filesystem::path(found.file.string() + ".discarded"))});
        // A bank or results file handed over while the box waited wins.
        if (!test_.bankPath.empty() || test_.runState != stateIdle) return;
        if (!yes) {
            journals.discard(record.bankPath); // kept aside, not offered again
            continue;
        }
        unsavedResultsAccepted_ = JournalStore::normalisedBankPath(record.bankPath);
        open(bank);
        unsavedResultsAccepted_.clear();
        return;
    }
}

void JournalFlow::noteInterruption() {
    // The journal's last write is the last moment the test was known to run.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(store().fileFor(test_.bankPath.string()), error);
    if (error) return;
    const std::time_t stopped =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    const std::string list = getTagValue(test_.testList, "interruptions") + "<interruption><from>" +
                             displayStampOf(stopped) + "</from><to>" + displayStampOf(std::time(nullptr)) +
                             "</to></interruption>";
    test_.testList = setTagValue(test_.testList, "interruptions", list);
}

} // namespace kx
