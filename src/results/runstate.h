// Where the player stands with the open bank; every part of the program uses
// these names and asks the questions below rather than comparing numbers.
// The numbers are stored in journals, so they never change.
#pragma once

namespace kx {

enum RunState : int {
    stateIdle = 0,
    statePreTest = 1, // bank open on its pre-test pages
    stateTest = 2,
    stateExam = 3,
    stateFinished = 4, // results shown, not saved
    stateResults = 5,  // results saved, or a results file opened
};

// The bank's pre-test pages are on screen; the test has not started.
constexpr bool isPreTest(RunState state) {
    return state == statePreTest;
}
// A test or exam is being taken: answers can change and count.
constexpr bool isTakingTest(RunState state) {
    return state == stateTest || state == stateExam;
}
// The test is over (results shown, saved or reopened): answers are fixed and
// every page shown is marked at once.
constexpr bool isFinished(RunState state) {
    return state == stateFinished || state == stateResults;
}
// Pre-test pages, a test or an exam on screen: the candidate is reading or answering.
constexpr bool isBankInUse(RunState state) {
    return isPreTest(state) || isTakingTest(state);
}

} // namespace kx
