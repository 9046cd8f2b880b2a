// The window's side of a test's time limit: the countdown on the control
// panel, the warnings in a window of their own, and the end of the test when
// the time is up, its results saved without a question.
#include "results/ui/journalstore.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/privatefolder.h"
#include "shell/ui/controlpanel.h"

#include <QDebug>
#include <QLabel>

using namespace kx;

std::optional<int> TMainForm::extraTimeGiven() const {
    if (extraTimePercent_) return extraTimePercent_;
    if (const auto setting = Settings::readInt(QStringLiteral("ExtraTimePercent")))
        return parseExtraTimePercent(std::to_string(*setting)).value_or(0);
    return std::nullopt;
}

void TMainForm::showCountdown() {
    if (TimeLeft_) {
        const QString name = namedText("TimeLeftName");
        if (!name.isEmpty()) TimeLeft_->setAccessibleName(name);
    }
    applyControlPanelLayout(*this, true, true);
}

void TMainForm::setTimeLeft(const QString& text) {
    if (TimeLeft_) TimeLeft_->setText(text);
}

void TMainForm::hideCountdown() {
    if (TimeLeft_) TimeLeft_->hide();
}

void TMainForm::warnTimeLeft(int minutes) {
    const std::string name = minutes == 1 ? "TimeWarningOne" : "TimeWarning";
    const QString count = QString::number(minutes);
    QString text = namedText(name);
    text.replace(QLatin1String("%1"), count);
    sayMessage("x" + name, count);
    if (messageForm_) messageForm_->ShowMessageForm(namedText("TimeWarningCaption"), text);
}

std::filesystem::path TMainForm::timeUpResultsFolder() const {
    if (const auto stored = Settings::open()->value(QStringLiteral("ResultsFolder")).toString();
        !stored.isEmpty()) {
        std::error_code error;
        const std::filesystem::path folder = toPath(stored);
        if (std::filesystem::is_directory(folder, error)) return folder;
        qWarning().noquote() << "ResultsFolder" << stored
                             << "is no folder; the results go beside the journals";
    }
    std::string problem;
    return privateFolder(JournalStore::defaultFolder() / "results", problem);
}

void TMainForm::timeUp() {
    // Whatever box waits (the finish's question among them) is closed; its answer counts for nothing.
    Dialogs::closeAll();
    const bool cdSaves = !test_.resultsFolder.empty();
    // The page's answers, typed up to this moment, are collected by the finish.
    finish_->finish(true, true);
    if (!cdSaves && test_.runState == stateFinished) {
        const std::filesystem::path folder = timeUpResultsFolder();
        const std::filesystem::path path =
            folder.empty() ? std::filesystem::path() : automaticResultsPath(folder);
        // With no folder or no free name the save fails and says so.
        saveResultsFile(path.empty() ? folder : path);
    }
    // Saved, the test is in the results state; else the failure was told and the results wait on screen.
    const std::string name = test_.runState == stateResults ? "TimeUp" : "TimeUpNotSaved";
    sayMessage("x" + name);
    if (messageForm_) messageForm_->ShowMessageForm(namedText("TimeUpCaption"), namedText(name));
}
