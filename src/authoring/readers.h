// The readers of question files. Each takes the file's bytes (UTF-8; a
// byte-order mark is skipped) and its name for the report, and fills the
// question model; whatever it drops or approximates becomes a note.
#pragma once

#include "authoring/question.h"

#include <string>
#include <string_view>

namespace kx::authoring {

enum class SourceFormat { Unknown, MoodleXml, Gift, Aiken };

// By content: XML whose root element is "quiz"; Aiken when every question
// ends with an "ANSWER:" line; GIFT otherwise when it holds a "{".
SourceFormat detectFormat(std::string_view bytes);
std::string_view formatName(SourceFormat format);

ReadResult readAiken(std::string_view bytes, const std::string& file);
ReadResult readGift(std::string_view bytes, const std::string& file);
ReadResult readMoodleXml(std::string_view bytes, const std::string& file);

// Any of the three, by detectFormat.
ReadResult readQuestionFile(std::string_view bytes, const std::string& file);

// The shortest name a question without one gets: its text, cut at a word
// near 60 characters.
std::string nameFromText(const RichText& text);

// UTF-8 bytes of a data: URI's base64 payload or of a file element; nullopt
// on garbage. Shared by the readers.
bool decodeBase64(std::string_view text, std::string& out);

} // namespace kx::authoring
