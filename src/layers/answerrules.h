// The marking rules of answer buttons, answer fields and drag items, as plain
// functions over an answer block (the item's definition, Windows-1252 bytes).
// The page's Mark and Cheat and the finish's scoring both call these, so an
// answer is judged by one routine. Where the page and the finish read the same
// stored block differently, both readings live here side by side, chosen by a
// Reading argument.
#pragma once

#include "layers/overlap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Marks of one answer item in hundredths.
struct ItemMarks {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t score = 0;
};

// Which stored-block reading applies where the two differ.
enum class Reading {
    Page,   // the layers on screen: Mark, Cheat, page assembly
    Finish, // scoring the stored blocks when the test is finished
};

// The tick shows when the answer earns the most and the item can earn less.
inline bool earnsTick(const ItemMarks& m) {
    return m.score == m.maximum && m.maximum != m.minimum;
}

// The value that marks an optional name, results text or accepted answer as
// left blank.
inline constexpr std::string_view kEmptySentinel = "-empty45646-";

// ---- answer blocks of a page ----

enum class AnswerKind { Button, Field, Drag };

// "kxButton", "kxField" or "kxDrag".
std::string_view answerBlockTag(AnswerKind kind);

inline constexpr int kAnswerBlockLimit = 60;

// What a block of one kind, taken from the front of a page, is to the page or
// the finish: an item, a block left out, or the end of its kind (the walk of
// that kind stops there). The one rule every walk of the answer blocks keeps.
enum class BlockRole { Item, LeftOut, EndOfKind };
BlockRole answerBlockRole(std::string_view block, AnswerKind kind, Reading reading);

// The blocks of one kind that take part, in file order (at most 60).
std::vector<std::string> answerBlocks(std::string_view page, AnswerKind kind, Reading reading);
// The same, removing every block read from page, so that walking the kinds in
// turn over one copy sees what the page and the finish see.
std::vector<std::string> takeAnswerBlocks(std::string& page, AnswerKind kind, Reading reading);

// ---- answer buttons ----

inline constexpr int32_t kPlainButton = 0;
inline constexpr int32_t kTrueFalseButton = 1;

// "buttonType", default 0.
int32_t buttonType(std::string_view block);
// "userAnswer" of a stored button block, default 0.
int32_t storedButtonAnswer(std::string_view block);

// Plain button: 1 selected, anything else not selected.
ItemMarks plainButtonMarks(std::string_view block, int32_t answer);
// True/false button: 0 no choice, 1 true, 2 false; other answers per reading.
ItemMarks trueFalseButtonMarks(std::string_view block, int32_t answer, Reading reading);
// By "buttonType"; an unknown type marks 0 in both readings.
ItemMarks buttonMarks(std::string_view block, int32_t answer, Reading reading);

// The answer the cheat shows: plain 1 (selected) or 0; true/false 1, 2 or 0;
// 0 for an unknown type.
int32_t buttonCheatAnswer(std::string_view block);

// ---- answer fields ----

inline constexpr int32_t kFieldText = 0;
inline constexpr int32_t kFieldDecimal = 1;
inline constexpr int32_t kFieldWhole = 2;

// "editRestriction", default 0 (any other value is text).
int32_t fieldRestriction(std::string_view block);
// "userAnswer" of a stored field block.
std::string storedFieldAnswer(std::string_view block);

// Trimmed, with every run of blanks reduced to one blank.
std::string normalisedFieldAnswer(std::string_view typed);
// Windows-1252 lower case (letters with accents too).
std::string lowerCp1252(std::string_view text);

// Whether the typed answer (as typed; normalised here) is correct for the
// block. An empty answer is never correct.
bool fieldAnswerCorrect(std::string_view block, std::string_view typed);
ItemMarks fieldMarks(std::string_view block, std::string_view typed);
// The answer as the results report shows it: normalised, lower case for text,
// the plain number for a whole-number field (the normalised text when it is
// not a whole number).
std::string fieldShownAnswer(std::string_view block, std::string_view typed);
// What the field shows while the cheat button is held.
std::string fieldCheatText(std::string_view block);
// "FieldAnswer1" .. "FieldAnswer20" as stored (missing ones empty).
std::array<std::string, 20> fieldAnswers(std::string_view block);

// ---- drag items ----

inline constexpr int kTargetSlots = 100;

struct DragTarget {
    std::string name;
    std::string mark; // a mark text; empty reads as 0
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Unset slots (all zero) never take part.
    bool takesPart() const { return width != left || height != top; }
    int32_t markHundredths() const;
};

using DragTargets = std::array<DragTarget, kTargetSlots>;

// "index,name,mark,left,top,width,height;" entries. Indexes outside 0..99
// (or not a number) are skipped, a later entry replaces an earlier one, text
// after the last ";" is ignored, missing or unreadable numbers take their
// defaults (left, top 0; width 100; height 40).
DragTargets parseTargets(std::string_view list);

// "userAnswer" of a stored drag block, default -1.
int32_t storedDragAnswer(std::string_view block);
// "DragMarkIfNotSelected".
int32_t dragNotSelectedMark(std::string_view block);

// Marks of a drag item lying on target slot answer (below 0: on none).
ItemMarks dragMarks(const DragTargets& targets, int32_t notSelectedMark, int32_t answer, Reading reading);
ItemMarks dragMarks(std::string_view block, int32_t answer, Reading reading);

// The name of the target a stored answer names; empty for none or out of range.
std::string dragTargetName(const DragTargets& targets, int32_t answer);

// Slots the cheat tries in order: those of the best mark, when it beats
// leaving the item at its start; empty otherwise.
std::vector<int> dragCheatTargets(const DragTargets& targets, int32_t notSelectedMark);

// The first taking-part slot whose area overlaps the item, or -1.
int dropTarget(const DragTargets& targets, const EdgeRect& item);

struct SnapPoint {
    int32_t x = 0;
    int32_t y = 0;
};
// The item's top-left corner that centres it on the target's area.
SnapPoint snapPosition(const DragTarget& target, int32_t itemWidth, int32_t itemHeight);

} // namespace kx
