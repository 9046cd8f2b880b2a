/*
 * Reduces HTML to plain lines, and lists the pictures, sounds and lost features met on the way.
 * htmlToText walks the input once and hands stretches of text and decoded entities to a Builder,
 * which joins white space, breaks lines and counts letters by style. Tags change the Builder's
 * style depths or end its line, so pending text must be flushed before a tag takes effect. Only
 * when the scan ends does finish decide whether the whole text was bold or italic.
 */
#include "authoring/htmltext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_set>
#include <utility>

namespace kx::authoring {

namespace {

// Longest tag or entity we look at; beyond it the "<" or "&" is plain text.
constexpr size_t kLongestTag = 64 * 1024;
// The window includes the ";", so names of up to 11 characters are found. The longest accepted
// numeric form, "#x" with seven digits, needs 9.
constexpr size_t kLongestEntity = 12;

// Names are matched with their case, as "auml" and "Auml" differ. Keep the array size equal to the
// number of entries: a spare slot would hold an empty name and make "&;" decode.
constexpr std::array<std::pair<std::string_view, uint32_t>, 40> kNamedEntities{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"deg", 0xB0},      {"plusmn", 0xB1},
    {"times", 0xD7},   {"divide", 0xF7},  {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"hellip", 0x2026}, {"euro", 0x20AC},
    {"eacute", 0xE9},  {"egrave", 0xE8},  {"agrave", 0xE0},  {"aacute", 0xE1},   {"auml", 0xE4},
    {"ouml", 0xF6},    {"uuml", 0xFC},    {"Auml", 0xC4},    {"Ouml", 0xD6},     {"Uuml", 0xDC},
    {"szlig", 0xDF},   {"ccedil", 0xE7},  {"middot", 0xB7},  {"frac12", 0xBD},   {"sup2", 0xB2},
    {"sup3", 0xB3},    {"micro", 0xB5},   {"laquo", 0xAB},   {"raquo", 0xBB},    {"bull", 0x2022},
}};

// Changes ASCII letters only and keeps the length, so positions in the result also hold in the
// original. UTF-8 bytes pass through and the locale plays no part.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value of attribute name inside a tag's text ("img src=... alt=..."), or empty.
std::string attribute(std::string_view tag, std::string_view name) {
    // The name is searched in the lower-case copy but the value is cut from tag, which keeps the
    // case of addresses. The name argument itself must be lower case.
    const std::string low = lower(tag);
    size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        // White space must come before the name, so "data-src" does not pass for "src". The "="
        // test below rules out longer names such as "srcset".
        const bool starts = at > 0 && isSpace(low[at - 1]);
        size_t p = at + name.size();
        // Moves on before any continue, or a rejected match would be found again without end.
        at = p;
        if (!starts) continue;
        while (p < tag.size() && isSpace(tag[p]))
            ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && isSpace(tag[p]))
            ++p;
        if (p >= tag.size()) return {};
        const char quote = tag[p];
        if (quote == '"' || quote == '\'') {
            // A missing end quote lets the value run to the end of the tag.
            const size_t end = tag.find(quote, p + 1);
            return std::string(
                tag.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1));
        }
        size_t end = p;
        while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '>')
            ++end;
        return std::string(tag.substr(p, end - p));
    }
    return {};
}

// Collects text into lines. Call text, literal and breakLine in document order and finish once at
// the end, as it moves the lines out.
class Builder {
public:
    void text(std::string_view s) {
        for (const char c : s) {
            if (isSpace(c)) {
                // White space is only remembered, and written when a visible character follows. So
                // "a  \n b" becomes "a b", and none is left at either end of a line. The flag
                // outlives the call, which keeps the blank in "a <b>b</b>".
                pendingSpace_ = !line_.empty();
                continue;
            }
            if (pendingSpace_) line_ += ' ';
            pendingSpace_ = false;
            line_ += c;
            // Only letters' first bytes count for the whole-text styles.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                // Counts every visible character, digits and signs too, but skips UTF-8
                // continuation bytes, so a two-byte "é" counts once.
                ++letters_;
                if (boldDepth_ > 0) ++boldLetters_;
                if (italicDepth_ > 0) ++italicLetters_;
            }
        }
    }
    void literal(std::string_view s) { // entities: a no-break space is kept as a blank
        // The UTF-8 form of U+00A0 is not white space to isSpace. Treated as a pending blank,
        // "a&nbsp;&nbsp;b" comes out as "a b".
        if (s == "\xC2\xA0") {
            pendingSpace_ = !line_.empty();
            return;
        }
        text(s);
    }
    void breakLine() {
        // May store an empty line, since a closing tag followed by an opening one breaks twice;
        // finish removes those.
        lines_.push_back(line_);
        line_.clear();
        pendingSpace_ = false;
    }
    // Changed directly by htmlToText at each style tag; text reads them for every character, so
    // they apply only to what comes later.
    int boldDepth_ = 0;
    int italicDepth_ = 0;
    HtmlText finish() {
        breakLine();
        HtmlText out;
        // Blank lines between paragraphs and at both ends go; lines stay in order.
        for (auto& line : lines_)
            if (!line.empty()) out.lines.push_back(std::move(line));
        // "<b>ab</b> c" counts 3 letters, 2 of them bold: bold stays false and the mixture is
        // noted. Blanks are not counted, so "<b>ab</b> <b>c</b>" is wholly bold. A text without
        // letters is neither bold nor italic.
        out.bold = letters_ > 0 && boldLetters_ == letters_;
        // A text layer has one style: bold or italic words within it are shown plain.
        if ((boldLetters_ > 0 && boldLetters_ < letters_) ||
            (italicLetters_ > 0 && italicLetters_ < letters_))
            out.dropped.push_back("bold or italic words inside the text (shown plain)");
        out.italic = letters_ > 0 && italicLetters_ == letters_;
        return out;
    }

private:
    std::vector<std::string> lines_;
    std::string line_;
    bool pendingSpace_ = false;
    size_t letters_ = 0, boldLetters_ = 0, italicLetters_ = 0;
};

bool isBlockTag(std::string_view name) {
    static constexpr std::array<std::string_view, 22> kBlocks{
        "p",  "div", "br",    "li",         "ul",  "ol", "h1", "h2", "h3",      "h4",      "h5",
        "h6", "tr",  "table", "blockquote", "pre", "hr", "dd", "dt", "section", "article", "figure"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

} // namespace

std::string utf8Of(uint32_t cp) {
    // Zero, surrogates and values past U+10FFFF become U+FFFD, so the result is never empty and an
    // empty string from decodeEntity can only mean "not known".
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // Two bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. The longer forms below
        // likewise put six bits in each following byte.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string decodeEntity(std::string_view name) {
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // Seven digits reach at most 0xFFFFFFF, so value cannot overflow its 32 bits. Longer
        // numbers count as unknown, even when the extra digits are leading zeros.
        if (digits.empty() || digits.size() > 7) return {};
        uint32_t value = 0;
        for (const char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return {};
            // "#233" runs through 2, 23 and 233; "#xE9" through 14 and 14 * 16 + 9 = 233, the same
            // character.
            value = value * (hex ? 16 : 10) + uint32_t(d);
        }
        return utf8Of(value);
    }
    for (const auto& [entity, cp] : kNamedEntities)
        if (entity == name) return utf8Of(cp);
    return {};
}

std::vector<std::string> plainLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    // Only empty lines at the two ends go; those in between stay, and a line of blanks is not
    // empty. An empty text gives no lines at all.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

HtmlText htmlToText(std::string_view html) {
    Builder b;
    std::vector<std::string> pictures, dropped, sounds;
    bool audioOpen = false, audioHasSound = false;
    // While this is set, text and entities are discarded and tags are ignored until the matching
    // closing tag clears it.
    std::string skipUntil; // inside <script> or <style>: the closing tag's name
    // Each message is kept once, so ten tables give one note.
    auto note = [&dropped](std::string what) {
        if (std::find(dropped.begin(), dropped.end(), what) == dropped.end())
            dropped.push_back(std::move(what));
    };
    size_t i = 0;
    size_t textStart = 0;
    size_t nextClose = 0;
    // Sends the text from textStart up to end. Each branch that consumes input must flush first
    // and then move textStart, or text would be lost or sent twice.
    auto flushText = [&](size_t end) {
        if (skipUntil.empty() && end > textStart) b.text(html.substr(textStart, end - textStart));
    };
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            // Only a short look ahead: a text of many "&" without ";" stays linear.
            const size_t found = html.substr(i + 1, kLongestEntity).find(';');
            const size_t semi = found == std::string_view::npos ? found : i + 1 + found;
            if (semi != std::string_view::npos) {
                const std::string decoded = decodeEntity(html.substr(i + 1, semi - i - 1));
                // An unknown entity is not consumed: only the "&" is stepped over, and "&foo;"
                // stays in the text as written.
                if (!decoded.empty()) {
                    flushText(i);
                    if (skipUntil.empty()) b.literal(decoded);
                    i = semi + 1;
                    textStart = i;
                    continue;
                }
            }
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        // Comments run to "-->".
        if (html.substr(i, 4) == "<!--") {
            flushText(i);
            const size_t end = html.find("-->", i + 4);
            // A comment without an end swallows the rest of the input.
            i = end == std::string_view::npos ? html.size() : end + 3;
            textStart = i;
            continue;
        }
        // The next ">" is found once and reused by every "<" before it, so many "<" stay linear.
        if (nextClose != std::string_view::npos && nextClose <= i) nextClose = html.find('>', i + 1);
        const size_t close = nextClose;
        if (close == std::string_view::npos || close - i > kLongestTag) {
            ++i; // a lone "<" is text
            continue;
        }
        const std::string_view tag = html.substr(i + 1, close - i - 1);
        size_t n = 0;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) n = 1;
        size_t nameEnd = n;
        while (nameEnd < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[nameEnd]))))
            ++nameEnd;
        // A letter or digit must follow "<" or "</", so "a < b > c" stays text. "<!DOCTYPE html>"
        // passes with an empty name and is removed without effect.
        if (nameEnd == n && !(tag.size() > 0 && tag[0] == '!')) {
            ++i; // "< 3" and the like
            continue;
        }
        // Flushed before the tag is acted on, so the text in front of "</b>" still counts as bold.
        flushText(i);
        i = close + 1;
        textStart = i;
        const std::string name = lower(tag.substr(n, nameEnd - n));
        if (!skipUntil.empty()) {
            if (closing && name == skipUntil) skipUntil.clear();
            continue;
        }
        if (!closing && (name == "script" || name == "style")) {
            skipUntil = name;
            continue;
        }
        if (name == "b" || name == "strong") {
            b.boldDepth_ += closing ? -1 : 1;
            // Depths let nested tags count properly; a stray closing tag would make them negative
            // and cancel the next opening one.
            b.boldDepth_ = std::max(b.boldDepth_, 0);
        } else if (name == "i" || name == "em") {
            b.italicDepth_ += closing ? -1 : 1;
            b.italicDepth_ = std::max(b.italicDepth_, 0);
        } else if (name == "img" && !closing) {
            const std::string src = attribute(tag, "src");
            if (!src.empty())
                pictures.push_back(src);
            else
                note("a picture without a source");
        } else if (name == "table" && !closing) {
            note("a table (its cells become lines)");
        } else if (name == "audio") {
            // One sound an <audio>: its src, else its first <source>.
            audioOpen = !closing;
            // Reset at both the opening and the closing tag, so each <audio> may give one sound
            // and a <source> outside of one is ignored.
            audioHasSound = false;
            if (!closing) {
                const std::string src = attribute(tag, "src");
                if (!src.empty()) sounds.push_back(src), audioHasSound = true;
            }
        } else if (name == "source" && audioOpen && !audioHasSound) {
            const std::string src = attribute(tag, "src");
            if (!src.empty()) sounds.push_back(src), audioHasSound = true;
        } else if (name == "a" && !closing) {
            const std::string href = attribute(tag, "href");
            // Five characters are enough to hold any of these four-character endings. Case does
            // not matter, so "Song.MP3" counts; an address with something after the ending does
            // not.
            const std::string low = lower(href.substr(href.size() > 5 ? href.size() - 5 : 0));
            for (const std::string_view ext : {".mp3", ".wav", ".ogg", ".oga"})
                if (low.size() >= ext.size() && low.substr(low.size() - ext.size()) == ext) {
                    sounds.push_back(href);
                    break;
                }
        } else if ((name == "video" || name == "object" || name == "iframe" || name == "embed") && !closing) {
            note("embedded " + name);
        } else if ((name == "sup" || name == "sub") && !closing) {
            note("superscript or subscript (shown on the line)");
        }
        if (isBlockTag(name) || name == "td" || name == "th") {
            // Opening and closing tags both end the line, so text after "</p>" starts afresh.
            // Table cells do the same, which puts each cell on its own line.
            b.breakLine();
            // Comes after the break so that the bullet starts the new line. Its blank stays
            // pending until the item's text arrives.
            if (name == "li" && !closing) b.text("\xE2\x80\xA2 "); // a bullet
        }
    }
    // Sends the text after the last tag, or all of it when there was no markup.
    flushText(html.size());
    HtmlText out = b.finish();
    out.pictureSources = std::move(pictures);
    std::unordered_set<std::string> seen; // a sound linked twice is one sound
    // The first occurrence decides the order. Pictures are not filtered this way: an image used
    // twice is listed twice.
    for (auto& s : sounds)
        if (seen.insert(s).second) out.soundSources.push_back(std::move(s));
    out.dropped.insert(out.dropped.end(), dropped.begin(), dropped.end());
    return out;
}

} // namespace kx::authoring
