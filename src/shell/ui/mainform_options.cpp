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
    Settings::writeFlag(QStringLiteral("Subtitles"), Subtitles->isChecked());
    redrawSubtitleLayers();
}

void TMainForm::AudioMessagesClick() {
    // Switching spoken messages off silences whatever plays, page sounds included.
    if (!AudioMessages->isChecked()) playSoundFile("0");
    Settings::writeFlag(QStringLiteral("AudioMessages"), AudioMessages->isChecked());
    if (AudioMessages->isChecked()) soundCanBeHeard();
}

void TMainForm::WebJump(QAction* sender) {
    const char* address = nullptr;
    if (sender == kxWebJump1)
        address = KX_WEB_HOME;
    else if (sender == kxWebJump2)
        address = KX_WEB_SUPPORT;
    else if (sender == kxWebJump3)
        address = KX_WEB_DOWNLOAD;
    else if (sender == kxWebJump4)
        address = KX_WEB_FEEDBACK;
    if (address) Dialogs::openUrl(QUrl(QString::fromUtf8(address)));
}

void TMainForm::PrintSetup1Click() {
    QPageSetupDialog dialog(printer.get(), this);
    dialog.exec();
}

void TMainForm::HelpExecute() {
    if (!helpWindow) return;
    if (!helpWindow->isVisible()) {
        QRect box = helpWindow->frameGeometry();
        box.moveCenter(frameGeometry().center());
        helpWindow->move(box.topLeft());
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

void TMainForm::HelpAbout1Execute() {
    if (aboutBox) aboutBox->exec();
}

void TMainForm::FileExit1Execute() {
    close();
}

void TMainForm::AutoPlayClick() {
    autoPlay = AutoPlay->isChecked() ? 1 : 0;
}
