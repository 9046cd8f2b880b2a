// Opening a bank: what may interrupt the run state, the reset of the window,
// reading and checking the bank's text block, and the password decision.
#include "bank/ui/passworddialog.h"
#include "bank/ui/userdetailsdialog.h"
#include "shell/ui/backcover.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "bank/bankbytes.h"
#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "bank/windowsize.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "seal/openbank.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QScrollBar>
#include <algorithm>
#include <optional>
#include <system_error>
#include <unistd.h>

using namespace kx;

namespace {

// The question asked before leaving a state, if any is asked.
std::optional<LanguageText> abandonQuestionFor(RunState state) {
    switch (state) {
    case statePreTest:
        return LanguageText::BankOverPreTest;
    case stateTest:
        return LanguageText::BankOverTest;
    case stateFinished:
        return LanguageText::BankOverUnsaved;
    default:
        return std::nullopt;
    }
}

constexpr size_t kShortestFileHeader = 5;

struct Refusal {
    LanguageText caption;
    LanguageText body;
};

// Why the lists read from a bank cannot make a test, if they cannot.
std::optional<Refusal> listsRefusal(const std::string& fileHeader, const std::string& testList,
                                    int64_t textLength, int64_t bankSize) {
    if (fileHeader.size() < kShortestFileHeader)
        return Refusal{LanguageText::NoQuestionsCaption, LanguageText::NoQuestions};
    // Entries whose distinct segments overlap would let a small bank write far
    // more than its own size into the work folder.
    if (planExtraction(fileHeader, textLength, bankSize).overlapping)
        return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    if (getTagInt(testList, "version", 0) >= 2)
        return Refusal{LanguageText::NewerVersionCaption, LanguageText::NewerVersion};
    return std::nullopt;
}

// The file read as a bank without touching the window, so that a running test
// is given up only for a bank that can take its place. A sealed bank is read
// once its password is given.
std::optional<Refusal> bankRefusal(const std::filesystem::path& path) {
    if (seal::isSealedBankFile(path)) return std::nullopt;
    const auto length = readBankTextLength(path);
    if (!length || *length < 1) return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    const auto lists = readBankLists(path, *length);
    if (!lists) return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return listsRefusal(lists->fileHeader, lists->testList, *length, error ? 0 : static_cast<int64_t>(size));
}

} // namespace

void TMainForm::loadBank(const std::filesystem::path& path) {
    // A folder, a device or an unreadable file is "not found" too, before anything is reset.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
        showLanguageMessage(LanguageText::BankNotFoundCaption, LanguageText::BankNotFound, path);
        return;
    }
    if (test_.runState == stateExam) {
        showLanguageMessage(LanguageText::ExamInProgressCaption, LanguageText::BankDuringExam);
        return;
    }
    if (const auto question = abandonQuestionFor(test_.runState)) {
        if (const auto refusal = bankRefusal(path)) {
            showLanguageMessage(refusal->caption, refusal->body, path);
            return;
        }
        sayMessage(spokenKey(*question));
        if (!Dialogs::warningYesNo(this, languageText(*question))) return;
        journal_->discard(); // the candidate chose to leave that test; kept aside all the same
    }

    // The window forgets the previous bank and its test.
    passwordDialog(*this)->dismiss();
    userDetailsDialog(*this)->dismiss();
    StartTestButton->hide();
    StartTestButton->setEnabled(false);
    test_.mediaNames.clear();
    test_.mediaFiles.clear();
    DetailedResults1->setEnabled(false);
    ResultsSummary1->setEnabled(false);
    test_.testList.clear();
    test_.questionFileList.clear();
    test_.preTestFileList.clear();
    test_.currentPage.clear();
    test_.fileHeader.clear();
    test_.bankPath = path;
    test_.shownPage = -1;
    test_.lastQuestion = 0;
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    FinishButton->setEnabled(false);
    questionSlider->setEnabled(false);
    clearPage();
    // The abandoned test is over: nothing may still count as running or cover the desktop.
    setRunState(stateIdle);
    if (examLock_) examLock_->release(); // the keyboard goes back with the finish
    if (backCoverWindow) backCoverWindow->hide();

    bankBytes_.reset();
    test_.sealed = false;
    test_.resultsKey.reset();
    // A sealed bank is noise without its password: it is asked for before anything is read.
    if (seal::isSealedBankFile(path)) {
        passwordDialog(*this)->askForSealedBank(path);
        return;
    }
    readOpenedBank();
}

void TMainForm::sealedBankTried(seal::OpenedBank opened) {
    if (!opened.bytes || !opened.sealed) {
        // Damaged, altered, cut short or unreadable: refused whole, naming the file.
        qWarning().noquote() << "sealed bank" << fromPath(test_.bankPath)
                             << "refused:" << QString::fromStdString(seal::describe(opened.error));
        sayMessage("xSealedBankDamaged");
        Dialogs::warningOk(
            this, namedText("SealedBankDamaged").replace(QLatin1String("%1"), fromPath(test_.bankPath)));
        return;
    }
    bankBytes_ = std::move(opened.bytes);
    test_.sealed = true;
    test_.resultsKey = opened.resultsKey;
    readOpenedBank();
}

void TMainForm::readOpenedBank() {
    const std::filesystem::path path = test_.bankPath;
    std::error_code error;
    if (!readBankTextLength()) return;
    test_.fileHeader = readBankLists();
    const auto fileSize = std::filesystem::file_size(path, error);
    const int64_t bankSize = bankBytes_ ? bankBytes_->size() : error ? 0 : static_cast<int64_t>(fileSize);
    if (const auto refusal = listsRefusal(test_.fileHeader, test_.testList, test_.bankTextLength, bankSize)) {
        showLanguageMessage(refusal->caption, refusal->body, path);
        return;
    }

    autoPlay = 1;
    AutoPlay->setChecked(true);
    AutoPlay->setEnabled(true);
    setMinimiseAllowed(true);

    if (getTagInt(test_.testList, "questionPreview", 0) == 0) addRecentFile(path);
    // An unfinished test of this very bank in the journal is offered first.
    const JournalFlow::Offer offer = journal_->offerResume();
    if (offer.outcome == JournalFlow::Offer::Outcome::overtaken) return;
    if (offer.outcome == JournalFlow::Offer::Outcome::resume) {
        resumeTest(*offer.record);
        return;
    }

    // A sealed bank's own password was checked by the unsealing: typing it once is enough.
    const std::string password = keepPrintable(getTagValue(test_.testList, "BankPassword"));
    if (test_.sealed || password.empty() || password == "0") {
        askUserDetails();
        return;
    }
    TPassword* dialog = passwordDialog(*this);
    dialog->setWindowTitle(languageText(LanguageText::PasswordCaption) + QStringLiteral(": ") +
                           fromPath(path.stem()));
    // Modal, but not blocking: the dialog's own buttons carry the start on.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool TMainForm::readBankTextLength() {
    const auto length =
        bankBytes_ ? kx::readBankTextLength(*bankBytes_) : kx::readBankTextLength(test_.bankPath);
    test_.bankTextLength = length.value_or(0);
    if (test_.bankTextLength >= 1) return true;
    showLanguageMessage(LanguageText::NotABankCaption, LanguageText::NotABank, test_.bankPath);
    return false;
}

std::string TMainForm::readBankLists() {
    auto lists = bankBytes_ ? kx::readBankLists(*bankBytes_, test_.bankTextLength)
                            : kx::readBankLists(test_.bankPath, test_.bankTextLength);
    if (!lists) return {};
    test_.testList = std::move(lists->testList);
    test_.questionFileList = std::move(lists->questionFileList);
    test_.preTestFileList = std::move(lists->preTestFileList);
    return std::move(lists->fileHeader);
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
    if (record.runState != stateFinished) journal_->noteInterruption();
    resumeLastQuestion = record.lastQuestion;
    startTest();
    resumeLastQuestion.reset();
    if (test_.runState != stateTest && test_.runState != stateExam) return;
    if (record.runState == stateFinished) {
        // Scored and shown again from the journal's answers and stamps, without asking.
        if (!finish_->asking()) finish_->finish(false, false);
        return;
    }
    questionSlider->setValue(std::clamp(record.shownPage, 0, test_.lastQuestion));
}
