/*
 * Packs a finished test into one tagged text, writes and reads it through the kx file helpers, and
 * finds its way back from a stored file to the bank and the test state. Saving runs from
 * makeResultsFile through encodeResultsFile to writeResultsFile; opening runs from readResultsFile
 * to locateResultsBank and testStateOfResults. Encoding and decoding must use the same tag names,
 * since a renamed tag would read back as empty. The functions share no state and pass everything
 * through ResultsFile.
 */
#include "results/resultsfile.h"

#include "kxutils/filters.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

#include <algorithm>
#include <system_error>

namespace kx {

namespace {

void appendEntry(std::string& out, std::string_view name, std::string_view value) {
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += '>';
}

} // namespace

std::string encodeResultsFile(const ResultsFile& file) {
    std::string out;
    out.reserve(file.detailedRtf.size() + file.summaryRtf.size() + file.testSettings.size() +
                file.qList.size() + file.bankPathAbs.size() + file.bankPathRel.size() + 160);
    appendEntry(out, "resultsRTF", file.detailedRtf);
    appendEntry(out, "resultsSummaryRTF", file.summaryRtf);
    appendEntry(out, "bankPathAbs", file.bankPathAbs);
    appendEntry(out, "bankPathRel", file.bankPathRel);
    appendEntry(out, "testSettings", file.testSettings);
    appendEntry(out, "qList", file.qList);
    return out;
}

ResultsFile decodeResultsFile(std::string_view text) {
    ResultsFile file;
    file.detailedRtf = getTagValue(text, "resultsRTF");
    file.summaryRtf = getTagValue(text, "resultsSummaryRTF");
    file.bankPathAbs = getTagValue(text, "bankPathAbs");
    file.bankPathRel = getTagValue(text, "bankPathRel");
    file.testSettings = getTagValue(text, "testSettings");
    file.qList = getTagValue(text, "qList");
    return file;
}

// The relative path is measured from the absolute folder of resultsPath, so a bare file name works
// too. An empty bank leaves both bank paths empty. The texts are moved in, not copied.
ResultsFile makeResultsFile(std::string detailedRtf, std::string summaryRtf,
                            const std::filesystem::path& bank, std::string testSettings, std::string qList,
                            const std::filesystem::path& resultsPath) {
    ResultsFile file;
    file.detailedRtf = std::move(detailedRtf);
    file.summaryRtf = std::move(summaryRtf);
    file.bankPathAbs = bank.string();
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(resultsPath, ignored).parent_path();
    file.bankPathRel = bank.empty() ? std::string() : relativeBankPath(folder.string(), bank.string());
    file.testSettings = std::move(testSettings);
    file.qList = std::move(qList);
    return file;
}

namespace {

// One part of a file name: anything unsafe becomes a blank, blanks run into
// one, and blanks and dots at either end go (a leading dot hides the file).
std::string cleanNamePart(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters in the test below.
        const auto c = static_cast<unsigned char>(ch);
        const bool unsafe =
            c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
        const char kept = unsafe || c == ' ' || c == '\t' ? ' ' : ch;
        // Skipping a blank at the start or after another blank does the merging: " Unit: 1/2. "
        // becomes "Unit 1 2. " here and "Unit 1 2" after the trimming.
        if (kept == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += kept;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    size_t start = 0;
    while (start < out.size() && (out[start] == ' ' || out[start] == '.'))
        ++start;
    return out.substr(start);
}

// text cut to at most size bytes, never inside a UTF-8 character.
std::string cutUtf8(std::string text, size_t size) {
    if (text.size() <= size) return text;
    size_t end = size;
    // text[end] is the first byte to be dropped. While it is a continuation byte, the cut would
    // split a character, so it moves back: "a" plus a two-byte character cut to 2 bytes leaves
    // just "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

std::string suggestedResultsFileName(std::string_view testList) {
    constexpr size_t kLongestStem = 100;
    std::string stem;
    // Empty parts are passed over, so no " - " stands without a part on both sides.
    const auto add = [&stem](const std::string& part) {
        if (part.empty()) return;
        if (!stem.empty()) stem += " - ";
        stem += part;
    };
    // "0" is how a bank says it has no test name.
    if (const std::string name = getTagValue(testList, "testName"); name != "0") add(cleanNamePart(name));
    if (getTagInt(testList, "shouldUserEnterDetails", 0) != 0)
        add(cleanNamePart(getTagValue(testList, "userDetails1")));
    // The first eight characters must be digits, split 4-2-2; whatever follows them, such as a
    // time, is ignored. Otherwise the date is left out.
    const std::string end = getTagValue(testList, "testEndDate");
    if (end.size() >= 8 &&
        std::all_of(end.begin(), end.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        add(end.substr(0, 4) + "-" + end.substr(4, 2) + "-" + end.substr(6, 2));
    // The cut can leave a blank or a dot at the end, hence the second cleaning. Cleaning never
    // lengthens a text, so the limit still holds.
    stem = cleanNamePart(cutUtf8(stem, kLongestStem));
    return (stem.empty() ? std::string("results") : stem) + ".kxr";
}

bool writeResultsFile(const ResultsFile& file, const std::filesystem::path& path, std::string* error) {
    const WriteResult written = writeKxFile(encodeResultsFile(file), path);
    // error is written on failure alone; after a success it keeps what the caller had in it.
    if (!written && error) *error = written.reason();
    return written;
}

std::optional<ResultsFile> readResultsFile(const std::filesystem::path& path) {
    const std::string text = readKxFile(path);
    if (text.empty()) return std::nullopt;
    return decodeResultsFile(text);
}

std::optional<std::filesystem::path> locateResultsBank(const ResultsFile& file,
                                                       const std::filesystem::path& resultsPath) {
    // With an error code given, a path that cannot be checked counts as not there instead of
    // throwing.
    std::error_code error;
    if (!file.bankPathAbs.empty()) {
        const std::filesystem::path absolute(file.bankPathAbs);
        if (std::filesystem::is_regular_file(absolute, error)) return absolute;
    }
    if (!file.bankPathRel.empty()) {
        // The ".." steps are folded by text alone: folder "/a/results" with "../banks/x" gives
        // "/a/banks/x".
        const std::filesystem::path relative =
            (std::filesystem::absolute(resultsPath, error).parent_path() / file.bankPathRel)
                .lexically_normal();
        if (std::filesystem::is_regular_file(relative, error)) return relative;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> freshResultsPath(const std::filesystem::path& folder,
                                                      const std::function<std::string()>& drawName,
                                                      int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::filesystem::path path = folder / drawName();
        std::error_code error;
        // The link itself is looked at, not its target, so a link that points nowhere still counts
        // as a taken name.
        const auto type = std::filesystem::symlink_status(path, error).type();
        // This test must come before the one for error, because a missing path may set the error
        // code as well.
        if (type == std::filesystem::file_type::not_found) return path;
        if (error) return std::nullopt; // the folder cannot be looked at: no name is known to be free
    }
    return std::nullopt;
}

TestState testStateOfResults(const ResultsFile& file) {
    TestState state;
    state.testList = file.testSettings;
    state.questionFileList = file.qList;
    // The last question is worked out from the question list, as the file has no entry for it.
    state.lastQuestion = countedLastQuestion(file.qList);
    state.runState = stateResults;
    // The stored absolute path is taken as it stands, without the search locateResultsBank does.
    state.bankPath = file.bankPathAbs;
    return state;
}

int resultsViewFor(std::string_view testSettings) {
    const int detailed = getTagInt(testSettings, "showResults", 0);
    const int summary = getTagInt(testSettings, "showResultsSummary", 0);
    // The flags are compared with exactly 0 and 1, so any other value in either one, such as 2
    // with 1, ends at 0.
    if (detailed == 0 && summary == 1) return 1;
    if (detailed == 1 && summary == 0) return 2;
    if (detailed == 1 && summary == 1)
        return getTagInt(testSettings, "ResultsSummaryPriority", 0) == 1 ? 3 : 4;
    return 0;
}

} // namespace kx
