// The question model every importer fills and the page layout reads: plain
// data, no Qt. Texts are UTF-8; they become Windows-1252 when pages are made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx::authoring {

// An embedded picture as found in the source: raw bytes, still to be checked
// and converted.
struct SourcePicture {
    std::string name;  // the source's file name, for reports
    std::string bytes; // decoded (base64 undone)
};

// An embedded sound as found in the source (MP3, WAV or Ogg), still to be
// checked and made playable.
struct SourceSound {
    std::string name;
    std::string bytes;
};

// Text as plain lines (paragraphs and line breaks become lines), with the
// pictures it held.
struct RichText {
    std::vector<std::string> lines;
    bool bold = false;   // the whole text was bold
    bool italic = false; // the whole text was italic
    std::vector<SourcePicture> pictures;
    std::vector<SourceSound> sounds;
    bool empty() const;
    std::string joined(std::string_view separator = " ") const;
};

enum class QuestionKind {
    MultipleChoice,
    TrueFalse,
    ShortAnswer,
    Numerical,
    Matching,
    Description,
    Cloze,       // answers inside the text: gaps, each a small question of its own
    PictureDrop, // items dragged onto places of a background picture
};

struct Choice {
    RichText text;
    double percent = 0; // the fraction as a percentage, negative allowed
};

struct NumericAnswer {
    double value = 0;
    double tolerance = 0; // absolute
    double percent = 0;
    std::string text; // the value as written, for reports
};

struct MatchPair {
    std::string stem; // empty: an extra answer that belongs to no stem
    std::string answer;
};

// One gap of a cloze question, numbered "(n)" in the question's text.
enum class GapKind { Choice, MultipleResponse, ShortAnswer, Numerical };

struct Gap {
    GapKind kind = GapKind::ShortAnswer;
    double weight = 1;                  // its share of the question's grade
    std::vector<Choice> choices;        // choice gaps; short answer (text = an accepted answer)
    std::vector<NumericAnswer> numbers; // numerical gaps
};

// Where gap n (from 1) stands in a cloze question's text: "\x1F" n "\x1F". XML
// text cannot hold the control character, so no source text holds a marker.
std::string gapMarker(size_t n);
// The text with every gap marker written "(n)".
std::string withGapNumbers(const std::string& text);
// A line split at its gap markers: text pieces, and gap numbers (from 1) where
// gaps stand (gap 0: a text piece).
struct LinePiece {
    std::string text;
    size_t gap = 0;
};
std::vector<LinePiece> splitAtGaps(const std::string& line);

// A place on a background picture (in the picture's own pixels) and the drag
// item that belongs there.
struct DropZone {
    int left = 0, top = 0;
    int width = 0, height = 0; // 0: the size of the drag items
    int choice = -1;           // index into Question::dragItems; -1 none
};

// What is dragged onto the places: a text or a picture.
struct DragItem {
    std::string text;
    SourcePicture picture; // empty bytes: a text item
};

struct Question {
    std::string file;
    int line = 0; // where the question starts
    std::string name;
    QuestionKind kind = QuestionKind::Description;
    RichText text;
    std::string category; // "/"-separated path; empty for none
    double grade = 1;     // the question's worth in marks
    bool multipleAnswers = false;
    std::vector<Choice> choices; // multiple choice; short answer (text = an accepted answer)
    bool trueIsRight = true;     // true/false
    double truePercent = 100, falsePercent = 0;
    std::vector<NumericAnswer> numbers;
    std::vector<MatchPair> pairs;
    std::vector<Gap> gaps;           // cloze
    SourcePicture background;        // picture drop
    std::vector<DragItem> dragItems; // picture drop
    std::vector<DropZone> dropZones; // picture drop
    bool markersOnly = false;        // picture drop: places are not shown (markers)
    std::string generalFeedback;
    std::string rightFeedback;
    std::string partlyFeedback;
    std::string wrongFeedback;
};

// One line of the import report: something dropped or approximated.
struct Note {
    std::string file;
    int line = 0;
    std::string question; // empty when the note concerns no question
    std::string what;
};

// "FILE:LINE: question "NAME": what" (without the question part when there is none).
std::string formatNote(const Note& note);

struct ReadResult {
    std::vector<Question> questions;
    std::vector<Note> notes;
    bool failed = false; // the file could not be read at all (a note says why)
};

// A fraction of a grade in hundredths of a mark: grade x percent, rounded half
// away from zero.
int32_t marksFor(double grade, double percent);

} // namespace kx::authoring
