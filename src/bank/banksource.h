// The readable source of a bank, as kept in a folder and written by hand:
//   test.txt            the test settings
//   pretest/*.txt       pre-test pages, in file-name order (optional)
//   questions/*.txt     question pages, in file-name order
//   media/*             pictures, sounds and movies, named by the pages
// Lines of the text files that start with "#" are comments; "##" at the start
// of a line stands for a single "#". Texts that are valid UTF-8 are converted
// to Windows-1252, the banks' character set; others are taken as they are.
#pragma once

#include "bank/bankwriter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

std::string dropCommentLines(std::string_view text);

// Windows-1252 form of a source text (see above).
std::string sourceTextToCp1252(std::string_view bytes);

struct BankSource {
    std::optional<BankContent> content;
    std::string error; // one line, set when content is empty
};

BankSource readBankSource(const std::filesystem::path& folder);

} // namespace kx
