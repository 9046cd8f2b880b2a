#include "results/resultsfile.h"

#include "kxutils/filters.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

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

bool writeResultsFile(const ResultsFile& file, const std::filesystem::path& path, std::string* error) {
    const WriteResult written = writeKxFile(encodeResultsFile(file), path);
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
    std::error_code error;
    if (!file.bankPathAbs.empty()) {
        const std::filesystem::path absolute(file.bankPathAbs);
        if (std::filesystem::is_regular_file(absolute, error)) return absolute;
    }
    if (!file.bankPathRel.empty()) {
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
        const auto type = std::filesystem::symlink_status(path, error).type();
        if (type == std::filesystem::file_type::not_found) return path;
        if (error) return std::nullopt; // the folder cannot be looked at: no name is known to be free
    }
    return std::nullopt;
}

TestState testStateOfResults(const ResultsFile& file) {
    TestState state;
    state.testList = file.testSettings;
    state.questionFileList = file.qList;
    state.lastQuestion = countedLastQuestion(file.qList);
    state.runState = stateResults;
    state.bankPath = file.bankPathAbs;
    return state;
}

int resultsViewFor(std::string_view testSettings) {
    const int detailed = getTagInt(testSettings, "showResults", 0);
    const int summary = getTagInt(testSettings, "showResultsSummary", 0);
    if (detailed == 0 && summary == 1) return 1;
    if (detailed == 1 && summary == 0) return 2;
    if (detailed == 1 && summary == 1)
        return getTagInt(testSettings, "ResultsSummaryPriority", 0) == 1 ? 3 : 4;
    return 0;
}

} // namespace kx
