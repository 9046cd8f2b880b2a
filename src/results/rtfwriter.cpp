/*
 * Builds an RTF document as one string. Report lines first become RichText through richTextOf, so
 * both overloads take the same path: the header, then for each paragraph its alignment, runs and
 * mark, then the closing brace. The helpers append to the caller's string and keep no state of
 * their own.
 */
#include "results/rtfwriter.h"

#include "kxutils/cp1252.h"

#include <cstdio>

namespace kx {

namespace {

void appendHexEscape(std::string& out, unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\'%02x", byte);
    out += hex;
}

void appendText(std::string& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\r' || c == u'\n') {
            // A CR LF pair is one break, so the LF is skipped here; a lone CR or LF also gives
            // one.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Other control characters have no place in a report.
        } else {
            // The zero byte stands for "not in Windows-1252". It cannot be confused with text,
            // since c is at least 0x7F here. U+AC00, for example, goes on to the last branch,
            // where 44032 becomes -21504.
            const std::string byte = utf16ToCp1252(std::u16string_view(&c, 1), '\0');
            if (byte.size() == 1 && byte[0] != '\0') {
                appendHexEscape(out, static_cast<unsigned char>(byte[0]));
            } else {
                // \u takes a signed 16-bit number; one "?" for readers that cannot show it (\uc1).
                out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
            }
        }
    }
}

// Bold and italic are written when off too, because a reader carries character formatting over
// from the run before. The closing space ends the size word; without it a text starting with 5
// would turn size 24 into 245.
void appendFormat(std::string& out, const CharFormat& format) {
    out += format.bold ? "\\b" : "\\b0";
    out += format.italic ? "\\i" : "\\i0";
    out += "\\fs" + std::to_string(format.halfPoints) + " ";
}

const char* alignmentWord(Alignment alignment) {
    switch (alignment) {
    case Alignment::Centre:
        return "\\qc";
    case Alignment::Right:
        return "\\qr";
    case Alignment::Justify:
        return "\\qj";
    case Alignment::Left:
        break;
    }
    return "\\ql";
}

} // namespace

std::string writeRtf(const RichText& text) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057"
                      "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                      "\\viewkind4\\uc1";
    for (const Paragraph& paragraph : text) {
        // The reset has to come before the alignment word, which it would otherwise undo.
        out += "\\pard";
        out += alignmentWord(paragraph.alignment);
        out += "\\f0";
        for (const TextRun& run : paragraph.runs) {
            appendFormat(out, run.format);
            appendText(out, run.text);
        }
        // The paragraph mark carries its own format, so empty lines keep their height.
        appendFormat(out, paragraph.markFormat);
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

std::string writeRtf(const ReportLines& lines) {
    return writeRtf(richTextOf(lines));
}

} // namespace kx
