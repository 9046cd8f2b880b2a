// export: many results files as one gradebook, a CSV table, a JSON array or
// the CSV that Moodle's grade import reads, one row per file. A file that
// cannot be read is named on stderr and makes the exit code non-zero; the
// other rows are still written.
//
// A year group is thousands of files: they are read and scored a batch at a
// time on every core, and each batch is written out (or, for the CSV's
// category columns, which only the last file may complete, cut down to its
// row's text) before the next is read, so memory does not grow with the
// number of files beyond one short line each.
#include "cli.h"
#include "results_json.h"

#include "results/examclock.h"

#include "bank/datestamps.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace kxpack {

namespace {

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

std::string joinedRules(const std::vector<std::string>& rules) {
    std::string out;
    for (const std::string& rule : rules)
        out += (out.empty() ? "" : "\n") + rule;
    return out;
}

std::string isoOf(const std::string& stamp) {
    return kx::isoDateStamp(stamp).value_or(std::string());
}

enum class Format { Csv, Json, Moodle };

struct MoodleOptions {
    int identity = 1;       // which of userDetails1..3 names the candidate
    bool percentage = true; // the grade: the percentage, else the score
};

// One file's row, cut down to text as soon as it is scored.
struct Row {
    bool ok = false;
    std::string error;
    std::string text; // JSON entry or Moodle line; the CSV's columns before the categories
    std::vector<std::pair<std::string, std::string>> categories; // CSV: name and its two columns
    std::string tail;                                            // CSV: the columns after the categories
    std::string identityLabel, testName;                         // Moodle: for the header
};

Row csvRow(const std::filesystem::path& file, const ScoredResults& scored) {
    Row row;
    const std::string& s = scored.testSettings;
    const kx::FinishResult& r = scored.result;
    std::string line = csvField(file.string());
    for (int n = 1; n <= 3; ++n) {
        line += "," + csvText(kx::getTagValue(s, "userEntryLabel" + std::to_string(n)));
        line += "," + csvText(kx::getTagValue(s, "userDetails" + std::to_string(n)));
    }
    const std::string start = kx::getTagValue(s, "testStartDate");
    const std::string end = kx::getTagValue(s, "testEndDate");
    line += "," + csvText(kx::getTagValue(s, "testName"));
    line += "," + csvText(start);
    line += "," + csvText(end);
    line += "," + mark(r.totals.score) + "," + mark(r.totals.maximum) + "," + mark(r.totals.minimum) + "," +
            mark(r.totals.percentage.value) + "," + std::to_string(r.totals.items);
    row.text = std::move(line);
    for (const kx::CategoryTotals& c : r.categories) {
        if (c.name.empty()) continue;
        if (std::any_of(row.categories.begin(), row.categories.end(),
                        [&](const auto& known) { return known.first == c.name; }))
            continue; // the first slot of a name counts, as the header has it once
        row.categories.emplace_back(c.name, mark(c.score) + "," + mark(c.percentage.value));
    }
    row.tail = csvText(joinedRules(r.firedRules)) + "," + isoOf(start) + "," + isoOf(end);
    // The exam's course, after the columns that were there before: empty where
    // the test had no time limit; counts and the seconds away otherwise.
    const auto figure = [&s](const char* name) { return csvText(kx::getTagValue(s, name)); };
    const bool limited = !kx::getTagValue(s, "timeAllowedSeconds").empty();
    row.tail += "," + (limited ? figure("timeLimitMinutes") : std::string()) + "," +
                (limited ? figure("extraTimePercent") : std::string()) + "," +
                (limited ? figure("timeUsedSeconds") : std::string()) + "," +
                (limited ? std::string(kx::getTagValue(s, "timeRanOut") == "1" ? "1" : "0") : std::string());
    const auto losses = kx::focusLossesOf(s);
    int64_t away = 0;
    for (const kx::FocusLoss& one : losses)
        away += one.seconds;
    row.tail += "," + std::to_string(kx::interruptionsOf(s).size()) + "," + std::to_string(losses.size()) +
                "," + std::to_string(away);
    return row;
}

std::string indented(const std::string& text, std::string_view by) {
    std::string out(by);
    for (const char c : text) {
        out += c;
        if (c == '\n') out += by;
    }
    return out;
}

Row jsonRow(const std::filesystem::path& file, const ScoredResults& scored) {
    const std::string& s = scored.testSettings;
    nlohmann::ordered_json entry;
    entry["file"] = file.string();
    nlohmann::ordered_json details = nlohmann::ordered_json::array();
    for (int n = 1; n <= 3; ++n)
        details.push_back({{"label", utf8Of(kx::getTagValue(s, "userEntryLabel" + std::to_string(n)))},
                           {"value", utf8Of(kx::getTagValue(s, "userDetails" + std::to_string(n)))}});
    entry["details"] = std::move(details);
    entry["test"] = utf8Of(kx::getTagValue(s, "testName"));
    entry["start"] = utf8Of(kx::getTagValue(s, "testStartDate"));
    entry["end"] = utf8Of(kx::getTagValue(s, "testEndDate"));
    const nlohmann::ordered_json figures = markJson(scored.result);
    for (const auto& [key, value] : figures.items())
        entry[key] = value;
    entry["started"] = isoOf(kx::getTagValue(s, "testStartDate"));
    entry["ended"] = isoOf(kx::getTagValue(s, "testEndDate"));
    // As kxpack mark gives them: only where there is something to say.
    if (auto time = timeJson(s); !time.is_null()) entry["time"] = std::move(time);
    const nlohmann::ordered_json course = courseJson(s);
    entry.update(course);
    Row row;
    // As the whole array dumped with an indent of 2 would show it.
    row.text = indented(entry.dump(2), "  ");
    return row;
}

Row moodleRow(const std::filesystem::path& file, const ScoredResults& scored, const MoodleOptions& options) {
    const std::string& s = scored.testSettings;
    Row row;
    const std::string identity = kx::getTagValue(s, "userDetails" + std::to_string(options.identity));
    if (identity.empty()) {
        row.error = "\"" + file.string() + "\" has no details " + std::to_string(options.identity) +
                    " to name the candidate by";
        return row;
    }
    const kx::TestTotals& t = scored.result.totals;
    row.text = csvText(identity) + "," + mark(options.percentage ? t.percentage.value : t.score) + "\r\n";
    row.identityLabel = kx::getTagValue(s, "userEntryLabel" + std::to_string(options.identity));
    row.testName = kx::getTagValue(s, "testName");
    row.ok = true;
    return row;
}

Row rowOf(const std::filesystem::path& file, Format format, const MoodleOptions& moodle) {
    Row row;
    auto scored = scoreResultsFile(file, row.error);
    if (!scored) return row;
    switch (format) {
    case Format::Csv:
        row = csvRow(file, *scored);
        break;
    case Format::Json:
        row = jsonRow(file, *scored);
        break;
    case Format::Moodle:
        return moodleRow(file, *scored, moodle);
    }
    row.ok = true;
    return row;
}

// The rows of files in order, made a batch at a time on every core; each
// batch goes to consume before the next is read.
void forEachRow(const std::vector<std::filesystem::path>& files, Format format, const MoodleOptions& moodle,
                const std::function<void(Row&)>& consume) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t batch = 32 * cores;
    std::vector<Row> rows;
    for (size_t first = 0; first < files.size(); first += batch) {
        const size_t count = std::min(batch, files.size() - first);
        rows.assign(count, Row{});
        std::atomic<size_t> next{0};
        const auto work = [&] {
            for (size_t i = next++; i < count; i = next++)
                rows[i] = rowOf(files[first + i], format, moodle);
        };
        std::vector<std::thread> helpers;
        for (unsigned n = 1; n < cores && n < count; ++n)
            helpers.emplace_back(work);
        work();
        for (auto& helper : helpers)
            helper.join();
        for (Row& row : rows)
            consume(row);
    }
}

struct Written {
    bool ok = false;
    bool failed = false; // some file had no row
};

Written writeCsv(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out) {
    // The category columns are known only when every file is read: rows are
    // kept as their text until then.
    std::vector<std::string> names;
    std::vector<Row> rows;
    bool failed = false;
    forEachRow(files, Format::Csv, {}, [&](Row& row) {
        if (!row.ok) {
            fail(row.error);
            failed = true;
            return;
        }
        for (const auto& [name, columns] : row.categories)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        row.text.shrink_to_fit();
        rows.push_back(std::move(row));
    });
    const bool ok = kx::writeFileAtomically(out, [&](const kx::PieceWriter& write) {
        std::string text =
            "file,label1,details1,label2,details2,label3,details3,test,start,end,score,maximum,"
            "minimum,percentage,items";
        for (const std::string& name : names)
            text += "," + csvText(name + " score") + "," + csvText(name + " percentage");
        text +=
            ",rules,started,ended,timeLimitMinutes,extraTimePercent,timeUsedSeconds,timeRanOut,interruptions,"
            "focusLosses,focusLossSeconds\r\n";
        for (const Row& row : rows) {
            text += row.text;
            for (const std::string& name : names) {
                const auto found = std::find_if(row.categories.begin(), row.categories.end(),
                                                [&](const auto& c) { return c.first == name; });
                text += found == row.categories.end() ? ",," : "," + found->second;
            }
            text += "," + row.tail + "\r\n";
            if (text.size() > (1u << 20)) {
                if (!write(text)) return false;
                text.clear();
            }
        }
        return write(text);
    });
    return {ok, failed};
}

Written writeStreamed(const std::vector<std::filesystem::path>& files, Format format,
                      const MoodleOptions& moodle, const std::filesystem::path& out) {
    bool failed = false;
    const bool ok = kx::writeFileAtomically(out, [&](const kx::PieceWriter& write) {
        bool writing = true;
        bool first = true;
        std::string text = format == Format::Json ? "[" : "";
        forEachRow(files, format, moodle, [&](Row& row) {
            if (!row.ok) {
                fail(row.error);
                failed = true;
                return;
            }
            if (format == Format::Json) {
                text += first ? "\n" : ",\n";
            } else if (first) {
                // Moodle maps columns by their heading: the detail's label and the test's name.
                const std::string label = row.identityLabel.empty()
                                              ? "details" + std::to_string(moodle.identity)
                                              : row.identityLabel;
                text +=
                    csvText(label) + "," + csvText(row.testName.empty() ? "grade" : row.testName) + "\r\n";
            }
            first = false;
            text += row.text;
            if (writing && text.size() > (1u << 20)) {
                writing = write(text);
                text.clear();
            }
        });
        if (format == Format::Json) text += first ? "]\n" : "\n]\n";
        return writing && write(text);
    });
    return {ok, failed};
}

} // namespace

int runExport(bool json, const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    const auto files = resultsFilesOf(inputs);
    const Written written = json ? writeStreamed(files, Format::Json, {}, out) : writeCsv(files, out);
    if (!written.ok) return fail("cannot write \"" + out.string() + "\"");
    return written.failed ? 1 : 0;
}

int runExportCommand(const std::vector<std::string>& args) {
    // args: --moodle-csv OUT [--identity N] [--grade percentage|score] FILE.kxr|FOLDER...
    if (args.size() < 3)
        return fail("usage: kxpack export --moodle-csv OUT.csv [--identity N] "
                    "[--grade percentage|score] FILE.kxr|FOLDER...");
    const std::filesystem::path out = args[1];
    MoodleOptions options;
    std::vector<std::filesystem::path> inputs;
    for (size_t n = 2; n < args.size(); ++n) {
        const std::string& a = args[n];
        if (a == "--identity" && n + 1 < args.size()) {
            const std::string& v = args[++n];
            if (v != "1" && v != "2" && v != "3") return fail("--identity takes 1, 2 or 3");
            options.identity = v[0] - '0';
        } else if (a == "--grade" && n + 1 < args.size()) {
            const std::string& v = args[++n];
            if (v != "percentage" && v != "score") return fail("--grade takes percentage or score");
            options.percentage = v == "percentage";
        } else {
            inputs.emplace_back(a);
        }
    }
    if (inputs.empty()) return fail("export --moodle-csv: no results files named");
    const Written written = writeStreamed(resultsFilesOf(inputs), Format::Moodle, options, out);
    if (!written.ok) return fail("cannot write \"" + out.string() + "\"");
    return written.failed ? 1 : 0;
}

} // namespace kxpack
