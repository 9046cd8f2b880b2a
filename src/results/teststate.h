// The state of an open test as one plain value: the bank's test settings,
// its question and pre-test lists, where the test stands and where the bank
// lies. The window fills it as a snapshot; scoring, the results file and the
// packing tool take it without any window.
#pragma once

#include "shell/runstate.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct TestState {
    std::string testList;         // test settings, with the candidate's details and the dates
    std::string questionFileList; // "questionFile" + index -> page markup with its answer blocks
    std::string preTestFileList;
    int lastQuestion = -1; // index of the last question; below 0: none
    RunState runState = stateIdle;
    std::filesystem::path bankPath;
    std::vector<std::string> mediaNames; // names of the bank's embedded media files
};

} // namespace kx
