// Question text written as HTML, as plain lines: paragraphs, line breaks and
// list items start new lines, entities are decoded, scripts and styles are
// dropped. Pictures are listed by their "src" for the reader to resolve.
// Input and output are UTF-8. No Qt: a plain scan, linear in the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::authoring {

struct HtmlText {
    std::vector<std::string> lines; // empty lines between paragraphs removed
    bool bold = false;              // every letter was inside <b> or <strong>
    bool italic = false;            // every letter was inside <i> or <em>
    std::vector<std::string> pictureSources;
    // Sounds: an <audio>'s source (its first <source> when it has no src) and
    // links to .mp3, .wav and .ogg files.
    std::vector<std::string> soundSources;
    std::vector<std::string> dropped; // what could not be shown ("a table", "a sound")
};

HtmlText htmlToText(std::string_view html);

// Plain text (no markup) as lines: CR LF, CR and LF end lines, blanks are kept.
std::vector<std::string> plainLines(std::string_view text);

// UTF-8 of one code point (U+FFFD for what is no character).
std::string utf8Of(uint32_t codePoint);

// The text of one entity between "&" and ";" ("amp", "#233", "#xE9"); empty
// when it is not known.
std::string decodeEntity(std::string_view name);

} // namespace kx::authoring
