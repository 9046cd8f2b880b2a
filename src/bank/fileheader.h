// The bank's list of embedded files: entries "<name>start,end</name>" whose
// offsets count from the end of the text block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct EmbeddedFile {
    std::string name;
    int64_t start = 0; // relative to the text block's end
    int64_t end = 0;   // exclusive
};

// Walks the header as the player always has: cut up to the first "<", the name
// runs to the next ">", the value to the following "<"; the rest of the close
// tag is skipped by the next search. Stops when no "<" is left. Offsets that do
// not convert read as 0.
std::vector<EmbeddedFile> parseFileHeader(std::string_view header);

} // namespace kx
