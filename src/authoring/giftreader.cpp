// GIFT: questions separated by blank lines, "//" comment lines,
// "$CATEGORY: path", "::name::", answers in braces, "\" escapes ~ = # { } :.
#include "authoring/readers.h"
#include "kxutils/markup.h"

#include "authoring/htmltext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace kx::authoring {

namespace {

// Turns the bytes of a GIFT file into questions, with notes on parts that were skipped, dropped or
// approximated. readGift has splitBlocks cut the input, then takes one block at a time through
// category, name, braces, answers, and last its pictures and sounds. Text keeps its backslash
// escapes until the braces and answer marks have been found, so an escaped brace or mark is not
// taken for syntax. A question that cannot be read is noted and skipped, and the loop goes on with
// the next block. Between blocks only the current category and the growing result carry over.
struct Block {
    std::string text; // the lines joined with "\n", comment lines removed
    int line = 0;     // of its first line
};

std::vector<Block> splitBlocks(std::string_view bytes) {
    std::vector<Block> blocks;
    Block current;
    const std::vector<std::string> lines = [&] {
        // plainLines drops leading blank lines; keep numbering exact instead.
        std::vector<std::string> out(1);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r' || c == '\n') {
                // CR LF counts as one line end; without this step it would give an extra blank
                // line, which would split every block and double the line numbers.
                if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
                out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    }();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = kx::trimControl(lines[i]);
        // A comment line is passed over without closing the block, so a comment in the middle of a
        // question does not cut it in two.
        if (t.substr(0, 2) == "//") continue;
        if (t.empty()) {
            // Runs of blank lines find current empty here and add nothing. The reset below also
            // clears the line number for the next block.
            if (!kx::trimControl(current.text).empty()) blocks.push_back(current);
            current = Block{};
            continue;
        }
        if (current.text.empty())
            current.line = int(i) + 1;
        else
            current.text += '\n';
        // The line goes in untrimmed; trimming above served only to recognise comments and blank
        // lines.
        current.text += lines[i];
    }
    if (!kx::trimControl(current.text).empty()) blocks.push_back(current);
    return blocks;
}

// Position of the first unescaped c at or after from.
size_t findUnescaped(std::string_view s, char c, size_t from = 0) {
    // The start position must not lie between a backslash and the character it escapes, or that
    // character would count as unescaped. A backslash at the very end just runs the loop out.
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

size_t findUnescaped(std::string_view s, std::string_view what, size_t from = 0) {
    // Same escape rule for a longer pattern. The bound keeps the whole pattern inside s, so a text
    // shorter than the pattern gives npos at once.
    for (size_t i = from; i + what.size() <= s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s.substr(i, what.size()) == what) return i;
    }
    return std::string_view::npos;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The character after a backslash is taken as it is, except that "\n" becomes a line
        // break. A lone backslash at the end has nothing to escape and stays. Run this once per
        // text: a second pass would eat backslashes that were themselves escaped.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Text with an optional "[html]", "[moodle]", "[plain]" or "[markdown]" marker.
RichText giftText(std::string_view raw, std::vector<std::string>& dropped, std::vector<std::string>& sources,
                  std::vector<std::string>* sounds = nullptr) {
    // The format marker is looked for at the start of the trimmed raw text and at most one is
    // removed. Without a marker the text is read as HTML.
    std::string s = kx::trimControl(raw);
    bool plain = false;
    for (std::string_view marker : {"[html]", "[moodle]", "[plain]", "[markdown]"}) {
        if (s.substr(0, marker.size()) == marker) {
            plain = marker == "[plain]" || marker == "[markdown]";
            s = kx::trimControl(std::string_view(s).substr(marker.size()));
            break;
        }
    }
    RichText text;
    // Escapes go before the HTML scan, because a file writes the "=" of an attribute as "\=". So
    // "<img src\=x>" reaches htmlToText as "<img src=x>".
    const std::string u = unescape(s);
    if (plain) {
        // Plain text bypasses the HTML scan, so "<b>" stays visible as typed. Markdown takes this
        // path too and its signs are kept as text.
        text.lines = plainLines(u);
        return text;
    }
    HtmlText html = htmlToText(u);
    text.lines = std::move(html.lines);
    text.bold = html.bold;
    text.italic = html.italic;
    for (auto& d : html.dropped)
        dropped.push_back(std::move(d));
    for (auto& src : html.pictureSources)
        sources.push_back(std::move(src));
    // Callers that can attach sounds pass a list; for the others a sound turns into a dropped note
    // instead.
    for (auto& src : html.soundSources) {
        if (sounds)
            sounds->push_back(std::move(src));
        else
            dropped.push_back("a sound inside an answer or feedback (not played)");
    }
    return text;
}

// Reduces raw text to one line by joining its lines with blanks. The two lists are thrown away, so
// pictures, sounds or styles in feedback and matching pairs leave no note.
std::string plainOf(std::string_view raw) {
    std::vector<std::string> dropped, sources;
    return giftText(raw, dropped, sources).joined(" ");
}

struct Answer {
    char mark = 0;    // '=' or '~'
    std::string body; // raw, escapes kept, weight and feedback removed
    std::optional<double> weight;
    std::string feedback; // raw
};

// "=a#fb ~%50%b" into answers.
std::vector<Answer> splitAnswers(std::string_view s) {
    std::vector<Answer> answers;
    // First pass: each unescaped "=" or "~" opens an answer and the characters after it belong to
    // that answer. Whatever stands before the first mark is discarded, and an input without marks
    // gives an empty list, which callers test for.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // The backslash and its character are copied as a pair, since the body must stay raw
            // for the later search for "#" and "->".
            if (!answers.empty()) answers.back().body += s.substr(i, 2);
            ++i;
            continue;
        }
        if (s[i] == '=' || s[i] == '~') {
            // "->" inside a matching pair is not a new answer, nor is "=" after "-".
            answers.push_back({s[i], {}, std::nullopt, {}});
            continue;
        }
        if (!answers.empty()) answers.back().body += s[i];
    }
    // Second pass, on bodies now complete: "=a#fb ~%50%b" has given "a#fb " and "%50%b". The first
    // becomes body "a" with feedback "fb", the second body "b" with weight 50. The weight is taken
    // first because it stands at the front.
    for (auto& a : answers) {
        std::string body = kx::trimControl(a.body);
        if (body.size() > 1 && body[0] == '%') {
            const size_t end = body.find('%', 1);
            if (end != std::string::npos) {
                char* stop = nullptr;
                const std::string number = body.substr(1, end - 1);
                const double w = std::strtod(number.c_str(), &stop);
                // The weight counts only if the whole text between the percent signs is a finite
                // number, negative ones included. Otherwise weight stays unset and callers use
                // their default, but the percent part is still cut from the body.
                if (stop && *stop == 0 && std::isfinite(w)) a.weight = w;
                body = kx::trimControl(std::string_view(body).substr(end + 1));
            }
        }
        const size_t hash = findUnescaped(body, '#');
        if (hash != std::string::npos) {
            // Feedback is cut off before body is overwritten, as hash is a position in the old
            // body.
            a.feedback = body.substr(hash + 1);
            body = kx::trimControl(std::string_view(body).substr(0, hash));
        }
        a.body = body;
    }
    return answers;
}

// The whole trimmed text must be a number: "3 cm" fails because strtod stops before the end. The
// finite test also refuses "inf" and "nan", which strtod accepts.
std::optional<double> number(std::string_view s) {
    const std::string t = kx::trimControl(s);
    if (t.empty()) return std::nullopt;
    char* stop = nullptr;
    const double v = std::strtod(t.c_str(), &stop);
    if (!stop || *stop != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "3.14:0.01", "2..4" or "3": value and tolerance.
std::optional<NumericAnswer> numericAnswer(std::string_view s) {
    const std::string t = unescape(kx::trimControl(s));
    NumericAnswer a;
    a.text = t;
    // A range is tested before the colon form. "2..4" gives value 3 and tolerance 1, and fabs
    // makes "4..2" mean the same. Both ends must be numbers, or the answer is refused.
    if (const size_t range = t.find(".."); range != std::string::npos) {
        const auto lo = number(std::string_view(t).substr(0, range));
        const auto hi = number(std::string_view(t).substr(range + 2));
        if (!lo || !hi) return std::nullopt;
        a.value = (*lo + *hi) / 2;
        a.tolerance = std::fabs(*hi - *lo) / 2;
        return a;
    }
    const size_t colon = t.find(':');
    // Without a colon the position is npos, so substr takes the whole text and the tolerance keeps
    // its default. "3.14:0.01" splits into value 3.14 and tolerance 0.01.
    const auto v = number(std::string_view(t).substr(0, colon));
    if (!v) return std::nullopt;
    a.value = *v;
    if (colon != std::string::npos) {
        const auto tol = number(std::string_view(t).substr(colon + 1));
        if (!tol) return std::nullopt;
        a.tolerance = std::fabs(*tol);
    }
    return a;
}

} // namespace

ReadResult readGift(std::string_view bytes, const std::string& file) {
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a "$CATEGORY:" or
    // "::" there.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    ReadResult result;
    // Holds for all following questions until another category line replaces it.
    std::string category;
    for (const Block& block : splitBlocks(bytes)) {
        std::string_view s = block.text;
        // Captures result and block by reference, so each note carries the line where the
        // question's block starts, not the line of the fault.
        auto noteAt = [&](const std::string& question, const std::string& what) {
            result.notes.push_back({file, block.line, question, what});
        };
        const std::string head = kx::trimControl(s);
        if (head.substr(0, 10) == "$CATEGORY:") {
            category = kx::trimControl(std::string_view(head).substr(10));
            // "$course$/top/Sums": the course and top levels are no categories of ours.
            for (const std::string_view prefix : {"$course$/", "$system$/", "$cat1$/"})
                if (category.substr(0, prefix.size()) == prefix) category = category.substr(prefix.size());
            // Runs after the prefixes are gone: "$course$/top/Sums" becomes "top/Sums" and then
            // "Sums". A bare "top" means no category.
            if (category.substr(0, 4) == "top/") category = category.substr(4);
            if (category == "top") category.clear();
            continue;
        }
        Question q;
        q.file = file;
        q.line = block.line;
        q.category = category;
        std::string body = kx::trimControl(s);
        if (body.substr(0, 2) == "::") {
            // The search starts at 2 to pass over the opening colons. For "::Q1:: text" end is 4,
            // so the name is the two characters from 2 and the body goes on from 6.
            const size_t end = findUnescaped(body, "::", 2);
            if (end == std::string::npos) {
                noteAt("", "unterminated \"::\" name: question skipped");
                continue;
            }
            q.name = kx::trimControl(unescape(std::string_view(body).substr(2, end - 2)));
            body = kx::trimControl(std::string_view(body).substr(end + 2));
        }
        // No unescaped brace means there is nothing to answer, so the block becomes a description.
        const size_t open = findUnescaped(body, '{');
        std::vector<std::string> dropped, sources, sounds;
        bool midSentence = false;
        std::string before, afterText;
        if (open == std::string::npos) {
            q.kind = QuestionKind::Description;
            q.text = giftText(body, dropped, sources, &sounds);
        } else {
            const size_t close = findUnescaped(body, '}', open + 1);
            if (close == std::string::npos) {
                noteAt(q.name, "unterminated \"{\": question skipped");
                continue;
            }
            before = body.substr(0, open);
            const std::string after = kx::trimControl(std::string_view(body).substr(close + 1));
            // A Question built here holds one answer set, so a second opening brace after the
            // first closing one rejects the whole block.
            if (findUnescaped(after, '{') != std::string::npos) {
                noteAt(q.name, "more than one answer set in one question: question skipped");
                continue;
            }
            // The substr length leaves out both braces: with open at 5 and close at 9 it takes the
            // 3 characters from 6.
            std::string inner = kx::trimControl(std::string_view(body).substr(open + 1, close - open - 1));
            // "####general feedback" ends the answers.
            if (const size_t general = findUnescaped(inner, "####"); general != std::string::npos) {
                q.generalFeedback = plainOf(std::string_view(inner).substr(general + 4));
                inner = kx::trimControl(std::string_view(inner).substr(0, general));
            }
            // Answers in mid-sentence leave a blank in the text.
            const std::string text = after.empty() ? before : before + " _____ " + after;
            // Remembered for the end of the loop body, where choice, short and numerical questions
            // are turned into a cloze. Other kinds keep the "_____" in their text.
            midSentence = !after.empty();
            afterText = after;
            q.text = giftText(text, dropped, sources, &sounds);

            std::string upper = inner;
            // Changes byte for byte, so upper is as long as inner and tfHash can be used as a
            // position in either. The feedback is cut from inner to keep its case.
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            const size_t tfHash = findUnescaped(upper, '#');
            const std::string tfWord = kx::trimControl(std::string_view(upper).substr(0, tfHash));
            // Must come before the other cases, since one of them reads inner[0]. Braces holding
            // only general feedback also end up here.
            if (inner.empty()) {
                noteAt(q.name.empty() ? nameFromText(q.text) : q.name, "essay question: skipped");
                continue;
            } else if (tfWord == "T" || tfWord == "TRUE" || tfWord == "F" || tfWord == "FALSE") {
                q.kind = QuestionKind::TrueFalse;
                q.trueIsRight = tfWord[0] == 'T';
                q.truePercent = q.trueIsRight ? 100 : 0;
                q.falsePercent = q.trueIsRight ? 0 : 100;
                if (tfHash != std::string::npos) {
                    // "#wrong#right": feedback for the wrong and the right answer.
                    const std::string rest = inner.substr(tfHash + 1);
                    const size_t second = findUnescaped(rest, '#');
                    // In "T#no#yes" rest is "no#yes", giving wrong feedback "no" and right
                    // feedback "yes". With a single part second is npos and all of rest is the
                    // wrong feedback.
                    q.wrongFeedback = plainOf(std::string_view(rest).substr(0, second));
                    if (second != std::string::npos)
                        q.rightFeedback = plainOf(std::string_view(rest).substr(second + 1));
                }
            } else if (inner[0] == '#') {
                q.kind = QuestionKind::Numerical;
                const std::string_view numeric = std::string_view(inner).substr(1);
                const auto answers = splitAnswers(numeric);
                // "{#3.14:0.01}" has no "=" mark, so the text up to any "#" is one answer worth
                // 100. With marks, as in "{#=3:0 =%50%3:1}", each answer brings its own weight.
                if (answers.empty()) {
                    if (auto a = numericAnswer(std::string(numeric).substr(0, findUnescaped(numeric, '#')))) {
                        a->percent = 100;
                        q.numbers.push_back(*a);
                    }
                } else {
                    for (const auto& a : answers) {
                        auto n = numericAnswer(a.body);
                        if (!n) {
                            noteAt(q.name,
                                   "numerical answer \"" + unescape(a.body) + "\" is no number: dropped");
                            // One unreadable answer does not cost the question; only when none is
                            // left is it skipped below.
                            continue;
                        }
                        n->percent = a.weight.value_or(100);
                        q.numbers.push_back(*n);
                        if (!a.feedback.empty())
                            noteAt(q.name.empty() ? nameFromText(q.text) : q.name,
                                   "per-answer feedback cannot be shown: dropped");
                    }
                }
                if (q.numbers.empty()) {
                    noteAt(q.name, "numerical question without a usable number: question skipped");
                    continue;
                }
            } else {
                const auto answers = splitAnswers(inner);
                bool anyTilde = false, anyArrow = false, allArrows = true;
                for (const auto& a : answers) {
                    anyTilde = anyTilde || a.mark == '~';
                    const bool arrow = findUnescaped(a.body, "->") != std::string::npos;
                    anyArrow = anyArrow || arrow;
                    // Matching needs "->" in every answer and "=" as every mark. One answer
                    // without an arrow sends the set on to short answer or multiple choice.
                    allArrows = allArrows && arrow && a.mark == '=';
                }
                if (answers.empty()) {
                    noteAt(q.name, "answers not understood: question skipped");
                    continue;
                }
                const std::string qname = q.name.empty() ? nameFromText(q.text) : q.name;
                bool perAnswerFeedback = false;
                if (anyArrow && allArrows) {
                    q.kind = QuestionKind::Matching;
                    for (const auto& a : answers) {
                        const size_t arrow = findUnescaped(a.body, "->");
                        // The arrow is two characters long, so the right side starts at arrow + 2:
                        // "cat -> Katze" gives the pair "cat" and "Katze".
                        q.pairs.push_back({plainOf(std::string_view(a.body).substr(0, arrow)),
                                           plainOf(std::string_view(a.body).substr(arrow + 2))});
                        perAnswerFeedback = perAnswerFeedback || !a.feedback.empty();
                    }
                } else if (!anyTilde) {
                    q.kind = QuestionKind::ShortAnswer;
                    for (const auto& a : answers) {
                        Choice c;
                        // Only escapes are removed, without an HTML scan, so a typed answer such
                        // as "a<b" keeps its sign.
                        c.text.lines.push_back(unescape(a.body));
                        c.percent = a.weight.value_or(100);
                        q.choices.push_back(std::move(c));
                        perAnswerFeedback = perAnswerFeedback || !a.feedback.empty();
                    }
                } else {
                    q.kind = QuestionKind::MultipleChoice;
                    bool anyEquals = false;
                    for (const auto& a : answers) {
                        Choice c;
                        // Pictures in a choice go to the same sources list as those of the
                        // question text, so they end up with the question. No sounds list is
                        // passed, so a sound here becomes a note.
                        c.text = giftText(a.body, dropped, sources);
                        // "=" is worth 100 whatever its weight says; "~" is worth its weight, or 0
                        // without one. "~%50%a ~%50%b ~c" gives 50, 50 and 0, and having no "=" it
                        // allows several answers.
                        c.percent = a.mark == '=' ? 100 : a.weight.value_or(0);
                        anyEquals = anyEquals || a.mark == '=';
                        q.choices.push_back(std::move(c));
                        perAnswerFeedback = perAnswerFeedback || !a.feedback.empty();
                    }
                    // Weights only, no "=": several answers may be chosen.
                    q.multipleAnswers = !anyEquals;
                }
                if (perAnswerFeedback) noteAt(qname, "per-answer feedback cannot be shown: dropped");
            }
        }
        // Comes after the text is read, and before the gap marker below replaces the blank, so a
        // name made from the text never holds the marker.
        if (q.name.empty()) q.name = nameFromText(q.text);
        // Answers in mid-sentence: a cloze question of one gap, its field or answers where the blank is.
        if (midSentence && (q.kind == QuestionKind::MultipleChoice || q.kind == QuestionKind::ShortAnswer ||
                            q.kind == QuestionKind::Numerical)) {
            Gap gap;
            // Reads q.kind and q.multipleAnswers, so it must run before q.kind is set to Cloze.
            gap.kind = q.kind == QuestionKind::ShortAnswer ? GapKind::ShortAnswer
                       : q.kind == QuestionKind::Numerical ? GapKind::Numerical
                       : q.multipleAnswers                 ? GapKind::MultipleResponse
                                                           : GapKind::Choice;
            gap.choices = std::move(q.choices);
            gap.numbers = std::move(q.numbers);
            q.choices.clear();
            q.numbers.clear();
            q.gaps = {std::move(gap)};
            q.kind = QuestionKind::Cloze;
            // No stray marker character of the file's own may stand in the text.
            auto clean = [](std::string t) {
                std::replace(t.begin(), t.end(), '\x1F', ' ');
                return t;
            };
            std::vector<std::string> ignored;
            const std::vector<SourcePicture> pictures = std::move(q.text.pictures);
            const std::vector<SourceSound> questionSounds = std::move(q.text.sounds);
            // The text is read again from the raw halves, this time with the gap marker between
            // them. The first reading already reported what was dropped and collected the sources,
            // so this one's lists are ignored to avoid double notes.
            q.text = giftText(clean(before) + " " + gapMarker(1) + " " + clean(afterText), ignored, ignored);
            q.text.pictures = pictures;
            q.text.sounds = questionSounds;
        }
        for (const auto& d : dropped)
            noteAt(q.name, d + ": approximated");
        // Only data: addresses hold their bytes; anything else is outside the file.
        auto take = [&](const std::string& src, const std::string& what, std::string& bytes) {
            // Fills bytes and returns true only for readable data addresses; the other two
            // outcomes each leave a note and the caller drops the item. The source is cut to 60
            // characters to keep notes short.
            switch (decodeDataAddress(src, bytes)) {
            case DataAddress::Bytes:
                return true;
            case DataAddress::NotBase64:
                noteAt(q.name, what + " data is not base64: dropped");
                return false;
            case DataAddress::NotData:
                break;
            }
            noteAt(q.name, what + " \"" + src.substr(0, 60) + "\" is not inside the file: dropped");
            return false;
        };
        // Must follow the cloze step, which replaces q.text. The number comes from the pictures
        // already stored, so a dropped one leaves no gap: if the first of two fails, the second is
        // "picture1".
        for (const auto& src : sources) {
            SourcePicture p;
            p.name = "picture" + std::to_string(q.text.pictures.size() + 1);
            if (take(src, "picture", p.bytes)) q.text.pictures.push_back(std::move(p));
        }
        for (const auto& src : sounds) {
            SourceSound sound;
            sound.name = "sound" + std::to_string(q.text.sounds.size() + 1);
            if (take(src, "sound", sound.bytes)) q.text.sounds.push_back(std::move(sound));
        }
        result.questions.push_back(std::move(q));
    }
    // Added only when there are no other notes, so a file whose questions were all skipped shows
    // just the reasons for that. A file of category lines alone gets this note.
    if (result.questions.empty() && result.notes.empty())
        result.notes.push_back({file, 1, "", "no questions found"});
    return result;
}

} // namespace kx::authoring
