// Results files: the plain text of a ".kxr", decoded and then scored again
// from its stored settings and answer blocks, as `kxpack mark` does.
#include "results/resultsfile.h"
#include "results/scoring.h"
#include "results/teststate.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const kx::ResultsFile file = kx::decodeResultsFile(input);
    kx::resultsViewFor(file.testSettings);
    kx::TestState state;
    state.testList = file.testSettings;
    state.questionFileList = file.qList;
    state.lastQuestion = kx::countedLastQuestion(file.qList);
    kx::scoreTest(state);
    return 0;
}
