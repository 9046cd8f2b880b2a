// A test's time limit: the clock starts with the test (or goes on where a
// resumed test left it), counts down on the control panel, tells the
// candidate at the warning marks and says when the time is up.
#pragma once

#include "results/examclock.h"
#include "results/teststate.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace kx {

class TimeLimitFlow : public QObject {
    Q_OBJECT
public:
    // What only the window can do for the clock.
    class View {
    public:
        virtual ~View() = default;
        // The countdown takes its place on the control panel.
        virtual void showCountdown() = 0;
        virtual void setTimeLeft(const QString& text) = 0;
        virtual void hideCountdown() = 0;
        // A warning mark was passed: told in a window of its own, not a box
        // that waits, so the candidate writes on.
        virtual void warnTimeLeft(int minutes) = 0;
        // The time is up: the test ends now.
        virtual void timeUp() = 0;
    };

    TimeLimitFlow(TestState& test, View& view, QObject* parent = nullptr);

    // The steady clock the limit counts on, in milliseconds (the system's
    // steady clock unless a test sets its own).
    void setClock(std::function<int64_t()> now);
    int64_t now() const;
    const ExamClock& clock() const { return clock_; }

    // At the test's start or resume: the bank's limit with the candidate's
    // extra time. A resumed test keeps the extra time it was given and the
    // time it had used; else extraTimePercent (the command line, else the
    // setting) counts.
    void start(std::optional<int> extraTimePercent);
    // Stops counting and writes the time used into the test's settings.
    void stop(bool ranOut);
    // Shows the time left, tells a warning that fell due, and says when the time is up.
    void tick();

private:
    TestState& test_;
    View& view_;
    std::function<int64_t()> now_;
    ExamClock clock_;
    QTimer* timer_ = nullptr;
};

} // namespace kx
