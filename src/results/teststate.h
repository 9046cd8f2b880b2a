// The state of an open test as one plain value: the bank's test settings,
// its question and pre-test lists, where the test stands and where the bank
// lies. The window fills it as a snapshot; scoring, the results file and the
// packing tool take it without any window.
#pragma once

#include "shell/runstate.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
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

// The page markup of each question 0..lastQuestion present in the list, in
// index order, read as the tag functions would read "questionFile" + index
// but in one pass over the list (a finish reads every page; a search per page
// would grow with the square of the test).
std::vector<std::pair<int, std::string_view>> questionPages(std::string_view questionFileList,
                                                            int lastQuestion);

// The last question of a reopened list: pages 0, 1, ... (at most 500) are
// counted until one is shorter than 11 characters; the count minus one.
int countedLastQuestion(std::string_view questionFileList);

} // namespace kx
