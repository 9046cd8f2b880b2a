// mark: a results file scored again from its stored answers and settings.
#include "cli.h"
#include "results_json.h"

#include "kxutils/markup.h"
#include "results/examclock.h"

#include <cstdio>

namespace kxpack {

// Scoring comes first and both forms of output read the same scored value, so JSON and text cannot
// disagree. The JSON keeps marks as integers in hundredths, while the text passes them through
// hundredthsToText. On failure nothing is printed to standard output and the reason goes to fail.
int runMark(const std::filesystem::path& file, bool json) {
    std::string error;
    const auto scored = scoreResultsFile(file, error);
    if (!scored) return fail(error);
    if (json) {
        nlohmann::ordered_json out = markJson(scored->result);
        // Only for a test with a time limit: the shape of the others stays as it was.
        if (auto time = timeJson(scored->testSettings); !time.is_null()) out["time"] = std::move(time);
        // courseJson gives an empty object when nothing happened, so the merge then adds no keys.
        // Its two keys differ from those set by markJson and from "time", so update overwrites
        // none of them.
        const nlohmann::ordered_json course = courseJson(scored->testSettings);
        out.update(course);
        const std::string text = out.dump();
        std::printf("%s\n", text.c_str());
        return 0;
    }
    const kx::TestTotals& t = scored->result.totals;
    std::printf("score: %s\nmaximum: %s\nminimum: %s\npercentage: %s\nitems: %d\n",
                kx::hundredthsToText(t.score).c_str(), kx::hundredthsToText(t.maximum).c_str(),
                kx::hundredthsToText(t.minimum).c_str(), t.percentage.text.c_str(), t.items);
    for (const kx::CategoryTotals& c : scored->result.categories) {
        // Unnamed categories are left out here just as in markJson; change both together.
        if (c.name.empty()) continue;
        std::printf("category %s: %s of %s, %s, %d items\n", utf8Of(c.name).c_str(),
                    kx::hundredthsToText(c.score).c_str(), kx::hundredthsToText(c.maximum).c_str(),
                    c.percentage.text.c_str(), c.items);
    }
    for (const std::string& rule : scored->result.firedRules)
        std::printf("rule: %s\n", utf8Of(rule).c_str());
    // timeJson returns null when the settings hold no allowed time, and indexing by these keys
    // relies on that check.
    if (const auto time = timeJson(scored->testSettings); !time.is_null())
        std::printf("time: %lld of %lld seconds used (limit %lld minutes, extra time %lld %%)%s\n",
                    time["usedSeconds"].get<long long>(), time["allowedSeconds"].get<long long>(),
                    time["limitMinutes"].get<long long>(), time["extraTimePercent"].get<long long>(),
                    time["ranOut"].get<bool>() ? ", ran out" : "");
    // Without entries these loops print nothing, so no heading or count is needed.
    for (const kx::Interruption& one : kx::interruptionsOf(scored->testSettings))
        std::printf("interrupted: %s to %s\n", utf8Of(one.from).c_str(), utf8Of(one.to).c_str());
    for (const kx::FocusLoss& one : kx::focusLossesOf(scored->testSettings))
        std::printf("left the exam window: %s for %lld seconds\n", utf8Of(one.at).c_str(),
                    static_cast<long long>(one.seconds));
    return 0;
}

} // namespace kxpack
