// Reading a bank: the length of its scrambled text block (learnt from the
// first 500 bytes) and the four lists inside that block. The embedded media
// that follow the block are left to extraction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The prefix a reader unscrambles to learn the block length.
inline constexpr int64_t kBankPrefixLength = 500;
// Characters of the plain block that state the block length.
inline constexpr size_t kBankLengthField = 20;

struct BankLists {
    std::string fileHeader;
    std::string testList;
    std::string questionFileList;
    std::string preTestFileList;
};

// No real bank's text block (its lists and pages) comes near this; a larger
// length is not read into memory but refused as not a bank.
inline constexpr int64_t kMaxBankTextLength = int64_t(256) << 20;

// Block length stated by a bank's first bytes (up to 500; fewer when the file is
// shorter). nullopt unless the first 20 plain characters convert to 1 to
// kMaxBankTextLength.
std::optional<int64_t> bankTextLengthFromPrefix(std::string_view prefix);

// The four lists of the text block (the bank's first N bytes, fewer when the
// file is shorter). Nonsense yields empty lists.
BankLists bankListsFromBlock(std::string_view block);

// Path-taking wrappers: they only read bytes. readBankTextLength is nullopt
// also when the file cannot be read; readBankLists never reads past the file's
// end, whatever length it is given.
std::optional<int64_t> readBankTextLength(const std::filesystem::path& bankPath);
std::optional<BankLists> readBankLists(const std::filesystem::path& bankPath, int64_t textLength);
// The same from any source of bank bytes (an unsealed file, a sealed bank).
class BankBytes;
std::optional<int64_t> readBankTextLength(BankBytes& bank);
std::optional<BankLists> readBankLists(BankBytes& bank, int64_t textLength);

// Pages of a page list: entries "questionFile" + n, n = 0..499, up to the first
// whose value is 10 characters or fewer (a missing entry reads as empty).
inline constexpr int kMaxPages = 500;
std::string pageEntryName(int n);
int countPages(std::string_view list);
// Those pages' values, each exactly as getTagValue reads it, found in one pass
// over the list instead of one search from the start per page.
std::vector<std::string_view> pageValues(std::string_view list);

} // namespace kx
