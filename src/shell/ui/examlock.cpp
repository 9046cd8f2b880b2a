#include "shell/ui/examlock.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcExamLock, "kx.examlock")

namespace kx {

ExamLock::ExamLock(QWidget* window, QWidget* cover, std::function<qint64()> now)
    : QObject(window), window_(window), cover_(cover), now_(std::move(now)) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { focusChanged(state == Qt::ApplicationActive); });
}

ExamLock::~ExamLock() {
    if (grabbed_ && window_ && window_->windowHandle())
        window_->windowHandle()->setKeyboardGrabEnabled(false);
}

void ExamLock::engage() {
    if (!window_) return;
    if (!engaged_) {
        engaged_ = true;
        if (cover_) {
            // The screen's size given outright as well: without a window
            // manager (a kiosk session) nobody else makes the cover full screen.
            if (const QScreen* screen = window_->screen()) cover_->setGeometry(screen->geometry());
            cover_->showFullScreen();
            cover_->lower();
        }
        // The page stands in the middle of the covered screen.
        if (const QScreen* screen = window_->screen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->geometry().center());
            window_->move(frame.topLeft());
        }
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    grabKeyboard();
    // A window manager may map the window a moment later: try once more then.
    if (!grabbed_)
        QTimer::singleShot(500, this, [this] {
            if (engaged_ && !grabbed_) grabKeyboard();
        });
}

void ExamLock::grabKeyboard() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    grabbed_ = handle && handle->setKeyboardGrabEnabled(true);
    qCInfo(lcExamLock) << (grabbed_ ? "keyboard held" : "keyboard could not be held");
}

void ExamLock::release() {
    if (!engaged_) return;
    if (lostSince_) focusChanged(true);
    engaged_ = false;
    if (grabbed_ && window_ && window_->windowHandle())
        window_->windowHandle()->setKeyboardGrabEnabled(false);
    if (grabbed_) qCInfo(lcExamLock) << "keyboard released";
    grabbed_ = false;
}

void ExamLock::focusChanged(bool active) {
    if (!engaged_) return;
    if (!active) {
        if (!lostSince_) {
            lostSince_ = now_();
            lostAt_ = QDateTime::currentDateTime();
        }
        return;
    }
    if (!lostSince_) return;
    const qint64 lost = std::max<qint64>(0, now_() - *lostSince_);
    lostSince_.reset();
    emit focusLost(lostAt_, lost);
    // The keyboard goes back to the exam with the focus.
    if (!grabbed_) grabKeyboard();
}

} // namespace kx
