/*
 * Turns parsed questions into page markup, with a media list and a test list for the whole bank.
 * BankLayout::add lays one question out with a fresh PageBuilder at each smaller scale until build
 * returns true, and takes over the notes and media of that try alone. Inside a PageBuilder the
 * parts are written from top to bottom, sharing the running position y_, the markup in layers_ and
 * the flags skip_ and lossy_. A successful build that leaves the page empty means the question was
 * skipped with a note. BankLayout::finish then adds the generated pictures the pages named, sorts
 * the media and hands the bank over once; rollBack to an earlier mark has to come before it.
 */
#include "authoring/pagelayout.h"

#include "authoring/importart.h"
#include "authoring/importpictures.h"
#include "authoring/importsounds.h"
#include "authoring/importstyle.h"
#include "bank/bankfile.h"
#include "bank/banksource.h"
#include "bank/windowsize.h"
#include "kxutils/markup.h"
#include "layers/answerrules.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace kx::authoring {

namespace {

// A blank name or results text, as the player writes it.
const std::string kBlank(kEmptySentinel);
// The numbers 30 and 20 also stand as words in the notes of BankLayout::add and addFieldAt, so a
// change here needs the same change there.
constexpr int kMaxCategories = 30;
constexpr int kAcceptedAnswers = 20;
// Type sizes in pixels at full size; a page that does not fit is laid out
// again a step smaller, down to kSmallestScale.
constexpr int kQuestionPixels = 18;
constexpr int kBodyPixels = 15;
constexpr int kSmallPixels = 13;
constexpr double kSmallestScale = 0.7;
// Largest magnitude a decimal field holds (twelve decimals in 64 bits).
constexpr double kLargestDecimal = 9.0e6;

// The bytes run blue, green, red: red 0x12, green 0x34, blue 0x56 gives "$00563412". The result is
// nine characters, well inside the buffer.
std::string colourText(const QColor& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$00%02X%02X%02X", c.blue(), c.green(), c.red());
    return buf;
}

// The value goes in as it stands. Text that comes from a question must pass through markupText
// first, or a "<" in it would be read as markup.
std::string tag(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}
// Whole numbers land here, a literal 0 among them, because the conversion to long long ranks above
// building a string_view.
std::string tag(std::string_view name, long long value) {
    return tag(name, std::to_string(value));
}

// UTF-8 text as it may stand inside page markup: Windows-1252, and no "<"
// that could open a tag of the page (it becomes a single angle quote).
std::string markupText(const std::string& utf8, bool& lossy) {
    // A character with no place in Windows-1252 shows up as an extra "?", so the counts before and
    // after are compared: "a?" plus one such character goes from one to two. The flag is set and
    // not cleared, so one variable can gather the result of many calls.
    std::string cp = sourceTextToCp1252(utf8);
    if (std::count(cp.begin(), cp.end(), '?') > std::count(utf8.begin(), utf8.end(), '?')) lossy = true;
    // Each replacement is one byte for one byte, so the length stays the same. A line feed is left
    // alone here because textLayer turns it into CR LF later; a carriage return already in the
    // text becomes a space so that it cannot double up with that.
    for (size_t i = 0; i < cp.size(); ++i)
        if (cp[i] == '<')
            cp[i] = '\x8B';
        else if (cp[i] == '\0' || cp[i] == '\r')
            cp[i] = ' ';
    return cp;
}

// Marks are held as whole hundredths in int32_t, so that sums and splits come out exact; they
// become text at the point of writing.
std::string hundredths(int32_t h) {
    return hundredthsToText(h);
}

// A decimal written plainly (no exponent), as a field reads it.
std::string decimalText(double v) {
    // Nine decimals are always printed, so there is a point for the zeros to stop at: 2.5 becomes
    // "2.500000000" and then "2.5", while 100 becomes "100." and then "100", keeping its own
    // zeros. A tiny negative value prints as "-0.000000000" and ends as "0".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// The slack of 1e-9 lets a value count as whole in spite of floating-point error, and the bound of
// 2e9 keeps it under the 32-bit limit of 2,147,483,647.
bool whole(double v) {
    return std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 2e9;
}

// The slack of 1e-6 accepts a percentage that misses 100 by rounding, such as 99.9999999, but not
// 99.99.
bool fullCredit(double percent) {
    return percent >= 100 - 1e-6;
}

// Sizes are set in pixels because textLayer reads them back with pixelSize(). The floor of 8 lies
// below the smallest size the constants give, 13 at scale 0.7, which rounds to 9.
QFont fontOf(int pixels, bool bold = false, bool italic = false) {
    QFont f(style::kFontFamily);
    f.setPixelSize(std::max(pixels, 8));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// More characters than the largest window holds in the smallest type: never measured.
constexpr qsizetype kLongestText = 8000;
// About a million pixels, far past the foot of a window. Callers add it to y_ like a real height,
// which makes over() true and the page fail to fit without a separate error path.
constexpr int kTooHigh = 1 << 20;

// Height the player's word-wrapped label needs for text at width.
int textHeight(const QFont& font, const QString& text, int width) {
    // The same font and width must be used for measuring and for writing, or the label would cut
    // the text or leave a hole. The width is a limit given by the caller; the height is the
    // result.
    if (text.size() > kLongestText) return kTooHigh;
    const QFontMetrics fm(font);
    QRect r = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    // Word wrap keeps a long word whole, so a rectangle wider than asked is the sign that a word
    // did not fit. The second measurement then breaks inside words and gives the greater height
    // that needs.
    if (r.width() > width) // a word longer than the line breaks anywhere
        r = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWrapAnywhere, text);
    return r.height() + 4; // room for the label's own rounding
}

// Nothing wraps here, as the rectangle is huge and no wrap flag is set, but line feeds still break
// lines, so the result is the width of the widest line plus 4.
int textWidth(const QFont& font, const QString& text) {
    if (text.size() > kLongestText) return kTooHigh;
    return QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).width() + 4;
}

QString lines(const std::vector<std::string>& l) {
    QStringList out;
    for (const auto& s : l)
        out << QString::fromStdString(s);
    return out.join(QLatin1Char('\n'));
}

// The marks of a set of choices so that the right ones sum exactly to the
// grade when their fractions sum to 100 % (three answers of 33.333 % each
// make the whole grade, not 0.99 of it).
std::vector<int32_t> choiceMarks(const Question& q) {
    // With a grade of 1 and three answers of 33.333 %, each is worth 33 hundredths and the sum is
    // 99; the missing one goes to the first of them, giving 34, 33 and 33. Zero and negative
    // answers are left out of the sum.
    std::vector<int32_t> marks;
    double positive = 0;
    int32_t positiveMarks = 0;
    for (const auto& c : q.choices) {
        marks.push_back(marksFor(q.grade, c.percent));
        if (c.percent > 0) {
            positive += c.percent;
            positiveMarks += marks.back();
        }
    }
    const int32_t gradeMarks = marksFor(q.grade, 100);
    // A one-answer question needs no correction, since its marks are not added together. The
    // tolerance of 0.01 takes 99.999 as 100. An empty list has a positive sum of 0 and stays out
    // of this branch, so marks[largest] exists whenever it is touched.
    if (q.multipleAnswers && std::fabs(positive - 100) < 0.01 && positiveMarks != gradeMarks) {
        // Hand the rounding difference to the largest right answer.
        size_t largest = 0;
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i] > marks[largest]) largest = i;
        marks[largest] += gradeMarks - positiveMarks;
    }
    return marks;
}

// Lays out one question at one scale and is used for a single build, since layers_, entries_ and
// y_ only grow. It refers to the question and to the caller's note and media lists without owning
// them, so all three must outlive it.
class PageBuilder {
public:
    PageBuilder(const Question& q, int index, WindowSize window, double scale, std::vector<Note>& notes,
                std::vector<MediaFile>& media)
        : q_(q), index_(index), window_(window), scale_(scale), notes_(notes), media_(media) {
        // Margins shrink with the scale but the window does not, so the text gains a little width
        // as the type gets smaller: in a window 800 wide it is 744 at full size and 760 at 0.7.
        margin_ = px(28);
        width_ = window.width - 2 * margin_;
        y_ = px(20);
    }

    // The page's layers; false when it does not fit the page area.
    bool build(std::string& page, const std::string& header);

private:
    // Distances and type sizes pass through here to shrink together; button, marker and sound
    // pictures have fixed sizes and do not.
    int px(double v) const { return int(std::lround(v * scale_)); }
    // Past the page's foot: the rest need not be laid out at this size.
    bool over() const { return y_ > window_.height - kControlPanelHeight; }
    void note(const std::string& what) { notes_.push_back({q_.file, q_.line, q_.name, what}); }
    std::string textLayer(const QString& text, const QFont& font, const QColor& colour, int left, int top,
                          int width, int height, const std::string& feedback = "0", int alignment = 0);
    // A text block at the running position; returns its height.
    int addText(const QString& text, const QFont& font, const QColor& colour, int left, int width);
    void addPictures(const std::vector<SourcePicture>& pictures);
    // A Play button for each sound, its name beside it.
    void addSounds(const std::vector<SourceSound>& sounds);
    // The index counts from 0 and the name from 1, so the first page's files start with "q001-".
    // Callers pick a different stem for each kind of file, such as "sound1" or "card1", which
    // keeps names apart within a page. A skipped question leaves its number to the next one, and
    // its media are not kept, so names do not clash.
    std::string mediaName(const std::string& stem, const std::string& ext) const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "q%03d-", index_ + 1);
        return buf + stem + ext;
    }
    void addMultipleChoice();
    void addTrueFalse();
    void addField();
    // A text or number field at (left, top) accepting the full-credit answers;
    // why not when there is none. part starts the notes ("gap (2): ").
    std::string addFieldAt(bool numeric, const std::vector<Choice>& choices,
                           const std::vector<NumericAnswer>& numbers, int32_t mark, int left, int top,
                           const std::string& name, const std::string& part, int& height, int width = 0);
    void addCloze();
    // Below a cloze question in either layout: the hint for its dots, and the
    // page entries of its answer limit and its score range.
    void endCloze(bool buttons, int choiceGaps, int32_t most, int32_t least);
    void addPictureDrop();
    // The grade shared by the places of a picture drop question.
    std::vector<int32_t> placeShares(int32_t total) const;
    // The answers of a choice gap in a row (or a column when a row is too
    // narrow) from left: answer buttons, or round places for a dragged dot.
    int addGapChoices(const Gap& gap, int32_t share, int left, bool dot, const std::string& name,
                      const std::string& part, int32_t& most, int32_t& least);
    std::string shapeLayer(int left, int top, int width, int height, int shape, const QColor& fill,
                           int penStyle);
    // The marks of a choice gap's answers (its share times each fraction), adding the gap's best and worst
    // to most and least.
    std::vector<int32_t> gapMarks(const Gap& gap, int32_t share, const std::string& part, int32_t& most,
                                  int32_t& least);
    // The cloze text with its fields and answers where the gaps stand; false (nothing written) when
    // something is wider than a line, so that the gaps are numbered instead.
    bool addClozeInPlace(bool write);
    bool clozeInPlace_ = false;
    // How notes name gap g: "gap (2): ", nothing when it is the question's only gap.
    std::string gapPart(size_t g) const {
        return q_.gaps.size() == 1 ? std::string() : "gap (" + std::to_string(g + 1) + "): ";
    }
    void addMatching();
    void addFeedback();
    // The height addFeedback will take.
    int feedbackHeight() const;
    // A feedback panel's height for its text (0 without one), and the one
    // place right, partly right and wrong share.
    int feedbackPanelHeight(const std::string& text) const;
    int specificFeedbackHeight() const;
    void addPanel(const std::string& id, const std::string& text, int criteria, const std::string& min,
                  const std::string& max, const QColor& panel, const QColor& ink, int top);

    const Question& q_;
    // Counts the pages kept so far, from 0; it gives the shown question number and the prefix of
    // the media names.
    int index_;
    WindowSize window_;
    double scale_;
    std::vector<Note>& notes_;
    std::vector<MediaFile>& media_;
    // The left edge of the page's content, the width between the margins, and the top of the next
    // block to be written.
    int margin_ = 0, width_ = 0, y_ = 0;
    std::string layers_;
    std::string entries_; // page entries after the header (selection limit, mark range)
    // Gathered over all the texts of the page and reported once by build, rather than once for
    // each text.
    bool lossy_ = false;
    // Set where a smaller scale could not help, always along with a note. It makes build return
    // true with the page left empty, which ends the tries.
    bool skip_ = false;
};

// Gives the markup back without adding it to layers_ or moving y_. The feedback value "0" is what
// the page's own texts use; addPanel passes its panel's id instead, and then left and top count
// from the panel's corner.
std::string PageBuilder::textLayer(const QString& text, const QFont& font, const QColor& colour, int left,
                                   int top, int width, int height, const std::string& feedback,
                                   int alignment) {
    std::string s = text.toStdString();
    std::string cp;
    // Lines end in CR LF inside the markup, as the player's texts do.
    for (const char c : markupText(s, lossy_)) {
        if (c == '\n')
            cp += "\r\n";
        else
            cp += c;
    }
    // The font size is written negated, so a font of 18 pixels gives -18. The text in cp has been
    // through markupText, which is what allows it to stand between tags.
    return "<kxText>" + tag("TextLayer", 6) + tag("feedback", feedback) + tag("TextIsSubtitle", 0) +
           tag("textLeft", left) + tag("textTop", top) + tag("textWidth", width) + tag("textHeight", height) +
           tag("kxFontName", style::kFontFamily.toStdString()) + tag("kxFontSize", -font.pixelSize()) +
           tag("kxFontColour", colourText(colour)) + tag("kxString", cp) +
           tag("kxBold", font.bold() ? 1 : 0) + tag("kxItalic", font.italic() ? 1 : 0) +
           tag("kxUnderline", 0) + tag("kxAlignment", alignment) + "</kxText>\r\n";
}

int PageBuilder::addText(const QString& text, const QFont& font, const QColor& colour, int left, int width) {
    const int h = textHeight(font, text, width);
    // Text too long to measure is left out of the markup, but its huge height is still returned,
    // so the caller's y_ passes the foot and the page is refused. The caller moves y_ itself.
    if (h < kTooHigh) layers_ += textLayer(text, font, colour, left, y_, width, h);
    return h;
}

// The number n counts dropped pictures too, so file names follow the place in the question: if the
// first of two is dropped, the second is still "-2".
void PageBuilder::addPictures(const std::vector<SourcePicture>& pictures) {
    int n = 0;
    for (const auto& picture : pictures) {
        ++n;
        std::string why;
        // A picture may take two fifths of the page area's height, 200 of 500 pixels for instance.
        // That share does not depend on the scale, so a smaller scale makes room mainly by
        // shrinking the text.
        const QSize largest(width_, std::max(px(60), (window_.height - kControlPanelHeight) * 2 / 5));
        const auto shown = preparePicture(picture, largest, why);
        if (!shown) {
            note("picture \"" + picture.name + "\": " + why + ": dropped");
            continue;
        }
        const std::string name = mediaName(std::to_string(n), shown->extension);
        media_.push_back({name, shown->bytes});
        layers_ += "<kxPicture>" + tag("PictureLayer", 6) + tag("feedback", "0") +
                   tag("picFilePathAbs", name) + tag("picOverFilePathAbs", "0") +
                   tag("picDownFilePathAbs", "0") + tag("picAudioAbs", "0") + tag("PictureLeft", margin_) +
                   tag("PictureTop", y_) + tag("PictureWidth", shown->size.width()) +
                   tag("PictureHeight", shown->size.height()) + tag("picPosition", 0) +
                   tag("PictureName", "") + "</kxPicture>\r\n";
        y_ += shown->size.height() + px(12);
    }
}

// The button's three pictures are shared by the whole bank, and only the audio file belongs to the
// question. finish adds the shared ones when it sees that a page named them.
void PageBuilder::addSounds(const std::vector<SourceSound>& sounds) {
    int n = 0;
    const QFont caption = fontOf(px(kSmallPixels));
    for (const auto& sound : sounds) {
        ++n;
        std::string why;
        const auto playable = prepareSound(sound, why);
        if (!playable) {
            note("sound \"" + sound.name + "\": " + why + ": dropped");
            continue;
        }
        // An approximated sound is still kept and played; the note only tells the user that it
        // differs from the source.
        if (!playable->approximation.empty())
            note("sound \"" + sound.name + "\": " + playable->approximation + ": approximated");
        const std::string name = mediaName("sound" + std::to_string(n), playable->extension);
        media_.push_back({name, QByteArray::fromStdString(playable->bytes)});
        const std::string shown = markupText(sound.name.substr(0, 120), lossy_);
        layers_ += "<kxPicture>" + tag("PictureLayer", 6) + tag("feedback", "0") +
                   tag("picFilePathAbs", "kx-sound.bmp") + tag("picOverFilePathAbs", "kx-sound-over.bmp") +
                   tag("picDownFilePathAbs", "kx-sound-over.bmp") + tag("picAudioAbs", name) +
                   tag("PictureLeft", margin_) + tag("PictureTop", y_) +
                   tag("PictureWidth", kSoundButtonSize.width()) +
                   tag("PictureHeight", kSoundButtonSize.height()) + tag("picPosition", 0) +
                   tag("PictureName", "Play the sound " + shown) + "</kxPicture>\r\n";
        const QString text = QString::fromStdString(sound.name);
        const int left = margin_ + kSoundButtonSize.width() + px(10);
        const int w = margin_ + width_ - left;
        const int h = textHeight(caption, text, w);
        // A caption lower than the button is centred beside it: 20 pixels beside a button of 32
        // starts 6 down. A higher one starts at the button's top and sets the height of the row.
        layers_ += textLayer(text, caption, style::kMuted, left,
                             y_ + std::max(0, (kSoundButtonSize.height() - h) / 2), w, h);
        y_ += std::max(kSoundButtonSize.height(), h) + px(10);
    }
    if (n > 0) y_ += px(4);
}

// Each answer is a button with its text to the right, and the row is as high as the taller of the
// two. Round buttons stand for one answer, check boxes for several, and the selection limit in the
// page entries makes the difference in behaviour.
void PageBuilder::addMultipleChoice() {
    const std::vector<int32_t> marks = choiceMarks(q_);
    const bool several = q_.multipleAnswers;
    const std::string art = several ? "kx-check-" : "kx-radio-";
    const QFont body = fontOf(px(kBodyPixels));
    const int side = kChoiceButtonSide;
    const int textLeft = margin_ + side + px(14);
    const int textW = window_.width - margin_ - textLeft;
    // Starting from 0 takes in the candidate who chooses nothing: the maximum cannot fall below 0,
    // nor the minimum rise above it.
    int32_t most = 0, least = 0, sumPositive = 0;
    for (size_t i = 0; i < q_.choices.size(); ++i) {
        const Choice& c = q_.choices[i];
        const QString text = lines(c.text.lines);
        const int h = std::max(side, textHeight(body, text, textW));
        const std::string name = markupText(c.text.joined(" ").substr(0, 200), lossy_);
        // Beside a long answer the button stays near the first line. It moves down by half the
        // spare height but by no more than 4 pixels: 1 when the row is 3 higher than the button, 4
        // when it is 40 higher.
        layers_ += "<kxButton>" + tag("ButtonLayer", 6) + tag("buttonType", 0) + tag("buttonLeft", margin_) +
                   tag("buttonTop", y_ + std::max(0, (std::min(h, side + 8) - side) / 2)) +
                   tag("s1", art + "1.bmp") + tag("s2", art + "2.bmp") + tag("s3", art + "3.bmp") +
                   tag("ButtonSound1", "0") + tag("userAnswer", 0) +
                   tag("buttonMarkIfSelected", hundredths(marks[i])) + tag("buttonMarkIfNotSelected", "0") +
                   tag("ButtonName", name.empty() ? kBlank : name) +
                   tag("buttonResultsText", name.empty() ? kBlank : name) + "</kxButton>\r\n";
        layers_ += textLayer(text, body, style::kText, textLeft,
                             y_ + std::max(0, (side - QFontMetrics(body).height()) / 2), textW, h);
        y_ += h + px(12);
        // Leaving here skips the page entries below. That does no harm, because y_ never moves
        // back up and build refuses the page at its last height check.
        if (over()) return;
        most = std::max(most, marks[i]);
        least = std::min(least, marks[i]);
        if (marks[i] > 0) sumPositive += marks[i];
        if (!c.text.pictures.empty()) note("picture inside an answer cannot be shown: dropped");
        if (!c.text.sounds.empty()) note("sound inside an answer cannot be played: dropped");
    }
    if (several) {
        // Scored as the source does: the sum of the chosen answers, held between 0 and the grade.
        entries_ += tag("numSelections", 0) + "\r\n";
        // Right answers can add up to more than the grade: at a grade of 2, two answers of 60 %
        // give 120 + 120 = 240 hundredths, and the maximum written is 200.
        entries_ +=
            tag("QuestionMaximum", hundredths(std::min(sumPositive, marksFor(q_.grade, 100)))) + "\r\n";
        entries_ += tag("QuestionMinimum", "0") + "\r\n";
    } else {
        // One answer only: its mark is the score; the best answer is the maximum.
        entries_ += tag("numSelections", 1) + "\r\n";
        entries_ += tag("QuestionMaximum", hundredths(most)) + "\r\n";
        entries_ += tag("QuestionMinimum", hundredths(least)) + "\r\n";
    }
    if (most <= 0) note("no answer earns a mark");
}

// One button block carries both answers, each with a mark of its own, and its seven state pictures
// are named in order. A question left unanswered earns 0. Unlike multiple choice, it writes no
// score range.
void PageBuilder::addTrueFalse() {
    const int32_t t = marksFor(q_.grade, q_.truePercent);
    const int32_t f = marksFor(q_.grade, q_.falsePercent);
    const std::string name = markupText(q_.name.substr(0, 200), lossy_);
    layers_ += "<kxButton>" + tag("ButtonLayer", 6) + tag("buttonType", 1) + tag("buttonLeft", margin_) +
               tag("buttonTop", y_);
    for (int n = 1; n <= 7; ++n)
        layers_ += tag("tf" + std::to_string(n), "kx-tf-" + std::to_string(n) + ".bmp");
    layers_ += tag("ButtonSound2", "0") + tag("ButtonSound3", "0") + tag("userAnswer", 0) +
               tag("buttonMarkIfSelected", "0") + tag("buttonMarkIfTrueSelected", hundredths(t)) +
               tag("buttonMarkIfFalseSelected", hundredths(f)) + tag("buttonMarkIfNoTFSelection", "0") +
               tag("ButtonName", name.empty() ? kBlank : name) +
               tag("buttonResultsText", name.empty() ? kBlank : name) + "</kxButton>\r\n";
    y_ += kTrueFalseSize.height() + px(16);
}

void PageBuilder::addField() {
    const std::string name = markupText(q_.name.substr(0, 200), lossy_);
    int height = 0;
    const std::string refused = addFieldAt(q_.kind == QuestionKind::Numerical, q_.choices, q_.numbers,
                                           marksFor(q_.grade, 100), margin_, y_, name, "", height);
    // A refusal does not depend on the type size, so the question is skipped at once rather than
    // tried smaller. y_ moves only when a field was written.
    if (!refused.empty()) {
        note(refused + ": question skipped");
        skip_ = true;
        return;
    }
    y_ += height + px(16);
}

// Returns an empty string when the field was written, with height set, or else the reason it was
// refused, with height untouched. Notes about dropped answers may already have been added before a
// refusal. The field has a single mark, which is why answers with partial credit cannot be kept.
std::string PageBuilder::addFieldAt(bool numeric, const std::vector<Choice>& choices,
                                    const std::vector<NumericAnswer>& numbers, int32_t mark, int left,
                                    int top, const std::string& name, const std::string& part, int& height,
                                    int width) {
    std::vector<std::string> accepted;
    int restriction = 0;
    bool range = false;
    if (numeric) {
        std::vector<const NumericAnswer*> full;
        for (const auto& n : numbers) {
            if (fullCredit(n.percent))
                full.push_back(&n);
            else
                note(part + "partial-credit answer " + n.text + " cannot be expressed: dropped");
        }
        if (full.empty()) return "no full-credit answer";
        // Value and tolerance are added because the ends of a range are written to the field as
        // well, and they must fit too. One answer out of bounds refuses the whole field.
        for (const auto* n : full)
            if (std::fabs(n->value) + n->tolerance > kLargestDecimal) {
                return "answer " + n->text + " is beyond the largest number a field holds";
            }
        const bool anyTolerance =
            std::any_of(full.begin(), full.end(), [](auto* n) { return n->tolerance > 0; });
        // The tolerance must be whole too: 5 with a tolerance of 0.5 gives the ends 4.5 and 5.5,
        // which a field for whole numbers could not take. The restriction is then 1 for decimals,
        // 2 for whole numbers, and 0 for a text field.
        const bool allWhole = std::all_of(full.begin(), full.end(),
                                          [](auto* n) { return whole(n->value) && whole(n->tolerance); });
        restriction = allWhole ? 2 : 1;
        auto text = [&](double v) { return allWhole ? std::to_string(std::llround(v)) : decimalText(v); };
        if (anyTolerance) {
            range = true;
            // A range uses the first two answer slots as its lower and upper end, so 10 with a
            // tolerance of 2 is written as "8" and "12". That leaves no slot for other answers,
            // hence the notes below.
            accepted = {text(full[0]->value - full[0]->tolerance), text(full[0]->value + full[0]->tolerance)};
            for (size_t i = 1; i < full.size(); ++i)
                note(part + "further full-credit answer " + full[i]->text +
                     " cannot be expressed beside a range: dropped");
        } else {
            for (const auto* n : full)
                accepted.push_back(text(n->value));
        }
    } else {
        for (const auto& c : choices) {
            const std::string a = c.text.joined(" ");
            if (!fullCredit(c.percent)) {
                note(part + "partial-credit answer \"" + a + "\" cannot be expressed: dropped");
                continue;
            }
            if (a.find('*') != std::string::npos)
                note(part + "answer \"" + a + "\": \"*\" is taken literally, not as a wildcard");
            accepted.push_back(markupText(a, lossy_));
        }
        if (accepted.empty()) return "no full-credit answer";
    }
    if (int(accepted.size()) > kAcceptedAnswers) {
        note(part + "more than 20 accepted answers: the first 20 kept");
        accepted.resize(kAcceptedAnswers);
    }
    // A cloze text passes the width it set aside along the line. Otherwise a number gets 200
    // pixels and a text up to 360, both scaled and the text held to the page width.
    const int w = width > 0 ? width : numeric ? px(200) : std::min(width_, px(360));
    // addClozeInPlace works out the same height for itself before the field exists, in order to
    // centre it on its row. The two formulas must stay alike.
    const int h = std::max(28, QFontMetrics(fontOf(px(kBodyPixels))).height() + 10);
    std::string block = "<kxField>" + tag("FieldLeft", left) + tag("FieldTop", top) + tag("FieldWidth", w) +
                        tag("FieldHeight", h) + tag("editRestriction", restriction) +
                        tag("useRange", range ? 1 : 0);
    // The answer slots count from 1. In range mode their order carries meaning, lower end first.
    for (size_t i = 0; i < accepted.size(); ++i)
        block += tag("FieldAnswer" + std::to_string(i + 1), accepted[i]);
    block += tag("FieldMarkIfCorrect", hundredths(mark)) + tag("FieldMarkIfIncorrect", "0") +
             tag("FieldMarkIfNotSelected", "0") + tag("userAnswer", "") +
             tag("FieldName", name.empty() ? kBlank : name) +
             tag("FieldResultsText", name.empty() ? kBlank : name) + "</kxField>\r\n";
    layers_ += block;
    height = h;
    return {};
}

std::string PageBuilder::shapeLayer(int left, int top, int width, int height, int shape, const QColor& fill,
                                    int penStyle) {
    return "<kxShape>" + tag("ShapeLayer", 8) + tag("feedback", "0") + tag("ShapeLeft", left) +
           tag("ShapeTop", top) + tag("ShapeWidth", width) + tag("ShapeHeight", height) +
           tag("ShapeShape", shape) + tag("ShapePenWidth", 2) +
           tag("ShapePenColour", colourText(style::kOutline)) + tag("ShapePenStyle", penStyle) +
           tag("ShapeColor", colourText(fill)) + tag("ShapeTransparent", 0) + tag("ShapeStyle", 0) +
           "</kxShape>\r\n";
}

// Grade shares in hundredths by weight; the remainders go to the largest
// fractions first, so the shares sum exactly to the grade.
std::vector<int32_t> sharesByWeight(int32_t total, const std::vector<double>& weights) {
    // For a total of 100 and weights 1 and 2 the exact shares are 33.33 and 66.67. Rounded down
    // they give 99, and the missing hundredth goes to the second, whose fraction is larger: 33 and
    // 67.
    double sum = 0;
    for (const double w : weights)
        sum += w;
    std::vector<int32_t> shares(weights.size(), 0);
    // Without a positive sum there is nothing to divide by, and the shares stay 0.
    if (sum <= 0 || weights.empty()) return shares;
    std::vector<std::pair<double, size_t>> rest;
    int32_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double exact = double(total) * weights[i] / sum;
        shares[i] = int32_t(std::floor(exact));
        given += shares[i];
        rest.push_back({exact - shares[i], i});
    }
    // The stable sort keeps equal fractions in their first order, so the result is the same each
    // time: 100 over three equal weights is 34, 33, 33.
    std::stable_sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < total && k < rest.size(); ++k, ++given)
        shares[rest[k].second] += 1;
    return shares;
}

// How a cloze question's grade is shared among its gaps, and whether its
// choices are answer buttons: one choice gap takes buttons of which one may be
// chosen, as a one-answer question does; several share the page, so each gets
// a dot to drag onto its answer, one answer per gap.
struct GapShares {
    std::vector<int32_t> shares;
    int choiceGaps = 0;
    bool buttons = false;
};

// Both cloze layouts take their shares and their choice of buttons or dots from here, so a
// question scores the same whichever layout is used.
GapShares gapSharesOf(const Question& q) {
    std::vector<double> weights;
    int choiceGaps = 0;
    bool responseGaps = false;
    for (const auto& g : q.gaps) {
        weights.push_back(g.weight);
        choiceGaps += g.kind == GapKind::Choice ? 1 : 0;
        responseGaps = responseGaps || g.kind == GapKind::MultipleResponse;
    }
    // Buttons need exactly one choice gap and no gap with several answers. The limit of one
    // selection holds for the whole page, so it would also stop a candidate from ticking the boxes
    // of another gap.
    return {sharesByWeight(marksFor(q.grade, 100), weights), choiceGaps, choiceGaps == 1 && !responseGaps};
}

// Call this once for each gap, since it adds to most and least; a second call would count the gap
// twice. addClozeInPlace meets a gap's answers one at a time and keeps a flag for this reason.
std::vector<int32_t> PageBuilder::gapMarks(const Gap& gap, int32_t share, const std::string& part,
                                           int32_t& most, int32_t& least) {
    const bool several = gap.kind == GapKind::MultipleResponse;
    // Marks: the share times each answer's fraction; right answers that make
    // 100 % together make exactly the share.
    std::vector<int32_t> marks;
    double positive = 0;
    int32_t positiveMarks = 0;
    bool negative = false;
    for (const auto& c : gap.choices) {
        // The share is in hundredths while marksFor takes a grade in marks, so a share of 50 goes
        // in as 0.5, and an answer of 50 % comes back as 25.
        marks.push_back(marksFor(share / 100.0, c.percent));
        if (c.percent > 0) positive += c.percent, positiveMarks += marks.back();
        negative = negative || marks.back() < 0;
    }
    // If three right answers come to 51 against a share of 50, the first of the largest gives one
    // up. The check for a sum near 100 % also means there is an answer to correct.
    if (several && std::fabs(positive - 100) < 0.01 && positiveMarks != share) {
        const size_t largest = size_t(std::max_element(marks.begin(), marks.end()) - marks.begin());
        marks[largest] += share - positiveMarks;
        positiveMarks = share;
    }
    if (several) {
        // Scored as the source does: the chosen answers summed, held between 0 and the share.
        most += std::min(positiveMarks, share);
        // With a single gap the page's score and the gap's score are the same thing, so the note
        // is needed only when there are more.
        if (negative && q_.gaps.size() > 1)
            note(part + "answers with negative marks: the page's score, not the gap's, is held at 0");
    } else {
        // One answer at most can be chosen here, so the gap adds its best and its worst mark
        // rather than a sum. The 0 on either side stands for a gap left unanswered.
        most += std::max(0, *std::max_element(marks.begin(), marks.end()));
        least += std::min(0, *std::min_element(marks.begin(), marks.end()));
    }
    return marks;
}

// Writes the answers from y_ down and returns their height; the caller moves y_. With dot set,
// each answer is a round place and a target of one draggable dot; without it, each is a button
// with its own mark.
int PageBuilder::addGapChoices(const Gap& gap, int32_t share, int left, bool dot, const std::string& name,
                               const std::string& part, int32_t& most, int32_t& least) {
    const bool several = gap.kind == GapKind::MultipleResponse;
    const QFont body = fontOf(px(kBodyPixels));
    const int side = kChoiceButtonSide;
    const int right = margin_ + width_;
    const std::vector<int32_t> marks = gapMarks(gap, share, part, most, least);
    const int markerLeft = left;
    // The dot waits at the left edge and the answers start to the right of it.
    if (dot) left += kMarkerSide + px(18);
    // A row when every answer fits beside the others, else one answer a line.
    int rowWidth = 0;
    std::vector<int> widths;
    for (const auto& c : gap.choices) {
        widths.push_back(std::min(right - left - side - px(8),
                                  textWidth(body, QString::fromStdString(c.text.joined(" ")))));
        rowWidth += side + px(6) + widths.back() + px(20);
    }
    // The last answer needs no space after it, so one px(20) is taken off again. At full size,
    // with buttons of 20 and two texts of 100, each answer takes 20 + 6 + 100 + 20 = 146, and the
    // row needs 292 - 20 = 272 pixels.
    const bool row = rowWidth - px(20) <= right - left;
    const int lineH = QFontMetrics(body).height();
    int x = left, top = y_, height = 0;
    std::string targets;
    for (size_t k = 0; k < gap.choices.size(); ++k) {
        const QString text = QString::fromStdString(gap.choices[k].text.joined(" "));
        const int textLeft = x + side + px(6);
        const int textW = row ? widths[k] : right - textLeft;
        const int h = std::max(side, textHeight(body, text, textW));
        const std::string answer = markupText(gap.choices[k].text.joined(" ").substr(0, 200), lossy_);
        if (dot) {
            layers_ += shapeLayer(x, top, side, side, 2, style::kPage, 0);
            // In the target list a comma separates the parts of a target and a semicolon ends it,
            // so neither may stand in a name. An empty name becomes "-" so that the part is not
            // blank.
            std::string targetName = answer;
            for (char& c : targetName)
                if (c == ',' || c == ';') c = ' ';
            // The parts are number, name, mark, left, top, width and height. addClozeInPlace,
            // addPictureDrop and addMatching write the same order.
            targets += std::to_string(k) + "," + (targetName.empty() ? std::string("-") : targetName) + "," +
                       hundredths(marks[k]) + "," + std::to_string(x) + "," + std::to_string(top) + "," +
                       std::to_string(side) + "," + std::to_string(side) + ";";
        } else {
            const std::string art = several ? "kx-check-" : "kx-radio-";
            layers_ += "<kxButton>" + tag("ButtonLayer", 6) + tag("buttonType", 0) + tag("buttonLeft", x) +
                       tag("buttonTop", top) + tag("s1", art + "1.bmp") + tag("s2", art + "2.bmp") +
                       tag("s3", art + "3.bmp") + tag("ButtonSound1", "0") + tag("userAnswer", 0) +
                       tag("buttonMarkIfSelected", hundredths(marks[k])) +
                       tag("buttonMarkIfNotSelected", "0") +
                       tag("ButtonName", answer.empty() ? kBlank : answer) +
                       tag("buttonResultsText", name + ": " + answer) + "</kxButton>\r\n";
        }
        layers_ += textLayer(text, body, style::kText, textLeft, top + std::max(0, (side - lineH) / 2) - 2,
                             textW, textHeight(body, text, textW));
        // In a row x moves on and the height is that of the tallest answer. In a column top moves
        // down, and the last answer adds no gap: three answers of 20 at full size make 28 + 28 +
        // 20 = 76.
        if (row) {
            x = textLeft + textW + px(20);
            height = std::max(height, h);
        } else {
            top += h + px(8);
            height += h + (k + 1 < gap.choices.size() ? px(8) : 0);
        }
    }
    if (dot) {
        // The dot is written last because its block holds the targets gathered in the loop. It is
        // centred on the height of the first answer's place.
        const int at = y_ + (side - kMarkerSide) / 2;
        layers_ += "<kxDrag>" + tag("dragFilePathAbs", "kx-marker.bmp") +
                   tag("dragOverFilePathAbs", "kx-marker-over.bmp") +
                   tag("dragDownFilePathAbs", "kx-marker-over.bmp") + tag("DragLeft", markerLeft) +
                   tag("DragTop", at) + tag("DragWidth", kMarkerSide) + tag("DragHeight", kMarkerSide) +
                   tag("DragName", name) + tag("targets", targets) + tag("dragCanIntersect", 0) +
                   tag("DragMarkIfNotSelected", "0") + tag("userAnswer", -1) + tag("DragResultsText", name) +
                   "</kxDrag>\r\n";
    }
    return height;
}

// Whether a field gap has an answer a field can accept (the same rules as addFieldAt).
bool fieldGapUsable(const Gap& gap) {
    if (gap.kind == GapKind::Numerical)
        return std::any_of(gap.numbers.begin(), gap.numbers.end(), [](const NumericAnswer& n) {
            return fullCredit(n.percent) && std::fabs(n.value) + n.tolerance <= kLargestDecimal;
        });
    return std::any_of(gap.choices.begin(), gap.choices.end(),
                       [](const Choice& c) { return fullCredit(c.percent); });
}

// Works in three passes: cut the text into atoms, flow them into rows, write them. build calls it
// first with write false to learn whether the layout works, then again to write, and both calls
// measure alike. Nothing before the return on !write may touch layers_, entries_, y_ or the notes,
// or a rejected trial would leave traces.
bool PageBuilder::addClozeInPlace(bool write) {
    // More text than any page holds is measured no further (the numbered layout reports it).
    qsizetype length = 0;
    for (const auto& line : q_.text.lines)
        length += qsizetype(line.size());
    if (length > kLongestText || q_.gaps.size() > size_t(kAnswerBlockLimit)) return false;
    const QFont font = fontOf(px(kQuestionPixels), q_.text.bold, q_.text.italic);
    const QFontMetrics metrics(font);
    const int lineH = metrics.height();
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    const int side = kChoiceButtonSide;
    const int fieldH = std::max(28, QFontMetrics(fontOf(px(kBodyPixels))).height() + 10);
    const int right = margin_ + width_;
    const auto [shares, choiceGaps, buttons] = gapSharesOf(q_);

    // What flows along the lines: words, fields, the dot of a choice gap, answers (button and text).
    enum class Kind { Word, Field, Dot, Answer, Blank };
    // Atoms are built by listing values in member order, so a new member belongs at the end. The
    // flow fills in x and row; the rest is known when the atom is made.
    struct Atom {
        Kind kind;
        QString text;
        int width = 0, height = 0;
        size_t gap = 0, answer = 0;
        int x = 0, row = 0;
        int trail = 0; // room kept free after it: a field's tick or cross after Mark
    };
    std::vector<Atom> atoms;
    std::vector<int> rowHeights;
    // Runs parallel to atoms, one entry for each, and is filled by the same lambda so that the two
    // cannot drift apart.
    std::vector<bool> lineStarts; // an atom that starts a source line
    for (const auto& line : q_.text.lines) {
        bool first = true;
        auto add = [&](Atom a) {
            atoms.push_back(std::move(a));
            lineStarts.push_back(first);
            first = false;
        };
        for (const auto& piece : splitAtGaps(line)) {
            // Piece numbers count gaps from 1, and 0 marks plain text; the index into q_.gaps is
            // therefore one less.
            if (piece.gap == 0) {
                // Several spaces in a row vanish here, as empty parts are skipped and the flow
                // puts one space between words.
                for (const QString& word :
                     QString::fromStdString(piece.text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    add({Kind::Word, word, textWidth(font, word), lineH});
                continue;
            }
            // A number with no gap behind it cannot be placed, so the numbered layout takes over.
            if (piece.gap > q_.gaps.size()) return false;
            const size_t g = piece.gap - 1;
            const Gap& gap = q_.gaps[g];
            if (gap.kind == GapKind::ShortAnswer || gap.kind == GapKind::Numerical) {
                // A gap that no answer can fill still shows as a blank, so the sentence keeps its
                // shape. The note about it waits for the writing pass, as this code also runs in
                // the trial.
                if (!fieldGapUsable(gap)) {
                    add({Kind::Blank, QStringLiteral("_____"), textWidth(font, QStringLiteral("_____")),
                         lineH, g});
                    continue;
                }
                // As wide as the longest accepted answer, within reason.
                int longest = 0;
                // At full size a longest answer of 100 pixels gives a field of 130; one of 20 is
                // raised to 90, and one of 400 is held at 300.
                for (const auto& c : gap.choices)
                    longest = std::max(longest, textWidth(fontOf(px(kBodyPixels)),
                                                          QString::fromStdString(c.text.joined(" "))));
                for (const auto& n : gap.numbers)
                    longest =
                        std::max(longest, textWidth(fontOf(px(kBodyPixels)), QString::fromStdString(n.text)));
                // The tick or cross of a marked field stands just right of it, at its own size.
                add({Kind::Field,
                     {},
                     std::clamp(longest + px(30), px(90), std::min(width_, px(300))),
                     fieldH,
                     g,
                     0,
                     0,
                     0,
                     kMarkPictureSide + 2});
                continue;
            }
            const bool dot = gap.kind == GapKind::Choice && !buttons;
            // The dot goes in just before its answers. The flow relies on this to keep it on the
            // line of the first one, and the writing pass to know its place before the answers are
            // written.
            if (dot) add({Kind::Dot, {}, kMarkerSide + px(6), side, g});
            for (size_t k = 0; k < gap.choices.size(); ++k) {
                const QString text = QString::fromStdString(gap.choices[k].text.joined(" "));
                add({Kind::Answer, text, side + px(6) + textWidth(font, text), side, g, k});
            }
        }
        if (first) add({Kind::Word, {}, 0, lineH}); // an empty line keeps its place
    }
    // Every gap stands in the text once, or they are numbered instead.
    std::vector<int> seen(q_.gaps.size(), 0);
    // A gap with choices is counted by its first answer. A gap missing from the text counts 0 and
    // one named twice counts 2, and either sends the question to the numbered layout.
    for (const auto& a : atoms)
        if (a.kind == Kind::Field || a.kind == Kind::Blank || (a.kind == Kind::Answer && a.answer == 0))
            ++seen[a.gap];
    if (std::any_of(seen.begin(), seen.end(), [](int n) { return n != 1; })) return false;
    // Rows: a source line starts a row, a row ends where the next atom would pass the right edge.
    int x = margin_, row = -1;
    for (size_t i = 0; i < atoms.size(); ++i) {
        Atom& a = atoms[i];
        // An atom wider than the whole line cannot be broken, so one such atom ends this layout at
        // the current scale.
        if (a.width > width_) return false;
        const bool answerAfterAnswer =
            i > 0 && a.kind == Kind::Answer &&
            (atoms[i - 1].kind == Kind::Answer || atoms[i - 1].kind == Kind::Dot) &&
            atoms[i - 1].gap == a.gap;
        // Punctuation right after a field or an answer stays close to it.
        const bool punctuation = a.kind == Kind::Word && i > 0 && atoms[i - 1].kind != Kind::Word &&
                                 !a.text.isEmpty() && QStringLiteral(".,;:!?)").contains(a.text.front());
        const int gapBefore = answerAfterAnswer ? px(14) : punctuation ? px(1) : space;
        // A dot stays on the line of its first answer.
        const int keep = a.kind == Kind::Dot && i + 1 < atoms.size() ? px(14) + atoms[i + 1].width : 0;
        // The first atom always starts a source line, so row goes from -1 to 0 before it is used
        // as an index. The trail counts towards the width, so a marked field's tick or cross stays
        // inside the margin too.
        if (lineStarts[i] || x + gapBefore + a.width + a.trail + keep > right) {
            ++row;
            rowHeights.push_back(0);
            x = margin_;
        } else {
            x += gapBefore;
        }
        a.x = x;
        a.row = row;
        x += a.width + a.trail;
        // A row is as high as its highest atom, and lower ones are centred in it by the writing
        // pass.
        rowHeights[size_t(row)] = std::max(rowHeights[size_t(row)], a.height);
    }
    // The trial ends here, with everything so far held in local variables.
    if (!write) return true;

    // Rows' tops, then every atom written at its place; words of a row between two controls make one text.
    std::vector<int> rowTops;
    int top = y_;
    for (const int h : rowHeights) {
        rowTops.push_back(top);
        top += h + px(10);
    }
    int32_t most = 0, least = 0;
    std::vector<std::vector<int32_t>> marks(q_.gaps.size());
    // Filled while a gap's answers go by and used at its last one, when the dot is written with
    // all its places.
    std::vector<std::string> targets(q_.gaps.size());
    std::vector<QPoint> dots(q_.gaps.size());
    std::vector<bool> counted(q_.gaps.size(), false);
    auto nameOf = [&](size_t g) {
        return markupText(q_.name.substr(0, 180) + " (" + std::to_string(g + 1) + ")", lossy_);
    };
    // Gives the top at which something h high stands in the middle of its row.
    auto centred = [&](int row, int h) { return rowTops[size_t(row)] + (rowHeights[size_t(row)] - h) / 2; };
    // The loop moves on in two ways: a run of words jumps to the atom after it, and everything
    // else goes one step at the end.
    for (size_t i = 0; i < atoms.size();) {
        const Atom& a = atoms[i];
        if (a.kind == Kind::Word || a.kind == Kind::Blank) {
            QStringList words;
            size_t j = i;
            // Words and blanks of one row become a single text layer, which keeps the number of
            // text blocks down; build refuses a page with more than 60. A field or an answer
            // between them ends the run.
            while (j < atoms.size() && (atoms[j].kind == Kind::Word || atoms[j].kind == Kind::Blank) &&
                   atoms[j].row == a.row) {
                if (!atoms[j].text.isEmpty()) words << atoms[j].text;
                ++j;
            }
            if (!words.isEmpty()) {
                const QString run = words.join(QLatin1Char(' '));
                const int w = textWidth(font, run);
                // textHeight adds 4 to the line, so the box is moved up by 2 to keep the line
                // itself centred in the row.
                layers_ += textLayer(run, font, style::kText, a.x, centred(a.row, lineH) - 2, w,
                                     textHeight(font, run, w));
            }
            i = j;
            continue;
        }
        const size_t g = a.gap;
        const Gap& gap = q_.gaps[g];
        const std::string part = gapPart(g);
        if (a.kind == Kind::Field) {
            int h = 0;
            // The height that comes back is not used, since the row was already laid out with
            // fieldH.
            addFieldAt(gap.kind == GapKind::Numerical, gap.choices, gap.numbers, shares[g], a.x,
                       centred(a.row, fieldH), nameOf(g), part, h, a.width);
            most += shares[g];
        } else if (a.kind == Kind::Dot) {
            dots[g] = QPoint(a.x, centred(a.row, kMarkerSide));
        } else {
            // The marks are worked out at the first answer met and reused for the rest, so most
            // and least take in the gap once.
            if (!counted[g]) {
                marks[g] = gapMarks(gap, shares[g], part, most, least);
                counted[g] = true;
            }
            const int y = centred(a.row, side);
            const std::string answer =
                markupText(gap.choices[a.answer].text.joined(" ").substr(0, 200), lossy_);
            if (gap.kind == GapKind::Choice && !buttons) {
                layers_ += shapeLayer(a.x, y, side, side, 2, style::kPage, 0);
                std::string targetName = answer;
                for (char& c : targetName)
                    if (c == ',' || c == ';') c = ' ';
                targets[g] +=
                    std::to_string(a.answer) + "," + (targetName.empty() ? std::string("-") : targetName) +
                    "," + hundredths(marks[g][a.answer]) + "," + std::to_string(a.x) + "," +
                    std::to_string(y) + "," + std::to_string(side) + "," + std::to_string(side) + ";";
            } else {
                const std::string art = gap.kind == GapKind::MultipleResponse ? "kx-check-" : "kx-radio-";
                layers_ += "<kxButton>" + tag("ButtonLayer", 6) + tag("buttonType", 0) +
                           tag("buttonLeft", a.x) + tag("buttonTop", y) + tag("s1", art + "1.bmp") +
                           tag("s2", art + "2.bmp") + tag("s3", art + "3.bmp") + tag("ButtonSound1", "0") +
                           tag("userAnswer", 0) +
                           tag("buttonMarkIfSelected", hundredths(marks[g][a.answer])) +
                           tag("buttonMarkIfNotSelected", "0") +
                           tag("ButtonName", answer.empty() ? kBlank : answer) +
                           tag("buttonResultsText", nameOf(g) + ": " + answer) + "</kxButton>\r\n";
            }
            const int textLeft = a.x + side + px(6);
            const int w = textWidth(font, a.text);
            layers_ += textLayer(a.text, font, style::kText, textLeft, centred(a.row, lineH) - 2, w,
                                 textHeight(font, a.text, w));
            // The dot follows its gap's last answer in the file, its targets known.
            const bool last =
                i + 1 == atoms.size() || atoms[i + 1].gap != g || atoms[i + 1].kind != Kind::Answer;
            // Words carry gap 0 by default, so comparing gap numbers would not notice a word that
            // follows the first gap; the test for the kind does. A gap's answers stand next to
            // each other in atoms, so the last one is easily told.
            if (last && gap.kind == GapKind::Choice && !buttons) {
                const std::string name = nameOf(g);
                layers_ += "<kxDrag>" + tag("dragFilePathAbs", "kx-marker.bmp") +
                           tag("dragOverFilePathAbs", "kx-marker-over.bmp") +
                           tag("dragDownFilePathAbs", "kx-marker-over.bmp") + tag("DragLeft", dots[g].x()) +
                           tag("DragTop", dots[g].y()) + tag("DragWidth", kMarkerSide) +
                           tag("DragHeight", kMarkerSide) + tag("DragName", name) +
                           tag("targets", targets[g]) + tag("dragCanIntersect", 0) +
                           tag("DragMarkIfNotSelected", "0") + tag("userAnswer", -1) +
                           tag("DragResultsText", name) + "</kxDrag>\r\n";
            }
        }
        ++i;
    }
    for (size_t g = 0; g < q_.gaps.size(); ++g)
        if ((q_.gaps[g].kind == GapKind::ShortAnswer || q_.gaps[g].kind == GapKind::Numerical) &&
            !fieldGapUsable(q_.gaps[g]))
            note(gapPart(g) + "no full-credit answer: dropped");
    // After the loop over the rows, top lies below the last row, its spacing included.
    y_ = top + px(4);
    endCloze(buttons, choiceGaps, most, least);
    return true;
}

void PageBuilder::endCloze(bool buttons, int choiceGaps, int32_t most, int32_t least) {
    if (!buttons && choiceGaps > 0) {
        const QFont hint = fontOf(px(kSmallPixels), false, true);
        const QString text = QStringLiteral("Drag the dot of each choice onto the answer you choose.");
        y_ += addText(text, hint, style::kMuted, margin_, width_) + px(6);
    }
    // BankLayout::add leaves the selection limit out of the header for cloze questions, so it has
    // to be written here. It is 1 for a single choice gap with buttons; with 0, fields, dots and
    // check boxes are used without that limit.
    entries_ += tag("numSelections", buttons ? 1 : 0) + "\r\n";
    entries_ += tag("QuestionMaximum", hundredths(most)) + "\r\n";
    entries_ += tag("QuestionMinimum", hundredths(least)) + "\r\n";
}

// The fallback for a question that addClozeInPlace turned down. By now build has written the text
// with numbers in its gaps, and this adds one numbered row of answers for each gap below it.
void PageBuilder::addCloze() {
    if (q_.gaps.size() > size_t(kAnswerBlockLimit)) {
        note("more than 60 gaps: question skipped");
        skip_ = true;
        return;
    }
    note("gaps are numbered in the text and answered below it in the same order (an answer is wider than a "
         "line)");
    const QFont body = fontOf(px(kBodyPixels));
    const QFont label = fontOf(px(kBodyPixels), true);
    const auto [shares, choiceGaps, buttons] = gapSharesOf(q_);
    // Measured for the highest number, "(12)" for twelve gaps, so that all the answers start at
    // the same left edge.
    const int labelW = textWidth(label, QStringLiteral("(%1)").arg(q_.gaps.size())) + px(8);
    const int left = margin_ + labelW;
    int32_t most = 0, least = 0;
    bool any = false;
    for (size_t g = 0; g < q_.gaps.size(); ++g) {
        const Gap& gap = q_.gaps[g];
        const std::string number = "(" + std::to_string(g + 1) + ")";
        const std::string part = gapPart(g);
        const std::string name = markupText((q_.name.substr(0, 180) + " " + number), lossy_);
        const QString shown = QString::fromStdString(number);
        const int labelH = textHeight(label, shown, labelW);
        int h = 0;
        if (gap.kind == GapKind::ShortAnswer || gap.kind == GapKind::Numerical) {
            const std::string refused = addFieldAt(gap.kind == GapKind::Numerical, gap.choices, gap.numbers,
                                                   shares[g], left, y_, name, part, h);
            // A dropped gap adds nothing to most, so the page's maximum falls by its share: with
            // four equal gaps and a grade of 1, losing one leaves 75 hundredths.
            if (!refused.empty()) {
                note(part + refused + ": dropped");
                continue;
            }
            most += shares[g];
        } else {
            h = addGapChoices(gap, shares[g], left, gap.kind == GapKind::Choice && !buttons, name, part, most,
                              least);
        }
        any = true;
        // The number is centred on a field, but beside choices it lines up with the first button,
        // since those may run over several lines.
        const int rowTop = gap.kind == GapKind::ShortAnswer || gap.kind == GapKind::Numerical
                               ? std::max(0, (h - labelH) / 2)
                               : std::max(0, (kChoiceButtonSide - QFontMetrics(label).height()) / 2) - 2;
        layers_ += textLayer(shown, label, style::kAccent, margin_, y_ + std::max(0, rowTop), labelW, labelH);
        y_ += std::max(h, labelH) + px(12);
        if (over()) return;
    }
    // When every gap was refused there is nothing to answer, and a smaller type would not change
    // that.
    if (!any) {
        note("no gap can be answered: question skipped");
        skip_ = true;
        return;
    }
    endCloze(buttons, choiceGaps, most, least);
}

// For a total of 100 and three places wanting items A, A and B, each place gets 33 and one
// hundredth is left. Giving it to B's single place keeps A's two places equal: 33, 33, 34.
std::vector<int32_t> PageBuilder::placeShares(int32_t total) const {
    // Equal shares; the hundredths left over go to whole items' places where they can, so that two
    // cards of one item are worth the same on either of its places (each then shows its tick).
    const size_t n = q_.dropZones.size();
    std::vector<int32_t> shares(n, total / int32_t(n));
    const size_t rest = size_t(total % int32_t(n));
    std::map<int, std::vector<size_t>> byItem;
    for (size_t k = 0; k < n; ++k)
        byItem[q_.dropZones[k].choice].push_back(k);
    // Which items' places make up the rest exactly: a small subset sum over the items.
    std::vector<std::vector<int>> reach(rest + 1);
    std::vector<bool> can(rest + 1, false);
    can[0] = true;
    // Each item adds all of its places or none. The sums are tried from the largest down, so an
    // item cannot be used twice: the smaller sum it builds on has not yet been changed in the same
    // round.
    for (const auto& [item, places] : byItem)
        for (size_t r = rest; r >= places.size() && r > 0; --r)
            if (!can[r] && can[r - places.size()]) {
                can[r] = true;
                reach[r] = reach[r - places.size()];
                reach[r].push_back(item);
            }
    if (can[rest]) {
        for (const int item : reach[rest])
            for (const size_t k : byItem[item])
                shares[k] += 1;
    } else {
        // No set of whole items matches the remainder, as with 101 over A, A, B, B, where one
        // hundredth is left and both items have two places. The first places take it, so the
        // shares still sum to the total.
        for (size_t k = 0; k < rest; ++k)
            shares[k] += 1;
    }
    return shares;
}

// Works from the bottom up: the cards, the hint and the feedback are measured first, and the
// background picture gets the height that is left. Then the picture, the places on it, the hint
// and the cards are written in that order, the cards last because they name the places as targets.
void PageBuilder::addPictureDrop() {
    const int bottom = window_.height - kControlPanelHeight;
    if (q_.dropZones.size() > size_t(kAnswerBlockLimit) || q_.dragItems.size() > size_t(kAnswerBlockLimit)) {
        note("more than 60 places or drag items: question skipped");
        skip_ = true;
        return;
    }
    // One card per place (an item wanted on two places, or a marker, is a card each time), then the
    // items no place wants.
    std::vector<size_t> cards;
    std::vector<bool> wanted(q_.dragItems.size(), false);
    // The list holds indexes into dragItems, and an item wanted on two places stands in it twice.
    for (const auto& z : q_.dropZones) {
        cards.push_back(size_t(z.choice));
        wanted[size_t(z.choice)] = true;
    }
    for (size_t i = 0; i < q_.dragItems.size(); ++i)
        if (!wanted[i]) cards.push_back(i);
    if (cards.size() > size_t(kAnswerBlockLimit)) {
        note("more than 60 drag items: question skipped");
        skip_ = true;
        return;
    }
    // The cards' looks: text cards sized by their text, pictures scaled down to a card's largest size.
    const QFont cardFont = fontOf(px(kBodyPixels), true);
    const QSize largestPicture(px(150), px(100));
    // One look for each item, shared by all of its cards. A picture card looks the same under the
    // pointer, while a text card has two drawings.
    struct Look {
        QByteArray normal, over;
        std::string ext;
        QSize size;
        std::string name;
    };
    std::vector<Look> looks(q_.dragItems.size());
    for (size_t i = 0; i < q_.dragItems.size(); ++i) {
        const DragItem& item = q_.dragItems[i];
        Look& look = looks[i];
        // The picture's name stands in when there is no text, so a picture that cannot be used
        // still gives a readable card.
        look.name = item.text.empty() ? item.picture.name : item.text;
        if (!item.picture.bytes.empty()) {
            std::string why;
            if (const auto shown = preparePicture(item.picture, largestPicture, why)) {
                look.normal = look.over = shown->bytes;
                look.ext = shown->extension;
                look.size = shown->size;
                continue;
            }
            note("drag picture \"" + item.picture.name + "\": " + why +
                 (item.text.empty() ? ": shown as its name" : ": shown as its text"));
        }
        const QString text = QString::fromStdString(look.name);
        // A text card is at least 50 pixels wide, scaled, and at most a third of the content
        // width; longer text wraps and makes the card higher instead.
        const int w = std::clamp(textWidth(cardFont, text) + 2 * style::kCardPadding, px(50), width_ / 3);
        const int h = std::max(QFontMetrics(cardFont).height() + 2 * px(6),
                               textHeight(cardFont, text, w - 2 * style::kCardPadding) + 12);
        look.size = QSize(w, h);
        look.normal = cardPicture(text, cardFont, look.size, false);
        look.over = cardPicture(text, cardFont, look.size, true);
        look.ext = ".bmp";
    }
    // The boxes take the size of the widest and the highest card, so each card fits into each box.
    int cardW = 0, cardH = 0;
    for (const auto& look : looks)
        cardW = std::max(cardW, look.size.width()), cardH = std::max(cardH, look.size.height());
    // The pool's height below the picture, rows of cards.
    int poolH = 0;
    {
        // This must wrap just as the loop that writes the cards does, with the same gaps, or the
        // pool would run into the feedback. At full size and a width of 744, cards of 200 stand
        // three to a row, as a fourth would end at 836; five cards 30 high need 30 + 10 + 30 = 70.
        int x = margin_, rowH = 0;
        for (const size_t c : cards) {
            const QSize size = looks[c].size;
            if (x > margin_ && x + size.width() > margin_ + width_) {
                poolH += rowH + px(10);
                x = margin_;
                rowH = 0;
            }
            x += size.width() + px(12);
            rowH = std::max(rowH, size.height());
        }
        poolH += rowH;
    }
    const QFont hintFont = fontOf(px(kSmallPixels), false, true);
    const QString hint = q_.markersOnly ? QStringLiteral("Drag each marker to its place on the picture.")
                                        : QStringLiteral("Drag each item onto its box on the picture.");
    const int hintH = textHeight(hintFont, hint, width_);
    // The terms follow the page downwards: a gap, the hint, a gap, the pool, a gap and the
    // feedback. A change in the spacing below has to be made here as well.
    const int room = bottom - y_ - px(16) - hintH - px(6) - poolH - px(16) - feedbackHeight();
    const auto declared = declaredPictureSize(q_.background);
    if (!declared) {
        note("background picture \"" + q_.background.name + "\" cannot be read: question skipped");
        skip_ = true;
        return;
    }
    // Moving y_ past the foot without setting skip_ makes build return false, so the next smaller
    // scale is tried.
    if (room < px(100)) {
        y_ = bottom + 1; // does not fit at this size
        return;
    }
    std::string why;
    const auto shown = preparePicture(q_.background, QSize(width_, room), why);
    if (!shown) {
        note("background picture \"" + q_.background.name + "\": " + why + ": question skipped");
        skip_ = true;
        return;
    }
    // The places are given in the pixels of the original picture. If 800 pixels are shown as 400,
    // the factor is 0.5 and a place 100 from the left lands 50 from the picture's left edge. The
    // same factor serves both directions.
    const double scale = double(shown->size.width()) / declared->width();
    if (scale < 0.999)
        note("background picture scaled to " + std::to_string(int(std::lround(scale * 100))) +
             " % to fit the window, its places with it");
    const std::string background = mediaName("background", shown->extension);
    media_.push_back({background, shown->bytes});
    // QRect's right() and bottom() name the last pixel inside, one less than left plus width,
    // hence the + 1 wherever an edge is worked out from them.
    const QRect picture(margin_, y_, shown->size.width(), shown->size.height());
    layers_ += "<kxPicture>" + tag("PictureLayer", 7) + tag("feedback", "0") +
               tag("picFilePathAbs", background) + tag("picOverFilePathAbs", "0") +
               tag("picDownFilePathAbs", "0") + tag("picAudioAbs", "0") + tag("PictureLeft", picture.left()) +
               tag("PictureTop", picture.top()) + tag("PictureWidth", picture.width()) +
               tag("PictureHeight", picture.height()) + tag("picPosition", 0) + tag("PictureName", "") +
               "</kxPicture>\r\n";
    // The places, scaled with the picture and kept on it.
    std::vector<QRect> places;
    for (const auto& z : q_.dropZones) {
        QRect r;
        if (q_.markersOnly) {
            // The shape's bounding box, a small one grown around its centre.
            const int side = px(20);
            // A marker's place is at least 20 pixels, scaled, on each side. It grows around its
            // centre, so the spot it stands for does not move.
            const int w = std::max(side, int(std::lround(z.width * scale)));
            const int h = std::max(side, int(std::lround(z.height * scale)));
            const int cx = picture.left() + int(std::lround((z.left + z.width / 2.0) * scale));
            const int cy = picture.top() + int(std::lround((z.top + z.height / 2.0) * scale));
            r = QRect(cx - w / 2, cy - h / 2, w, h);
        } else {
            r = QRect(picture.left() + int(std::lround(z.left * scale)),
                      picture.top() + int(std::lround(z.top * scale)), cardW + 8, cardH + 8);
        }
        // With a picture 400 wide starting at 28, a place of 60 may start at 368 at most, which is
        // 427 + 1 - 60. A place wider than the picture starts at the picture's left edge, as the
        // outer max wins.
        r.moveLeft(std::max(picture.left(), std::min(r.left(), picture.right() + 1 - r.width())));
        r.moveTop(std::max(picture.top(), std::min(r.top(), picture.bottom() + 1 - r.height())));
        places.push_back(r);
        // For markers no outline is drawn, so the places stay unseen on the picture.
        if (!q_.markersOnly)
            layers_ += "<kxShape>" + tag("ShapeLayer", 6) + tag("feedback", "0") +
                       tag("ShapeLeft", r.left()) + tag("ShapeTop", r.top()) + tag("ShapeWidth", r.width()) +
                       tag("ShapeHeight", r.height()) + tag("ShapeShape", 1) + tag("ShapePenWidth", 2) +
                       tag("ShapePenColour", colourText(style::kOutline)) + tag("ShapePenStyle", 2) +
                       tag("ShapeColor", colourText(style::kTarget)) + tag("ShapeTransparent", 1) +
                       tag("ShapeStyle", 0) + "</kxShape>\r\n";
    }
    y_ = picture.bottom() + 1 + px(16);
    layers_ += textLayer(hint, hintFont, style::kMuted, margin_, y_, width_, hintH);
    y_ += hintH + px(6);
    // Every place is worth an equal share of the grade; a card earns its place's share on any place
    // that wants its item.
    const int32_t gradeMarks = marksFor(q_.grade, 100);
    const std::vector<int32_t> shares = placeShares(gradeMarks);
    int x = margin_, rowH = 0, n = 0;
    // The number n counts cards, not items, so an item on two cards gets two sets of files with
    // the same picture.
    for (const size_t c : cards) {
        const Look& look = looks[c];
        if (x > margin_ && x + look.size.width() > margin_ + width_) {
            y_ += rowH + px(10);
            x = margin_;
            rowH = 0;
        }
        ++n;
        const std::string card = mediaName("drag" + std::to_string(n), look.ext);
        // Cards drawn from text are bitmaps with a second drawing for the pointer. A picture in
        // another format uses one file for both states, and it is then listed once in the media.
        const std::string over =
            look.ext == ".bmp" ? mediaName("drag" + std::to_string(n) + "-over", ".bmp") : card;
        media_.push_back({card, look.normal});
        if (over != card) media_.push_back({over, look.over});
        std::string targets;
        for (size_t k = 0; k < places.size(); ++k) {
            // The comparison is by item, so either of two cards of one item earns the share of
            // whichever matching place it is dropped on. The other places are listed too, worth 0.
            const bool right = size_t(q_.dropZones[k].choice) == c;
            targets += std::to_string(k) + "," + std::to_string(k + 1) + "," +
                       (right ? hundredths(shares[k]) : std::string("0")) + "," +
                       std::to_string(places[k].left()) + "," + std::to_string(places[k].top()) + "," +
                       std::to_string(places[k].width()) + "," + std::to_string(places[k].height()) + ";";
        }
        std::string name = markupText(look.name.substr(0, 200), lossy_);
        for (char& ch : name)
            if (ch == ',' || ch == ';') ch = ' ';
        layers_ += "<kxDrag>" + tag("dragFilePathAbs", card) + tag("dragOverFilePathAbs", over) +
                   tag("dragDownFilePathAbs", over) + tag("DragLeft", x) + tag("DragTop", y_) +
                   tag("DragWidth", look.size.width()) + tag("DragHeight", look.size.height()) +
                   tag("DragName", name.empty() ? kBlank : name) + tag("targets", targets) +
                   tag("dragCanIntersect", 0) + tag("DragMarkIfNotSelected", "0") + tag("userAnswer", -1) +
                   tag("DragResultsText", name.empty() ? kBlank : name) + "</kxDrag>\r\n";
        x += look.size.width() + px(12);
        rowH = std::max(rowH, look.size.height());
    }
    y_ += rowH + px(16);
    // Two cards of one item can each earn on either of its places: the page is worth the grade.
    entries_ += tag("QuestionMaximum", hundredths(gradeMarks)) + "\r\n";
    entries_ += tag("QuestionMinimum", "0") + "\r\n";
}

// A pair without a stem gives a card but no box, so it serves as an extra answer that fits
// nowhere. The boxes are written first and their positions kept, because each card's targets need
// them.
void PageBuilder::addMatching() {
    std::vector<const MatchPair*> stems;
    for (const auto& p : q_.pairs)
        if (!p.stem.empty()) stems.push_back(&p);
    if (stems.size() < 1 || q_.pairs.size() < 2) {
        note("matching question with fewer than two pairs: question skipped");
        skip_ = true;
        return;
    }
    const QFont body = fontOf(px(kBodyPixels));
    const QFont cardFont = fontOf(px(kBodyPixels), true);
    // Cards: one per pair (a repeated answer is a card of its own), in pair order.
    int cardW = px(80), cardH = QFontMetrics(cardFont).height() + 2 * px(8);
    // All the cards have one size, taken from the longest answer but no wider than about half the
    // page, 364 of 744 pixels at full size, so that the stems keep room beside them.
    const int widest = width_ / 2 - px(8);
    for (const auto& p : q_.pairs)
        cardW = std::max(cardW, std::min(widest, textWidth(cardFont, QString::fromStdString(p.answer)) +
                                                     2 * style::kCardPadding));
    // The height comes after the width is final, since it depends on where the answers wrap.
    for (const auto& p : q_.pairs)
        cardH = std::max(
            cardH,
            textHeight(cardFont, QString::fromStdString(p.answer), cardW - 2 * style::kCardPadding) + 12);
    // The boxes stand just right of the widest stem, not at the far edge.
    int widestStem = px(120);
    for (const auto* p : stems)
        widestStem = std::max(widestStem, textWidth(body, QString::fromStdString(p->stem)));
    // The box is 8 pixels wider than a card and stands 16, scaled, from the stem. With a content
    // width of 744 and cards of 200, a stem may take 744 - 200 - 16 - 8 = 520 before it wraps.
    const int stemW = std::min(width_ - cardW - px(16) - 8, widestStem);
    if (stemW < px(120)) {
        note("answers too wide for the window");
        skip_ = true;
        return;
    }
    const int targetLeft = margin_ + stemW + px(16);
    // The grade shared by the stems, the remainder to the first ones, so the shares sum exactly.
    const int32_t gradeMarks = marksFor(q_.grade, 100);
    // For a grade of 1 and three stems the shares are 34, 33 and 33 hundredths.
    std::vector<int32_t> shares(stems.size(), gradeMarks / int32_t(stems.size()));
    for (int32_t r = gradeMarks % int32_t(stems.size()), i = 0; i < r; ++i)
        shares[size_t(i)] += 1;
    struct Box {
        int left, top;
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < stems.size(); ++i) {
        const QString stem = QString::fromStdString(stems[i]->stem);
        // A row is as high as the stem or the box, whichever is higher, and the other is centred
        // in it.
        const int h = std::max(cardH + 8, textHeight(body, stem, stemW));
        layers_ += textLayer(stem, body, style::kText, margin_,
                             y_ + std::max(0, (h - textHeight(body, stem, stemW)) / 2), stemW,
                             textHeight(body, stem, stemW));
        const int top = y_ + (h - (cardH + 8)) / 2;
        layers_ += "<kxShape>" + tag("ShapeLayer", 8) + tag("feedback", "0") + tag("ShapeLeft", targetLeft) +
                   tag("ShapeTop", top) + tag("ShapeWidth", cardW + 8) + tag("ShapeHeight", cardH + 8) +
                   tag("ShapeShape", 1) + tag("ShapePenWidth", 2) +
                   tag("ShapePenColour", colourText(style::kOutline)) + tag("ShapePenStyle", 2) +
                   tag("ShapeColor", colourText(style::kTarget)) + tag("ShapeTransparent", 0) +
                   tag("ShapeStyle", 0) + "</kxShape>\r\n";
        boxes.push_back({targetLeft, top});
        y_ += h + px(10);
        if (over()) return;
    }
    y_ += px(8);
    layers_ += textLayer(QStringLiteral("Drag each answer into its box."),
                         fontOf(px(kSmallPixels), false, true), style::kMuted, margin_, y_, width_,
                         textHeight(fontOf(px(kSmallPixels), false, true),
                                    QStringLiteral("Drag each answer into its box."), width_));
    y_ += textHeight(fontOf(px(kSmallPixels), false, true), QStringLiteral("Drag each answer into its box."),
                     width_) +
          px(6);
    // The pool of cards below, row after row.
    int x = margin_;
    int n = 0;
    for (const auto& p : q_.pairs) {
        // Cards are equally wide and high, so a row is full when the next card would pass the
        // right margin, and one fixed step leads to the next row.
        if (x + cardW > margin_ + width_) {
            x = margin_;
            y_ += cardH + px(10);
        }
        ++n;
        const QString text = QString::fromStdString(p.answer);
        std::string card = mediaName("card" + std::to_string(n), ".bmp");
        std::string over = mediaName("card" + std::to_string(n) + "-over", ".bmp");
        media_.push_back({card, cardPicture(text, cardFont, {cardW, cardH}, false)});
        media_.push_back({over, cardPicture(text, cardFont, {cardW, cardH}, true)});
        std::string targets;
        for (size_t i = 0; i < stems.size(); ++i) {
            // Answers are compared by their text and not by their pair, so two cards with the same
            // answer are worth the same in either box.
            const bool right = stems[i]->answer == p.answer;
            targets += std::to_string(i) + "," + markupText(std::to_string(i + 1), lossy_) + "," +
                       (right ? hundredths(shares[i]) : std::string("0")) + "," +
                       std::to_string(boxes[i].left) + "," + std::to_string(boxes[i].top) + "," +
                       std::to_string(cardW + 8) + "," + std::to_string(cardH + 8) + ";";
        }
        const std::string name = markupText(p.answer.substr(0, 200), lossy_);
        // The results show which stem a card belongs to, as in "France -> Paris"; an extra answer
        // shows its own text alone.
        std::string results =
            p.stem.empty() ? name : markupText((p.stem + " -> " + p.answer).substr(0, 200), lossy_);
        for (char& c : results)
            if (c == ',' || c == ';') c = ' ';
        layers_ += "<kxDrag>" + tag("dragFilePathAbs", card) + tag("dragOverFilePathAbs", over) +
                   tag("dragDownFilePathAbs", over) + tag("DragLeft", x) + tag("DragTop", y_) +
                   tag("DragWidth", cardW) + tag("DragHeight", cardH) +
                   tag("DragName", name.empty() ? kBlank : name) + tag("targets", targets) +
                   tag("dragCanIntersect", 0) + tag("DragMarkIfNotSelected", "0") + tag("userAnswer", -1) +
                   tag("DragResultsText", results.empty() ? kBlank : results) + "</kxDrag>\r\n";
        x += cardW + px(12);
    }
    y_ += cardH + px(16);
}

// Writes two blocks tied together by id: the panel, placed on the page, and its text, placed from
// the panel's own corner, which is why the text starts at pad, pad. The height must agree with
// feedbackPanelHeight, which callers use to move past it. y_ is not touched.
void PageBuilder::addPanel(const std::string& id, const std::string& text, int criteria,
                           const std::string& min, const std::string& max, const QColor& panel,
                           const QColor& ink, int top) {
    const QFont font = fontOf(px(kBodyPixels));
    const int pad = px(12);
    const QString t = QString::fromStdString(text);
    const int h = textHeight(font, t, width_ - 2 * pad);
    layers_ += "<kxFeedback>" + tag("id", id) + tag("FeedbackCriteria", criteria) +
               tag("FeedbackScoreMatch", "") + tag("FeedbackScoreMin", min) + tag("FeedbackScoreMax", max) +
               tag("FeedbackLeft", margin_) + tag("FeedbackTop", top) + tag("FeedbackWidth", width_) +
               tag("FeedbackHeight", h + 2 * pad) + tag("FeedbackColor", colourText(panel)) +
               tag("FeedbackStyle", 2) + tag("FeedbackAudioAbs", "0") + "</kxFeedback>\r\n";
    layers_ += textLayer(t, font, ink, pad, pad, width_ - 2 * pad, h, id);
}

int PageBuilder::feedbackPanelHeight(const std::string& text) const {
    if (text.empty()) return 0;
    const int pad = px(12);
    return textHeight(fontOf(px(kBodyPixels)), QString::fromStdString(text), width_ - 2 * pad) + 2 * pad;
}

int PageBuilder::specificFeedbackHeight() const {
    // Right, partly right and wrong never show together: they share one place.
    return std::max({feedbackPanelHeight(q_.rightFeedback), feedbackPanelHeight(q_.partlyFeedback),
                     feedbackPanelHeight(q_.wrongFeedback)});
}

// Has to add up the same heights and gaps as addFeedback writes, because addPictureDrop sets this
// much room aside before the feedback exists.
int PageBuilder::feedbackHeight() const {
    if (q_.kind == QuestionKind::Description) return 0;
    const int specific = specificFeedbackHeight();
    return (specific > 0 ? specific + px(10) : 0) +
           (q_.generalFeedback.empty() ? 0 : feedbackPanelHeight(q_.generalFeedback) + px(10));
}

void PageBuilder::addFeedback() {
    if (q_.kind == QuestionKind::Description) return;
    const int specific = specificFeedbackHeight();
    int top = y_;
    const int32_t full = marksFor(q_.grade, 100);
    if (!q_.rightFeedback.empty())
        addPanel("right", q_.rightFeedback, 0, "", "", style::kRightPanel, style::kRightText, top);
    // Partly right runs from 0.01 to one hundredth under the grade, 0.01 to 0.99 for a grade of 1.
    // With a grade of a single hundredth that range would be empty, so the panel is left out.
    if (!q_.partlyFeedback.empty() && full > 1)
        addPanel("partly", q_.partlyFeedback, 3, "0.01", hundredths(full - 1), style::kPartlyPanel,
                 style::kPartlyText, top);
    // The range reaches from -10,000 marks up to 0, which takes in negative scores as well as a
    // plain zero.
    if (!q_.wrongFeedback.empty())
        addPanel("wrong", q_.wrongFeedback, 3, hundredths(-1'000'000), "0", style::kWrongPanel,
                 style::kWrongText, top);
    // The right, partly and wrong panels all start at the same top, and the general one goes below
    // the highest of them, so it overlaps none of the three.
    if (specific > 0) top += specific + px(10);
    if (!q_.generalFeedback.empty()) {
        addPanel("general", q_.generalFeedback, 5, "", "", style::kGeneralPanel, style::kText, top);
        top += feedbackPanelHeight(q_.generalFeedback) + px(10);
    }
    y_ = top;
}

// Returns false when a smaller scale should be tried, and true when the matter is settled. A
// settled page is either filled in or, for a skipped question, left as it came in, so the caller
// must pass an empty string.
bool PageBuilder::build(std::string& page, const std::string& header) {
    const QFont label = fontOf(px(kSmallPixels), true);
    const QString number = QStringLiteral("Question %1").arg(index_ + 1);
    y_ += addText(number, label, style::kAccent, margin_, width_) + px(4);
    RichText text = q_.text;
    QFont questionFont =
        fontOf(px(kQuestionPixels), text.bold || q_.kind != QuestionKind::Description, text.italic);
    // A cloze text holds its fields and answers where its gaps stand, if every one fits a line.
    clozeInPlace_ = q_.kind == QuestionKind::Cloze && addClozeInPlace(false);
    // The trial has already said yes, so this call writes the text together with its fields and
    // answers, and the switch below has nothing left to do for the question.
    if (clozeInPlace_) {
        addClozeInPlace(true);
        y_ += px(4);
    } else if (!text.lines.empty()) {
        for (auto& line : text.lines)
            line = withGapNumbers(line);
        y_ += addText(lines(text.lines), questionFont, style::kText, margin_, width_) + px(14);
    }
    // Checked before pictures and sounds are prepared, so that a scale already known to fail costs
    // no more work.
    if (over()) return false;
    addPictures(text.pictures);
    addSounds(text.sounds);
    if (over()) return false;
    switch (q_.kind) {
    case QuestionKind::MultipleChoice:
        addMultipleChoice();
        break;
    case QuestionKind::TrueFalse:
        addTrueFalse();
        break;
    case QuestionKind::ShortAnswer:
    case QuestionKind::Numerical:
        addField();
        break;
    case QuestionKind::Matching:
        addMatching();
        break;
    case QuestionKind::Cloze:
        if (!clozeInPlace_) addCloze();
        break;
    case QuestionKind::PictureDrop:
        addPictureDrop();
        break;
    case QuestionKind::Description:
        break;
    }
    // Stands before the height check on purpose: a skipped question may have left y_ anywhere, and
    // returning false would only repeat the skip at smaller sizes.
    if (skip_) return true;
    addFeedback();
    if (y_ > window_.height - kControlPanelHeight) return false;
    // A page reads at most 60 blocks of a kind: the rest would vanish for the candidate.
    for (const char* block : {"kxText", "kxPicture", "kxShape", "kxButton", "kxField", "kxDrag"}) {
        // Counting the opening tags works because markupText replaces each "<" in a question's
        // text, so the text cannot add to the count.
        const std::string open = std::string("<") + block + ">";
        size_t count = 0;
        for (size_t at = layers_.find(open); at != std::string::npos; at = layers_.find(open, at + 1))
            ++count;
        if (count > size_t(kAnswerBlockLimit)) {
            note("more than 60 " + std::string(block) + " blocks on one page: question skipped");
            return true; // no smaller type helps
        }
    }
    if (lossy_) note("characters outside Windows-1252 became \"?\"");
    page = header + entries_ + layers_;
    return true;
}

} // namespace

// The size must be spelled exactly like this; anything else, "800X600" included, gives -1.
int windowSizeCode(std::string_view text) {
    if (text == "640x480") return 0;
    if (text == "800x600") return 1;
    if (text == "1024x768") return 2;
    return -1;
}

// What the layout gathers between calls. The pages, the categories and the two note lists grow at
// their end, which lets rollBack undo a question by cutting them back to earlier lengths.
struct BankLayout::State {
    LayoutOptions options;
    WindowSize window;
    std::filesystem::path folder;
    LaidOutBank bank;
    std::vector<Note>
        categoryNotes; // before the page notes in the report, as the categories are counted first
    std::vector<Note> pageNotes;
    // Categories in the order met, at most 30.
    std::vector<std::string> categories;
    // Categories already reported as too many, so that each one is noted once however many
    // questions use it.
    std::set<std::string> refused;
    bool lossy = false;
    SharedPicturesUsed used;
    // Goes up with each page kept and not with each question, so page numbers have no holes where
    // a question was skipped.
    int index = 0;
    bool finished = false;

    // With a folder the bytes go to disk at once and leave memory, so a large bank does not hold
    // all its media; the size is taken first because the bytes are gone afterwards. Without a
    // folder they stay in the entry. After a failed write the entry is still listed and the first
    // error is kept.
    void keep(MediaFile m) {
        m.size = m.bytes.size();
        if (!folder.empty()) {
            QFile out(QString::fromStdString((folder / m.name).string()));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(m.bytes) != m.size ||
                !out.flush()) {
                if (bank.error.empty()) bank.error = "cannot write the media file " + m.name;
            }
            m.bytes = QByteArray();
        }
        bank.media.push_back(std::move(m));
    }
};

BankLayout::BankLayout(const LayoutOptions& options, std::filesystem::path mediaFolder)
    : s_(std::make_unique<State>()) {
    s_->options = options;
    s_->window = windowSizeFor(options.windowSize);
    s_->folder = std::move(mediaFolder);
    s_->bank.mediaFolder = s_->folder;
}

BankLayout::~BankLayout() = default;

// For the growing lists a length is enough. The refused names, the used pictures and the index are
// copied, since their earlier state cannot be worked out from a length.
BankLayout::Mark BankLayout::mark() const {
    const State& s = *s_;
    Mark m;
    m.pages = s.bank.pages.size();
    m.media = s.bank.media.size();
    m.categoryNotes = s.categoryNotes.size();
    m.pageNotes = s.pageNotes.size();
    m.categories = s.categories.size();
    m.refused.assign(s.refused.begin(), s.refused.end());
    m.used = s.used;
    m.index = s.index;
    return m;
}

// The mark must come from this same layout and from before the questions to be undone. finish
// moves the bank away, so this has to be called before it.
void BankLayout::rollBack(const Mark& m) {
    State& s = *s_;
    s.bank.pages.resize(m.pages);
    // Files are deleted while the entries still hold their names, which is why the media list is
    // cut afterwards. A file that cannot be deleted is passed over.
    if (!s.folder.empty())
        for (size_t i = m.media; i < s.bank.media.size(); ++i) {
            std::error_code ec;
            std::filesystem::remove(s.folder / s.bank.media[i].name, ec);
        }
    s.bank.media.resize(m.media);
    s.categoryNotes.resize(m.categoryNotes);
    s.pageNotes.resize(m.pageNotes);
    s.categories.resize(m.categories);
    s.refused = std::set<std::string>(m.refused.begin(), m.refused.end());
    s.used = m.used;
    s.index = m.index;
}

// The category is recorded before the page is laid out, so a question skipped later still leaves
// its category in the test list.
void BankLayout::add(const Question& q) {
    State& s = *s_;
    bool& lossy = s.lossy;
    if (!q.category.empty()) {
        const std::string name = markupText(q.category, lossy);
        if (std::find(s.categories.begin(), s.categories.end(), name) == s.categories.end()) {
            if (int(s.categories.size()) >= kMaxCategories) {
                if (s.refused.insert(name).second)
                    s.categoryNotes.push_back(
                        {q.file, q.line, q.name,
                         "category \"" + q.category + "\" is beyond the 30 a test holds: not counted"});
            } else {
                s.categories.push_back(name);
            }
        }
    }
    const WindowSize window = s.window;
    const LayoutOptions& options = s.options;
    if (int(s.bank.pages.size()) >= kMaxPages) {
        s.pageNotes.push_back({q.file, q.line, q.name, "beyond the 500 pages a bank holds: skipped"});
        return;
    }
    // Nothing in the header depends on the scale, so it is built once and reused for each try.
    std::string header = tag("windowSize", options.windowSize) + "\r\n" + tag("bgColour", "clWhite") +
                         "\r\n" + tag("questionAudioAbs", "0") + "\r\n" + tag("tickFileAbs", "kx-tick.bmp") +
                         "\r\n" + tag("crossFileAbs", "kx-cross.bmp") + "\r\n" + tag("exeBase", "") + "\r\n" +
                         tag("ShowAllFeedbackMatches", 1) + "\r\n";
    const std::string category = markupText(q.category, lossy);
    // A category beyond the limit is not in the list, and the page then names none, so pages and
    // test list agree.
    if (!category.empty() &&
        std::find(s.categories.begin(), s.categories.end(), category) != s.categories.end())
        header += "<Categories>" + tag("cat", category) + "</Categories>\r\n";
    const std::string name = markupText(q.name.substr(0, 200), lossy);
    header += tag("ResultsText", name.empty() ? kBlank : name) + "\r\n";
    // Multiple choice and cloze write this entry themselves, as their limit depends on the
    // answers; leaving it out here avoids two of them on one page.
    if (q.kind != QuestionKind::MultipleChoice && q.kind != QuestionKind::Cloze)
        header += tag("numSelections", 0) + "\r\n";

    std::string page;
    bool fitted = false;
    std::vector<Note> trialNotes;
    std::vector<MediaFile> trialMedia;
    // Up to seven tries: 1.0, 0.95, 0.9, 0.85, 0.8, 0.75 and 0.7. Taking off 0.05 again and again
    // is not exact in binary, and the slack of 1e-9 keeps the last size from being lost.
    for (double scale = 1.0; scale >= kSmallestScale - 1e-9; scale -= 0.05) {
        // Notes and media of a failed try are thrown away, or the report would repeat them for
        // each size.
        trialNotes.clear();
        trialMedia.clear();
        PageBuilder builder(q, s.index, window, scale, trialNotes, trialMedia);
        if (builder.build(page, header)) {
            fitted = true;
            break;
        }
    }
    if (!fitted) {
        s.pageNotes.push_back({q.file, q.line, q.name,
                               "too long for a " + std::to_string(window.width) + " x " +
                                   std::to_string(window.height) +
                                   " window even in the smallest type: skipped"});
        return;
    }
    s.pageNotes.insert(s.pageNotes.end(), trialNotes.begin(), trialNotes.end());
    // The notes were taken over just above, so the reason for the skip reaches the report. The
    // media are dropped and the index stays, free for the next question.
    if (page.empty()) return; // skipped with a note
    for (auto& m : trialMedia)
        s.keep(std::move(m));
    // The generated pictures the page names.
    s.used.choice = s.used.choice || page.find("kx-radio-1.bmp") != std::string::npos;
    // One file name stands for the whole set: a page that names the first check box picture makes
    // finish add all three.
    s.used.check = s.used.check || page.find("kx-check-1.bmp") != std::string::npos;
    s.used.trueFalse = s.used.trueFalse || page.find("kx-tf-1.bmp") != std::string::npos;
    s.used.marker = s.used.marker || page.find("kx-marker.bmp") != std::string::npos;
    s.used.sound = s.used.sound || page.find("kx-sound.bmp") != std::string::npos;
    s.bank.pages.push_back(std::move(page));
    ++s.index;
}

// A second call gives an empty bank, since the first one moved the contents out.
LaidOutBank BankLayout::finish() {
    State& s = *s_;
    if (s.finished) return {};
    s.finished = true;
    // Each page's header names the tick and the cross, so they are added without a check.
    s.keep({"kx-tick.bmp", tickPicture()});
    s.keep({"kx-cross.bmp", crossPicture()});
    for (int n = 1; n <= 3; ++n) {
        if (s.used.choice) s.keep({"kx-radio-" + std::to_string(n) + ".bmp", choiceButtonPicture(false, n)});
        if (s.used.check) s.keep({"kx-check-" + std::to_string(n) + ".bmp", choiceButtonPicture(true, n)});
    }
    if (s.used.trueFalse)
        for (int n = 1; n <= 7; ++n)
            s.keep({"kx-tf-" + std::to_string(n) + ".bmp", trueFalsePicture(n)});
    if (s.used.marker) {
        s.keep({"kx-marker.bmp", markerPicture(false)});
        s.keep({"kx-marker-over.bmp", markerPicture(true)});
    }
    if (s.used.sound) {
        s.keep({"kx-sound.bmp", soundButtonPicture(false)});
        s.keep({"kx-sound-over.bmp", soundButtonPicture(true)});
    }
    LaidOutBank bank = std::move(s.bank);
    // Sorted after the last file is added, which puts the generated pictures in name order among
    // those of the questions.
    std::sort(bank.media.begin(), bank.media.end(),
              [](const MediaFile& a, const MediaFile& b) { return a.name < b.name; });
    bank.notes = std::move(s.categoryNotes);
    bank.notes.insert(bank.notes.end(), s.pageNotes.begin(), s.pageNotes.end());

    const LayoutOptions& options = s.options;
    bool& lossy = s.lossy;
    const auto& categories = s.categories;
    std::string list;
    for (const auto& c : categories)
        list += tag("kxCategory", c);
    const std::string title =
        markupText(options.title.empty() ? std::string("Imported questions") : options.title, lossy);
    bank.testList = tag("version", 1) + "\r\n" + tag("testName", title) + "\r\n" + tag("ExaminerName", "") +
                    "\r\n" + tag("shouldUserEnterDetails", 0) + "\r\n" + tag("NumberOfQuestions", 0) +
                    "\r\n" + tag("PresentInRandomOrder", 0) + "\r\n" + tag("isExam", 0) + "\r\n" +
                    tag("allowMarking", 1) + "\r\n" + tag("allowCheating", 0) + "\r\n" +
                    tag("ShowAnswer", 0) + "\r\n" + tag("allowSaving", 1) + "\r\n" + tag("allowPrinting", 1) +
                    "\r\n" + tag("ShowFeedback", 1) + "\r\n" + tag("VerboseResults", 1) + "\r\n" +
                    tag("ShowScore", 1) + "\r\n" + tag("ShowPercentage", 1) + "\r\n" +
                    tag("UseMinimumAsPercentageBaseline", 0) + "\r\n" + tag("showResults", 1) + "\r\n" +
                    tag("showResultsSummary", 1) + "\r\n" + tag("allowFinishedQuestionViewing", 1) + "\r\n" +
                    "<kxCategories>" + list + "</kxCategories>\r\n";
    // Without a limit the entry is left out altogether instead of being written as 0.
    if (options.timeLimitMinutes > 0)
        bank.testList += tag("timeLimitMinutes", options.timeLimitMinutes) + "\r\n";
    return bank;
}

// The questions are added in the order given, which fixes the order and the numbers of the pages.
LaidOutBank layOutBank(const std::vector<Question>& questions, const LayoutOptions& options) {
    BankLayout layout(options);
    for (const auto& q : questions)
        layout.add(q);
    return layout.finish();
}

// The counterpart of keep: bytes written to a folder are read back from it, the others come
// straight from the entry. A file that cannot be opened gives an empty array, just as an empty
// file does.
QByteArray mediaBytes(const LaidOutBank& bank, const MediaFile& file) {
    if (bank.mediaFolder.empty()) return file.bytes;
    QFile in(QString::fromStdString((bank.mediaFolder / file.name).string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace kx::authoring
