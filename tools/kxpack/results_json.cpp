/*
 * Reads a results file, scores its stored answers again and turns the figures into JSON.
 * scoreResultsFile rebuilds the test state, scores it and hands back the raw settings text beside
 * the result, because timeJson and courseJson take their figures from that text and not from the
 * scoring. markJson needs only the result. The JSON builders share no state and can be called in
 * any order, and texts pass through utf8Of on their way into the JSON.
 */
#include "results_json.h"

#include "results/examclock.h"

#include <cstdlib>

#include "examiner_key.h"

#include "kxutils/cp1252.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "results/teststate.h"

#include <system_error>

namespace kxpack {

std::string utf8Of(std::string_view cp1252) {
    return kx::cp1252ToUtf8(cp1252);
}

std::optional<ScoredResults> scoreResultsFile(const std::filesystem::path& path, std::string& error) {
    // The error_code overload reports trouble through its return value instead of throwing, so a
    // folder or an unreachable path ends in the same message.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read \"" + path.string() + "\": no such file";
        return std::nullopt;
    }
    // The reader fills error itself, so it is passed on unchanged.
    const auto file = readResultsForExaminer(path, error);
    if (!file) return std::nullopt;
    // A file can be read and still carry no settings; without them there is nothing to score by,
    // so this gets its own message.
    if (file->testSettings.empty()) {
        error = "\"" + path.string() + "\" is not a results file: it holds no test settings";
        return std::nullopt;
    }
    // The same state the finish scored: the stored settings and answered pages.
    const kx::TestState state = kx::testStateOfResults(*file);
    // The values follow the field order of ScoredResults: settings, result, bank path.
    return ScoredResults{file->testSettings, kx::scoreTest(state), state.bankPath};
}

nlohmann::ordered_json markJson(const kx::FinishResult& result) {
    using nlohmann::ordered_json;
    ordered_json out;
    const kx::TestTotals& t = result.totals;
    // Marks stay whole numbers, so 7.5 marks go out as 750 and 66.67 percent as 6667, with no
    // rounding in the JSON.
    out["score"] = t.score;
    out["maximum"] = t.maximum;
    out["minimum"] = t.minimum;
    out["percentage"] = t.percentage.value;
    out["items"] = t.items;
    ordered_json questions = ordered_json::array();
    for (const kx::ScoredQuestion& q : result.questions) {
        // Questions without items are skipped, so the array can be shorter than the test. Readers
        // must go by "index", not by the position in the array.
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

nlohmann::ordered_json timeJson(const std::string& testSettings) {
    const auto number = [&testSettings](const char* name) {
        // strtoll gives 0 for a missing or non-numeric tag and stops at the first character that
        // is no digit, so "90x" reads as 90.
        return std::strtoll(kx::getTagValue(testSettings, name).c_str(), nullptr, 10);
    };
    // This one tag decides whether there was a limit. A stored "0" still yields an object; only an
    // absent or empty value yields null.
    if (kx::getTagValue(testSettings, "timeAllowedSeconds").empty()) return nullptr;
    return nlohmann::ordered_json{{"limitMinutes", number("timeLimitMinutes")},
                                  {"extraTimePercent", number("extraTimePercent")},
                                  {"allowedSeconds", number("timeAllowedSeconds")},
                                  {"usedSeconds", number("timeUsedSeconds")},
                                  {"ranOut", kx::getTagValue(testSettings, "timeRanOut") == "1"}};
}

nlohmann::ordered_json courseJson(const std::string& testSettings) {
    // It starts as an object because a default value would be null, and the caller's update throws
    // when given anything but an object.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const auto interruptions = kx::interruptionsOf(testSettings);
    if (!interruptions.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const kx::Interruption& one : interruptions)
            list.push_back({{"from", utf8Of(one.from)}, {"to", utf8Of(one.to)}});
        out["interruptions"] = std::move(list);
    }
    const auto losses = kx::focusLossesOf(testSettings);
    if (!losses.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const kx::FocusLoss& one : losses)
            list.push_back({{"at", utf8Of(one.at)}, {"seconds", one.seconds}});
        out["focusLosses"] = std::move(list);
    }
    return out;
}

} // namespace kxpack
