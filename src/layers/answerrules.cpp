#include "layers/answerrules.h"

#include "kxutils/decimal.h"
#include "kxutils/markup.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kx {

namespace {

// Shortest values the page's creators accept; shorter ones are dropped.
constexpr size_t kPageMinButton = 30;
constexpr size_t kPageMinField = 20;
constexpr size_t kPageMinDrag = 30;
// A value this short ends the walk of its kind (fields and drag items always,
// buttons on the page only at kPageMinButton).
constexpr size_t kEndOfKind = 5;
// The finish ignores shorter button blocks and goes on with the next.
constexpr size_t kFinishMinButton = 30;

constexpr int kAcceptedAnswers = 20;

bool isSentinel(std::string_view value) {
    return value == kEmptySentinel;
}

using AnswerViews = std::array<std::string_view, kAcceptedAnswers>;

// "FieldAnswer1" .. "FieldAnswer20", each exactly as getTagValue reads it (the
// first open tag, the first close tag of the whole block), in one pass: twenty
// separate searches through every field block dominate a finish otherwise.
AnswerViews acceptedAnswerViews(std::string_view block) {
    constexpr std::string_view name = "FieldAnswer";
    constexpr size_t npos = std::string_view::npos;
    std::array<size_t, kAcceptedAnswers> valueStart, closeAt;
    valueStart.fill(npos);
    closeAt.fill(npos);
    for (size_t at = block.find('<'); at != npos; at = block.find('<', at + 1)) {
        const bool closing = at + 1 < block.size() && block[at + 1] == '/';
        const size_t nameAt = at + (closing ? 2 : 1);
        if (block.substr(nameAt, name.size()) != name) continue;
        const size_t digitsAt = nameAt + name.size();
        size_t digitsEnd = digitsAt;
        while (digitsEnd < block.size() && digitsEnd - digitsAt < 3 && block[digitsEnd] >= '0' &&
               block[digitsEnd] <= '9')
            ++digitsEnd;
        if (digitsEnd == digitsAt || digitsEnd >= block.size() || block[digitsEnd] != '>') continue;
        if (block[digitsAt] == '0') continue; // "FieldAnswer01" is no answer's tag
        int k = 0;
        for (size_t i = digitsAt; i < digitsEnd; ++i)
            k = k * 10 + (block[i] - '0');
        if (k < 1 || k > kAcceptedAnswers) continue;
        size_t& slot = closing ? closeAt[size_t(k - 1)] : valueStart[size_t(k - 1)];
        if (slot == npos) slot = closing ? at : digitsEnd + 1;
    }
    AnswerViews values;
    for (size_t i = 0; i < values.size(); ++i)
        if (valueStart[i] != npos && closeAt[i] != npos && closeAt[i] >= valueStart[i])
            values[i] = block.substr(valueStart[i], closeAt[i] - valueStart[i]);
    return values;
}

// An accepted answer or range end as a decimal. The blank sentinel is not a
// number, although its digits would parse as one (-45646).
std::optional<int64_t> acceptedDecimal(std::string_view value) {
    if (isSentinel(value)) return std::nullopt;
    const int64_t v = parseDecimal(value);
    if (v == kInvalidDecimal) return std::nullopt;
    return v;
}

std::optional<int32_t> acceptedWhole(std::string_view value) {
    return strToInt32(value);
}

template <typename T> bool between(T v, T a, T b) {
    return std::min(a, b) <= v && v <= std::max(a, b);
}

int32_t clampInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool isControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Where the next searches of a walk may start: no open tag (close tag)
// begins earlier in the text.
struct SearchFrom {
    size_t open = 0;
    size_t close = 0;
};

// getTagValue followed by removeTagEntry (the text around the entry trimmed
// and joined), done in place: a finish walks thousands of blocks, and copying
// the page for each would dominate. Returns false when the text is unchanged.
bool takeEntryInPlace(std::string& text, std::string_view open, std::string_view close, std::string& value,
                      SearchFrom& from) {
    value.clear();
    const size_t at = text.find(open, from.open);
    if (at == std::string::npos) return false;
    const size_t start = at + open.size();
    // The value ends at the first close tag of the whole text, even one before the open tag.
    const size_t firstClose = text.find(close, from.close);
    const bool closesAfter = firstClose != std::string::npos && firstClose >= start;
    if (closesAfter) value = text.substr(start, firstClose - start);
    const size_t end = closesAfter ? firstClose : text.find(close, start);
    if (end == std::string::npos) return false;

    size_t keepFrom = 0; // trimmed text before the entry: [keepFrom, keepTo)
    while (keepFrom < at && isControl(text[keepFrom]))
        ++keepFrom;
    size_t keepTo = at;
    while (keepTo > keepFrom && isControl(text[keepTo - 1]))
        --keepTo;
    size_t resumeAt = end + close.size(); // trimmed text after it: [resumeAt, last)
    while (resumeAt < text.size() && isControl(text[resumeAt]))
        ++resumeAt;
    size_t last = text.size();
    while (last > resumeAt && isControl(text[last - 1]))
        --last;

    text.resize(last);
    text.erase(keepTo, resumeAt - keepTo);
    text.erase(0, keepFrom);

    // The kept text before the entry held no open tag (the entry's was the
    // first) and, unless a close tag came before the entry, no close tag
    // either; only a tag across the join can be new.
    const size_t joint = keepTo - keepFrom;
    from.open = joint >= open.size() - 1 ? joint - (open.size() - 1) : 0;
    if (closesAfter)
        from.close = joint >= close.size() - 1 ? joint - (close.size() - 1) : 0;
    else
        from.close = firstClose - keepFrom; // that earlier close tag is still the first
    return true;
}

bool useRange(std::string_view block) {
    return getTagInt(block, "useRange", 0) == 1;
}

} // namespace

// ---- answer blocks of a page ----

std::string_view answerBlockTag(AnswerKind kind) {
    switch (kind) {
    case AnswerKind::Button:
        return "kxButton";
    case AnswerKind::Field:
        return "kxField";
    case AnswerKind::Drag:
        break;
    }
    return "kxDrag";
}

std::vector<std::string> answerBlocks(std::string_view page, AnswerKind kind, Reading reading) {
    std::string text(page);
    return takeAnswerBlocks(text, kind, reading);
}

BlockRole answerBlockRole(std::string_view block, AnswerKind kind, Reading reading) {
    if (kind == AnswerKind::Button) {
        if (reading == Reading::Page) {
            // Page: a short button block ends the buttons; one without a
            // selected mark is never created.
            if (block.size() < kPageMinButton) return BlockRole::EndOfKind;
            if (getTagValue(block, "buttonMarkIfSelected").empty()) return BlockRole::LeftOut;
        } else if (block.size() < kFinishMinButton) {
            // Finish: a short button block is skipped and the walk goes on.
            return BlockRole::LeftOut;
        }
        return BlockRole::Item;
    }
    if (block.size() < kEndOfKind) return BlockRole::EndOfKind;
    // Page: the creators drop blocks too short to be an item; the finish counts them.
    const size_t pageMin = kind == AnswerKind::Field ? kPageMinField : kPageMinDrag;
    if (reading == Reading::Page && block.size() < pageMin) return BlockRole::LeftOut;
    return BlockRole::Item;
}

std::vector<std::string> takeAnswerBlocks(std::string& text, AnswerKind kind, Reading reading) {
    const std::string_view tag = answerBlockTag(kind);
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    std::vector<std::string> blocks;
    SearchFrom from;
    for (int i = 0; i < kAnswerBlockLimit; ++i) {
        std::string block;
        // Once nothing is removed every further read is the same empty one.
        if (!takeEntryInPlace(text, open, close, block, from)) break;
        const BlockRole role = answerBlockRole(block, kind, reading);
        if (role == BlockRole::EndOfKind) break;
        if (role == BlockRole::Item) blocks.push_back(std::move(block));
    }
    return blocks;
}

// ---- answer buttons ----

int32_t buttonType(std::string_view block) {
    return getTagInt(block, "buttonType", 0);
}

int32_t storedButtonAnswer(std::string_view block) {
    return getTagInt(block, "userAnswer", 0);
}

ItemMarks plainButtonMarks(std::string_view block, int32_t answer) {
    const int32_t s = textToHundredths(getTagValue(block, "buttonMarkIfSelected"));
    const int32_t n = textToHundredths(getTagValue(block, "buttonMarkIfNotSelected"));
    return {std::min(s, n), std::max(s, n), answer == 1 ? s : n};
}

ItemMarks trueFalseButtonMarks(std::string_view block, int32_t answer, Reading reading) {
    const int32_t t = textToHundredths(getTagValue(block, "buttonMarkIfTrueSelected"));
    const int32_t f = textToHundredths(getTagValue(block, "buttonMarkIfFalseSelected"));
    const int32_t x = textToHundredths(getTagValue(block, "buttonMarkIfNoTFSelection"));
    ItemMarks m{std::min({t, f, x}), std::max({t, f, x}), 0};
    if (answer == 0)
        m.score = x;
    else if (answer == 1)
        m.score = t;
    else if (answer == 2 || reading == Reading::Finish)
        m.score = f; // Finish: every answer but 0 and 1 is "false".
    // Page: an answer outside 0..2 earns nothing.
    return m;
}

ItemMarks buttonMarks(std::string_view block, int32_t answer, Reading reading) {
    switch (buttonType(block)) {
    case kPlainButton:
        return plainButtonMarks(block, answer);
    case kTrueFalseButton:
        return trueFalseButtonMarks(block, answer, reading);
    default:
        return {};
    }
}

int32_t buttonCheatAnswer(std::string_view block) {
    switch (buttonType(block)) {
    case kPlainButton: {
        const int32_t s = textToHundredths(getTagValue(block, "buttonMarkIfSelected"));
        const int32_t n = textToHundredths(getTagValue(block, "buttonMarkIfNotSelected"));
        return n < s ? 1 : 0;
    }
    case kTrueFalseButton: {
        const int32_t t = textToHundredths(getTagValue(block, "buttonMarkIfTrueSelected"));
        const int32_t f = textToHundredths(getTagValue(block, "buttonMarkIfFalseSelected"));
        const int32_t x = textToHundredths(getTagValue(block, "buttonMarkIfNoTFSelection"));
        if (t > f && t >= x) return 1;
        if (f >= t && f > x) return 2;
        return 0;
    }
    default:
        return 0;
    }
}

// ---- answer fields ----

int32_t fieldRestriction(std::string_view block) {
    return getTagInt(block, "editRestriction", 0);
}

std::string storedFieldAnswer(std::string_view block) {
    return getTagValue(block, "userAnswer");
}

std::string normalisedFieldAnswer(std::string_view typed) {
    const std::string trimmed = trimControl(typed);
    std::string out;
    out.reserve(trimmed.size());
    for (const char c : trimmed) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

std::string lowerCp1252(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
        else if (c == 0x8A || c == 0x8C || c == 0x8E) // S, OE, Z with caron / ligature
            ch = static_cast<char>(c + 0x10);
        else if (c == 0x9F) // Y with diaeresis
            ch = static_cast<char>(0xFF);
    }
    return out;
}

bool fieldAnswerCorrect(std::string_view block, std::string_view typed) {
    const std::string answer = normalisedFieldAnswer(typed);
    if (answer.empty()) return false;

    const AnswerViews accepted = acceptedAnswerViews(block);
    switch (fieldRestriction(block)) {
    case kFieldDecimal: {
        const int64_t v = parseDecimal(answer);
        if (v == kInvalidDecimal) return false;
        if (useRange(block)) {
            const auto a = acceptedDecimal(accepted[0]);
            const auto b = acceptedDecimal(accepted[1]);
            return a && b && between(v, *a, *b);
        }
        for (const auto value : accepted)
            if (acceptedDecimal(value) == v) return true;
        return false;
    }
    case kFieldWhole: {
        const auto v = strToInt32(answer);
        if (!v) return false;
        if (useRange(block)) {
            const auto a = acceptedWhole(accepted[0]);
            const auto b = acceptedWhole(accepted[1]);
            return a && b && between(*v, *a, *b);
        }
        for (const auto value : accepted)
            if (acceptedWhole(value) == v) return true;
        return false;
    }
    default: {
        const std::string lower = lowerCp1252(answer);
        for (const auto value : accepted) {
            // Blank runs inside accepted answers are kept: "new  york" needs two blanks.
            const std::string trimmed = trimControl(value);
            if (trimmed.empty() || isSentinel(trimmed)) continue;
            if (lowerCp1252(trimmed) == lower) return true;
        }
        return false;
    }
    }
}

ItemMarks fieldMarks(std::string_view block, std::string_view typed) {
    const int32_t c = textToHundredths(getTagValue(block, "FieldMarkIfCorrect"));
    const int32_t i = textToHundredths(getTagValue(block, "FieldMarkIfIncorrect"));
    const int32_t n = textToHundredths(getTagValue(block, "FieldMarkIfNotSelected"));
    ItemMarks m{std::min({c, i, n}), std::max({c, i, n}), n};
    if (!normalisedFieldAnswer(typed).empty()) m.score = fieldAnswerCorrect(block, typed) ? c : i;
    return m;
}

std::string fieldShownAnswer(std::string_view block, std::string_view typed) {
    const std::string answer = normalisedFieldAnswer(typed);
    switch (fieldRestriction(block)) {
    case kFieldDecimal:
        return answer;
    case kFieldWhole:
        if (const auto v = strToInt32(answer)) return std::to_string(*v);
        return answer;
    default:
        return lowerCp1252(answer);
    }
}

std::string fieldCheatText(std::string_view block) {
    const AnswerViews accepted = acceptedAnswerViews(block);
    if (fieldRestriction(block) != kFieldText && useRange(block)) {
        auto end = [](std::string_view value) {
            return isSentinel(value) ? std::string("(nothing)") : std::string(value);
        };
        return end(accepted[0]) + " to " + end(accepted[1]);
    }
    for (const auto value : accepted)
        if (!isSentinel(value)) return std::string(value);
    return {};
}

std::array<std::string, 20> fieldAnswers(std::string_view block) {
    const AnswerViews views = acceptedAnswerViews(block);
    std::array<std::string, 20> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::string(views[i]);
    return values;
}

// ---- drag items ----

int32_t DragTarget::markHundredths() const {
    return textToHundredths(mark);
}

DragTargets parseTargets(std::string_view list) {
    DragTargets targets{};
    std::string_view rest = list;
    while (rest.size() >= 4) {
        const size_t end = rest.find(';');
        if (end == std::string_view::npos) break;
        std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end + 1);

        // Missing fields stay empty and read as their defaults.
        std::array<std::string_view, 7> fields{};
        for (auto& field : fields) {
            const size_t comma = entry.find(',');
            field = entry.substr(0, comma);
            if (comma == std::string_view::npos) break;
            entry.remove_prefix(comma + 1);
        }

        const auto index = strToInt32(fields[0]);
        if (!index || *index < 0 || *index >= kTargetSlots) continue;
        DragTarget& t = targets[static_cast<size_t>(*index)];
        t.name = std::string(fields[1]);
        t.mark = std::string(fields[2]);
        t.left = strToInt32(fields[3]).value_or(0);
        t.top = strToInt32(fields[4]).value_or(0);
        t.width = strToInt32(fields[5]).value_or(100);
        t.height = strToInt32(fields[6]).value_or(40);
    }
    return targets;
}

int32_t storedDragAnswer(std::string_view block) {
    return getTagInt(block, "userAnswer", -1);
}

int32_t dragNotSelectedMark(std::string_view block) {
    return textToHundredths(getTagValue(block, "DragMarkIfNotSelected"));
}

ItemMarks dragMarks(const DragTargets& targets, int32_t notSelectedMark, int32_t answer, Reading reading) {
    ItemMarks m{notSelectedMark, notSelectedMark, notSelectedMark};
    for (const auto& t : targets) {
        if (!t.takesPart()) continue;
        const int32_t mark = t.markHundredths();
        m.minimum = std::min(m.minimum, mark);
        m.maximum = std::max(m.maximum, mark);
    }
    if (answer < 0) return m;
    const bool inTable = answer < kTargetSlots;
    if (reading == Reading::Page) {
        // Page: only a slot that takes part earns its mark; else the item counts as on none.
        if (inTable && targets[static_cast<size_t>(answer)].takesPart())
            m.score = targets[static_cast<size_t>(answer)].markHundredths();
    } else {
        // Finish: the named slot's mark, taking part or not; a slot beyond the
        // table is as empty as an unset one.
        m.score = inTable ? targets[static_cast<size_t>(answer)].markHundredths() : 0;
    }
    return m;
}

ItemMarks dragMarks(std::string_view block, int32_t answer, Reading reading) {
    return dragMarks(parseTargets(getTagValue(block, "targets")), dragNotSelectedMark(block), answer,
                     reading);
}

std::string dragTargetName(const DragTargets& targets, int32_t answer) {
    if (answer < 0 || answer >= kTargetSlots) return {};
    return targets[static_cast<size_t>(answer)].name;
}

std::vector<int> dragCheatTargets(const DragTargets& targets, int32_t notSelectedMark) {
    int32_t best = notSelectedMark;
    std::vector<int> listed;
    for (int i = 0; i < kTargetSlots; ++i) {
        const auto& t = targets[static_cast<size_t>(i)];
        if (!t.takesPart()) continue;
        const int32_t mark = t.markHundredths();
        if (mark > best) {
            listed.clear();
            best = mark;
            listed.push_back(i);
        } else if (mark == best) {
            listed.push_back(i);
        }
    }
    if (best == notSelectedMark) listed.clear();
    return listed;
}

int dropTarget(const DragTargets& targets, const EdgeRect& item) {
    for (int i = 0; i < kTargetSlots; ++i) {
        const auto& t = targets[static_cast<size_t>(i)];
        if (!t.takesPart()) continue;
        const EdgeRect area{t.left, t.top, clampInt32(int64_t(t.left) + t.width),
                            clampInt32(int64_t(t.top) + t.height)};
        if (rectsOverlap(item, area)) return i;
    }
    return -1;
}

SnapPoint snapPosition(const DragTarget& target, int32_t itemWidth, int32_t itemHeight) {
    // Each halving truncates toward zero.
    return {clampInt32(int64_t(target.left) + target.width / 2 - itemWidth / 2),
            clampInt32(int64_t(target.top) + target.height / 2 - itemHeight / 2)};
}

} // namespace kx
