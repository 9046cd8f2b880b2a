// Opening a bank: what may interrupt the run state, the reset of the window,
// reading and checking the bank's text block, and the password decision.
#include "bank/ui/bankwindows.h"
#include "bank/ui/passworddialog.h"
#include "bank/ui/userdetailsdialog.h"
#include "shell/ui/backcover.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/qtext.h"

#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <system_error>
#include <unistd.h>

using namespace kx;

namespace {

// Language text of the question asked before leaving a state, or 0 when none is asked.
int abandonQuestionFor(int state) {
    switch (state) {
    case statePreTest:
        return 73;
    case stateTest:
        return 74;
    case stateFinished:
        return 75;
    default:
        return 0;
    }
}

constexpr size_t kShortestFileHeader = 5;

} // namespace

void TMainForm::loadBank(const std::filesystem::path& path) {
    // A folder, a device or an unreadable file is "not found" too, before anything is reset.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
        showLanguageMessage(69, 71, path);
        return;
    }
    if (runState == stateExam) {
        showLanguageMessage(58, 72);
        return;
    }
    if (const int question = abandonQuestionFor(runState)) {
        sayMessage("x" + std::to_string(question));
        if (!Dialogs::warningYesNo(this, languageText(question))) return;
        removeJournal(); // the candidate chose to leave that test
    }

    // The window forgets the previous bank and its test.
    passwordDialog(*this)->dismiss();
    userDetailsDialog(*this)->dismiss();
    StartTestButton->hide();
    StartTestButton->setEnabled(false);
    mediaNames.fill({});
    mediaFiles.fill({});
    DetailedResults1->setEnabled(false);
    ResultsSummary1->setEnabled(false);
    testList.clear();
    questionFileList.clear();
    preTestFileList.clear();
    currentPage.clear();
    fileHeader.clear();
    bankPath = path;
    shownPage = -1;
    lastQuestion = 0;
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    FinishButton->setEnabled(false);
    questionSlider->setEnabled(false);
    clearPage();
    // The abandoned test is over: nothing may still count as running or cover the desktop.
    runState = stateIdle;
    if (backCoverWindow) backCoverWindow->hide();

    if (!readBankTextLength()) return;
    fileHeader = readBankLists();
    if (fileHeader.size() < kShortestFileHeader) {
        showLanguageMessage(76, 77, path);
        return;
    }
    // Entries whose distinct segments overlap would let a small bank write far
    // more than its own size into the work folder.
    const auto bankSize = std::filesystem::file_size(path, error);
    if (planExtraction(fileHeader, bankTextLength, error ? 0 : static_cast<int64_t>(bankSize)).overlapping) {
        showLanguageMessage(78, 79, path);
        return;
    }
    if (getTagInt(testList, "version", 0) >= 2) {
        showLanguageMessage(63, 64, path);
        return;
    }

    autoPlay = 1;
    AutoPlay->setChecked(true);
    AutoPlay->setEnabled(true);
    setMinimiseAllowed(true);

    if (getTagInt(testList, "questionPreview", 0) == 0) addRecentFile(path);
    if (offerResume()) return;

    const std::string password = keepPrintable(getTagValue(testList, "BankPassword"));
    if (password.empty() || password == "0") {
        askUserDetails();
        return;
    }
    TPassword* dialog = passwordDialog(*this);
    dialog->setWindowTitle(languageText(100) + QStringLiteral(": ") + fromPath(path.stem()));
    // Modal, but not blocking: the dialog's own buttons carry the start on.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool TMainForm::readBankTextLength() {
    const auto length = kx::readBankTextLength(bankPath);
    bankTextLength = length.value_or(0);
    if (bankTextLength >= 1) return true;
    showLanguageMessage(78, 79, bankPath);
    return false;
}

std::string TMainForm::readBankLists() {
    auto lists = kx::readBankLists(bankPath, bankTextLength);
    if (!lists) return {};
    testList = std::move(lists->testList);
    questionFileList = std::move(lists->questionFileList);
    preTestFileList = std::move(lists->preTestFileList);
    return std::move(lists->fileHeader);
}
