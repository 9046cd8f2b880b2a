// Exam mode in the main window: the lock is engaged when an exam starts (an
// isExam bank, or any bank with --kiosk) and released when it finishes; each
// time the candidate left the player is kept in the test's settings, so the
// journal, the results file and the report's head carry it.
#include "shell/ui/backcover.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"

#include "bank/datestamps.h"
#include "results/examclock.h"
#include "widgets/ui/localdates.h"

#include <QDebug>
#include <ctime>

using namespace kx;

kx::ExamLock& TMainForm::examLock() {
    if (!examLock_) {
        examLock_ = new ExamLock(this, backCoverWindow_, [this]() -> qint64 { return timeLimit_->now(); });
        connect(examLock_, &ExamLock::focusLost, this, &TMainForm::examFocusLost);
    }
    return *examLock_;
}

void TMainForm::examFocusLost(const QDateTime& at, qint64 lostMs) {
    if (!isTakingTest(test_.runState)) return;
    const std::string stamp = displayStampOf(static_cast<std::time_t>(at.toSecsSinceEpoch()));
    qInfo().noquote() << "the exam window lost the focus at" << QString::fromStdString(stamp) << "for"
                      << lostMs << "ms";
    test_.testList = withFocusLoss(test_.testList, stamp, lostMs);
    journal_->write();
}
