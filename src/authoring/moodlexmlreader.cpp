// Moodle XML: <quiz> holding <question type="..."> elements. Each question is
// read into a small element tree first (depth and size bounded), then mapped.
#include "authoring/readers.h"
#include "kxutils/markup.h"

#include "authoring/htmltext.h"

#include <QByteArray>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kx::authoring {

namespace {

// Deepest level readElement() follows, with the <question> itself as level 1. A start tag inside
// an element of level 32 is an error, so the recursion stays bounded whatever the file holds.
constexpr int kDeepestElement = 32;

// One XML element with the whole tree below it. Pointers from child() and all() point into this
// tree and end with its root, which lives for one turn of the loop in readMoodleXmlFrom().
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; // character data directly inside
    int line = 0;
    std::vector<std::unique_ptr<Element>> children;

    // The first match among the direct children, or nullptr; deeper levels are not searched.
    const Element* child(std::string_view n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
    // Keeps document order, so choices, pairs and drag items come out in the order of the file.
    std::vector<const Element*> all(std::string_view n) const {
        std::vector<const Element*> out;
        for (const auto& c : children)
            if (c->name == n) out.push_back(c.get());
        return out;
    }
    // A missing attribute and an empty one look the same to the caller.
    std::string attr(const std::string& n) const {
        const auto it = attributes.find(n);
        return it == attributes.end() ? std::string() : it->second;
    }
    // The text of child n's <text> child (or of n itself when it has none).
    std::string textOf(std::string_view n) const {
        const Element* e = child(n);
        // A missing child reads as empty text, which number() turns into nullopt, so callers need
        // no check of their own for optional elements.
        if (!e) return {};
        if (const Element* t = e->child("text")) return t->text;
        return e->text;
    }
};

// Strict: the whole trimmed text must be one finite number. "12" and "1e3" pass, while an empty
// text, "12 kg", "nan" and "inf" give nullopt.
std::optional<double> number(std::string_view s) {
    const std::string t = kx::trimControl(s);
    if (t.empty()) return std::nullopt;
    char* stop = nullptr;
    const double v = std::strtod(t.c_str(), &stop);
    if (!stop || *stop != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A number as Moodle writes it in cloze answers: a decimal point or comma.
std::optional<double> moodleNumber(std::string s) {
    // A comma is taken as the decimal sign, not as a thousands separator: "3,14" is 3.14 and
    // "1,000" is 1. "1,234.5" becomes "1.234.5", which number() refuses.
    for (char& c : s)
        if (c == ',') c = '.';
    return number(s);
}

// Reads the element the reader stands on (a StartElement) with everything inside.
std::unique_ptr<Element> readElement(QXmlStreamReader& xml, int depth) {
    // On success the reader is left on the matching EndElement, so the caller's loop goes on with
    // the next sibling. After an XML error the tree is only partly filled, and the caller must ask
    // xml.hasError() before using it.
    auto e = std::make_unique<Element>();
    e->name = xml.name().toString().toStdString();
    e->line = int(xml.lineNumber());
    for (const auto& a : xml.attributes())
        e->attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth >= kDeepestElement) {
                // The raised error makes atEnd() true for every level of the recursion, so it
                // unwinds, and readMoodleXmlFrom() reports it like any other XML error.
                xml.raiseError(QStringLiteral("elements nested too deeply"));
                return e;
            }
            e->children.push_back(readElement(xml, depth + 1));
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            // Text comes in several pieces when child elements or entities stand in between, so it
            // is appended. CDATA also arrives as Characters, which brings HTML kept in it here
            // unparsed.
            e->text += xml.text().toString().toStdString();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    return e;
}

// ---- cloze gaps: {weight:TYPE:answers} ----

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The cast above is needed because toupper() is undefined for negative values, which the bytes
    // of a UTF-8 sequence can have where char is signed.
    return out;
}

// Names are compared in upper case, so "mc" and "MC" mean the same. caseSensitive is written on
// every call, and the three names that set it all count as ShortAnswer. An unknown name gives
// nullopt, and readGaps() then leaves the braces in the text.
std::optional<GapKind> clozeKind(std::string_view name, bool& caseSensitive) {
    const std::string n = upperAscii(name);
    caseSensitive = n == "SHORTANSWER_C" || n == "SAC" || n == "MWC";
    if (n == "SHORTANSWER" || n == "SA" || n == "MW" || caseSensitive) return GapKind::ShortAnswer;
    if (n == "NUMERICAL" || n == "NM") return GapKind::Numerical;
    // The longer names fold into the same kind, so what their endings ask for is not carried
    // further.
    for (const char* c : {"MULTICHOICE", "MC", "MULTICHOICE_V", "MCV", "MULTICHOICE_H", "MCH",
                          "MULTICHOICE_S", "MCS", "MULTICHOICE_VS", "MCVS", "MULTICHOICE_HS", "MCHS"})
        if (n == c) return GapKind::Choice;
    for (const char* c : {"MULTIRESPONSE", "MR", "MULTIRESPONSE_H", "MRH", "MULTIRESPONSE_S", "MRS",
                          "MULTIRESPONSE_HS", "MRHS"})
        if (n == c) return GapKind::MultipleResponse;
    return std::nullopt;
}

// Text of a gap's answer: escapes undone, HTML entities and tags read.
std::string clozeText(std::string_view raw) {
    // Escapes are undone before the HTML is read: "a\~b &lt; c" first becomes "a~b &lt; c" and
    // then "a~b < c". A backslash at the very end has nothing to escape and stays.
    std::string plain;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        plain += raw[i];
    }
    RichText text;
    text.lines = htmlToText(plain).lines;
    return text.joined(" ");
}

// One answer of a gap, split off but not yet cleaned. percent is 100 after "=", the number between
// two percent signs, or 0 for an answer without a mark.
struct ClozeAnswer {
    double percent = 0;
    std::string text; // raw, escapes kept
    bool feedback = false;
};

// "=right#fb~%50%half~wrong" into answers; escaped "\~", "\#", "\}", "\=" stay in the text.
std::vector<ClozeAnswer> clozeAnswers(std::string_view s) {
    // The example above gives "right" with 100 and feedback, "half" with 50, and "wrong" with 0.
    // An empty input gives one empty answer, because parts starts with one element.
    std::vector<ClozeAnswer> out;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            // The backslash stays with its character: the search for "#" below and clozeText()
            // later still have to tell an escaped mark from a real one.
            parts.back() += s.substr(i, 2);
            ++i;
        } else if (s[i] == '~') {
            parts.emplace_back();
        } else {
            parts.back() += s[i];
        }
    }
    for (std::string& part : parts) {
        ClozeAnswer a;
        std::string_view t = part;
        if (!t.empty() && t[0] == '=') {
            a.percent = 100;
            t.remove_prefix(1);
        } else if (t.size() > 1 && t[0] == '%') {
            const size_t end = t.find('%', 1);
            // Without a second percent sign the first one is part of the answer's text. A weight
            // that is no number counts as 0, and "%-50%x" gives -50.
            if (end != std::string_view::npos) {
                a.percent = number(t.substr(1, end - 1)).value_or(0);
                t.remove_prefix(end + 1);
            }
        }
        size_t hash = std::string_view::npos;
        // Looks for the first "#" that is not escaped; a plain find() would stop at the wrong one
        // in "C\#5#good", where the text is "C\#5" and the feedback "good".
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\\') {
                ++i;
            } else if (t[i] == '#') {
                hash = i;
                break;
            }
        }
        if (hash != std::string_view::npos) {
            // Only the presence of feedback is remembered, and blank feedback does not count.
            // readGap() needs no more for its note.
            a.feedback = !kx::trimControl(t.substr(hash + 1)).empty();
            t = t.substr(0, hash);
        }
        a.text = std::string(t);
        out.push_back(std::move(a));
    }
    return out;
}

// Turns the tree of one <question> into a Question and gives it to the sink, or drops it with a
// note. It stores references, so the file name, the result and the sink must outlive it. The
// question being built is passed along as an argument, so nothing of one question carries over to
// the next.
class QuestionMapper {
public:
    QuestionMapper(const std::string& file, ReadResult& result, const QuestionSink& sink)
        : file_(file), result_(result), sink_(sink) {}

    void map(const Element& e, const std::string& category);

private:
    // Copies q.name as it is at this moment, so the name has to be set before the steps that may
    // write notes.
    void note(const Question& q, int line, const std::string& what) {
        result_.notes.push_back({file_, line, q.name, what});
    }
    // A text element (questiontext, answer, feedback...) as rich text, its
    // pictures resolved from its <file> children.
    RichText richText(Question& q, const Element* holder, const std::string* textInstead = nullptr);
    // The gaps of a cloze text: each becomes "(n)" in the returned text.
    std::string readGaps(Question& q, const std::string& raw, int line);
    // A <file> element's picture; false (with a note) when it is no base64.
    bool filePicture(Question& q, const Element* file, SourcePicture& out);
    // ddimageortext and ddmarker: the background, the drag items and their places.
    bool readPictureDrop(Question& q, const Element& e, bool markers);
    // nullopt when the gap cannot be used, with the reason already noted. n serves only to name
    // the gap in notes.
    std::optional<Gap> readGap(Question& q, GapKind kind, bool caseSensitive, double weight,
                               std::string_view answers, int line, int n);
    std::string plainText(Question& q, const Element* holder) {
        const RichText text = richText(q, holder);
        // A null holder gives an empty RichText without sounds, so holder->line is not reached
        // then.
        if (!text.sounds.empty())
            note(q, holder->line, "a sound outside the question text cannot be played: dropped");
        return text.joined(" ");
    }

    const std::string& file_;
    ReadResult& result_;
    const QuestionSink& sink_;
};

RichText QuestionMapper::richText(Question& q, const Element* holder, const std::string* textInstead) {
    RichText out;
    // Optional elements come straight from child() and may be null; they read as empty text.
    if (!holder) return out;
    const std::string format = holder->attr("format");
    const Element* t = holder->child("text");
    // textInstead replaces the text only, while format and files still come from holder. The gap
    // types pass their rewritten sentence this way and keep its pictures and sounds.
    const std::string raw = textInstead ? *textInstead : t ? t->text : holder->text;
    // These two formats bypass htmlToText(), so no pictures or sounds are looked for in them.
    if (format == "plain_text" || format == "markdown") {
        out.lines = plainLines(raw);
        return out;
    }
    HtmlText html = htmlToText(raw);
    out.lines = std::move(html.lines);
    out.bold = html.bold;
    out.italic = html.italic;
    for (const auto& d : html.dropped)
        note(q, holder->line, d + ": approximated");
    // "@@PLUGINFILE@@/name" is a <file> of the holder; "data:...;base64," holds the bytes itself.
    auto resolve = [&](const std::string& src, const std::string& what, std::string& name,
                       std::string& bytes) {
        const std::string plugin = "@@PLUGINFILE@@/";
        if (src.substr(0, plugin.size()) == plugin) {
            // The address is percent-encoded while the name attribute is compared as it stands:
            // "my%20cat.png" has to be looked up as "my cat.png".
            const std::string wanted =
                QUrl::fromPercentEncoding(QByteArray::fromStdString(src.substr(plugin.size()))).toStdString();
            const Element* found = nullptr;
            for (const Element* f : holder->all("file")) {
                // Brings the path into the form used in addresses: "/" becomes empty and "/img/"
                // becomes "img/", so that with the name "a.png" it matches "img/a.png". The bare
                // name matches too, and the last match is the one used.
                std::string path = f->attr("path");
                if (path.empty() || path == "/")
                    path.clear();
                else if (path.front() == '/')
                    path.erase(0, 1);
                if (path + f->attr("name") == wanted || f->attr("name") == wanted) found = f;
            }
            if (!found) {
                note(q, holder->line, what + " \"" + wanted + "\" is not inside the file: dropped");
                return false;
            }
            name = wanted;
            if (!decodeBase64(found->text, bytes)) {
                note(q, found->line, what + " \"" + wanted + "\" is not valid base64: dropped");
                return false;
            }
            return true;
        }
        switch (decodeDataAddress(src, bytes)) {
        case DataAddress::Bytes:
            return true;
        case DataAddress::NotBase64:
            note(q, holder->line, what + " data is not valid base64: dropped");
            return false;
        case DataAddress::NotData:
            break;
        }
        note(q, holder->line, what + " \"" + src.substr(0, 60) + "\" is not inside the file: dropped");
        return false;
    };
    for (const auto& src : html.pictureSources) {
        SourcePicture p;
        if (!resolve(src, "picture", p.name, p.bytes)) continue;
        // The number counts the pictures kept so far, so a dropped one leaves no hole: the first
        // picture kept is "picture1" if it has no name.
        if (p.name.empty()) p.name = "picture" + std::to_string(out.pictures.size() + 1);
        out.pictures.push_back(std::move(p));
    }
    for (const auto& src : html.soundSources) {
        SourceSound s;
        if (!resolve(src, "sound", s.name, s.bytes)) continue;
        if (s.name.empty()) s.name = "sound" + std::to_string(out.sounds.size() + 1);
        out.sounds.push_back(std::move(s));
    }
    return out;
}

bool QuestionMapper::filePicture(Question& q, const Element* file, SourcePicture& out) {
    out.name = file->attr("name");
    if (!decodeBase64(file->text, out.bytes)) {
        note(q, file->line, "picture \"" + out.name + "\" is not valid base64: dropped");
        // A failed decode must leave no bytes behind, since readPictureDrop() takes empty bytes to
        // mean that there is no picture.
        out.bytes.clear();
        return false;
    }
    return true;
}

// "x,y" as two whole numbers.
std::optional<std::pair<int, int>> point(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = number(text.substr(0, comma));
    const auto y = number(text.substr(comma + 1));
    // The limit keeps the rounding to int, and the sums and doublings in markerZone(), far from
    // overflow. Fractions are rounded: "3.6,10" gives 4 and 10.
    if (!x || !y || std::fabs(*x) > 100000 || std::fabs(*y) > 100000) return std::nullopt;
    return std::pair<int, int>{int(std::lround(*x)), int(std::lround(*y))};
}

// A ddmarker place's bounding box from its shape: "x,y;r" (circle), "x,y;w,h"
// (rectangle) or "x1,y1;x2,y2;..." (polygon).
std::optional<DropZone> markerZone(const std::string& shape, const std::string& coords) {
    // Starting with one part means parts[0] exists even for empty coordinates. White space is left
    // out, so "10, 20; 5" reads like "10,20;5".
    std::vector<std::string> parts(1);
    for (const char c : coords) {
        if (c == ';')
            parts.emplace_back();
        else if (!std::isspace(static_cast<unsigned char>(c)))
            parts.back() += c;
    }
    if (parts.size() > 1000) return std::nullopt;
    DropZone z;
    if (shape == "circle") {
        const auto centre = point(parts[0]);
        const auto r = parts.size() == 2 ? number(parts[1]) : std::nullopt;
        if (!centre || !r || *r <= 0 || *r > 100000) return std::nullopt;
        const int radius = int(std::lround(*r));
        // The circle "50,40;10" becomes a box of 20 by 20 with its corner at 40,30. The choice
        // stays -1 until readPictureDrop() fills it in.
        z = {centre->first - radius, centre->second - radius, 2 * radius, 2 * radius, -1};
    } else if (shape == "rectangle") {
        const auto corner = point(parts[0]);
        const auto size = parts.size() == 2 ? point(parts[1]) : std::nullopt;
        if (!corner || !size || size->first <= 0 || size->second <= 0) return std::nullopt;
        z = {corner->first, corner->second, size->first, size->second, -1};
    } else if (shape == "polygon") {
        // The extremes are swapped at the start, so the first point sets all four edges.
        // "0,0;10,0;5,8" gives the box 0,0 with width 10 and height 8.
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const auto& part : parts) {
            const auto p = point(part);
            if (!p) return std::nullopt;
            left = std::min(left, p->first), right = std::max(right, p->first);
            top = std::min(top, p->second), bottom = std::max(bottom, p->second);
        }
        // Three points on one upright or level line still have no area, hence the check of the box
        // besides the count.
        if (parts.size() < 3 || right <= left || bottom <= top) return std::nullopt;
        z = {left, top, right - left, bottom - top, -1};
    } else {
        return std::nullopt;
    }
    return z;
}

// Works in a fixed order: the background, then the drag items, then the places, which look their
// items up by number in byNumber. On false the reason has been noted and map() drops the question.
bool QuestionMapper::readPictureDrop(Question& q, const Element& e, bool markers) {
    q.kind = QuestionKind::PictureDrop;
    q.markersOnly = markers;
    // The background: a <file> of <bgimage>, or one directly inside the question.
    const Element* bg = nullptr;
    if (const Element* holder = e.child("bgimage")) bg = holder->child("file");
    if (!bg) bg = e.child("file");
    if (!bg || !filePicture(q, bg, q.background)) {
        if (!bg)
            note(q, e.line, "no background picture inside the file: question skipped");
        else
            note(q, e.line, "the background picture cannot be read: question skipped");
        return false;
    }
    // Drag items by their number.
    std::map<int, size_t> byNumber;
    // Becomes true when an item names a group other than 1; an item without a group counts as
    // group 1.
    bool groups = false;
    for (const Element* d : e.all("drag")) {
        const auto no = number(d->textOf("no"));
        // The numbers are the source's own and may have holes. Of two items with the same number
        // the first keeps it.
        if (!no || byNumber.count(int(*no))) {
            note(q, d->line, "drag item without a number of its own: dropped");
            continue;
        }
        DragItem item;
        RichText label;
        label.lines = htmlToText(d->textOf("text")).lines;
        item.text = kx::trimControl(label.joined(" "));
        if (const Element* f = d->child("file")) {
            // A broken picture drops the item only when it has no text either; filePicture() has
            // already written the note.
            if (!filePicture(q, f, item.picture) && item.text.empty()) continue;
        }
        if (item.text.empty() && item.picture.bytes.empty()) {
            note(q, d->line, "drag item without a text or a picture: dropped");
            continue;
        }
        const std::string group = kx::trimControl(d->textOf("draggroup"));
        groups = groups || (!group.empty() && group != "1");
        // Taken before the push_back, so it is the index the item is about to get. Dropped items
        // use up no index: if item 2 of 1, 2, 3 goes, number 3 maps to index 1.
        byNumber[int(*no)] = q.dragItems.size();
        q.dragItems.push_back(std::move(item));
    }
    for (const Element* d : e.all("drop")) {
        const auto choice = number(d->textOf("choice"));
        // An unreadable choice is also turned into end(), so one test covers it and an unknown
        // number. Several places may name the same item.
        const auto found = choice ? byNumber.find(int(*choice)) : byNumber.end();
        if (found == byNumber.end()) {
            note(q, d->line, "place whose drag item does not exist: dropped");
            continue;
        }
        std::optional<DropZone> zone;
        if (markers) {
            zone = markerZone(kx::trimControl(d->textOf("shape")), d->textOf("coords"));
            if (!zone) {
                note(q, d->line,
                     "place of shape \"" + kx::trimControl(d->textOf("shape")).substr(0, 20) + "\" at \"" +
                         kx::trimControl(d->textOf("coords")).substr(0, 40) + "\" cannot be read: dropped");
                continue;
            }
        } else {
            const auto x = number(d->textOf("xleft"));
            const auto y = number(d->textOf("ytop"));
            // Here a corner must not be negative, while markerZone() lets a shape reach past the
            // left or top edge.
            if (!x || !y || *x < 0 || *y < 0 || *x > 100000 || *y > 100000) {
                note(q, d->line, "place without a readable position: dropped");
                continue;
            }
            // Only the corner is given for these places, so width and height stay 0.
            zone = DropZone{int(std::lround(*x)), int(std::lround(*y)), 0, 0, -1};
        }
        // A place stores the index into q.dragItems, not the item's number in the file.
        zone->choice = int(found->second);
        q.dropZones.push_back(*zone);
    }
    if (q.dropZones.empty()) {
        note(q, e.line, "no usable place to drop onto: question skipped");
        return false;
    }
    if (groups && !markers) note(q, e.line, "drag groups are not kept: every item may go on every place");
    if (markers)
        note(q, e.line,
             "the places are not shown (as in the source); each marker can be placed as often as its places "
             "need, no more");
    return true;
}

// Splits the answers with clozeAnswers(), cleans each with clozeText(), and fills gap.numbers for
// a numerical gap or gap.choices for the other kinds. Unusable entries go one by one; the gap
// itself is given up only when what is left offers no choice or earns nothing.
std::optional<Gap> QuestionMapper::readGap(Question& q, GapKind kind, bool caseSensitive, double weight,
                                           std::string_view answers, int line, int n) {
    const std::string which = "gap (" + std::to_string(n) + ")";
    Gap gap;
    gap.kind = kind;
    gap.weight = weight;
    bool feedback = false;
    for (const ClozeAnswer& a : clozeAnswers(answers)) {
        feedback = feedback || a.feedback;
        const std::string text = kx::trimControl(clozeText(a.text));
        if (kind == GapKind::Numerical) {
            if (text == "*") {
                note(q, line, which + ": the \"any other answer\" entry: dropped");
                continue;
            }
            NumericAnswer number;
            number.text = text;
            number.percent = a.percent;
            const size_t colon = text.find(':');
            // "3,14:0,01" gives the value 3.14 and the tolerance 0.01. Without a colon, substr()
            // up to npos takes the whole text and the tolerance is 0.
            const auto v = moodleNumber(text.substr(0, colon));
            const auto t =
                colon == std::string::npos ? std::optional<double>(0) : moodleNumber(text.substr(colon + 1));
            if (!v || !t) {
                note(q, line, which + ": numerical answer \"" + text + "\" is no number: dropped");
                continue;
            }
            number.value = *v;
            // A tolerance is a distance, so a minus sign in front of it is ignored.
            number.tolerance = std::fabs(*t);
            gap.numbers.push_back(number);
            continue;
        }
        // An empty entry, like the last one in "=a~", is no answer and goes without a note.
        if (text.empty()) continue;
        Choice c;
        c.text.lines.push_back(text);
        c.percent = a.percent;
        gap.choices.push_back(std::move(c));
    }
    if (feedback) note(q, line, which + ": per-answer feedback cannot be shown: dropped");
    if (caseSensitive) note(q, line, which + ": case-sensitive answers: the field accepts any case");
    const bool choice = kind == GapKind::Choice || kind == GapKind::MultipleResponse;
    // Counted after the empty entries have gone, so "=a~" leaves one choice and the gap is
    // dropped.
    if (choice && gap.choices.size() < 2) {
        note(q, line, which + ": fewer than two answers to choose from: dropped");
        return std::nullopt;
    }
    // Starting from 0 also catches a gap with no answers left, such as a numerical one whose
    // entries were all dropped above.
    double most = 0;
    for (const auto& c : gap.choices)
        most = std::max(most, c.percent);
    for (const auto& number : gap.numbers)
        most = std::max(most, number.percent);
    if (most <= 0) {
        note(q, line, which + ": no answer earns a mark: dropped");
        return std::nullopt;
    }
    return gap;
}

// Scans from left to right: at marks the end of what has been copied, open the brace under test.
// Text is copied only once a gap is complete, so a brace that proves to be plain text is carried
// along with the next copy. "It is {1:NM:=4}." gives "It is ", the marker of gap 1, and ".".
std::string QuestionMapper::readGaps(Question& q, const std::string& raw, int line) {
    std::string sentence;
    size_t at = 0;
    int n = 0;
    for (size_t open = raw.find('{'); open != std::string::npos; open = raw.find('{', open + 1)) {
        // "{", digits (the weight, 1 when missing), ":", a type, ":": anything else is text.
        size_t i = open + 1;
        while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i])))
            ++i;
        if (i >= raw.size() || raw[i] != ':') continue;
        const size_t typeStart = i + 1;
        // Type names are short: a look of 24 characters keeps many "{1:" linear.
        const size_t typeLength = std::string_view(raw).substr(typeStart, 24).find(':');
        if (typeLength == std::string_view::npos) continue;
        const size_t typeEnd = typeStart + typeLength;
        bool caseSensitive = false;
        const auto kind =
            clozeKind(std::string_view(raw).substr(typeStart, typeEnd - typeStart), caseSensitive);
        if (!kind) {
            note(q, line,
                 "\"" + raw.substr(open, typeEnd + 1 - open) + "\" is no cloze answer type: kept as text");
            continue;
        }
        size_t close = std::string::npos;
        // A backslash hides the character after it, so "\}" does not end the gap. Braces are not
        // counted: the first unescaped "}" closes.
        for (size_t k = typeEnd + 1; k < raw.size(); ++k) {
            if (raw[k] == '\\') {
                ++k;
            } else if (raw[k] == '}') {
                close = k;
                break;
            }
        }
        if (close == std::string::npos) {
            note(q, line,
                 "\"" + raw.substr(open, typeEnd + 1 - open) + "\" has no closing brace: kept as text");
            // No unescaped "}" follows, so no later gap could be closed either. Stopping here also
            // saves searching to the end again for each further "{".
            break;
        }
        const std::string weightText = raw.substr(open + 1, i - open - 1);
        // Only digits get here, so number() fails just for a weight too large for a double, which
        // then counts as 1 like a missing one.
        const double weight = weightText.empty() ? 1 : std::max(0.0, number(weightText).value_or(1));
        // Counts each gap the source has, kept or dropped, for use in the notes.
        ++n;
        const auto gap = readGap(q, *kind, caseSensitive, weight,
                                 std::string_view(raw).substr(typeEnd + 1, close - typeEnd - 1), line, n);
        sentence += raw.substr(at, open - at);
        if (gap && weight > 0) {
            // The gap must be stored first: its marker takes the new size, which is its place
            // among the kept gaps counted from 1.
            q.gaps.push_back(*gap);
            sentence += gapMarker(q.gaps.size());
        } else {
            if (gap) note(q, line, "gap (" + std::to_string(n) + ") has weight 0: dropped");
            // A dropped gap leaves a blank, so the sentence still shows where something was asked.
            sentence += "_____";
        }
        at = close + 1;
        // The search goes on behind the closing brace, so a "{" inside the answers does not start
        // a gap of its own.
        open = close;
    }
    sentence += raw.substr(std::min(at, raw.size()));
    return sentence;
}

// Fills the fields shared by the types, then lets one branch per type add its own. A return in a
// branch drops the question after a note; a question that gets through its branch reaches the sink
// at the end, once.
void QuestionMapper::map(const Element& e, const std::string& category) {
    const std::string type = e.attr("type");
    Question q;
    q.file = file_;
    q.line = e.line;
    q.category = category;
    // Set before the other texts are read, since their notes carry the name.
    q.name = kx::trimControl(e.textOf("name"));
    // For the gap types this first reading serves only to make a missing name; their branches
    // replace q.text with the rewritten sentence.
    q.text = richText(q, e.child("questiontext"));
    if (q.name.empty()) q.name = nameFromText(q.text);
    // A missing or unreadable grade leaves the default of Question in place. 0 and 1000 are still
    // in range.
    if (const auto g = number(e.textOf("defaultgrade"))) {
        if (*g < 0 || *g > 1000)
            note(q, e.line, "grade " + e.textOf("defaultgrade") + " out of range: 1 used");
        else
            q.grade = *g;
    }
    q.generalFeedback = plainText(q, e.child("generalfeedback"));
    q.rightFeedback = plainText(q, e.child("correctfeedback"));
    q.partlyFeedback = plainText(q, e.child("partiallycorrectfeedback"));
    q.wrongFeedback = plainText(q, e.child("incorrectfeedback"));

    // Collected over all the answers, so that the question gets one note at the end instead of one
    // per answer.
    bool answerFeedback = false;
    auto fractionOf = [&](const Element* a) {
        const auto f = number(a->attr("fraction"));
        if (!f) {
            note(q, a->line, "answer without a readable fraction: 0 used");
            return 0.0;
        }
        // The attribute is already a percentage and is used unchanged, negative values included.
        return *f;
    };
    auto checkFeedback = [&](const Element* a) {
        Question scratch;
        if (!richText(scratch, a->child("feedback")).empty()) answerFeedback = true;
    };

    if (type == "multichoice") {
        q.kind = QuestionKind::MultipleChoice;
        const std::string single = kx::trimControl(e.textOf("single"));
        // A missing <single> means one answer; only "false" or "0" allows several.
        q.multipleAnswers = single == "false" || single == "0";
        for (const Element* a : e.all("answer")) {
            Choice c;
            c.text = richText(q, a);
            c.percent = fractionOf(a);
            checkFeedback(a);
            q.choices.push_back(std::move(c));
        }
        if (q.choices.size() < 2) {
            note(q, e.line, "multiple choice with fewer than two answers: question skipped");
            return;
        }
    } else if (type == "truefalse") {
        q.kind = QuestionKind::TrueFalse;
        bool seenTrue = false, seenFalse = false;
        for (const Element* a : e.all("answer")) {
            // The text is non-empty only if there is a <text> child, so child("text") is not null
            // where it is dereferenced.
            const std::string word =
                kx::trimControl(a->textOf("text").empty() ? a->text : a->child("text")->text);
            const double f = fractionOf(a);
            checkFeedback(a);
            if (word == "true") {
                q.truePercent = f;
                seenTrue = true;
            } else if (word == "false") {
                q.falsePercent = f;
                seenFalse = true;
            }
        }
        if (!seenTrue || !seenFalse) {
            note(q, e.line, "true/false question without both answers: question skipped");
            return;
        }
        // Equal percentages count as true being right.
        q.trueIsRight = q.truePercent >= q.falsePercent;
        // One true/false button judges both: its per-answer feedback is the question's.
        answerFeedback = false;
    } else if (type == "shortanswer") {
        q.kind = QuestionKind::ShortAnswer;
        if (kx::trimControl(e.textOf("usecase")) == "1")
            note(q, e.line, "case-sensitive answers: the field accepts any case");
        for (const Element* a : e.all("answer")) {
            Choice c;
            c.text.lines.push_back(kx::trimControl(a->child("text") ? a->child("text")->text : a->text));
            c.percent = fractionOf(a);
            checkFeedback(a);
            q.choices.push_back(std::move(c));
        }
    } else if (type == "numerical") {
        q.kind = QuestionKind::Numerical;
        for (const Element* a : e.all("answer")) {
            NumericAnswer n;
            n.text = kx::trimControl(a->child("text") ? a->child("text")->text : a->text);
            // Asked before the entry can be dropped below, so feedback on a dropped entry is
            // reported as well.
            checkFeedback(a);
            if (n.text == "*") {
                note(q, a->line, "the \"any other answer\" entry: dropped");
                continue;
            }
            const auto v = number(n.text);
            if (!v) {
                note(q, a->line, "numerical answer \"" + n.text + "\" is no number: dropped");
                continue;
            }
            n.value = *v;
            // A missing or unreadable tolerance means an exact answer.
            n.tolerance = std::fabs(number(a->textOf("tolerance")).value_or(0));
            n.percent = fractionOf(a);
            q.numbers.push_back(n);
        }
        if (const Element* units = e.child("units"); units && !units->all("unit").empty())
            note(q, units->line, "units dropped: the number alone is asked for");
        if (q.numbers.empty()) {
            note(q, e.line, "numerical question without a usable answer: question skipped");
            return;
        }
    } else if (type == "matching") {
        q.kind = QuestionKind::Matching;
        for (const Element* s : e.all("subquestion")) {
            Question scratch;
            MatchPair p;
            p.stem = plainText(q, s);
            p.answer = kx::trimControl(s->textOf("answer"));
            // Only the answer is required. A pair with an empty stem is kept: it is a card that
            // belongs to no box, the same form the gap types below use for unused choices.
            if (p.answer.empty()) continue;
            q.pairs.push_back(std::move(p));
        }
    } else if (type == "ddwtos" || type == "gapselect") {
        // Gaps "[[n]]" (n: the right choice) become numbered boxes; the choices cards to drag onto them.
        q.kind = QuestionKind::Matching;
        std::vector<std::string> choices;
        std::set<std::string> groups;
        for (const Element* c : e.all(type == "ddwtos" ? "dragbox" : "selectoption")) {
            choices.push_back(kx::trimControl(c->textOf("text").empty() ? c->text : c->textOf("text")));
            groups.insert(kx::trimControl(c->textOf("group")));
        }
        const Element* holder = e.child("questiontext");
        std::string raw = holder ? (holder->child("text") ? holder->child("text")->text : holder->text) : "";
        std::vector<bool> used(choices.size(), false);
        std::string sentence;
        int gap = 0;
        // With the choices cat and dog, "A [[2]] and a [[1]]" becomes "A (1) and a (2)", with the
        // pairs (1) dog and (2) cat: labels count gaps in reading order, while the number in
        // brackets picks the choice.
        for (size_t at = 0; at < raw.size();) {
            const size_t open = raw.find("[[", at);
            const size_t close = open == std::string::npos ? open : raw.find("]]", open + 2);
            // A missing "[[" makes close npos too, so this one test covers both cases and copies
            // the rest of the text.
            if (close == std::string::npos) {
                sentence += raw.substr(at);
                break;
            }
            sentence += raw.substr(at, open - at);
            const auto n = number(raw.substr(open + 2, close - open - 2));
            // The lower bound is tested before the cast, because turning a negative double into
            // size_t is undefined. Brackets holding something else stay in the text as they are.
            if (n && *n >= 1 && size_t(*n) <= choices.size()) {
                const std::string label = "(" + std::to_string(++gap) + ")";
                sentence += label;
                q.pairs.push_back({label, choices[size_t(*n) - 1]});
                used[size_t(*n) - 1] = true;
            } else {
                sentence += raw.substr(open, close + 2 - open);
            }
            at = close + 2;
        }
        // Choices no gap uses become cards without a box, so the wrong ones are still there to
        // pick from.
        for (size_t i = 0; i < choices.size(); ++i)
            if (!used[i]) q.pairs.push_back({"", choices[i]});
        q.text = richText(q, holder, &sentence);
        note(q, e.line,
             "gaps are numbered in the text and answered by dragging cards onto numbered boxes below it");
        if (groups.size() > 1) note(q, e.line, "choice groups are not kept: every card may go in every gap");
    } else if (type == "multianswer") {
        // Gaps "{1:MULTICHOICE:=a~b}" are numbered in the text, answered below it in reading order.
        q.kind = QuestionKind::Cloze;
        const Element* holder = e.child("questiontext");
        const std::string raw =
            holder ? (holder->child("text") ? holder->child("text")->text : holder->text) : "";
        // Runs on the raw text, because reading the HTML first could change the markup and escapes
        // inside the answers.
        const std::string sentence = readGaps(q, raw, holder ? holder->line : e.line);
        q.text = richText(q, holder, &sentence);
        if (q.gaps.empty()) {
            note(q, e.line, "cloze question without a usable gap: question skipped");
            return;
        }
    } else if (type == "ddimageortext" || type == "ddmarker") {
        // The branch leaves the notes to readPictureDrop(), which writes one before it returns
        // false.
        if (!readPictureDrop(q, e, type == "ddmarker")) return;
    } else if (type == "description") {
        q.kind = QuestionKind::Description;
    } else if (type == "essay" || type == "calculated" || type == "calculatedsimple" ||
               type == "calculatedmulti" || type == "random" || type == "randomsamatch") {
        note(q, e.line, type + " question: skipped");
        return;
    } else {
        note(q, e.line, "question type \"" + type + "\" is not imported: skipped");
        return;
    }
    if (answerFeedback) note(q, e.line, "per-answer feedback cannot be shown: dropped");
    // q is moved from here, so the notes that need its name have to come before this line.
    sink_(std::move(q));
}

} // namespace

namespace {

// The reader proper: one <question> element in memory at a time, each question
// handed to sink as soon as it is made.
ReadResult readMoodleXmlFrom(QXmlStreamReader& xml, const std::string& file, const QuestionSink& sink) {
    // Questions leave through sink while the rest is still unread. An XML error further on sets
    // failed although earlier questions have already been delivered, so a caller who wants all or
    // nothing must hold them back itself.
    ReadResult result;
    QuestionMapper mapper(file, result, sink);
    std::string category;
    bool sawQuiz = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartElement) continue;
        if (!sawQuiz) {
            if (xml.name() != QLatin1String("quiz")) {
                result.notes.push_back({file, int(xml.lineNumber()), "", "the root element is not <quiz>"});
                result.failed = true;
                return result;
            }
            sawQuiz = true;
            continue;
        }
        if (xml.name() != QLatin1String("question")) {
            // Skips the whole subtree; otherwise a <question> nested in an unknown element would
            // be taken for one of the quiz.
            xml.skipCurrentElement();
            continue;
        }
        const auto element = readElement(xml, 1);
        // An incomplete tree must not be mapped; the error is reported after the loop.
        if (xml.hasError()) break;
        // A category is an entry of its own and holds for the questions after it until the next
        // one, which is why the variable lives outside the loop.
        if (element->attr("type") == "category") {
            category = kx::trimControl(element->textOf("category"));
            // The context prefix goes before "top": "$course$/top/Animals" becomes "top/Animals"
            // and then "Animals", and "$course$/top" ends up empty.
            for (const std::string_view prefix : {"$course$/", "$system$/", "$cat1$/", "$module$/"})
                if (category.substr(0, prefix.size()) == prefix) category = category.substr(prefix.size());
            if (category.substr(0, 4) == "top/") category = category.substr(4);
            if (category == "top") category.clear();
            continue;
        }
        mapper.map(*element, category);
    }
    if (xml.hasError()) {
        result.notes.push_back({file, int(xml.lineNumber()), "",
                                "XML error at column " + std::to_string(xml.columnNumber()) + ": " +
                                    xml.errorString().toStdString()});
        result.failed = true;
    } else if (!sawQuiz) {
        result.notes.push_back({file, 1, "", "no <quiz> element"});
        result.failed = true;
    }
    return result;
}

} // namespace

ReadResult readMoodleXml(std::string_view bytes, const std::string& file) {
    // fromRawData() does not copy, so bytes must stay valid while the reader is in use; both end
    // with this call.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    std::vector<Question> questions;
    ReadResult result =
        readMoodleXmlFrom(xml, file, [&](Question&& q) { questions.push_back(std::move(q)); });
    // All or nothing: after a failure only the notes are returned, not the questions read before
    // the fault.
    if (!result.failed) result.questions = std::move(questions);
    return result;
}

// The device must be open for reading. The questions go to sink alone and result.questions stays
// empty; the caller has to look at failed, even after questions have arrived.
ReadResult readMoodleXml(QIODevice& device, const std::string& file, const QuestionSink& sink) {
    QXmlStreamReader xml(&device);
    return readMoodleXmlFrom(xml, file, sink);
}

// Tells Moodle XML from everything else by the first element; text that is not XML ends the loop
// with an error and gives Unknown. The reader consumes input, so the device has to be rewound
// before the questions are read from it.
SourceFormat detectFormat(QIODevice& device) {
    QXmlStreamReader xml(&device);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("quiz") ? SourceFormat::MoodleXml : SourceFormat::Unknown;
    return SourceFormat::Unknown;
}

bool decodeBase64(std::string_view text, std::string& out) {
    QByteArray clean;
    clean.reserve(qsizetype(text.size()));
    // Base64 is often broken into lines, and the strict decoding below would refuse the line
    // breaks.
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    // Empty data counts as a failure too, so a decoded picture or sound has at least one byte. out
    // is written only on success.
    if (!decoded || decoded.decoded.isEmpty()) return false;
    out = decoded.decoded.toStdString();
    return true;
}

DataAddress decodeDataAddress(std::string_view src, std::string& out) {
    // The ";base64" mark must stand before the first comma: "data:image/png;base64,QUJD" gives
    // Bytes with "ABC", while "data:text/plain,abc" is NotData.
    const size_t comma = src.find(',');
    if (src.substr(0, 5) != "data:" || comma == std::string_view::npos ||
        src.substr(0, comma).find(";base64") == std::string_view::npos)
        return DataAddress::NotData;
    return decodeBase64(src.substr(comma + 1), out) ? DataAddress::Bytes : DataAddress::NotBase64;
}

SourceFormat detectFormat(std::string_view bytes) {
    // A byte order mark would stand in front of the "<" and make an XML file look like plain text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    size_t start = 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start])))
        ++start;
    // A file starting with "<" is settled in this branch and is not tried as GIFT or Aiken. For an
    // empty file substr() gives an empty view, and the checks go on.
    if (bytes.substr(start, 1) == "<") {
        QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                return xml.name() == QLatin1String("quiz") ? SourceFormat::MoodleXml : SourceFormat::Unknown;
        }
        return SourceFormat::Unknown;
    }
    // Aiken: an "ANSWER:" line and no braces; GIFT: braces or GIFT's own marks.
    const bool braces = bytes.find('{') != std::string_view::npos;
    // The line break in the search makes sure that the word starts a line, and that something
    // stands before it.
    const bool answerLine = bytes.find("\nANSWER:") != std::string_view::npos ||
                            bytes.find("\rANSWER:") != std::string_view::npos;
    // Tested before the GIFT marks, so an Aiken file with "::" somewhere in a question is still
    // Aiken.
    if (answerLine && !braces) return SourceFormat::Aiken;
    if (braces || bytes.find("::") != std::string_view::npos ||
        bytes.find("$CATEGORY:") != std::string_view::npos)
        return SourceFormat::Gift;
    return SourceFormat::Unknown;
}

std::string_view formatName(SourceFormat format) {
    switch (format) {
    case SourceFormat::MoodleXml:
        return "Moodle XML";
    case SourceFormat::Gift:
        return "GIFT";
    case SourceFormat::Aiken:
        return "Aiken";
    case SourceFormat::Unknown:
        break;
    }
    return "unknown";
}

// The kind is told by the content alone; the ending of the name in file plays no part here.
ReadResult readQuestionFile(std::string_view bytes, const std::string& file) {
    switch (detectFormat(bytes)) {
    case SourceFormat::MoodleXml:
        return readMoodleXml(bytes, file);
    case SourceFormat::Gift:
        return readGift(bytes, file);
    case SourceFormat::Aiken:
        return readAiken(bytes, file);
    case SourceFormat::Unknown:
        break;
    }
    ReadResult r;
    r.failed = true;
    r.notes.push_back({file, 1, "", "not a Moodle XML, GIFT or Aiken file"});
    return r;
}

std::string nameFromText(const RichText& text) {
    std::string all = text.joined(" ");
    constexpr size_t kLongest = 60;
    if (all.size() <= kLongest) return all.empty() ? std::string("(no text)") : all;
    // Cuts at the last space up to byte 60, unless that leaves fewer than 30 bytes: with the only
    // space at 12, the cut is made at 60. Lengths are bytes, not characters.
    size_t cut = all.rfind(' ', kLongest);
    if (cut == std::string::npos || cut < kLongest / 2) cut = kLongest;
    // Never cut inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(all[cut]) & 0xC0) == 0x80)
        --cut;
    return all.substr(0, cut) + "...";
}

} // namespace kx::authoring
