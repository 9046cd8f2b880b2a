// Where the player stands with the open bank; every part of the program uses
// these names. Above stateExam a test is finished: answers are fixed and every
// page shown is marked at once.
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

} // namespace kx
