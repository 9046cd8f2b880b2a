// The window's side of opening a bank (the flow lives in bank/ui): forgetting
// the bank shown before, the password and details windows, the progress
// window while the media are unpacked, and the window sized for the pages.
#include "bank/ui/desktopsize.h"
#include "bank/ui/passworddialog.h"
#include "bank/ui/userdetailsdialog.h"
#include "shell/ui/backcover.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
#include "shell/ui/progresswindow.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>

using namespace kx;

namespace {

// Lets the progress window paint; clicks and a later start's hand-off wait until the media are out.
void paintPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

constexpr int kProgressRepaintMs = 40;

} // namespace

void TMainForm::loadBank(const std::filesystem::path& path) {
    bankOpening_->open(path);
}

void TMainForm::forgetShownBank() {
    passwordDialog(*this)->dismiss();
    userDetailsDialog(*this)->dismiss();
    startPending_ = false;
    StartTestButton_->hide();
    StartTestButton_->setEnabled(false);
    DetailedResults1_->setEnabled(false);
    ResultsSummary1_->setEnabled(false);
    CheatButton_->setEnabled(false);
    MarkButton_->setEnabled(false);
    FinishButton_->setEnabled(false);
    questionSlider_->setEnabled(false);
    clearPage();
    // The abandoned test is over: nothing may still count as running or cover the desktop.
    setRunState(stateIdle);
    if (examLock_) examLock_->release(); // the keyboard goes back with the finish
    if (backCoverWindow_) backCoverWindow_->hide();
}

void TMainForm::askSealedPassword(const std::filesystem::path& bank) {
    passwordDialog(*this)->askForSealedBank(bank);
}

void TMainForm::askBankPassword(const std::filesystem::path& bank) {
    TPassword* dialog = passwordDialog(*this);
    dialog->setWindowTitle(languageText(LanguageText::PasswordCaption) + QStringLiteral(": ") +
                           fromPath(bank.stem()));
    // Modal, but not blocking: the dialog's own buttons carry the start on.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TMainForm::askDetails(const std::array<std::string, 3>& labels) {
    TUserDetails* dialog = userDetailsDialog(*this);
    dialog->setLabels({labels[0], labels[1], labels[2]});
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TMainForm::bankAccepted(const std::filesystem::path& bank, bool remember) {
    autoPlay_ = 1;
    AutoPlay_->setChecked(true);
    AutoPlay_->setEnabled(true);
    setMinimiseAllowed(true);
    if (remember) addRecentFile(bank);
}

void TMainForm::showProgress(LanguageText label) {
    if (!progressWindow_) return;
    if (!progressWindow_->isVisible()) {
        progressWindow_->setWindowTitle(languageText(LanguageText::PleaseWait));
        progressWindow_->ProgressBar->setRange(0, 100);
        progressWindow_->ProgressBar->setValue(0);
        QRect box = progressWindow_->frameGeometry();
        box.moveCenter(frameGeometry().center());
        progressWindow_->move(box.topLeft());
        progressWindow_->show();
        progressWindow_->raise();
    }
    progressWindow_->ProgressLabel->setText(languageText(label));
    paintPending();
    sinceProgressPainted_.start();
}

void TMainForm::setProgress(int done, int total) {
    if (!progressWindow_) return;
    progressWindow_->ProgressBar->setRange(0, total);
    progressWindow_->ProgressBar->setValue(done);
    if (done == total || !sinceProgressPainted_.isValid() ||
        sinceProgressPainted_.elapsed() >= kProgressRepaintMs) {
        paintPending();
        sinceProgressPainted_.restart();
    }
}

void TMainForm::hideProgress() {
    if (progressWindow_) progressWindow_->hide();
}

void TMainForm::repaintNow() {
    repaint();
}

bool TMainForm::askLanguage(LanguageText question) {
    sayMessage(spokenKey(question));
    return Dialogs::warningYesNo(this, languageText(question));
}

void TMainForm::warnLanguage(LanguageText text) {
    sayMessage(spokenKey(text));
    Dialogs::warningOk(this, languageText(text));
}

void TMainForm::warn(const QString& text) {
    Dialogs::warningOk(this, text);
}

bool TMainForm::fitWindowToPages(int width, int height) {
    // The page plus the frame and the menu bar, so that Finish and the slider stay on screen.
    const QSize desktop = desktopSize(this);
    const QSize decoration = (frameGeometry().size() - clientSize()).expandedTo(QSize(0, 0));
    if (desktop.width() < width + decoration.width() || desktop.height() < height + decoration.height()) {
        sayMessage(spokenKey(LanguageText::ScreenTooSmall));
        Dialogs::plain(this, languageText(LanguageText::ScreenTooSmall));
        return false;
    }
    setClientSize(width, height);
    return true;
}
