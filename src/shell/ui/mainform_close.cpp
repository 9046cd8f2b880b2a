// Closing the main window: the run state decides whether it may close; the
// work folder is emptied on the way out.
#include "kxutils/privatefolder.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "widgets/ui/dialogs.h"

#include "bank/ui/passworddialog.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "shell/ui/examlock.h"
#include "widgets/ui/qtext.h"

#include <QApplication>
#include <QCloseEvent>

using namespace kx;

bool TMainForm::FormCloseQuery() {
    if (getTagInt(test_.testList, "questionPreview", 0) == 1) return true;
    switch (test_.runState) {
    case stateExam:
        return leaveExamWithPassword();
    case stateTest:
        sayMessage(spokenKey(LanguageText::CloseDuringTest));
        return Dialogs::warningYesNo(this, languageText(LanguageText::CloseDuringTest));
    case stateFinished:
        if (getTagInt(test_.testList, "allowSaving", 0) != 1) return true;
        sayMessage(spokenKey(LanguageText::CloseUnsavedResults));
        return Dialogs::warningYesNo(this, languageText(LanguageText::CloseUnsavedResults));
    default:
        return true;
    }
}

bool TMainForm::leaveExamWithPassword() {
    // Without a password of the bank's own only the finish ends an exam.
    const std::string expected = getTagValue(test_.testList, "BankPassword");
    const std::string printable = keepPrintable(expected);
    if (printable.empty() || printable == "0") {
        showLanguageMessage(LanguageText::CloseDuringExamCaption, LanguageText::CloseDuringExam);
        return false;
    }
    sayMessage("xLeaveExamPassword");
    const std::string asked = testIdentity(test_);
    const auto typed = Dialogs::password(this, namedText("LeaveExamPassword"));
    // The time may have run out, or another request come, while the box waited.
    if (!typed || testIdentity(test_) != asked) return false;
    if (!TPassword::passwordMatches(toCp1252(*typed), expected)) {
        sayMessage(spokenKey(LanguageText::WrongPassword));
        Dialogs::plain(this, languageText(LanguageText::WrongPassword));
        return false;
    }
    // Left, not finished: the answers stay in the journal and the exam can be taken up again.
    qInfo("the exam was left with the bank's password");
    journal_->write();
    if (examLock_) examLock_->release();
    return true;
}

void TMainForm::FormClose() {
    // Closing was confirmed (or nothing was left to save): the journal has done its work.
    if (test_.runState == stateTest || test_.runState == stateFinished) journal_->remove();
    clearPage();
    soundPlayer_.stop();
    soundPlayer_.close();
    cleanWorkFolder();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // The other windows end with the main window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) window->hide();
    }
    event->accept();
}

void TMainForm::cleanWorkFolder() {
    bankOpening_->stopExtraction(); // nothing may be written into the folder after it is emptied
    if (!test_.workFolder.empty()) emptyFolder(test_.workFolder);
}
