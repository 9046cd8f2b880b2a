// The open bank and its test as one plain value: the bank's test settings,
// its question and pre-test lists, where the test stands and which page is
// on screen, where the bank, its media and the results lie. The window shows
// it; scoring, the results file, the journal and the packing tool take it
// without any window.
#pragma once

#include "results/runstate.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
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

    // The bank file: its path, the length of its text block and the header
    // that lists its embedded media.
    std::filesystem::path bankPath;
    int64_t bankTextLength = 0;
    std::string fileHeader;
    // A sealed bank (opened with its password) and the examiner's public key
    // it carries, if any: results and journals then go sealed to that key.
    bool sealed = false;
    std::optional<std::array<unsigned char, 32>> resultsKey;

    // The page on screen: its slider position (-1 none), its markup as the
    // candidate left it, and which report a finished test shows (0 detailed).
    int shownPage = -1;
    std::string currentPage;
    int resultsView = 0;

    // The bank's embedded media (name i was copied to file i of the work
    // folder), the private work folder and the results folder of CD mode.
    std::vector<std::string> mediaNames;
    std::vector<std::string> mediaFiles;
    std::filesystem::path workFolder;
    std::filesystem::path resultsFolder;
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

// Nothing of a bank's test is left open: its lists, its media, the page on
// screen and its seal (the bank's path and the folders stay).
void clearOpenTest(TestState& test);

// What identifies the running test (its bank, its start stamp and its run
// state), to tell whether a test is still the one a question that waited was
// asked about.
std::string testIdentity(const TestState& test);

} // namespace kx
