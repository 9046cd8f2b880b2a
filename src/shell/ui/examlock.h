// Exam mode: while an exam runs the back cover fills the whole screen, the
// main window stands centred on it, the keyboard is held by the player (on
// X11; elsewhere where the platform lets a window grab it) and every time the
// player loses the focus is reported with its length, for the examiner.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace kx {

class ExamLock : public QObject {
    Q_OBJECT
public:
    // now: a steady clock in milliseconds (tests give their own).
    ExamLock(QWidget* window, QWidget* cover, std::function<qint64()> now);
    ~ExamLock() override;

    // Covers the screen, centres the window and takes the keyboard. Again
    // while engaged: takes the keyboard again if it was lost.
    void engage();
    // Gives everything back; a loss of focus still open is reported first.
    void release();
    bool engaged() const { return engaged_; }
    // Whether the window holds the keyboard grab now.
    bool keyboardGrabbed() const { return grabbed_; }

    // The application lost (false) or regained (true) the focus; what the
    // application's state changes call, and tests directly.
    void focusChanged(bool active);

signals:
    // The player had lost the focus at 'at' (wall clock) for lostMs.
    void focusLost(const QDateTime& at, qint64 lostMs);

private:
    void grabKeyboard();

    QPointer<QWidget> window_;
    QPointer<QWidget> cover_;
    std::function<qint64()> now_;
    bool engaged_ = false;
    bool grabbed_ = false;
    std::optional<qint64> lostSince_;
    QDateTime lostAt_;
};

} // namespace kx
