// kxpack import: question files in, a bank (or its readable source folder)
// out, with a report line for everything dropped or approximated.
#pragma once

#include "authoring/pagelayout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::authoring {

// Larger files are refused before they are read.
inline constexpr uintmax_t kLargestQuestionFile = 256ull << 20;

struct ImportRequest {
    std::vector<std::filesystem::path> files;
    LayoutOptions layout;
    std::filesystem::path out;
    bool sourceFolder = false; // out is a source folder for `kxpack bank`, not a bank
};

struct ImportOutcome {
    bool written = false;
    std::vector<std::string> report; // "FILE:LINE: ..." lines
    std::string error;               // why nothing was written
    size_t pages = 0;
    size_t mediaFiles = 0;
};

// Reads every file (in order) and lays the questions out as they are read.
// With a media folder (existing, empty), the media files are written there as
// they are made (the bank keeps their names and sizes); without one, their
// bytes stay in the bank.
LaidOutBank importQuestions(const std::vector<std::filesystem::path>& files, const LayoutOptions& layout,
                            std::vector<Note>& notes, bool& anyRead,
                            const std::filesystem::path& mediaFolder = {});

ImportOutcome importQuestionFiles(const ImportRequest& request);

// Writes a laid-out bank as a source folder (test.txt, questions/, media/);
// the folder must not exist or be empty. Empty string on success.
std::string writeSourceFolder(const LaidOutBank& bank, const std::filesystem::path& folder);

} // namespace kx::authoring
