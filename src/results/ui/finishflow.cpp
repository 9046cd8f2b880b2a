#include "results/ui/finishflow.h"

#include "results/ui/journalflow.h"
#include "results/ui/timelimitflow.h"

#include "bank/datestamps.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "results/scoring.h"
#include "widgets/ui/localdates.h"

namespace kx {

FinishFlow::FinishFlow(TestState& test, View& view, JournalFlow& journal, TimeLimitFlow& timeLimit)
    : test_(test), view_(view), journal_(journal), timeLimit_(timeLimit) {}

void FinishFlow::request() {
    if (!isTakingTest(test_.runState) || asking_) return;
    const std::string asked = testIdentity(test_);
    asking_ = true;
    const bool confirmed = view_.confirmFinish();
    asking_ = false;
    // Whatever arrived while the box waited (another bank, a results file,
    // the end of the time) wins over a late Yes.
    if (!confirmed || testIdentity(test_) != asked) return;
    finish(true, false);
}

void FinishFlow::finish(bool stampEnd, bool timeRanOut) {
    if (!isTakingTest(test_.runState)) return;
    timeLimit_.stop(timeRanOut);
    view_.closeAnswering();
    if (stampEnd) {
        const std::tm now = localNow();
        test_.testList = setTagValue(test_.testList, "testEndDate", compactDateStamp(now));
        test_.testList =
            setTagValue(test_.testList, "testEndDisplayDate", displayDateStamp(now, localDateNames()));
    }
    const FinishResult result = scoreTest(test_);
    const Reports reports = buildReports(result, test_.testList, view_.reportTexts());
    test_.resultsView = resultsViewFor(test_.testList);
    view_.showReports(reports);
    journal_.write(); // finished but not saved yet: the results must survive a crash too
    view_.showFinished();
    if (!test_.resultsFolder.empty()) {
        view_.saveResultsIn(test_.resultsFolder);
        test_.resultsFolder.clear();
    }
    view_.offerReview();
}

} // namespace kx
