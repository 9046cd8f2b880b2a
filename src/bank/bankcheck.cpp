#include "bank/bankcheck.h"

#include "bank/bankfile.h"
#include "bank/banksource.h"
#include "bank/fileheader.h"
#include "bank/windowsize.h"
#include "kxutils/filters.h"
#include "kxutils/folderentries.h"
#include "kxutils/markup.h"
#include "layers/answerrules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

namespace kx {

namespace {

using Names = std::set<std::string_view>;

// Entries each block reads; anything else inside it is never read.
const std::map<std::string_view, Names>& blockEntries() {
    // The keys and names are views of string literals, so they stay valid for the whole run.
    // walkTags uses the keys as the tags that may hold other tags, and each set as the tags
    // allowed directly inside.
    static const std::map<std::string_view, Names> entries{
        {"kxText",
         {"TextLayer", "feedback", "TextIsSubtitle", "textLeft", "textTop", "textWidth", "textHeight",
          "kxFontName", "kxFontSize", "kxFontColour", "kxString", "kxBold", "kxItalic", "kxUnderline",
          "kxAlignment"}},
        {"kxPicture",
         {"PictureLayer", "feedback", "picFilePathAbs", "picOverFilePathAbs", "picDownFilePathAbs",
          "picAudioAbs", "PictureLeft", "PictureTop", "PictureWidth", "PictureHeight", "picPosition",
          "PictureName"}},
        {"kxShape",
         {"ShapeLayer", "feedback", "ShapeLeft", "ShapeTop", "ShapeWidth", "ShapeHeight", "ShapeShape",
          "ShapePenWidth", "ShapePenColour", "ShapePenStyle", "ShapeColor", "ShapeTransparent",
          "ShapeStyle"}},
        {"kxBackground", {"bgFilePathAbs", "bgFilePathRel", "bgPosition"}},
        {"kxButton",
         {"ButtonLayer",
          "buttonType",
          "buttonLeft",
          "buttonTop",
          "s1",
          "s2",
          "s3",
          "tf1",
          "tf2",
          "tf3",
          "tf4",
          "tf5",
          "tf6",
          "tf7",
          "ButtonSound1",
          "ButtonSound2",
          "ButtonSound3",
          "userAnswer",
          "buttonMarkIfSelected",
          "buttonMarkIfNotSelected",
          "buttonMarkIfTrueSelected",
          "buttonMarkIfFalseSelected",
          "buttonMarkIfNoTFSelection",
          "ButtonName",
          "buttonResultsText"}},
        {"kxField",
         {"FieldLeft",
          "FieldTop",
          "FieldWidth",
          "FieldHeight",
          "editRestriction",
          "useRange",
          "FieldMarkIfCorrect",
          "FieldMarkIfIncorrect",
          "FieldMarkIfNotSelected",
          "userAnswer",
          "FieldName",
          "FieldResultsText",
          "FieldAnswer1",
          "FieldAnswer2",
          "FieldAnswer3",
          "FieldAnswer4",
          "FieldAnswer5",
          "FieldAnswer6",
          "FieldAnswer7",
          "FieldAnswer8",
          "FieldAnswer9",
          "FieldAnswer10",
          "FieldAnswer11",
          "FieldAnswer12",
          "FieldAnswer13",
          "FieldAnswer14",
          "FieldAnswer15",
          "FieldAnswer16",
          "FieldAnswer17",
          "FieldAnswer18",
          "FieldAnswer19",
          "FieldAnswer20"}},
        {"kxDrag",
         {"dragFilePathAbs", "dragOverFilePathAbs", "dragDownFilePathAbs", "DragLeft", "DragTop", "DragWidth",
          "DragHeight", "DragName", "targets", "dragCanIntersect", "DragMarkIfNotSelected", "userAnswer",
          "DragResultsText"}},
        {"kxFeedback",
         {"id", "FeedbackCriteria", "FeedbackScoreMatch", "FeedbackScoreMin", "FeedbackScoreMax",
          "FeedbackLeft", "FeedbackTop", "FeedbackWidth", "FeedbackHeight", "FeedbackColor", "FeedbackStyle",
          "FeedbackAudioAbs"}},
        {"kxVideo",
         {"feedback", "VideoLeft", "VideoTop", "VideoWidth", "VideoHeight", "videoFilePathAbs",
          "videoAutoStart", "videoShowControls"}},
        {"Categories", {"cat"}},
    };
    return entries;
}

// Entries that stand at the top level of a page, outside any block. checkPage adds the block names
// to a copy of this set before the walk.
const Names& pageEntries() {
    static const Names names{"windowSize",   "bgColour",        "questionAudioAbs", "tickFileAbs",
                             "crossFileAbs", "exeBase",         "numSelections",    "ShowAllFeedbackMatches",
                             "ResultsText",  "QuestionMaximum", "QuestionMinimum",  "error",
                             "userAnswer"};
    return names;
}

// Single values allowed at the top level of the test text. An entry missing here is reported as
// not read, so a newly supported setting has to be added to this set too.
const Names& testEntries() {
    static const Names names{
        "version", "testName", "ExaminerName", "creationDisplayDate", "BankPassword",
        "shouldUserEnterDetails", "userEntryLabel1", "userEntryLabel2", "userEntryLabel3",
        "NumberOfQuestions", "PresentInRandomOrder", "isExam", "allowMarking", "allowCheating", "ShowAnswer",
        "showBackgroundCover", "allowSaving", "allowPrinting", "ShowFeedback", "VerboseResults", "ShowScore",
        "ShowPercentage", "UseMinimumAsPercentageBaseline", "showResults", "showResultsSummary",
        "ResultsSummaryPriority", "allowFinishedQuestionViewing", "AudioMessages", "Subtitles", "exeBase",
        // read by the outbox for a Learning Record Store
        "passPercentage",
        // time limits
        "timeLimitMinutes", "timeWarnings"};
    return names;
}

// Nesting works by a name being both a child and a key: dRule is listed under displayRules and has
// its own set, so walkTags descends displayRules, then dRule, then oCat. kxCategory is only a
// child and is taken as a plain value.
const std::map<std::string_view, Names>& testLists() {
    static const std::map<std::string_view, Names> lists{
        {"kxCategories", {"kxCategory"}},
        {"displayRules", {"dRule"}},
        {"dRule", {"oEnabled", "oCat", "oScore", "oType", "oComp", "oText"}},
    };
    return lists;
}

// Entries that name a media file.
const Names& mediaEntries() {
    // checkPage looks these names up at any depth, so a name listed here is checked against the
    // media wherever it occurs in a page.
    static const Names names{"s1",
                             "s2",
                             "s3",
                             "tf1",
                             "tf2",
                             "tf3",
                             "tf4",
                             "tf5",
                             "tf6",
                             "tf7",
                             "picFilePathAbs",
                             "picOverFilePathAbs",
                             "picDownFilePathAbs",
                             "picAudioAbs",
                             "bgFilePathAbs",
                             "dragFilePathAbs",
                             "dragOverFilePathAbs",
                             "dragDownFilePathAbs",
                             "ButtonSound1",
                             "ButtonSound2",
                             "ButtonSound3",
                             "FeedbackAudioAbs",
                             "questionAudioAbs",
                             "tickFileAbs",
                             "crossFileAbs",
                             "videoFilePathAbs"};
    return names;
}

// Decides by the text after the last dot, ignoring ASCII case: "Map.old.JPG" gives ".jpg" and
// counts, while a name without a dot does not.
bool isPictureName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// Levenshtein distance, for "did you mean".
size_t distance(std::string_view a, std::string_view b) {
    // One row serves for the whole table: after round i, row[j] is the distance between the first
    // i characters of a and the first j of b. Before any round it is j, the cost of inserting j
    // characters.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saves the previous round's value before it is overwritten, since the next column
            // needs it as its diagonal.
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Starting from 3, only names at most two edits away are offered. The comparison is strict, so
// among equals the first in sorted order stays: "tf8" inside a button is one edit from tf1 to tf7
// and yields tf1. Case counts as an edit, so "textleft" still finds "textLeft".
std::string suggestion(std::string_view name, const Names& known) {
    std::string best;
    size_t bestDistance = 3;
    for (const auto k : known) {
        const size_t d = distance(name, k);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::string(k);
        }
    }
    return best.empty() ? std::string() : " (did you mean <" + best + ">?)";
}

// One tag as found by nextTag. The name is a view into the searched text, which must outlive it;
// at is the offset of the "<".
struct Tag {
    size_t at = 0;
    size_t end = 0; // after ">"
    bool closing = false;
    std::string_view name;
};

// The next "<name>" or "</name>" from at (names of letters and digits).
bool nextTag(std::string_view text, size_t from, Tag& tag) {
    // A "<" that does not start a well-formed tag is passed over and the search resumes one
    // character later, so "a < b <cat>" still finds cat. Tag is left untouched when nothing is
    // found.
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        size_t p = at + 1;
        const bool closing = p < text.size() && text[p] == '/';
        if (closing) ++p;
        size_t q = p;
        // The cast is needed because isalnum is undefined for negative values, which accented
        // Windows-1252 letters give where char is signed.
        while (q < text.size() && std::isalnum(static_cast<unsigned char>(text[q])))
            ++q;
        // Rejects an empty name as in "<>", a name cut off by the end of the text, and one
        // followed by anything but ">", such as a space or an underscore.
        if (q == p || q >= text.size() || text[q] != '>') continue;
        tag = {at, q + 1, closing, text.substr(p, q - p)};
        return true;
    }
    return false;
}

// Walks one text and reports on it with line numbers. It keeps references to the page and to the
// shared findings list, so both must outlive it, and its finding limit covers everything reported
// through the same object.
class PageChecker {
public:
    PageChecker(const CheckText& page, std::vector<CheckFinding>& out) : page_(page), out_(out) {}

    // Offsets come mostly in order: lines are counted on from the last one asked.
    int lineAt(size_t offset) {
        // An offset before the last one, as when the second pass over a page starts, cannot be
        // counted backwards, so counting restarts at the top.
        if (offset < lineOffset_) {
            lineOffset_ = 0;
            line_ = 0;
        }
        line_ +=
            int(std::count(page_.text.begin() + long(lineOffset_), page_.text.begin() + long(offset), '\n'));
        lineOffset_ = offset;
        return page_.firstLine + line_;
    }
    void report(size_t offset, bool error, const std::string& what) {
        // Counts first, then decides: findings 1 to 199 are stored as given, number 200 is
        // replaced by the closing message, and later ones are dropped. Callers may therefore
        // report without asking first.
        if (++reported_ > kMostFindings) return;
        if (reported_ == kMostFindings) {
            out_.push_back(
                {page_.file, lineAt(offset), error, "too many faults: the rest of the page is not checked"});
            return;
        }
        out_.push_back({page_.file, lineAt(offset), error, what});
    }
    // True once the closing message is out. The scanning loops test it to stop early, since
    // nothing they find after that would be stored.
    bool full() const { return reported_ >= kMostFindings; }

    // A top-level tag with its content. The body is a view into the page text and at is the offset
    // of the opening tag, used to give findings a line.
    struct Block {
        std::string_view tag;
        size_t at;
        std::string_view body;
    };

    // Tags balanced and known; the blocks found (top level).
    std::vector<Block> walkTags(const Names& topEntries,
                                const std::map<std::string_view, Names>& containers) {
        std::vector<Block> blocks;
        const std::string_view text = page_.text;
        struct Open {
            std::string_view name;
            size_t at, bodyStart;
        };
        // The containers open at this point, innermost last. Only names that are keys of
        // containers are pushed; plain values are consumed whole and never get here.
        std::vector<Open> stack;
        Tag tag;
        size_t from = 0;
        while (!full() && nextTag(text, from, tag)) {
            from = tag.end;
            if (tag.closing) {
                // Only the innermost open container can be closed. A closing tag that does not
                // match it is reported and leaves the stack as it is, so the container can still
                // be closed by its own tag later.
                if (!stack.empty() && stack.back().name == tag.name) {
                    // A stack of one means the container stands at the top level. Nested ones,
                    // such as a dRule in displayRules, are checked but not returned.
                    if (stack.size() == 1)
                        blocks.push_back(
                            {stack.back().name, stack.back().at,
                             text.substr(stack.back().bodyStart, tag.at - stack.back().bodyStart)});
                    stack.pop_back();
                } else {
                    report(tag.at, true,
                           "</" + std::string(tag.name) + "> closes nothing open" +
                               (stack.empty() ? std::string()
                                              : " (<" + std::string(stack.back().name) + "> is still open)"));
                }
                continue;
            }
            const std::string_view context = stack.empty() ? std::string_view() : stack.back().name;
            // The allowed names depend on where the tag stands: the top-level set when nothing is
            // open, otherwise the set of the innermost container.
            const Names* known = &topEntries;
            if (!context.empty()) {
                const auto it = containers.find(context);
                known = it == containers.end() ? nullptr : &it->second;
            }
            if (known && !known->count(tag.name) && !containers.count(tag.name)) {
                // An entry nobody reads: skip its value.
                const bool inBlock = !context.empty();
                report(tag.at, false,
                       "<" + std::string(tag.name) + "> is not read by the player" +
                           (inBlock ? " inside <" + std::string(context) + ">" : std::string()) +
                           suggestion(tag.name, *known));
            }
            // A container is entered only where it is allowed. Elsewhere it falls through to the
            // value handling below and is stepped over whole, up to its closing tag.
            if (containers.count(tag.name) && (context.empty() || (known && known->count(tag.name)))) {
                stack.push_back({tag.name, tag.at, tag.end});
                continue;
            }
            // A value: runs to its own close tag; text in it is never a tag.
            const std::string close = "</" + std::string(tag.name) + ">";
            const size_t end = text.find(close, tag.end);
            const size_t nextOpen = text.find("<" + std::string(tag.name) + ">", tag.end);
            // The same tag opening again before the close means the first one was left open. In
            // "<cat>a<cat>b</cat>" the first cat is reported, the walk goes on right behind it,
            // and the second is taken as the value "b".
            if (end == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < end)) {
                report(tag.at, true, "<" + std::string(tag.name) + "> has no " + close);
                continue;
            }
            // Top-level plain values are returned along with the blocks; checkPage picks out the
            // tags it wants by name.
            if (stack.empty()) blocks.push_back({tag.name, tag.at, text.substr(tag.end, end - tag.end)});
            // Jumps behind the closing tag, so a "<" typed inside a value is not taken for markup.
            from = end + close.size();
        }
        // What is still open at the end was never closed, and is reported but not returned as a
        // block. If the walk stopped at the finding limit instead, report drops these, so
        // containers that were merely cut short cause no false findings.
        for (const auto& open : stack)
            report(open.at, true,
                   "<" + std::string(open.name) + "> has no </" + std::string(open.name) + ">");
        return blocks;
    }

private:
    static constexpr int kMostFindings = 200;
    const CheckText& page_;
    std::vector<CheckFinding>& out_;
    // lineOffset_ and line_ belong together: line_ is the number of newlines before lineOffset_.
    // Changing one without the other shifts every later line number.
    size_t lineOffset_ = 0;
    int line_ = 0;
    int reported_ = 0;
};

// What the page checks need to know about the bank as a whole. checkBank fills it before the first
// page is checked, and the checks only read it.
struct BankFacts {
    std::set<std::string> media; // names present
    std::map<std::string, std::string> firstBytes;
    std::set<std::string> categories;
    WindowSize window;
};

void checkMediaValue(PageChecker& checker, const BankFacts& facts, size_t at, std::string_view entry,
                     const std::string& value) {
    // An empty value or "0" counts as no file chosen and is not looked up.
    if (value.empty() || value == "0") return;
    // The lookup is exact, including case: "Map.gif" does not match a media file called "map.gif".
    if (!facts.media.count(value)) {
        // A missing picture leaves a hole (a button that cannot be seen); a missing sound only stays silent.
        const bool picture = isPictureName(value) || entry.substr(0, 2) == "tf" || entry == "s1" ||
                             entry == "s2" || entry == "s3" ||
                             entry.find("FilePath") != std::string_view::npos;
        // Pictures are errors, the rest warnings. A video entry contains "FilePath" and would pass
        // as a picture, so it is excepted by name. A picFilePathAbs naming an absent "a.png" is an
        // error through its entry name, although isPictureName does not know that extension.
        checker.report(at, picture && entry != "videoFilePathAbs",
                       "<" + std::string(entry) + "> names \"" + value + "\", which no media file matches");
    }
}

void checkPage(const CheckText& page, bool question, const BankFacts& facts, std::vector<CheckFinding>& out) {
    // One checker serves both passes and the block checks, so the limit on findings holds for the
    // page as a whole.
    PageChecker checker(page, out);
    static const std::map<std::string_view, Names> containers = [] {
        auto c = blockEntries();
        return c;
    }();
    // Top level: page entries and blocks.
    Names top = pageEntries();
    for (const auto& [name, entries] : blockEntries())
        top.insert(name);
    const auto blocks = checker.walkTags(top, containers);

    // Every media reference, wherever it stands.
    {
        // This pass ignores nesting and looks at every tag in turn, so it also reaches media
        // entries in blocks that were never closed and were therefore not returned by walkTags.
        Tag tag;
        size_t from = 0;
        const std::string_view text = page.text;
        while (!checker.full() && nextTag(text, from, tag)) {
            from = tag.end;
            if (tag.closing || !mediaEntries().count(tag.name)) continue;
            const size_t end = text.find("</" + std::string(tag.name) + ">", tag.end);
            if (end == std::string_view::npos) continue;
            checkMediaValue(checker, facts, tag.at, tag.name,
                            trimControl(text.substr(tag.end, end - tag.end)));
        }
    }

    int answerItems = 0;
    // The control panel takes its height from the window, so blocks are measured against what
    // remains.
    const int width = facts.window.width, height = facts.window.height - kControlPanelHeight;
    // Warns when a block does not fit the page area. Null for w and h means that only the top left
    // corner is checked, as for buttons and pictures.
    auto place = [&](const PageChecker::Block& b, const char* left, const char* top, const char* w,
                     const char* h) {
        // A block with a feedback value other than empty or "0" is not measured against the page
        // area.
        if (getTagValue(b.body, "feedback") != "" && getTagValue(b.body, "feedback") != "0") return;
        const int x = getTagInt(b.body, left, 0), y = getTagInt(b.body, top, 0);
        const int ww = w ? getTagInt(b.body, w, 0) : 0, hh = h ? getTagInt(b.body, h, 0) : 0;
        // Touching the edge is allowed: in an area 800 wide, a block at 700 with width 100 ends at
        // 800 and passes, while one at 701 is reported.
        if (x < 0 || y < 0 || x + ww > width || y + hh > height)
            checker.report(
                b.at, false,
                "<" + std::string(b.tag) + "> at " + std::to_string(x) + "," + std::to_string(y) +
                    (w ? " size " + std::to_string(ww) + " x " + std::to_string(hh) : std::string()) +
                    " reaches outside the " + std::to_string(width) + " x " + std::to_string(height) +
                    " page area");
    };
    for (const auto& b : blocks) {
        const std::string body(b.body);
        if (b.tag == "kxButton") {
            ++answerItems;
            // The length is tested first, so a button that is too short gets this finding alone
            // and not a second one for the missing mark.
            if (body.size() < 30)
                checker.report(b.at, true,
                               "<kxButton> shorter than 30 characters: the page stops reading buttons here");
            else if (getTagValue(body, "buttonMarkIfSelected").empty())
                checker.report(b.at, true, "<kxButton> without <buttonMarkIfSelected>: the page drops it");
            place(b, "buttonLeft", "buttonTop", nullptr, nullptr);
        } else if (b.tag == "kxField") {
            ++answerItems;
            if (body.size() < 20)
                checker.report(b.at, true, "<kxField> shorter than 20 characters: the page drops it");
            place(b, "FieldLeft", "FieldTop", "FieldWidth", "FieldHeight");
        } else if (b.tag == "kxDrag") {
            ++answerItems;
            if (body.size() < 30)
                checker.report(b.at, true, "<kxDrag> shorter than 30 characters: the page drops it");
            const auto targets = parseTargets(getTagValue(body, "targets"));
            // none_of is also true for an empty list, so a drag whose targets yield no slots at
            // all is reported as well.
            if (std::none_of(targets.begin(), targets.end(),
                             [](const DragTarget& t) { return t.takesPart(); }))
                checker.report(b.at, true, "<targets> of <kxDrag> names no usable target slot");
            place(b, "DragLeft", "DragTop", "DragWidth", "DragHeight");
        } else if (b.tag == "kxText") {
            place(b, "textLeft", "textTop", "textWidth", "textHeight");
        } else if (b.tag == "kxPicture") {
            place(b, "PictureLeft", "PictureTop", nullptr, nullptr);
        } else if (b.tag == "kxShape") {
            place(b, "ShapeLeft", "ShapeTop", "ShapeWidth", "ShapeHeight");
        } else if (b.tag == "kxFeedback") {
            place(b, "FeedbackLeft", "FeedbackTop", "FeedbackWidth", "FeedbackHeight");
        } else if (b.tag == "kxVideo") {
            place(b, "VideoLeft", "VideoTop", "VideoWidth", "VideoHeight");
        } else if (b.tag == "Categories") {
            std::string list = body;
            // Takes the first cat, removes it from the copy and repeats, for at most 30 rounds; an
            // empty value ends the list early.
            for (int i = 0; i < 30; ++i) {
                const std::string cat = getTagValue(list, "cat");
                if (cat.empty()) break;
                list = removeTagEntry(list, "cat");
                if (!facts.categories.count(cat))
                    checker.report(b.at, false,
                                   "category \"" + cat +
                                       "\" is not in the test's <kxCategories>: not counted");
            }
        }
    }
    // Applies to question pages only, not to pre-test pages. Texts of up to 10 characters are left
    // alone, the same length at which pageValues ends its list.
    if (question && answerItems == 0 && page.text.size() > 10)
        checker.report(0, false, "no answer items: the page only shows");
}

// Binary mode keeps the bytes as they are, without newline translation. A file that cannot be
// opened gives an empty string and raises nothing.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Comment lines blanked, so that line numbers stay those of the file.
std::string withoutComments(std::string_view utf8) {
    std::string text = sourceTextToCp1252(utf8);
    std::string out;
    size_t start = 0;
    // The test includes the end itself so that the last line is handled even without a newline;
    // start then moves past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line[0] == '#') {
            // A doubled mark is an escape: "##5 apples" becomes the text line "#5 apples", while
            // "# note" becomes an empty line.
            if (line.size() > 1 && line[1] == '#') out += line.substr(1);
        } else {
            out += line;
        }
        // Added for comment lines too, but not after a last line that had none, so the number of
        // newlines is unchanged.
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

std::vector<CheckText> folderPages(const std::filesystem::path& folder) {
    std::vector<CheckText> pages;
    std::error_code ec;
    // A missing folder simply means no pages, so a source without a pretest folder is accepted.
    if (!std::filesystem::is_directory(folder, ec)) return pages;
    std::vector<std::filesystem::path> files;
    for (const FolderEntry& entry : folderEntries(folder))
        if (entry.path.extension() == ".txt" && entry.path.filename().string()[0] != '.')
            files.push_back(entry.path);
    // Sorting makes the page order independent of the file system. It goes by characters, so
    // "10.txt" comes before "2.txt", and the first question in this order sets the window size in
    // checkBank.
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        pages.push_back({f.string(), withoutComments(readAll(f)), 1});
    return pages;
}

} // namespace

std::vector<CheckFinding> checkBank(const CheckInput& input) {
    std::vector<CheckFinding> out;
    BankFacts facts;
    // Collects the names that checkMediaValue looks up later, so this has to run before the pages.
    // Files with refused first bytes stay in the set, and a page naming one gets no further
    // finding.
    for (const auto& m : input.media) {
        facts.media.insert(m.name);
        const size_t dot = m.name.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : m.name.substr(dot);
        if (!mediaBytesLookValid(m.firstBytes, ext))
            out.push_back(
                {m.name, 0, true,
                 "the player refuses this file: its first bytes are not those of a " + ext + " file"});
    }
    facts.categories.clear();
    {
        std::string list = getTagValue(input.test.text, "kxCategories");
        // Reads the categories with the same limit of 30 and the same stop at an empty name as the
        // page check, and every page's categories are compared with this set.
        for (int i = 0; i < 30; ++i) {
            const std::string name = getTagValue(list, "kxCategory");
            if (name.empty()) break;
            list = removeTagEntry(list, "kxCategory");
            facts.categories.insert(name);
        }
    }
    // All pages are measured against the window of the first question, with 1 as the fallback for
    // its windowSize. Without questions the default size is used.
    facts.window = input.questions.empty()
                       ? WindowSize{}
                       : windowSizeFor(getTagInt(input.questions.front().text, "windowSize", 1));
    {
        // The test text gets only the tag checks, so the returned blocks are not needed.
        PageChecker checker(input.test, out);
        Names top = testEntries();
        for (const auto& [name, entries] : testLists())
            top.insert(name);
        checker.walkTags(top, testLists());
    }
    for (const auto& page : input.preTest)
        checkPage(page, false, facts, out);
    for (const auto& page : input.questions)
        checkPage(page, true, facts, out);
    // Pages were checked before this in their own order, and findings within a page come from
    // separate passes. The stable sort puts them in line order and keeps findings on the same line
    // in the order they were made.
    std::stable_sort(out.begin(), out.end(), [](const CheckFinding& a, const CheckFinding& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return out;
}

std::vector<CheckFinding> checkSourceFolder(const std::filesystem::path& folder) {
    CheckInput input;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return {{folder.string(), 0, true, "is not a folder"}};
    input.test = {(folder / "test.txt").string(), withoutComments(readAll(folder / "test.txt")), 1};
    input.questions = folderPages(folder / "questions");
    input.preTest = folderPages(folder / "pretest");
    if (std::filesystem::is_directory(folder / "media", ec))
        for (const FolderEntry& entry : folderEntries(folder / "media")) {
            const std::string name = entry.path.filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::ifstream in(entry.path, std::ios::binary);
            // The first five bytes are enough for the check in checkBank. A shorter file gives
            // fewer, because only the count actually read is kept.
            char head[5];
            in.read(head, sizeof head);
            input.media.push_back(
                {name, std::string(head, size_t(std::max<std::streamsize>(in.gcount(), 0)))});
        }
    auto findings = checkBank(input);
    for (auto& f : findings)
        if (f.line == 0 && f.file.find('/') == std::string::npos)
            f.file = (folder / "media" / f.file).string();
    return findings;
}

std::vector<CheckFinding> checkBankFile(const std::filesystem::path& bank) {
    const auto length = readBankTextLength(bank);
    // The lists can only be read once the text length is known; a failure in either step ends in
    // the same single finding.
    const auto lists = length ? readBankLists(bank, *length) : std::nullopt;
    if (!lists) return {{bank.string(), 0, true, "is not a bank that can be read"}};
    CheckInput input;
    input.test = {bank.string() + ":testList", lists->testList, 1};
    // Splits a list into pages and copies each one, since pageValues returns views. The numbering
    // starts at 0 for each list, and lines are counted inside the page.
    auto pages = [&](std::string_view list, std::vector<CheckText>& out) {
        int n = 0;
        for (const auto page : pageValues(list))
            out.push_back({bank.string() + ":" + pageEntryName(n++), std::string(page), 1});
    };
    pages(lists->questionFileList, input.questions);
    pages(lists->preTestFileList, input.preTest);
    // Media: the header's entries, their first bytes read from the bank.
    std::ifstream in(bank, std::ios::binary);
    for (const auto& entry : parseFileHeader(lists->fileHeader)) {
        if (entry.name == "nomedia") continue;
        std::string head(5, '\0');
        // A read that ran into the end of the file leaves the stream in a failed state, in which
        // the seek for the next entry would fail too.
        in.clear();
        // Entry positions count from the end of the text block: with a text length of 1000, an
        // entry starting at 20 is read from byte 1020.
        in.seekg(std::streamoff(*length + entry.start));
        in.read(head.data(), 5);
        // Cuts the buffer to what was read. An entry that lies beyond the end of the bank gives an
        // empty head.
        head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
        input.media.push_back({entry.name, head});
    }
    auto findings = checkBank(input);
    for (auto& f : findings)
        if (f.line == 0 && f.file.find(':') == std::string::npos) f.file = bank.string() + ":" + f.file;
    return findings;
}

std::string formatFinding(const CheckFinding& f) {
    return f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error: " : "warning: ") + f.what;
}

} // namespace kx
