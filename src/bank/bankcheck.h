// The checks of `kxpack check` (and of `kxpack bank` before it writes): what
// the player would silently drop, misread or never find in a bank's pages,
// with the file and line of each. Errors are faults a candidate would meet
// (a button that vanishes, a picture that never shows); warnings are what an
// author most likely did not mean.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct CheckFinding {
    std::string file;
    int line = 0;
    bool error = false;
    std::string what;
};

struct CheckText {
    std::string file;  // as reported
    std::string text;  // Windows-1252; lines as in the file (comments blanked)
    int firstLine = 1; // the line the text starts on
};

struct CheckMedia {
    std::string name;
    std::string firstBytes; // up to 5
};

struct CheckInput {
    CheckText test;
    std::vector<CheckText> questions;
    std::vector<CheckText> preTest;
    std::vector<CheckMedia> media;
};

std::vector<CheckFinding> checkBank(const CheckInput& input);

// A source folder as `kxpack bank` reads it; nullopt-like: a finding with
// line 0 when the folder cannot be read at all.
std::vector<CheckFinding> checkSourceFolder(const std::filesystem::path& folder);
// A built bank: pages are named "BANK:questionFileN" with lines inside the page.
std::vector<CheckFinding> checkBankFile(const std::filesystem::path& bank);

// "FILE:LINE: error: what" or "... warning: ...".
std::string formatFinding(const CheckFinding& finding);

} // namespace kx
