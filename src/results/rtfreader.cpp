#include "results/rtfreader.h"

#include "kxutils/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace kx {

namespace {

// Groups whose content is not document text.
constexpr std::array<std::string_view, 30> kSkippedDestinations = {"fonttbl",
                                                                   "colortbl",
                                                                   "stylesheet",
                                                                   "info",
                                                                   "pict",
                                                                   "header",
                                                                   "headerl",
                                                                   "headerr",
                                                                   "headerf",
                                                                   "footer",
                                                                   "footerl",
                                                                   "footerr",
                                                                   "footerf",
                                                                   "footnote",
                                                                   "object",
                                                                   "listtable",
                                                                   "listoverridetable",
                                                                   "rsidtbl",
                                                                   "generator",
                                                                   "xmlnstbl",
                                                                   "themedata",
                                                                   "colorschememapping",
                                                                   "datastore",
                                                                   "latentstyles",
                                                                   "fldinst",
                                                                   "pntext",
                                                                   "pntxta",
                                                                   "pntxtb",
                                                                   "revtbl",
                                                                   "filetbl"};

bool isSkippedDestination(std::string_view word) {
    return std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
           kSkippedDestinations.end();
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result -1 for a character that is no hex digit lets the caller reject the whole pair.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What an opening brace saves and its closing brace brings back, so bold set inside a group ends
// with it. An inner group starts with a copy, and so stays skipped inside a skipped one.
struct GroupState {
    CharFormat format;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
    bool skipped = false;
};

// Meant for one read() per object: the position is not reset and the result is moved out.
class Reader {
public:
    explicit Reader(std::string_view input) : in(input) {}

    RichText read() {
        stack.reserve(16);
        while (pos < in.size()) {
            const char c = in[pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlSequence();
                break;
            // Raw line breaks are only layout of the RTF source; paragraphs end with \par or a
            // backslash before a line break.
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                textByte(static_cast<unsigned char>(c));
            }
        }
        // Keeps text that no \par closes. Without open text nothing is added, so "a\par" gives one
        // paragraph, not two.
        if (!current.runs.empty()) finishParagraph();
        return std::move(out);
    }

private:
    void openGroup() {
        // Fallback characters do not reach across a brace, so either brace ends the countdown.
        pendingSkip = 0;
        if (stack.size() >= kRtfMaxDepth) {
            ++overflowDepth; // too deep: the extra levels share the state of the deepest one
            return;
        }
        stack.push_back(state);
    }

    void closeGroup() {
        pendingSkip = 0;
        // The extra levels must be used up before the stack is touched, or braces would restore
        // the wrong state. With 102 groups open, the first two closings only lower overflowDepth
        // from 2 to 0, and the third pops.
        if (overflowDepth > 0) {
            --overflowDepth;
            return;
        }
        if (stack.empty()) return; // unbalanced: ignore
        state = stack.back();
        stack.pop_back();
    }

    void controlSequence() {
        if (pos >= in.size()) return;
        const char c = in[pos];
        // A symbol is a single character after the backslash and, unlike a word, takes no number
        // or closing blank here.
        if (!isLetter(c)) {
            ++pos;
            controlSymbol(c);
            return;
        }
        const size_t start = pos;
        while (pos < in.size() && isLetter(in[pos]) && pos - start < 32)
            ++pos;
        const std::string_view word = in.substr(start, pos - start);
        while (pos < in.size() && isLetter(in[pos]))
            ++pos; // an over-long word: the rest is dropped
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // The hyphen belongs to the number only if a digit follows; otherwise it stays in the
        // input as text.
        if (pos < in.size() && in[pos] == '-' && pos + 1 < in.size() && isDigit(in[pos + 1])) {
            negative = true;
            ++pos;
        }
        int digits = 0;
        while (pos < in.size() && isDigit(in[pos])) {
            // Ten digits fit easily in 64 bits; further ones are read past but not added. An
            // eleven-digit run of nines becomes 9999999999, which the clamp below brings down to
            // 2147483647.
            if (digits < 10) param = param * 10 + (in[pos] - '0');
            ++digits;
            ++pos;
        }
        hasParam = digits > 0;
        if (negative) param = -param;
        // One blank ends the word and is part of it; a second one is text, so "\b  x" shows " x".
        if (pos < in.size() && in[pos] == ' ') ++pos;
        controlWord(word, hasParam, static_cast<int>(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX)));
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\'': {
            int value = -1;
            if (pos + 1 < in.size()) {
                const int high = hexValue(in[pos]);
                const int low = hexValue(in[pos + 1]);
                if (high >= 0 && low >= 0) value = high * 16 + low;
            }
            // Without two hex digits pos stays put, and what follows is read as ordinary input.
            // With them, \'e9 gives 14 * 16 + 9 = 233.
            if (value < 0) return;
            pos += 2;
            textByte(static_cast<unsigned char>(value));
            return;
        }
        case '*':
            // The mark lasts until the group's closing brace restores the state saved before it.
            state.skipped = true;
            return;
        case '\\':
        case '{':
        case '}':
            textByte(static_cast<unsigned char>(c));
            return;
        case '~':
            textChar(0x00A0);
            return;
        case '_':
            textChar(0x2011);
            return;
        case '\r':
        case '\n':
            paragraphEnd();
            return;
        case '\t':
            textChar(u'\t');
            return;
        default:
            // \- (optional hyphen), \: and anything unknown show nothing.
            consumeFallback();
            return;
        }
    }

    void controlWord(std::string_view word, bool hasParam, int param) {
        // Comes before the fallback check, so a group of this kind is skipped even while a
        // countdown is running.
        if (isSkippedDestination(word)) {
            state.skipped = true;
            return;
        }
        if (word == "u") {
            if (!hasParam) return;
            textChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            pendingSkip = state.unicodeSkip;
            return;
        }
        if (consumeFallback()) return;
        if (word == "par") {
            paragraphEnd();
        } else if (word == "line") {
            textChar(u'\n');
        } else if (word == "tab") {
            textChar(u'\t');
        } else if (word == "b") {
            // The word alone or with a number other than 0 switches on; \b0 switches off.
            state.format.bold = !hasParam || param != 0;
        } else if (word == "i") {
            state.format.italic = !hasParam || param != 0;
        } else if (word == "fs") {
            // Zero, negative and missing sizes leave the format alone, and larger ones stop at
            // 3276 half-points, or 1638 points.
            if (hasParam && param > 0) state.format.halfPoints = std::min(param, 3276);
        } else if (word == "plain") {
            state.format = CharFormat{};
        } else if (word == "pard") {
            // Alignment is held on the open paragraph, so the last such word before \par decides
            // for all of its text.
            current.alignment = Alignment::Left;
        } else if (word == "qc") {
            current.alignment = Alignment::Centre;
        } else if (word == "ql") {
            current.alignment = Alignment::Left;
        } else if (word == "qr") {
            current.alignment = Alignment::Right;
        } else if (word == "qj") {
            current.alignment = Alignment::Justify;
        } else if (word == "uc") {
            if (hasParam) state.unicodeSkip = std::clamp(param, 0, 10);
        } else if (word == "emdash") {
            textChar(0x2014);
        } else if (word == "endash") {
            textChar(0x2013);
        } else if (word == "bullet") {
            textChar(0x2022);
        } else if (word == "lquote") {
            textChar(0x2018);
        } else if (word == "rquote") {
            textChar(0x2019);
        } else if (word == "ldblquote") {
            textChar(0x201C);
        } else if (word == "rdblquote") {
            textChar(0x201D);
        }
    }

    // After \uN the next N characters are the fallback for older readers.
    bool consumeFallback() {
        // True tells the caller that its character or word was used up as fallback and must not be
        // shown.
        if (pendingSkip <= 0) return false;
        --pendingSkip;
        return true;
    }

    void textByte(unsigned char byte) {
        if (consumeFallback()) return;
        const char b = static_cast<char>(byte);
        // Each byte is converted alone as Windows-1252, whatever code page the document names.
        textChar(cp1252ToUtf16(std::string_view(&b, 1))[0]);
    }

    void textChar(char16_t c) {
        if (state.skipped || overflowDepth > 0) return;
        // Comparing formats instead of watching for control words keeps runs few: "a\b\b0 b" stays
        // one run, "ab".
        if (!current.runs.empty() && current.runs.back().format == state.format) {
            current.runs.back().text += c;
        } else {
            current.runs.push_back(TextRun{std::u16string(1, c), state.format});
        }
    }

    void paragraphEnd() {
        // A \par in skipped content, such as a page header, must not split the document's own
        // text.
        if (state.skipped || overflowDepth > 0) return;
        finishParagraph();
    }

    void finishParagraph() {
        // Taken from the state at the paragraph's end, which gives an empty paragraph its size.
        current.markFormat = state.format;
        const Alignment alignment = current.alignment;
        out.push_back(std::move(current));
        // The moved-from paragraph has no dependable content, so a fresh one replaces it before
        // more text arrives.
        current = Paragraph{};
        current.alignment = alignment; // paragraph formats carry on until \pard
    }

    // Only a view: the caller's text has to outlive the reader, as it does within readRtf.
    std::string_view in;
    size_t pos = 0;
    GroupState state;
    std::vector<GroupState> stack;
    // Counts open groups beyond the stack's limit; above zero only while the stack is full.
    int overflowDepth = 0;
    int pendingSkip = 0;
    Paragraph current;
    RichText out;
};

} // namespace

// Does not ask for the RTF start mark: plain text comes out as text, with its raw line breaks
// dropped.
RichText readRtf(std::string_view rtf) {
    return Reader(rtf).read();
}

bool looksLikeRtf(std::string_view text) {
    // The mark must be at the very first byte, so a leading blank gives false. Shorter texts
    // simply compare unequal.
    return text.substr(0, 5) == "{\\rtf";
}

} // namespace kx
