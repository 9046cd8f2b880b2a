/*
 * Checks the RTF writer and reader against each other, then the reader alone on documents in other
 * programs' style and on malformed bytes. Report lines go through writeRtf to RTF text, through
 * readRtf to paragraphs of formatted runs, and through reportLinesOf back to lines, so a loss on
 * either side shows as a difference. ReportLine sizes are points while CharFormat sizes are
 * half-points: 12 in a line corresponds to \fs24 in the markup.
 */
#include "results/rtfreader.h"
#include "results/rtfwriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kx;

// Text is given as Windows-1252 bytes, so \xe9 is a single character here and not part of a UTF-8
// sequence.
ReportLine line(std::string text, int size, bool bold, bool italic, bool centred = true) {
    return ReportLine{std::move(text), size, bold, italic, centred};
}

TEST(ResultsRtf, WrittenLinesReadBackWithTheirFormats) {
    // Empty lines have no run to hold a format, so their size and bold or italic must survive on
    // the paragraph itself. Braces and backslash are RTF syntax and need escaping. Byte 0x81 has
    // no assigned character in Windows-1252 but must still come back unchanged.
    const ReportLines lines = {
        line("Geography test", 12, true, false),
        line("", 12, true, false),
        line("Examiner: Ms {Brace} \\ back", 10, true, false),
        line("Created 3 March", 8, false, true),
        line("Caf\xe9 \x80 5 \x93quoted\x94 \x81", 10, false, false),
        line(std::string(73, '_'), 10, false, false),
        line("left aligned", 14, false, true, false),
        line("", 8, false, true),
    };
    const std::string rtf = writeRtf(lines);
    EXPECT_TRUE(looksLikeRtf(rtf));
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"), std::string::npos);
    EXPECT_NE(rtf.find("\\'e9"), std::string::npos);
    // The cast matters where char is signed: 0xe9 would be negative there and pass the comparison.
    for (const char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << "RTF is 7-bit";
    EXPECT_EQ(reportLinesOf(readRtf(rtf)), lines);
}

TEST(ResultsRtf, CharactersBeyondWindows1252UseUnicodeEscapes) {
    Paragraph paragraph;
    paragraph.alignment = Alignment::Right;
    // 916 and 20013 below are the decimal forms of U+0394 and U+4E2D. U+1F600 does not fit 16
    // bits, so it travels as two UTF-16 units that must come back in order.
    paragraph.runs = {{u"\u0394x \u4e2d", {20, false, false}}, {u" \U0001F600", {20, true, false}}};
    paragraph.markFormat = {20, true, false};
    const std::string rtf = writeRtf(RichText{paragraph});
    // The question mark is the fallback for readers without Unicode; readRtf has to skip it or the
    // final comparison would find extra characters.
    EXPECT_NE(rtf.find("\\u916?"), std::string::npos);
    EXPECT_NE(rtf.find("\\u20013?"), std::string::npos);
    EXPECT_EQ(readRtf(rtf), RichText{paragraph});
}

TEST(ResultsRtf, LineBreaksAndTabsInsideALineSurvive) {
    const ReportLines lines = {line("one\r\ntwo\tthree", 10, false, false)};
    const RichText text = readRtf(writeRtf(lines));
    ASSERT_EQ(text.size(), 1u);
    // The pair \r\n comes back as one \n, so the text is compared here and not the original line.
    EXPECT_EQ(text[0].text(), u"one\ntwo\tthree");
}

// What a rich-text control of the platform writes for a centred report.
TEST(ResultsRtf, ReadsARichEditDocument) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs24 Results\\par\r\n"
        "\\b0\\i\\fs16 Finished at 9:42 am, Friday 28 June, 2002\\par\r\n"
        "\\i0\\fs20 Caf\\'e9 \\'80\\par\r\n"
        "\\pard\\par\r\n"
        "}\r\n";
    const RichText text = readRtf(rtf);
    // Four \par words make four paragraphs. The raw line ends, the font and colour tables and the
    // generator group add no text.
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(reportLinesOf(text)[0], line("Results", 12, true, false));
    EXPECT_EQ(reportLinesOf(text)[1], line("Finished at 9:42 am, Friday 28 June, 2002", 8, false, true));
    EXPECT_EQ(reportLinesOf(text)[2], line("Caf\xe9 \x80", 10, false, false));
    // \pard drops the \qc that was still in force for the three paragraphs before it.
    EXPECT_EQ(text[3].alignment, Alignment::Left);
    EXPECT_TRUE(text[3].runs.empty());
}

// A word processor's document: style sheet, info, a picture, fields, list
// text, \plain resets, \line, \tab, \uN with \ucN fallbacks and unknown words.
TEST(ResultsRtf, ReadsAWordProcessorDocument) {
    const std::string rtf =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0"
        "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
        "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\fs24 Normal;}{\\*\\cs10 Default Paragraph Font;}}"
        "{\\info{\\title Report}{\\author Someone}{\\creatim\\yr2020\\mo1\\dy2}}"
        "{\\*\\rsidtbl \\rsid123}\\paperw11906\\paperh16838\\margl1440"
        "\\sectd\\pard\\plain \\ltrpar\\qr\\rtlch\\fs22\\lang2057 {\\b Bold}{\\i  italic}"
        " plain\\line next\\tab col\\par"
        "\\pard\\plain \\qc{\\pict\\wmetafile8\\picw100 0a0b0c0d}{\\field{\\*\\fldinst HYPERLINK \"x\"}"
        "{\\fldrslt link}}\\par"
        "\\pard{\\pntext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt}\\uc2 \\u8364\\'80\\'80 euro\\uc0\\u8212 dash"
        "\\unknownword123 \\emdash\\~x\\par}";
    const RichText text = readRtf(rtf);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].alignment, Alignment::Right);
    EXPECT_EQ(text[0].text(), u"Bold italic plain\nnext\tcol");
    ASSERT_GE(text[0].runs.size(), 3u);
    // Bold ends with its group, and the size 22 set outside the group holds inside it too.
    EXPECT_EQ(text[0].runs[0].format, (CharFormat{22, true, false}));
    EXPECT_EQ(text[0].runs[1].format, (CharFormat{22, false, true}));
    EXPECT_EQ(text[0].runs[2].format, (CharFormat{22, false, false}));
    EXPECT_EQ(text[1].alignment, Alignment::Centre);
    EXPECT_EQ(text[1].text(), u"link");
    EXPECT_EQ(text[2].alignment, Alignment::Left);
    EXPECT_EQ(text[2].text(), u"\u20ac euro\u2014dash\u2014\u00a0x");
}

TEST(ResultsRtf, HostileInputNeitherCrashesNorBalloons) {
    const std::string sample = writeRtf(
        ReportLines{line("Score: 7.50 out of 10.00", 10, true, false), line("Caf\xe9", 8, false, true)});
    std::vector<std::string> inputs;
    // The sample holds a \'e9 escape, so some cuts fall inside an escape; n = 0 gives the empty
    // input.
    for (size_t n = 0; n <= sample.size(); ++n)
        inputs.push_back(sample.substr(0, n)); // every truncation
    // Unbounded recursion per brace could exhaust the stack at this depth.
    inputs.push_back(std::string(200000, '{') + "deep" + std::string(200000, '}'));
    inputs.push_back(std::string(100000, '}') + "text{\\b");
    inputs.push_back("{\\rtf1 " + std::string(100000, '\\'));
    inputs.push_back("{\\rtf1\\" + std::string(5000, 'a') +
                     "99999999999999999999999 x\\fs-5 y\\fs99999999 z}");
    inputs.push_back("{\\rtf1\\uc999999999\\u-999999999 \\u99999999999 \\'zz\\'4}");
    // The explicit length keeps the embedded NUL bytes; without it the string would end at the
    // first one and be empty.
    inputs.push_back(std::string("\0\\\0{\0}", 6));
    std::string garbage;
    // A fixed seed repeats the same bytes on each run, and unsigned arithmetic wraps by
    // definition.
    uint32_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245 + 12345;
        const char pick[] = "{}\\'abc0189u-* \r\n\xff";
        garbage += pick[(seed >> 16) % (sizeof pick - 1)];
    }
    inputs.push_back(garbage);
    for (const std::string& input : inputs) {
        const RichText text = readRtf(input);
        size_t units = 0;
        for (const Paragraph& paragraph : text)
            units += paragraph.text().size() + 1;
        // Output may not outgrow input: a paragraph is charged its text plus one unit for its end,
        // and the spare unit covers a paragraph that has no end mark.
        EXPECT_LE(units, input.size() + 1);
    }
    // One level below the limit text must still be kept, even with no \rtf1 header and no closing
    // braces.
    const RichText deep = readRtf(std::string(kRtfMaxDepth - 1, '{') + "kept" + "\\par");
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(deep[0].text(), u"kept");
}

} // namespace
