// Closing the main window: the run state decides whether it may close; the
// work folder is emptied on the way out.
#include "shell/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/privatefolder.h"

#include "kxutils/markup.h"

#include <QApplication>
#include <QCloseEvent>

using namespace kx;

bool TMainForm::FormCloseQuery() {
    if (getTagInt(testList, "questionPreview", 0) == 1) return true;
    switch (runState) {
    case stateExam:
        showLanguageMessage(15, 16);
        return false;
    case stateTest:
        sayMessage("x17");
        return Dialogs::warningYesNo(this, languageText(17));
    case stateFinished:
        if (getTagInt(testList, "allowSaving", 0) != 1) return true;
        sayMessage("x18");
        return Dialogs::warningYesNo(this, languageText(18));
    default:
        return true;
    }
}

void TMainForm::FormClose() {
    // Closing was confirmed (or nothing was left to save): the journal has done its work.
    if (runState == stateTest || runState == stateFinished) removeJournal();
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
    if (!workFolder.empty()) emptyFolder(workFolder);
}
