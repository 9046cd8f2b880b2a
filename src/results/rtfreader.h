// Reads RTF into paragraphs of formatted runs: our own reports and what
// common rich-text controls and word processors write. Only text, alignment,
// size, bold and italic are kept; tables of fonts, colours and styles,
// pictures, document information and \* groups are skipped, unknown control
// words ignored. Outside input: nesting, words and numbers are capped and the
// output never outgrows the input, so no input crashes, hangs or balloons.
#pragma once

#include "results/richtext.h"

#include <string_view>

namespace kx {

inline constexpr int kRtfMaxDepth = 100;

RichText readRtf(std::string_view rtf);

// True when the text starts like an RTF document ("{\rtf").
bool looksLikeRtf(std::string_view text);

} // namespace kx
