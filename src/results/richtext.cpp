/*
 * Converts report lines to paragraphs and back. Point sizes are doubled into half-points and
 * halved again on return, so 12 goes through 24 back to 12, while 25 half-points also come back as
 * 12.
 */
#include "results/richtext.h"

#include "kxutils/cp1252.h"

namespace kx {

std::u16string Paragraph::text() const {
    std::u16string all;
    for (const TextRun& run : runs)
        all += run.text;
    return all;
}

RichText richTextOf(const ReportLines& lines) {
    RichText text;
    text.reserve(lines.size());
    for (const ReportLine& line : lines) {
        Paragraph paragraph;
        paragraph.alignment = line.centred ? Alignment::Centre : Alignment::Left;
        paragraph.markFormat = CharFormat{line.pointSize * 2, line.bold, line.italic};
        // An empty line gets no run; its size and style live on in markFormat alone.
        if (!line.text.empty()) paragraph.runs.push_back({cp1252ToUtf16(line.text), paragraph.markFormat});
        text.push_back(std::move(paragraph));
    }
    return text;
}

ReportLines reportLinesOf(const RichText& text) {
    ReportLines lines;
    lines.reserve(text.size());
    for (const Paragraph& paragraph : text) {
        const CharFormat& format =
            paragraph.runs.empty() ? paragraph.markFormat : paragraph.runs.front().format;
        // Right and justified paragraphs both come back as not centred.
        lines.push_back(ReportLine{utf16ToCp1252(paragraph.text()), format.halfPoints / 2, format.bold,
                                   format.italic, paragraph.alignment == Alignment::Centre});
    }
    return lines;
}

} // namespace kx
