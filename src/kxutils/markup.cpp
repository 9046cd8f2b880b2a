/*
 * Reads and rewrites tagged entries in plain strings and converts numbers held as text. Each call
 * works on the text it is given and returns a new string or number, with no state kept between
 * calls. Reading finds the first open tag and the first close tag by substring search; writing
 * removes the first old entry and puts the new one at the front, where the next read finds it.
 * Numeric entries and the hundredths conversion both go through one integer parser, so they share
 * its rules on blanks, signs and overflow.
 */
#include "kxutils/markup.h"

#include <limits>

namespace kx {

namespace {

// Gives the tag two characters more than the name; getTagValue and removeTagEntry add that same 2
// to step over it, so the three must change together.
std::string openTag(std::string_view name) {
    std::string tag;
    tag.reserve(name.size() + 2);
    tag += '<';
    tag += name;
    tag += '>';
    return tag;
}

std::string closeTag(std::string_view name) {
    std::string tag;
    tag.reserve(name.size() + 3);
    tag += "</";
    tag += name;
    tag += '>';
    return tag;
}

// Shared by the 32- and 64-bit conversions. Hexadecimal takes up to the full
// width as a bit pattern ("$FFFFFFFF" is -1), as the platform conversion does.
template <typename Int> std::optional<Int> parseInteger(std::string_view s) {
    using UInt = std::make_unsigned_t<Int>;
    size_t i = 0;
    // Only the space character is skipped, not tabs or line breaks, and only before the sign: "-
    // 5" fails because the blank is then met where a digit is due.
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i < s.size() && s[i] == '$') {
        ++i;
        // A lone "$" is a failure, not zero.
        if (i == s.size()) return std::nullopt;
        UInt value = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            // Tested before the shift, so no set bit is pushed out of the top. For 32 bits the
            // bound is $0FFFFFFF: "$100000000" has reached $10000000 after nine digits' worth less
            // one, and the last digit is refused. Leading zeros do not count, however many there
            // are.
            if (value > (std::numeric_limits<UInt>::max() >> 4)) return std::nullopt;
            value = static_cast<UInt>(value << 4 | digit);
        }
        // A sign is allowed in front of the hex form too: "-$FF" gives -255.
        if (negative) value = static_cast<UInt>(UInt(0) - value);
        return static_cast<Int>(value);
    }
    // Reached with nothing left for an empty text, blanks alone or a bare sign; all of these fail
    // instead of giving 0, which is what lets getTagInt fall back to its default.
    if (i == s.size()) return std::nullopt;
    // Accumulate the magnitude unsigned so that the most negative value fits.
    const UInt limit =
        negative ? UInt(std::numeric_limits<Int>::max()) + 1 : UInt(std::numeric_limits<Int>::max());
    UInt value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = c - '0';
        // Asks whether value * 10 + digit would pass limit, without computing it. For 32 bits,
        // "2147483648" arrives at the last digit with 214748364; (2147483647 - 8) / 10 is
        // 214748363, so it fails. With a minus sign the limit is one higher, the quotient is
        // 214748364, and the text is accepted.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Negating in the unsigned type also covers the most negative value, whose magnitude has no
    // positive signed counterpart.
    return negative ? static_cast<Int>(UInt(0) - value) : static_cast<Int>(value);
}

} // namespace

std::string getTagValue(std::string_view text, std::string_view name) {
    const size_t open = text.find(openTag(name));
    if (open == std::string_view::npos) return {};
    // The close tag is the first one in the whole text, even one before the open tag.
    const size_t close = text.find(closeTag(name));
    if (close == std::string_view::npos) return {};
    // The value begins after the name and the two brackets of the open tag.
    const size_t start = open + name.size() + 2;
    // Without this test a close tag ahead of the value would make the length below wrap to a huge
    // number, and substr would return the rest of the text. Equal positions are a present but
    // empty entry.
    if (close < start) return {};
    return std::string(text.substr(start, close - start));
}

int32_t getTagInt(std::string_view text, std::string_view name, int32_t def) {
    // A missing entry reads as "", which does not parse, so absent, empty and malformed values all
    // give def.
    return strToInt32(getTagValue(text, name)).value_or(def);
}

std::string removeTagEntry(std::string_view text, std::string_view name) {
    const size_t open = text.find(openTag(name));
    if (open == std::string_view::npos) return std::string(text);
    const std::string close = closeTag(name);
    // The search starts behind the open tag, unlike the one in getTagValue. In "</a><a>x</a>" the
    // entry is therefore removed here, although getTagValue reads it as "".
    const size_t end = text.find(close, open + name.size() + 2);
    if (end == std::string_view::npos) return std::string(text);
    // The blanks on both sides go, so the neighbours end up touching: removing b from "<a>1</a>
    // <b>2</b> <c>3</c>" leaves "<a>1</a><c>3</c>".
    return trimControl(text.substr(0, open)) + trimControl(text.substr(end + close.size()));
}

// The entry moves to the front whatever its former place: setting b to 3 in "<a>1</a> <b>2</b>"
// gives "<b>3</b> <a>1</a>". Only the first old entry is removed; a later duplicate stays in the
// text but is hidden behind the new one. The value is written as it is, so it must not contain its
// own close tag.
std::string setTagValue(std::string_view text, std::string_view name, std::string_view value) {
    std::string result = openTag(name);
    result += value;
    result += closeTag(name);
    result += ' ';
    result += removeTagEntry(text, name);
    return result;
}

// Keeps digits, points and a minus sign that comes before both, and drops everything else, so
// "1,234.567" becomes "1234.567" and then 123456. The two decimals are glued to the whole part and
// parsed as one integer, which avoids floating point. Text without digits gives 0, as does a
// result beyond 32 bits.
int32_t textToHundredths(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '.')
            digits += c;
        else if (c == '-' && digits.empty())
            digits += c;
    }
    const size_t point = digits.find('.');
    std::string decimals = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // Exactly two places are needed for the joined digits to count hundredths: "5" becomes "500",
    // "5.1" becomes "510" and "5.129" becomes "512".
    decimals.resize(2, '0'); // pads or truncates, never rounds
    // Without a point, substr(0, npos) takes all the digits as the whole part.
    return strToInt32(digits.substr(0, point) + decimals).value_or(0);
}

std::string hundredthsToText(int32_t hundredths) {
    // Widen first: the magnitude of the most negative value does not fit 32 bits.
    const int64_t magnitude = hundredths < 0 ? -int64_t(hundredths) : int64_t(hundredths);
    // The sign is written separately because -5 has a whole part of 0, which would lose it: the
    // result is "-0.05".
    std::string s = hundredths < 0 ? "-" : "";
    s += std::to_string(magnitude / 100);
    s += '.';
    // Both decimals are written one by one so that a leading zero survives: 1205 gives "12.05",
    // not "12.5".
    s += static_cast<char>('0' + magnitude % 100 / 10);
    s += static_cast<char>('0' + magnitude % 10);
    return s;
}

// Drops at most zeros trailing zeros, then a point left bare. With zeros = 1, 1250 gives "12.5";
// with 2, 1200 gives "12", while 1205 stays "12.05".
std::string hundredthsToShortText(int32_t hundredths, int zeros) {
    std::string s = hundredthsToText(hundredths);
    // The point stops the removal, so a large count cannot eat into the whole part: 1000 with
    // zeros = 5 gives "10", not "1".
    for (int i = 0; i < zeros; ++i)
        if (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::optional<int32_t> strToInt32(std::string_view s) {
    return parseInteger<int32_t>(s);
}

std::optional<int64_t> strToInt64(std::string_view s) {
    return parseInteger<int64_t>(s);
}

std::string trimControl(std::string_view s) {
    size_t begin = 0;
    size_t end = s.size();
    // The cast matters where char is signed: bytes from 128 up, such as those of UTF-8 letters,
    // would compare as negative and be trimmed away.
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32)
        --end;
    return std::string(s.substr(begin, end - begin));
}

} // namespace kx
