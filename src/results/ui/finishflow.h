// Finishing a test: the candidate's confirmation (a late Yes counts for
// nothing once something else has taken the window), then the answers
// closed, the end stamps, scoring and both reports, the journal, and the
// automatic save of CD mode.
#pragma once

#include "results/reportlayout.h"
#include "results/reports.h"
#include "results/teststate.h"

#include <filesystem>

namespace kx {

class JournalFlow;
class TimeLimitFlow;

class FinishFlow {
public:
    // What only the window can do at a finish.
    class View {
    public:
        virtual ~View() = default;
        // "Finish the test?"; true for Yes. Anything may happen while it waits.
        virtual bool confirmFinish() = 0;
        // The test takes no more answers: the page's answers go into the
        // test's list, the page is cleared, the panel's answering controls go off.
        virtual void closeAnswering() = 0;
        // The language's texts the reports are written in.
        virtual ReportTexts reportTexts() const = 0;
        // The reports go into their controls, and the window's run state
        // becomes finished.
        virtual void showReports(const Reports& reports) = 0;
        // Once the journal has the finished test: the results on their way to
        // the record store, and the reports shown as the test's results view says.
        virtual void showFinished() = 0;
        // CD mode: the results go into folder under a fresh name, without a
        // question; a failure is told.
        virtual void saveResultsIn(const std::filesystem::path& folder) = 0;
        // Last: the panel as the finished test allows it, and paging through
        // the marked questions offered where the bank allows it.
        virtual void offerReview() = 0;
    };

    FinishFlow(TestState& test, View& view, JournalFlow& journal, TimeLimitFlow& timeLimit);

    // The Finish button: asks, then finishes; nothing while a test is not
    // being taken or the question already waits.
    void request();
    // Ends the test without asking: the time is up (timeRanOut), or a test
    // finished before a crash is taken up again (stampEnd false keeps the end
    // stamps it had).
    void finish(bool stampEnd, bool timeRanOut);
    bool asking() const { return asking_; }

private:
    TestState& test_;
    View& view_;
    JournalFlow& journal_;
    TimeLimitFlow& timeLimit_;
    bool asking_ = false;
};

} // namespace kx
