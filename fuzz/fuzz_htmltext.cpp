// HTML question text to plain lines.
#include "authoring/htmltext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto t = kx::authoring::htmlToText(input);
    size_t total = 0;
    for (const auto& line : t.lines)
        total += line.size();
    // Entities only shrink or keep their text, bar a bullet per list item.
    if (total > size * 4 + 16) __builtin_trap();
    size_t sources = 0;
    for (const auto& s : t.soundSources)
        sources += s.size();
    if (sources > size) __builtin_trap(); // each sound named once, from the input's own text
    return 0;
}
