// What an answer field lets the candidate type: the characters each
// restriction allows, one decimal point, a minus sign only at the start.
// Backspace is the only key that deletes; nothing else (Delete, cut, paste,
// drops) changes the text. Texts are Windows-1252 bytes.
#pragma once

#include "layers/answerrules.h"

#include <cstddef>
#include <string_view>

namespace kx {

// The characters a field of that "editRestriction" takes, one at a time
// (kFieldDecimal, kFieldWhole; any other value types as text).
std::string_view allowedFieldCharacters(int editRestriction);

enum class TypedCharacter {
    Dropped,  // not an allowed character: nothing happens at all
    Refused,  // allowed, but not here (second point, late minus): the mark indicator still goes
    Accepted, // typed into the box
};

// One character c typed into a box holding text with the caret at caret.
TypedCharacter judgeTypedCharacter(int editRestriction, std::string_view text, size_t caret, char c);

} // namespace kx
