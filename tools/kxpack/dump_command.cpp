// dump: a bank, results file or language file as plain text on stdout.
#include "cli.h"
#include "examiner_key.h"

#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "bank/fileheader.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "seal/sealedbank.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kxpack {

namespace {

// The length comes from the view, so a value holding a NUL byte or a "%" goes out unchanged.
void put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void putLine(const std::string& text) {
    put(text);
    put("\n");
}

// The value goes out as it is, with a line end added only where it lacks one: "abc" gets one, a
// value already ending in one does not, and an empty value leaves just its title line. The next
// title therefore starts on a line of its own.
void putSection(const std::string& title, std::string_view value) {
    putLine("== " + title);
    put(value);
    if (!value.empty() && value.back() != '\n') put("\n");
}

void dumpPages(const std::string& listName, const std::string& list) {
    // One pass over the list, not one search from its start per page.
    const auto pages = kx::pageValues(list);
    putLine("== " + listName + ": " + std::to_string(pages.size()) + " pages");
    for (size_t n = 0; n < pages.size(); ++n)
        putSection(kx::pageEntryName(static_cast<int>(n)), pages[n]);
}

// Offsets of a crafted header can be anything: sums and differences that do
// not fit are shown as such instead of wrapping.
std::string checkedText(std::optional<int64_t> value) {
    return value ? std::to_string(*value) : std::string("(out of range)");
}
// The builtin reports whether the sum fits, where a plain signed overflow would be undefined
// behaviour: 1000 + 250 gives 1250, INT64_MAX + 1 gives nullopt.
std::optional<int64_t> checkedSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}
// Two values that each fit can still have a difference that does not: 0 - INT64_MIN is one more
// than INT64_MAX.
std::optional<int64_t> checkedDifference(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return std::nullopt;
    return difference;
}

int dumpBank(const std::filesystem::path& path) {
    // Needed first: readBankLists takes it, and the start and end of each entry below are added to
    // it to get positions in the file.
    const auto length = kx::readBankTextLength(path);
    if (!length)
        return fail("\"" + path.string() + "\" is not a bank: its length field does not read as a number");
    const auto lists = kx::readBankLists(path, *length);
    if (!lists) return fail("cannot read \"" + path.string() + "\"");
    std::error_code ec;
    const auto fileSize = static_cast<int64_t>(std::filesystem::file_size(path, ec));
    putLine("bank: " + path.string());
    putLine("file size: " + std::to_string(fileSize));
    putLine("text block length: " + std::to_string(*length));
    if (lists->fileHeader.size() <= 4)
        putLine("(the file header is 4 characters or fewer: the player refuses this bank)");

    const auto files = kx::parseFileHeader(lists->fileHeader);
    putLine("== fileHeader: " + std::to_string(files.size()) + " entries");
    for (size_t c = 0; c < files.size(); ++c) {
        // With a text block length of 1000, an entry with offsets 0,250 has size 250 and runs from
        // byte 1000 to byte 1250. In a file of 1200 bytes it is marked truncated, in one of 1250
        // bytes it is not.
        const auto& file = files[c];
        const auto size = checkedDifference(file.end, file.start);
        const auto start = checkedSum(*length, file.start);
        const auto end = checkedSum(*length, file.end);
        std::string line = "[" + std::to_string(c) + "] " + file.name + "  " + std::to_string(file.start) +
                           "," + std::to_string(file.end) + "  size " + checkedText(size) + "  copy " +
                           kx::copyName(static_cast<int>(c), file.name);
        // The range test has to come first, since the tests after it dereference these values.
        // Only the first reason that applies is shown. An entry that ends before it starts has a
        // negative size and so falls under "shorter than 10 bytes".
        if (!start || !end || !size)
            line += "  (skipped: offsets out of range)";
        else if (*start < 500)
            line += "  (skipped: starts before byte 500)";
        else if (*size < 10)
            line += "  (skipped: shorter than 10 bytes)";
        else if (*end > fileSize)
            line += "  (truncated: the file ends first)";
        putLine(line);
    }
    putSection("testList", lists->testList);
    dumpPages("questionFileList", lists->questionFileList);
    dumpPages("preTestFileList", lists->preTestFileList);
    return 0;
}

// Expects plain tagged text, either descrambled by decodeKxBytes or written anew by
// encodeResultsFile, so scrambled and sealed results print in the same layout.
int dumpResults(const std::string& text) {
    for (const auto* name : {"bankPathAbs", "bankPathRel", "testSettings", "resultsRTF", "resultsSummaryRTF"})
        putSection(name, kx::getTagValue(text, name));
    dumpPages("qList", kx::getTagValue(text, "qList"));
    return 0;
}

} // namespace

int runDump(const std::filesystem::path& file) {
    const int kind = kx::fileKindOf(file);
    if (kind != 3 && kind != 4 && kind != 5)
        return fail("cannot tell what \"" + file.string() + "\" is: dump reads .kxb, .kxr and .kxc files");
    // Has to come before dumpBank, which reads the length and the lists straight from the file and
    // takes no password.
    if (kind == 3 && kx::seal::isSealedBankFile(file))
        return fail("\"" + file.string() +
                    "\" is a sealed bank: nothing in it can be shown without its password "
                    "(kxpack unseal)");
    // dumpBank works from the path, so a bank returns here before the whole-file read below.
    if (kind == 3) return dumpBank(file);
    auto bytes = readWholeFile(file);
    if (!bytes) return fail("cannot read \"" + file.string() + "\"");
    // The bytes only serve to recognise a sealed file; readResultsForExaminer goes back to the
    // path with the key from --key. The size test and the decoding below are for scrambled files,
    // so this branch must leave before them.
    if (kind == 4 && kx::seal::looksSealedResults(*bytes)) {
        std::string error;
        const auto results = readResultsForExaminer(file, error);
        if (!results) return fail(error);
        return dumpResults(kx::encodeResultsFile(*results));
    }
    if (bytes->size() < 317) return fail("\"" + file.string() + "\" is too short to be a scrambled file");
    const std::string text = kx::decodeKxBytes(*bytes, kind);
    if (kind == 4) return dumpResults(text);
    // Only kind 5 is left here: its text is printed whole, without section titles or an added line
    // end.
    put(text);
    return 0;
}

} // namespace kxpack
