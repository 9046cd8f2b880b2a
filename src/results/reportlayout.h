// The lines of the two results reports, built from values the scoring
// worked out. Language texts are passed in (Windows-1252, by number); a
// missing text is empty and the line then shows only its values.
#pragma once

#include "layers/answerrules.h"
#include "results/reportlines.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class ReportTexts {
public:
    explicit ReportTexts(std::span<const std::string> numbered,
                         const std::map<std::string, std::string>* named = nullptr)
        : texts(numbered), namedTexts(named) {}
    std::string operator()(int n) const {
        return n >= 0 && static_cast<size_t>(n) < texts.size() ? texts[static_cast<size_t>(n)]
                                                               : std::string();
    }
    // A named text of the language file ("Texts <Name>"); empty when missing.
    std::string named(std::string_view name) const {
        if (!namedTexts) return {};
        const auto found = namedTexts->find(std::string(name));
        return found == namedTexts->end() ? std::string() : found->second;
    }

private:
    std::span<const std::string> texts;
    const std::map<std::string, std::string>* namedTexts;
};

// Totals of the test or of one category.
struct ReportTotals {
    int32_t score = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t percentage = 0;        // hundredths of a percent
    bool percentageDefined = true; // false when the maximum used for it was 0: shown as "0 %"
    int items = 0;
};

enum class ReportItemKind { Button, TrueFalse, Field, Drag, Other };

// One answer item as the detailed report shows it.
struct ReportItem {
    ReportItemKind kind = ReportItemKind::Button;
    int editRestriction = 0; // fields
    std::string name;        // ButtonName / FieldName / DragName as stored
    std::string resultsText;
    int choice = 0;                        // button: 1 selected; true/false: 0 none, 1 true, else false
    std::string answer;                    // field: the normalised answer
    std::optional<std::string> targetName; // drag: nullopt when on no target
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t score = 0;
};

struct ReportCategory {
    std::string name;
    ReportTotals totals;
};

// Detailed report. The head is written first; the totals go into it at the
// end, at the index writeDetailedHead returned.
size_t writeDetailedHead(ReportWriter& out, std::string_view settings, const ReportTexts& texts);
void insertDetailedTotals(ReportWriter& out, size_t totalsIndex, const ReportTotals& totals,
                          bool minimumBaseline, const ReportTexts& texts);
// resultsText nullopt: it held the blank marker and is left out.
void writeQuestionHeading(ReportWriter& out, int question, const std::optional<std::string>& resultsText,
                          std::string_view error, const ReportTexts& texts);
void writeItemLines(ReportWriter& out, const ReportItem& item, bool verbose, const ReportTexts& texts);
void writeQuestionScore(ReportWriter& out, int32_t score, int32_t maximum, const ReportTexts& texts);
// Nothing when there are no named categories.
void writeCategorySection(ReportWriter& out, const std::vector<ReportCategory>& categories,
                          bool minimumBaseline, const ReportTexts& texts);

// The whole summary report.
ReportLines buildSummaryReport(std::string_view settings, const ReportTotals& totals,
                               const std::vector<std::string>& firedRuleTexts, const ReportTexts& texts);

// "75.00 %" in the detailed report, "0 %" when undefined.
std::string detailedPercentageText(const ReportTotals& totals);

} // namespace kx
