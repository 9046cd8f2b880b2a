// The page flow of showing slider position p: the results report of a
// finished test, collecting the page being left, building the new one and
// the Start Test button of the last pre-test page. The state is the open
// test's own, passed by reference.
#pragma once

#include "results/runstate.h"

#include <string>

namespace kx {

class QuestionPage;

struct PageFlowState {
    int& shownPage;
    const int& lastQuestion;
    const RunState& runState;
    const int& resultsView;
    const bool& autoPlay;
    std::string& questionFileList;
    const std::string& preTestFileList;
};

void showQuestion(QuestionPage& page, const PageFlowState& state, int position);

} // namespace kx
