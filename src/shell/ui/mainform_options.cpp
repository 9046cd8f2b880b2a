// Menu items the main window handles itself: the option toggles kept in the
// settings, the product web pages, help, About, print set-up and exit.
#include "shell/ui/aboutbox.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUrl>

using namespace kx;

void TMainForm::SubtitlesClick() {
    // The menu item has already changed its check mark when this runs.
    Settings::writeFlag(QStringLiteral("Subtitles"), Subtitles_->isChecked());
    redrawSubtitleLayers();
}

void TMainForm::AudioMessagesClick() {
    // Switching spoken messages off silences whatever plays, page sounds included.
    if (!AudioMessages_->isChecked()) playSoundFile("0");
    Settings::writeFlag(QStringLiteral("AudioMessages"), AudioMessages_->isChecked());
    if (AudioMessages_->isChecked()) soundCanBeHeard();
}

void TMainForm::WebJump(QAction* sender) {
    const char* address = nullptr;
    if (sender == kxWebJump1_)
        address = KX_WEB_HOME;
    else if (sender == kxWebJump2_)
        address = KX_WEB_SUPPORT;
    else if (sender == kxWebJump3_)
        address = KX_WEB_DOWNLOAD;
    else if (sender == kxWebJump4_)
        address = KX_WEB_FEEDBACK;
    if (address) Dialogs::openUrl(QUrl(QString::fromUtf8(address)));
}

void TMainForm::PrintSetup1Click() {
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.exec();
}

void TMainForm::HelpExecute() {
    if (!helpWindow_) return;
    if (!helpWindow_->isVisible()) {
        QRect box = helpWindow_->frameGeometry();
        box.moveCenter(frameGeometry().center());
        helpWindow_->move(box.topLeft());
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void TMainForm::HelpAbout1Execute() {
    if (aboutBox_) aboutBox_->exec();
}

void TMainForm::FileExit1Execute() {
    close();
}

void TMainForm::AutoPlayClick() {
    autoPlay_ = AutoPlay_->isChecked() ? 1 : 0;
}
