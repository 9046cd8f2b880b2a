/*
 * Turns a scored test into the detailed and the summary report. Scored items are first mapped to
 * report items, then the detailed report is written in order: head, questions, categories. Its
 * totals come late, put in at the index that writing the head gave back. The summary is built from
 * the same totals, so the two reports agree on them.
 */
#include "results/reports.h"

#include "kxutils/markup.h"

namespace kx {

namespace {

ReportTotals totalsOf(int32_t score, int32_t maximum, int32_t minimum, int32_t items,
                      const Percentage& percentage) {
    return ReportTotals{score, maximum, minimum, percentage.value, percentage.defined, items};
}

// Only a missing value becomes the sentinel; one that is present but empty stays empty.
std::string sentinelIfAbsent(const std::optional<std::string>& value) {
    return value ? *value : std::string(kEmptySentinel);
}

} // namespace

ReportItem reportItemOf(const ScoredItem& item) {
    ReportItem out;
    switch (item.kind) {
    case ItemKind::PlainButton:
        out.kind = ReportItemKind::Button;
        break;
    case ItemKind::TrueFalseButton:
        out.kind = ReportItemKind::TrueFalse;
        break;
    case ItemKind::OtherButton:
        out.kind = ReportItemKind::Other;
        break;
    case ItemKind::Field:
        out.kind = ReportItemKind::Field;
        out.answer = item.answer;
        break;
    case ItemKind::Drag:
        out.kind = ReportItemKind::Drag;
        // A negative choice leaves targetName at its default, even if the item carries an answer.
        if (item.choice >= 0) out.targetName = item.answer;
        break;
    }
    out.editRestriction = item.editRestriction;
    out.name = sentinelIfAbsent(item.name);
    out.resultsText = sentinelIfAbsent(item.resultsText);
    out.choice = item.choice;
    out.maximum = item.marks.maximum;
    out.minimum = item.marks.minimum;
    out.score = item.marks.score;
    return out;
}

Reports buildReports(const FinishResult& result, std::string_view settings, const ReportTexts& texts) {
    // Just the value 1 turns this on; a missing tag reads as 0, and 2 counts as off.
    const bool verbose = getTagInt(settings, "VerboseResults", 0) == 1;
    ReportWriter detailed;
    const size_t totalsIndex = writeDetailedHead(detailed, settings, texts);
    for (const ScoredQuestion& question : result.questions) {
        writeQuestionHeading(detailed, question.index, question.resultsText, question.error, texts);
        for (const ScoredItem& item : question.items)
            writeItemLines(detailed, reportItemOf(item), verbose, texts);
        // A question without items keeps its heading but gets no score line.
        if (question.hasItems) writeQuestionScore(detailed, question.score, question.maximum, texts);
    }
    const TestTotals& t = result.totals;
    const ReportTotals totals = totalsOf(t.score, t.maximum, t.minimum, t.items, t.percentage);
    insertDetailedTotals(detailed, totalsIndex, totals, result.useMinimumBaseline, texts);

    std::vector<ReportCategory> categories;
    for (const CategoryTotals& category : result.categories) {
        if (category.name.empty()) continue;
        categories.push_back({category.name, totalsOf(category.score, category.maximum, category.minimum,
                                                      category.items, category.percentage)});
    }
    writeCategorySection(detailed, categories, result.useMinimumBaseline, texts);

    // take() moves the lines out of the writer, so this has to be its last use.
    return Reports{detailed.take(), buildSummaryReport(settings, totals, result.firedRules, texts)};
}

} // namespace kx
