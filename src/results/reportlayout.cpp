/*
 * Turns settings and finished totals into the styled lines of the two results reports. The
 * detailed report is assembled by its caller: writeDetailedHead first, then headings, items and
 * scores for the questions, the category section, and finally insertDetailedTotals, which puts the
 * totals back into the head at the index the head returned. That index is counted by hand, so it
 * depends on how many lines the helpers add. buildSummaryReport has its totals from the start and
 * runs straight through. Bold, italic and size stay set on the shared ReportWriter from one
 * function to the next, so each sets what it relies on or restores what it changed.
 */
#include "results/reportlayout.h"

#include "results/examclock.h"

#include "kxutils/markup.h"

#include <cstdlib>

namespace kx {

namespace {

// The title size is for the test name and text 91, the small one for dates, time lines and the
// verbose marks.
constexpr int kBodySize = 10;
constexpr int kTitleSize = 12;
constexpr int kSmallSize = 8;

// The blank is added even when the language text is missing, so such a line begins with a space
// before its value.
std::string joined(const std::string& a, const std::string& b) {
    return a + " " + b;
}

// Marks and percentages are both held in hundredths: 7500 gives "75.00".
std::string mark(int32_t hundredths) {
    return hundredthsToText(hundredths);
}

std::string shortMark(int32_t hundredths) {
    return hundredthsToShortText(hundredths, 2);
}

// A blank name or results text is stored as a marker, so it has to be compared with that marker
// before it is printed.
bool present(std::string_view value) {
    return value != kEmptySentinel;
}

// Adds exactly three lines, which writeDetailedHead counts. It ends in bold at the small size, so
// both callers set the size again.
void writeExaminerLines(ReportWriter& out, std::string_view settings, const ReportTexts& texts) {
    out.add(joined(texts(92), getTagValue(settings, "ExaminerName")));
    out.italic(true);
    out.bold(false);
    out.size(kSmallSize);
    out.add(joined(texts(93), getTagValue(settings, "creationDisplayDate")));
    out.bold(true);
    out.italic(false);
    out.add();
}

// Adds exactly four lines, a blank and three details, and writeDetailedHead counts on that number
// even when a detail is empty.
void writeDetailsLines(ReportWriter& out, std::string_view settings) {
    out.add();
    for (int n = 1; n <= 3; ++n) {
        const std::string suffix = std::to_string(n);
        out.add(getTagValue(settings, "userEntryLabel" + suffix) + ": " +
                getTagValue(settings, "userDetails" + suffix));
    }
}

// One line in either case, so the offsets in insertDetailedTotals hold. With the minimum as
// baseline it names that minimum before the percentage; otherwise the percentage stands alone
// under text 44.
std::string percentageLine(int32_t minimumText, const std::string& percentText, bool minimumBaseline,
                           const ReportTexts& texts, bool shortForm) {
    if (minimumBaseline)
        return joined(texts(42), shortForm ? shortMark(minimumText) : mark(minimumText)) + " " +
               joined(texts(43), percentText);
    return joined(texts(44), percentText);
}

// The value "0" is what hides the examiner; the lines appear for anything else.
bool examinerShown(std::string_view settings) {
    return getTagValue(settings, "ExaminerName") != "0";
}

} // namespace

std::string detailedPercentageText(const ReportTotals& totals) {
    // The flag is tested first, so an undefined percentage never prints whatever number the field
    // holds.
    return totals.percentageDefined ? mark(totals.percentage) + " %" : std::string("0 %");
}

// For the examiner: a test with a time limit shows the time used of the time
// allowed, the extra time and whether it ran out; any test resumed after the
// player stopped shows when it was interrupted.
static void writeTimeLines(ReportWriter& out, std::string_view settings, const ReportTexts& texts) {
    // The presence of this entry is what marks a test as timed; without it the time used and the
    // extra time are left out.
    const std::string allowed = getTagValue(settings, "timeAllowedSeconds");
    if (!allowed.empty()) {
        // Seconds become the milliseconds countdownText expects. Text that is not a number counts
        // as 0 and shows as "0:00".
        const auto seconds = [](const std::string& text) {
            return std::strtoll(text.c_str(), nullptr, 10) * 1000;
        };
        // Without a language text the plain pattern is used: 5400 seconds used of 7200 with 25
        // percent extra gives "1:30:00 / 2:00:00 (25 %)".
        std::string line = texts.named("ReportTimeUsed");
        if (line.empty()) line = "%1 / %2 (%3 %)";
        // Replaces the first occurrence and skips a marker that is absent, so a translation may
        // reorder the values or leave one out.
        const auto put = [&line](std::string_view marker, const std::string& value) {
            if (const size_t at = line.find(marker); at != std::string::npos)
                line.replace(at, marker.size(), value);
        };
        put("%1", countdownText(seconds(getTagValue(settings, "timeUsedSeconds"))));
        put("%2", countdownText(seconds(allowed)));
        const std::string extra = getTagValue(settings, "extraTimePercent");
        put("%3", extra.empty() ? std::string("0") : extra);
        out.add(line);
        if (getTagValue(settings, "timeRanOut") == "1") out.add(texts.named("ReportTimeRanOut"));
    }
    // The text is taken by value, so each interruption or focus loss fills a fresh copy of the
    // pattern.
    const auto fill = [](std::string text, const std::string& first, const std::string& second) {
        if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
        if (const size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
        return text;
    };
    // Outside the test for a time limit, so interruptions and focus losses are listed for untimed
    // tests too.
    for (const Interruption& one : interruptionsOf(settings)) {
        const std::string text = texts.named("ReportInterruption");
        out.add(fill(text.empty() ? "%1 - %2" : text, one.from, one.to));
    }
    for (const FocusLoss& one : focusLossesOf(settings)) {
        const std::string text = texts.named("ReportFocusLoss");
        out.add(fill(text.empty() ? "%1: %2 s" : text, one.at, std::to_string(one.seconds)));
    }
}

size_t writeDetailedHead(ReportWriter& out, std::string_view settings, const ReportTexts& texts) {
    // Where the score line will go when only text 91 and one blank precede it. Every optional
    // block above that place must add its own line count: with test name, examiner and details the
    // index is 2 + 2 + 3 + 4 = 11.
    size_t totalsIndex = 2;
    out.bold(true);
    out.italic(false);
    out.size(kTitleSize);
    const std::string testName = getTagValue(settings, "testName");
    if (testName != "0") {
        out.add(testName);
        out.add();
        totalsIndex += 2;
    }
    out.size(kBodySize);
    if (examinerShown(settings)) {
        writeExaminerLines(out, settings, texts);
        totalsIndex += 3;
    }
    out.size(kTitleSize);
    out.bold(true);
    out.add(texts(91));
    out.size(kBodySize);
    if (getTagInt(settings, "shouldUserEnterDetails", 0) != 0) {
        writeDetailsLines(out, settings);
        totalsIndex += 4;
    }
    // These blanks are the gaps between the totals inserted later: the score goes after the first,
    // the percentage after the second and the item count after the third. Removing one shifts the
    // totals into the lines below.
    out.add();
    out.add();
    out.add();
    const std::string finished = getTagValue(settings, "testEndDisplayDate");
    out.italic(true);
    out.bold(false);
    out.size(kSmallSize);
    out.add();
    out.add();
    out.add(joined(texts(89), finished));
    out.add(joined(texts(90), finished));
    // The number of these lines varies, but they lie below the totals, so totalsIndex need not
    // count them.
    writeTimeLines(out, settings, texts);
    out.add();
    out.italic(false);
    out.add(reportRuleLine());
    out.add();
    out.size(kBodySize);
    out.bold(true);
    out.add();
    return totalsIndex;
}

void insertDetailedTotals(ReportWriter& out, size_t totalsIndex, const ReportTotals& totals,
                          bool minimumBaseline, const ReportTexts& texts) {
    // Set afresh, because this runs after the rest of the report and the writer still has the
    // style of the last line written.
    out.size(kBodySize);
    out.bold(true);
    out.italic(false);
    // Each insertion pushes the following lines down, so the offsets hold only in this order. From
    // index 2, the score lands at 2, the percentage at 4 and the item count at 6, with one blank
    // between neighbours.
    out.insert(totalsIndex,
               joined(texts(31), mark(totals.score)) + " " + joined(texts(41), mark(totals.maximum)));
    out.insert(totalsIndex + 2,
               percentageLine(totals.minimum, detailedPercentageText(totals), minimumBaseline, texts, false));
    out.insert(totalsIndex + 4, joined(texts(45), std::to_string(totals.items)));
}

void writeQuestionHeading(ReportWriter& out, int question, const std::optional<std::string>& resultsText,
                          std::string_view error, const ReportTexts& texts) {
    out.bold(true);
    // ": " only when a text follows: the blank marker leaves the number alone.
    std::string heading = joined(texts(97), std::to_string(question + 1));
    if (resultsText) heading += ": " + *resultsText;
    out.add(std::move(heading));
    out.bold(false);
    // An error text of one or two characters is treated as none and gets no line.
    if (error.size() > 2) out.add(std::string(error));
    out.add();
}

// Lines come in a fixed order: label, results text, the candidate's answer, the optional limits,
// then the score. An item of kind Other leaves just a blank line.
void writeItemLines(ReportWriter& out, const ReportItem& item, bool verbose, const ReportTexts& texts) {
    if (item.kind == ReportItemKind::Other) {
        out.add();
        return;
    }
    out.italic(true);
    std::string label;
    switch (item.kind) {
    case ReportItemKind::Button:
    case ReportItemKind::TrueFalse:
        label = texts(item.kind == ReportItemKind::Button ? 96 : 95);
        if (present(item.name)) label += ": " + item.name;
        break;
    case ReportItemKind::Field:
        // Restriction 1 takes text 33 and 2 takes text 32, so the numbers run opposite ways; any
        // other value takes 34.
        label = texts(item.editRestriction == 1 ? 33 : item.editRestriction == 2 ? 32 : 34);
        if (present(item.name)) label += " " + item.name;
        break;
    case ReportItemKind::Drag:
        label = texts(37);
        if (present(item.name)) label += ": " + item.name;
        break;
    case ReportItemKind::Other:
        break;
    }
    out.add(std::move(label));
    out.italic(false);
    if (present(item.resultsText)) out.add(item.resultsText);
    switch (item.kind) {
    case ReportItemKind::Button:
        out.add(texts(item.choice == 1 ? 24 : 25));
        break;
    case ReportItemKind::TrueFalse:
        // Text 26 serves an unanswered true/false item and, below, a drag that is on no target, so
        // its wording has to suit both.
        out.add(texts(item.choice == 0 ? 26 : item.choice == 1 ? 27 : 28));
        break;
    case ReportItemKind::Field:
        // An empty answer prints the label alone, without the trailing blank that joined would
        // leave.
        out.add(item.answer.empty() ? texts(35) : joined(texts(35), item.answer));
        break;
    case ReportItemKind::Drag:
        out.add(item.targetName ? joined(texts(38), *item.targetName) : texts(26));
        break;
    case ReportItemKind::Other:
        break;
    }
    if (verbose) {
        out.size(kSmallSize);
        out.add(joined(texts(29), mark(item.maximum)));
        out.add(joined(texts(30), mark(item.minimum)));
        // Without this the score line and whatever follows would stay in the small size.
        out.size(kBodySize);
    }
    out.add(joined(texts(31), mark(item.score)));
    out.add();
}

void writeQuestionScore(ReportWriter& out, int32_t score, int32_t maximum, const ReportTexts& texts) {
    out.add(joined(texts(39), mark(score)) + " " + joined(texts(40), mark(maximum)));
    out.add();
    out.add();
    out.add();
}

void writeCategorySection(ReportWriter& out, const std::vector<ReportCategory>& categories,
                          bool minimumBaseline, const ReportTexts& texts) {
    // Returns before the rule line, so a test without named categories gets neither the section
    // nor its closing texts 51 and 52.
    if (categories.empty()) return;
    out.size(kBodySize);
    out.add();
    out.add(reportRuleLine());
    out.add();
    out.bold(true);
    out.add(texts(46));
    out.bold(false);
    out.add();
    for (const ReportCategory& category : categories) {
        out.italic(true);
        out.add(joined(texts(47), category.name));
        out.italic(false);
        const ReportTotals& totals = category.totals;
        // A category from which no item was counted shows text 48 in place of marks and a
        // percentage that would all be zero.
        if (totals.items > 0) {
            out.add(joined(texts(49), mark(totals.score)) + " " + joined(texts(40), mark(totals.maximum)));
            out.add(percentageLine(totals.minimum, detailedPercentageText(totals), minimumBaseline, texts,
                                   false));
            out.add(joined(texts(50), std::to_string(totals.items)));
        } else {
            out.add(texts(48));
        }
        out.add();
    }
    out.add();
    out.bold(true);
    out.add(texts(51));
    out.bold(false);
    out.add(texts(52));
}

ReportLines buildSummaryReport(std::string_view settings, const ReportTotals& totals,
                               const std::vector<std::string>& firedRuleTexts, const ReportTexts& texts) {
    ReportWriter out;
    out.bold(true);
    out.size(kTitleSize);
    out.size(kBodySize);
    // No lines are counted here, unlike in the detailed head, because the totals are already known
    // and are added in their place.
    if (examinerShown(settings)) writeExaminerLines(out, settings, texts);
    out.size(kTitleSize);
    out.bold(true);
    out.add(texts(91));
    out.size(kBodySize);
    if (getTagInt(settings, "shouldUserEnterDetails", 0) != 0) writeDetailsLines(out, settings);
    const std::string finished = getTagValue(settings, "testEndDisplayDate");
    out.italic(true);
    out.bold(false);
    out.size(kSmallSize);
    out.add();
    out.add(joined(texts(89), finished));
    out.add(joined(texts(90), finished));
    out.add();
    out.italic(false);
    out.size(kBodySize);
    out.bold(true);
    // Shown when the setting is missing, since the default is 1, but any stored value other than 1
    // hides the line. ShowPercentage follows the same rule.
    if (getTagInt(settings, "ShowScore", 1) == 1) {
        out.add(joined(texts(31), shortMark(totals.score)) + " " +
                joined(texts(41), shortMark(totals.maximum)));
        out.add();
    }
    if (getTagInt(settings, "ShowPercentage", 1) == 1) {
        // Read from the settings here, whereas the detailed functions are handed the choice by
        // their caller.
        const bool baseline = getTagInt(settings, "UseMinimumAsPercentageBaseline", 0) == 1;
        out.add(percentageLine(totals.minimum, shortMark(totals.percentage) + " %", baseline, texts, true));
        out.add();
    }
    // The item count does not depend on the two settings above, so it appears even when score and
    // percentage are hidden.
    out.add(joined(texts(45), std::to_string(totals.items)));
    out.add();
    out.add(reportRuleLine());
    out.add();
    // Texts keep the order they were given in, each followed by a blank; with none, the report
    // ends after the rule line and its blank.
    for (const std::string& text : firedRuleTexts) {
        out.add(text);
        out.add();
    }
    return out.take();
}

} // namespace kx
