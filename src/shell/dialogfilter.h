// File dialog filters are written in language files as "Description|*.a;*.b|..."
// pairs; the widget toolkit wants "Description (*.a *.b);;...".
#pragma once

#include <string>
#include <string_view>

namespace kx {

// Pairs of description and pattern list; blanks around patterns are dropped
// and a trailing description without patterns is ignored.
std::string dialogFilterToQt(std::string_view filter);

} // namespace kx
