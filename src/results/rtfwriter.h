// A standard RTF document for a report: one font ("Arial"), paragraphs with
// their alignment, runs with size, bold and italic. Plain 7-bit output:
// Windows-1252 characters as \'hh, anything beyond as \uN with a "?" fallback.
#pragma once

#include "results/richtext.h"

#include <string>

namespace kx {

std::string writeRtf(const RichText& text);
std::string writeRtf(const ReportLines& lines);

} // namespace kx
