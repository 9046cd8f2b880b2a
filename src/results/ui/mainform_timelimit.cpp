// A test's time limit in the main window: the clock starts with the test (or
// goes on where a resumed test left it), the control panel counts down, the
// candidate is told at the warning marks, and when the time is up the test
// finishes and its results are saved without a question.
#include "results/ui/journalstore.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "bank/ui/controlpanel.h"
#include "kxutils/markup.h"
#include "kxutils/privatefolder.h"
#include "results/examclock.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

#include <chrono>

using namespace kx;

namespace {

// Often enough that the countdown never skips a second on screen.
constexpr int kTickMs = 250;

} // namespace

int64_t TMainForm::steadyMsNow() const {
    if (steadyNow) return steadyNow();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TMainForm::startExamClock() {
    const int64_t now = steadyMsNow();
    // A resumed test keeps the extra time it was given and the time it had used.
    int extra = 0;
    const std::string given = getTagValue(test_.testList, "extraTimePercent");
    if (const auto recorded = parseExtraTimePercent(given); !given.empty() && recorded) {
        extra = *recorded;
    } else if (extraTimePercent) {
        extra = *extraTimePercent;
    } else if (const auto setting = Settings::readInt(QStringLiteral("ExtraTimePercent"))) {
        extra = parseExtraTimePercent(std::to_string(*setting)).value_or(0);
    }
    const TimeLimit limit = timeLimitOf(test_.testList, extra);
    const std::string usedText = getTagValue(test_.testList, "timeUsedMs");
    const int64_t used = usedText.empty() ? 0 : std::strtoll(usedText.c_str(), nullptr, 10);
    examClock_ = ExamClock(limit, used);
    if (!limit.limited()) {
        if (examTimer_) examTimer_->stop();
        if (TimeLeft) TimeLeft->hide();
        return;
    }
    test_.testList = setTagValue(test_.testList, "extraTimePercent", std::to_string(limit.extraPercent));
    test_.testList = setTagValue(test_.testList, "timeAllowedSeconds", std::to_string(limit.allowedMs / 1000));
    examClock_.run(now);
    if (!examTimer_) {
        examTimer_ = new QTimer(this);
        examTimer_->setObjectName(QStringLiteral("examTimer"));
        connect(examTimer_, &QTimer::timeout, this, [this] { tickExamClock(); });
    }
    examTimer_->start(kTickMs);
    if (TimeLeft) {
        const QString name = namedText("TimeLeftName");
        if (!name.isEmpty()) TimeLeft->setAccessibleName(name);
    }
    applyControlPanelLayout(*this, true, true);
    tickExamClock();
}

void TMainForm::stopExamClock(bool ranOut) {
    if (examTimer_) examTimer_->stop();
    if (!examClock_.limited()) return;
    const int64_t now = steadyMsNow();
    examClock_.stop(now);
    const int64_t used = std::min(examClock_.usedMs(now), examClock_.limit().allowedMs);
    test_.testList = setTagValue(test_.testList, "timeUsedMs", std::to_string(used));
    test_.testList = setTagValue(test_.testList, "timeUsedSeconds", std::to_string((used + 999) / 1000));
    test_.testList = setTagValue(test_.testList, "timeRanOut", ranOut ? "1" : "0");
    if (TimeLeft) TimeLeft->hide();
}

void TMainForm::tickExamClock() {
    if (!examClock_.limited() || !examClock_.running()) return;
    if (!isTakingTest(test_.runState)) {
        // The test was left for another bank or a results file: its clock goes with it.
        examClock_ = ExamClock();
        if (examTimer_) examTimer_->stop();
        if (TimeLeft) TimeLeft->hide();
        return;
    }
    const int64_t now = steadyMsNow();
    if (TimeLeft) TimeLeft->setText(QString::fromStdString(countdownText(examClock_.leftMs(now))));
    if (examClock_.expired(now)) {
        timeUp();
        return;
    }
    if (const auto minutes = examClock_.dueWarning(now)) {
        // A window of its own, not a box that waits: the candidate writes on.
        const std::string name = *minutes == 1 ? "TimeWarningOne" : "TimeWarning";
        const QString count = QString::number(*minutes);
        QString text = namedText(name);
        text.replace(QLatin1String("%1"), count);
        sayMessage("x" + name, count);
        if (messageForm) messageForm->ShowMessageForm(namedText("TimeWarningCaption"), text);
    }
}

std::filesystem::path TMainForm::timeUpResultsFolder() const {
    if (const auto stored = Settings::open()->value(QStringLiteral("ResultsFolder")).toString(); !stored.isEmpty()) {
        std::error_code error;
        const std::filesystem::path folder = toPath(stored);
        if (std::filesystem::is_directory(folder, error)) return folder;
        qWarning().noquote() << "ResultsFolder" << stored << "is no folder; the results go beside the journals";
    }
    std::string problem;
    return privateFolder(JournalStore::defaultFolder() / "results", problem);
}

void TMainForm::timeUp() {
    // Whatever box waits (the finish's question among them) is closed; its answer counts for nothing.
    Dialogs::closeAll();
    const bool cdSaves = !test_.resultsFolder.empty();
    // The page's answers, typed up to this moment, are collected by the finish.
    finishTest(true, true);
    if (!cdSaves && test_.runState == stateFinished) {
        const std::filesystem::path folder = timeUpResultsFolder();
        const std::filesystem::path path = folder.empty() ? std::filesystem::path() : automaticResultsPath(folder);
        // With no folder or no free name the save fails and says so.
        saveResultsFile(path.empty() ? folder : path);
    }
    // Saved, the test is in the results state; else the failure was told and the results wait on screen.
    const std::string name = test_.runState == stateResults ? "TimeUp" : "TimeUpNotSaved";
    sayMessage("x" + name);
    if (messageForm) messageForm->ShowMessageForm(namedText("TimeUpCaption"), namedText(name));
}
