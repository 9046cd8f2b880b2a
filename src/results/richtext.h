// Rich text as paragraphs of formatted runs: what the RTF reader yields and
// the RTF writer takes. Texts are UTF-16 so that characters beyond
// Windows-1252 that other writers put in survive.
#pragma once

#include "results/reportlines.h"

#include <string>
#include <vector>

namespace kx {

struct CharFormat {
    int halfPoints = 24; // RTF's own unit; 24 is 12 pt
    bool bold = false;
    bool italic = false;
    bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Centre, Right, Justify };

struct TextRun {
    std::u16string text;
    CharFormat format;
    bool operator==(const TextRun&) const = default;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    std::vector<TextRun> runs;
    CharFormat markFormat; // format in force at the paragraph's end; sizes an empty line
    bool operator==(const Paragraph&) const = default;
    std::u16string text() const;
};

using RichText = std::vector<Paragraph>;

// One paragraph per report line.
RichText richTextOf(const ReportLines& lines);
// Back to lines: a line takes the format of its first run (or its end mark
// when empty) and the text of all runs, in Windows-1252.
ReportLines reportLinesOf(const RichText& text);

} // namespace kx
