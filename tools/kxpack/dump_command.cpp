// dump: a bank, results file or language file as plain text on stdout.
#include "cli.h"

#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "bank/fileheader.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

#include <cstdio>
#include <string>

namespace kxpack {

namespace {

void put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void putLine(const std::string& text) {
    put(text);
    put("\n");
}

void putSection(const std::string& title, std::string_view value) {
    putLine("== " + title);
    put(value);
    if (!value.empty() && value.back() != '\n') put("\n");
}

void dumpPages(const std::string& listName, const std::string& list) {
    const int pages = kx::countPages(list);
    putLine("== " + listName + ": " + std::to_string(pages) + " pages");
    for (int n = 0; n < pages; ++n)
        putSection(kx::pageEntryName(n), kx::getTagValue(list, kx::pageEntryName(n)));
}

int dumpBank(const std::filesystem::path& path) {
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
        const auto& file = files[c];
        std::string line = "[" + std::to_string(c) + "] " + file.name + "  " + std::to_string(file.start) +
                           "," + std::to_string(file.end) + "  size " +
                           std::to_string(file.end - file.start) + "  copy " +
                           kx::copyName(static_cast<int>(c), file.name);
        const int64_t start = *length + file.start;
        if (start < 500)
            line += "  (skipped: starts before byte 500)";
        else if (file.end - file.start < 10)
            line += "  (skipped: shorter than 10 bytes)";
        else if (*length + file.end > fileSize)
            line += "  (truncated: the file ends first)";
        putLine(line);
    }
    putSection("testList", lists->testList);
    dumpPages("questionFileList", lists->questionFileList);
    dumpPages("preTestFileList", lists->preTestFileList);
    return 0;
}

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
    if (kind == 3) return dumpBank(file);
    const auto bytes = readWholeFile(file);
    if (!bytes) return fail("cannot read \"" + file.string() + "\"");
    if (bytes->size() < 317) return fail("\"" + file.string() + "\" is too short to be a scrambled file");
    const std::string text = kx::decodeKxBytes(*bytes, kind);
    if (kind == 4) return dumpResults(text);
    put(text);
    return 0;
}

} // namespace kxpack
