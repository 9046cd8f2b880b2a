/*
 * Reads the text part at the start of a bank file and splits it into its lists and pages. The
 * order is fixed: the prefix yields the text length, that length says how much to read for
 * bankListsFromBlock, and pageValues then cuts a page list into pages. The reading functions exist
 * for a path and for a BankBytes source, and both end in the same decoding functions. Failures to
 * read come back as nullopt.
 */
#include "bank/bankfile.h"

#include "bank/bankbytes.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "kxutils/scramble.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace kx {

namespace {

// Used for both the prefix and the whole block, which are decoded under the same kind.
inline constexpr int kBankKind = 3;

// Up to maxBytes from the file's start; nullopt when it cannot be read.
std::optional<std::string> readHead(const std::filesystem::path& path, int64_t maxBytes) {
    // The overloads with an error code report failure through ec instead of throwing, so an absent
    // path or a directory ends as nullopt.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Clamped to the file so a hostile length never sizes the buffer.
    const auto wanted = static_cast<int64_t>(
        std::min<uintmax_t>(size, static_cast<uintmax_t>(std::max<int64_t>(maxBytes, 0))));
    std::string bytes(static_cast<size_t>(wanted), '\0');
    in.read(bytes.data(), wanted);
    // The file may have become shorter since its size was taken; the bytes that did arrive are
    // kept, and only a bad stream counts as failure.
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<int64_t> bankTextLengthFromPrefix(std::string_view prefix) {
    prefix = prefix.substr(0, static_cast<size_t>(kBankPrefixLength));
    const std::string plain = unscrambleText(prefix, kBankKind);
    const auto length = strToInt64(std::string_view(plain).substr(0, kBankLengthField));
    // Lengths outside 1 to kMaxBankTextLength are refused here, before a caller uses the value to
    // read the block or to find the media behind it.
    if (!length || *length < 1 || *length > kMaxBankTextLength) return std::nullopt;
    return length;
}

BankLists bankListsFromBlock(std::string_view block) {
    const std::string plain = decodeKxBytes(block, kBankKind);
    return BankLists{getTagValue(plain, "fileHeader"), getTagValue(plain, "testList"),
                     getTagValue(plain, "questionFileList"), getTagValue(plain, "preTestFileList")};
}

std::optional<int64_t> readBankTextLength(const std::filesystem::path& bankPath) {
    const auto prefix = readHead(bankPath, kBankPrefixLength);
    if (!prefix) return std::nullopt;
    return bankTextLengthFromPrefix(*prefix);
}

std::optional<BankLists> readBankLists(const std::filesystem::path& bankPath, int64_t textLength) {
    const auto block = readHead(bankPath, textLength);
    if (!block) return std::nullopt;
    return bankListsFromBlock(*block);
}

std::optional<int64_t> readBankTextLength(BankBytes& bank) {
    const auto prefix = bank.head(kBankPrefixLength);
    if (!prefix) return std::nullopt;
    return bankTextLengthFromPrefix(*prefix);
}

std::optional<BankLists> readBankLists(BankBytes& bank, int64_t textLength) {
    const auto block = bank.head(textLength);
    if (!block) return std::nullopt;
    return bankListsFromBlock(*block);
}

std::string pageEntryName(int n) {
    return "questionFile" + std::to_string(n);
}

// Follows the stopping rules of pageValues, so pages behind a gap in the numbering are not
// counted.
int countPages(std::string_view list) {
    return static_cast<int>(pageValues(list).size());
}

std::vector<std::string_view> pageValues(std::string_view list) {
    constexpr std::string_view kBase = "questionFile";
    constexpr size_t kNone = std::string_view::npos;
    // First "<questionFileN>" (where its value starts) and first "</questionFileN>"
    // of every N, wherever they stand: what a search from the start finds.
    std::vector<size_t> valueStart(kMaxPages, kNone), closeAt(kMaxPages, kNone);
    // One pass over the list notes the positions for all pages, instead of searching from the
    // start for each number. The views returned at the end point into list, which must outlive
    // them.
    for (size_t at = list.find('<'); at != kNone; at = list.find('<', at + 1)) {
        size_t p = at + 1;
        const bool closing = p < list.size() && list[p] == '/';
        if (closing) ++p;
        if (list.substr(p, kBase.size()) != kBase) continue;
        p += kBase.size();
        const size_t digits = p;
        while (p < list.size() && list[p] >= '0' && list[p] <= '9')
            ++p;
        // At most three digits are accepted, so the number built below cannot overflow.
        // "questionFile0" is valid, "questionFile07" is not.
        const size_t count = p - digits;
        // Only the decimal form of N, as pageEntryName writes it, names page N.
        if (count == 0 || count > 3 || (count > 1 && list[digits] == '0') || p >= list.size() ||
            list[p] != '>')
            continue;
        int n = 0;
        for (size_t k = digits; k < p; ++k)
            n = n * 10 + (list[k] - '0');
        if (n >= kMaxPages) continue;
        auto& slot = closing ? closeAt[static_cast<size_t>(n)] : valueStart[static_cast<size_t>(n)];
        // Only the first occurrence is kept. An opening tag stores the offset behind its ">", a
        // closing tag that of its "<", so the two enclose the value exactly.
        if (slot == kNone) slot = closing ? at : p + 1;
    }
    std::vector<std::string_view> pages;
    for (size_t n = 0; n < static_cast<size_t>(kMaxPages); ++n) {
        // The first page that is absent or closed before it opens ends the list: with pages 0, 1
        // and 3 present, two are returned.
        if (valueStart[n] == kNone || closeAt[n] == kNone || closeAt[n] < valueStart[n]) break;
        const std::string_view value = list.substr(valueStart[n], closeAt[n] - valueStart[n]);
        // A value of 10 characters or fewer also ends the list, even if longer pages follow.
        if (value.size() <= 10) break;
        pages.push_back(value);
    }
    return pages;
}

} // namespace kx
