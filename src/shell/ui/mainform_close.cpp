// Closing the main window: the run state decides whether it may close; the
// work folder is emptied on the way out.
#include "widgets/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/privatefolder.h"

#include "kxutils/markup.h"

#include <QApplication>
#include <QCloseEvent>

using namespace kx;

bool TMainForm::FormCloseQuery() {
    if (getTagInt(test_.testList, "questionPreview", 0) == 1) return true;
    switch (test_.runState) {
    case stateExam:
        showLanguageMessage(LanguageText::CloseDuringExamCaption, LanguageText::CloseDuringExam);
        return false;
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

void TMainForm::FormClose() {
    // Closing was confirmed (or nothing was left to save): the journal has done its work.
    if (test_.runState == stateTest || test_.runState == stateFinished) removeJournal();
    clearPage();
    soundPlayer.stop();
    soundPlayer.close();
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
    if (!test_.workFolder.empty()) emptyFolder(test_.workFolder);
}
