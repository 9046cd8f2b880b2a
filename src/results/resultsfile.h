// The results file: both reports as RTF, where the bank lies, the test
// settings after finishing and the answered question list, as six entries in
// a fixed order, scrambled as the ".kxr" kind.
#pragma once

#include "results/teststate.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

struct ResultsFile {
    std::string detailedRtf; // "resultsRTF"; empty when there is no detailed report
    std::string summaryRtf;  // "resultsSummaryRTF"
    std::string bankPathAbs;
    std::string bankPathRel; // relative to the results file's folder
    std::string testSettings;
    std::string qList;
    bool operator==(const ResultsFile&) const = default;
};

std::string encodeResultsFile(const ResultsFile& file);
// Each entry is the first of its name in the whole text (values are not
// escaped); missing entries read as empty.
ResultsFile decodeResultsFile(std::string_view text);

// The file for the given place, with the bank's relative path worked out for
// the results file's folder.
ResultsFile makeResultsFile(std::string detailedRtf, std::string summaryRtf,
                            const std::filesystem::path& bank, std::string testSettings, std::string qList,
                            const std::filesystem::path& resultsPath);

// The name a Save Results dialog offers for a finished test: the test's name,
// the candidate's first detail and the finish date ("yyyy-mm-dd"), each where
// there is one, joined by " - ", with what no file name may hold (slashes,
// control characters, characters other desktops refuse) taken out, at most
// 100 bytes of UTF-8 before ".kxr". "results.kxr" when none of them is there.
std::string suggestedResultsFileName(std::string_view testList);

// Written atomically; false (and the old file untouched) on any failure, with
// the reason in error when given.
bool writeResultsFile(const ResultsFile& file, const std::filesystem::path& path,
                      std::string* error = nullptr);
// nullopt when the file cannot be read or holds nothing.
std::optional<ResultsFile> readResultsFile(const std::filesystem::path& path);

// Where the bank of a results file is: bankPathAbs when that file exists, else
// the results file's folder joined with bankPathRel when that exists.
std::optional<std::filesystem::path> locateResultsBank(const ResultsFile& file,
                                                       const std::filesystem::path& resultsPath);

// A path in folder for a new results file: names from drawName (without the
// folder) are drawn until one names no existing file, so nothing is ever
// replaced; nullopt when every attempt was taken.
std::optional<std::filesystem::path> freshResultsPath(const std::filesystem::path& folder,
                                                      const std::function<std::string()>& drawName,
                                                      int attempts = 10000);

// The state the finish scored, as a results file keeps it: its settings and
// answered pages, the bank where it lay, the test finished.
TestState testStateOfResults(const ResultsFile& file);

// Which reports a finished test shows, from its settings: 0 none, 1 summary,
// 2 detailed, 3 both starting on the summary, 4 both starting on the detailed.
int resultsViewFor(std::string_view testSettings);

} // namespace kx
