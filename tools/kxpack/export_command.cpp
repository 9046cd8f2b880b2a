// export: many results files as one gradebook, a CSV table or a JSON array,
// one row per file. A file that cannot be read is named on stderr and makes
// the exit code non-zero; the other rows are still written.
#include "cli.h"
#include "results_json.h"

#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace kxpack {

namespace {

struct Row {
    std::filesystem::path file;
    ScoredResults scored;
};

// The results files named, a folder standing for its ".kxr" files in name order.
std::vector<std::filesystem::path> expandInputs(const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> files;
    for (const auto& input : inputs) {
        std::error_code ec;
        if (!std::filesystem::is_directory(input, ec)) {
            files.push_back(input);
            continue;
        }
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(input, ec)) {
            if (kx::fileKindOf(entry.path()) == 4 && entry.is_regular_file(ec)) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::string csvField(std::string value) {
    const bool quoted = value.find_first_of(",\"\r\n") != std::string::npos;
    std::string out;
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return quoted ? "\"" + out + "\"" : out;
}

// Candidates type their details: a leading "=", "+", "-" or "@" would make a
// spreadsheet run it as a formula, so such texts are kept as text.
std::string csvText(const std::string& cp1252) {
    std::string value = utf8Of(cp1252);
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        value.insert(value.begin(), '\'');
    return csvField(value);
}

std::string mark(int32_t hundredths) {
    return kx::hundredthsToText(hundredths);
}

std::vector<std::string> categoryNames(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    for (const Row& row : rows)
        for (const auto& c : row.scored.result.categories)
            if (!c.name.empty() && std::find(names.begin(), names.end(), c.name) == names.end())
                names.push_back(c.name);
    return names;
}

std::string joinedRules(const std::vector<std::string>& rules) {
    std::string out;
    for (const std::string& rule : rules)
        out += (out.empty() ? "" : "\n") + rule;
    return out;
}

bool writeCsv(const std::vector<Row>& rows, std::ostream& out) {
    const std::vector<std::string> categories = categoryNames(rows);
    std::string line = "file,label1,details1,label2,details2,label3,details3,test,start,end,score,maximum,"
                       "minimum,percentage,items";
    for (const std::string& name : categories)
        line += "," + csvText(name + " score") + "," + csvText(name + " percentage");
    out << line << ",rules\r\n";
    for (const Row& row : rows) {
        const std::string& s = row.scored.testSettings;
        const kx::FinishResult& r = row.scored.result;
        line = csvField(row.file.string());
        for (int n = 1; n <= 3; ++n) {
            line += "," + csvText(kx::getTagValue(s, "userEntryLabel" + std::to_string(n)));
            line += "," + csvText(kx::getTagValue(s, "userDetails" + std::to_string(n)));
        }
        line += "," + csvText(kx::getTagValue(s, "testName"));
        line += "," + csvText(kx::getTagValue(s, "testStartDate"));
        line += "," + csvText(kx::getTagValue(s, "testEndDate"));
        line += "," + mark(r.totals.score) + "," + mark(r.totals.maximum) + "," + mark(r.totals.minimum) +
                "," + mark(r.totals.percentage.value) + "," + std::to_string(r.totals.items);
        for (const std::string& name : categories) {
            const auto found = std::find_if(r.categories.begin(), r.categories.end(),
                                            [&](const kx::CategoryTotals& c) { return c.name == name; });
            if (found == r.categories.end()) {
                line += ",,";
            } else {
                line += "," + mark(found->score) + "," + mark(found->percentage.value);
            }
        }
        line += "," + csvText(joinedRules(r.firedRules));
        out << line << "\r\n";
    }
    return static_cast<bool>(out);
}

bool writeJson(const std::vector<Row>& rows, std::ostream& out) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const Row& row : rows) {
        const std::string& s = row.scored.testSettings;
        nlohmann::ordered_json entry;
        entry["file"] = row.file.string();
        nlohmann::ordered_json details = nlohmann::ordered_json::array();
        for (int n = 1; n <= 3; ++n)
            details.push_back({{"label", utf8Of(kx::getTagValue(s, "userEntryLabel" + std::to_string(n)))},
                               {"value", utf8Of(kx::getTagValue(s, "userDetails" + std::to_string(n)))}});
        entry["details"] = std::move(details);
        entry["test"] = utf8Of(kx::getTagValue(s, "testName"));
        entry["start"] = utf8Of(kx::getTagValue(s, "testStartDate"));
        entry["end"] = utf8Of(kx::getTagValue(s, "testEndDate"));
        const nlohmann::ordered_json figures = markJson(row.scored.result);
        for (const auto& [key, value] : figures.items())
            entry[key] = value;
        all.push_back(std::move(entry));
    }
    out << all.dump(2) << "\n";
    return static_cast<bool>(out);
}

} // namespace

int runExport(bool json, const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    std::vector<Row> rows;
    bool failed = false;
    for (const auto& file : expandInputs(inputs)) {
        std::string error;
        auto scored = scoreResultsFile(file, error);
        if (!scored) {
            fail(error);
            failed = true;
            continue;
        }
        rows.push_back(Row{file, std::move(*scored)});
    }
    std::ostringstream text;
    const bool written = json ? writeJson(rows, text) : writeCsv(rows, text);
    if (!written || !kx::writeFileAtomically(text.str(), out))
        return fail("cannot write \"" + out.string() + "\"");
    return failed ? 1 : 0;
}

} // namespace kxpack
