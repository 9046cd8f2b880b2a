// Writing a bank: the scrambled text block (its own length in the first 20
// plain characters, then the four lists) followed by the raw media files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct BankMedia {
    std::string name;             // as the pages name it: a plain file name
    std::filesystem::path source; // where its bytes are read from
};

struct BankContent {
    std::string testList;
    std::vector<std::string> questionPages;
    std::vector<std::string> preTestPages;
    std::vector<BankMedia> media;
};

struct BankWriteResult {
    bool ok = false;
    std::string error;      // one line, set when !ok
    int64_t textLength = 0; // N, the byte length of the scrambled block
};

// Pages as a page list: "<questionFile0>page</questionFile0>" and so on, one a line.
std::string makePageList(const std::vector<std::string>& pages);

// Why a media name cannot be used (empty when it can): it must be a plain file
// name, and nothing the header walk or the markup would misread.
std::string mediaNameProblem(std::string_view name);

// Checks the texts and names; the first problem found, or empty.
std::string bankContentProblem(const BankContent& content);

// Builds the bank at out, atomically: on failure nothing is left at out (an
// existing file stays as it was). Media shorter than 10 bytes are refused,
// since readers skip them.
BankWriteResult writeBank(const BankContent& content, const std::filesystem::path& out);

} // namespace kx
