#include "results_json.h"

#include "examiner_key.h"

#include "kxutils/cp1252.h"
#include "kxutils/kxfile.h"
#include "results/resultsfile.h"
#include "results/teststate.h"

#include <system_error>

namespace kxpack {

std::string utf8Of(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (const char16_t c : kx::cp1252ToUtf16(cp1252)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<ScoredResults> scoreResultsFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read \"" + path.string() + "\": no such file";
        return std::nullopt;
    }
    const auto file = readResultsForExaminer(path, error);
    if (!file) return std::nullopt;
    if (file->testSettings.empty()) {
        error = "\"" + path.string() + "\" is not a results file: it holds no test settings";
        return std::nullopt;
    }
    // The same state the finish scored: the stored settings and answered pages.
    kx::TestState state;
    state.testList = file->testSettings;
    state.questionFileList = file->qList;
    state.lastQuestion = kx::countedLastQuestion(file->qList);
    state.runState = kx::stateResults;
    state.bankPath = file->bankPathAbs;
    return ScoredResults{file->testSettings, kx::scoreTest(state)};
}

nlohmann::ordered_json markJson(const kx::FinishResult& result) {
    using nlohmann::ordered_json;
    ordered_json out;
    const kx::TestTotals& t = result.totals;
    out["score"] = t.score;
    out["maximum"] = t.maximum;
    out["minimum"] = t.minimum;
    out["percentage"] = t.percentage.value;
    out["items"] = t.items;
    ordered_json questions = ordered_json::array();
    for (const kx::ScoredQuestion& q : result.questions) {
        if (!q.hasItems) continue;
        questions.push_back(ordered_json{{"index", q.index},
                                         {"score", q.score},
                                         {"maximum", q.maximum},
                                         {"minimum", q.minimum},
                                         {"items", q.itemCount()}});
    }
    out["questions"] = std::move(questions);
    ordered_json categories = ordered_json::array();
    for (const kx::CategoryTotals& c : result.categories) {
        if (c.name.empty()) continue;
        categories.push_back(ordered_json{{"name", utf8Of(c.name)},
                                          {"score", c.score},
                                          {"maximum", c.maximum},
                                          {"minimum", c.minimum},
                                          {"items", c.items},
                                          {"percentage", c.percentage.value}});
    }
    out["categories"] = std::move(categories);
    ordered_json rules = ordered_json::array();
    for (const std::string& text : result.firedRules)
        rules.push_back(utf8Of(text));
    out["rules"] = std::move(rules);
    return out;
}

} // namespace kxpack
