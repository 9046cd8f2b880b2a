// The readers of question files. Each takes the file's bytes (UTF-8; a
// byte-order mark is skipped) and its name for the report, and fills the
// question model; whatever it drops or approximates becomes a note.
#pragma once

#include "authoring/question.h"

#include <functional>
#include <string>
#include <string_view>

class QIODevice;

namespace kx::authoring {

// Takes each question as soon as a reader has made it.
using QuestionSink = std::function<void(Question&&)>;

enum class SourceFormat { Unknown, MoodleXml, Gift, Aiken };

// By content: XML whose root element is "quiz"; Aiken when every question
// ends with an "ANSWER:" line; GIFT otherwise when it holds a "{".
SourceFormat detectFormat(std::string_view bytes);
std::string_view formatName(SourceFormat format);

ReadResult readAiken(std::string_view bytes, const std::string& file);
ReadResult readGift(std::string_view bytes, const std::string& file);
ReadResult readMoodleXml(std::string_view bytes, const std::string& file);

// Moodle XML read from a device (an open file) a piece at a time: each question
// goes to sink as it is read, so that only one <question> element is held at a
// time; the result's questions stay empty. When the result has failed (an XML
// error), the questions already handed to sink belong to a broken file and the
// caller drops them, as the vector form does.
ReadResult readMoodleXml(QIODevice& device, const std::string& file, const QuestionSink& sink);

// detectFormat for a device holding XML: MoodleXml when its root element is
// "quiz", else Unknown. Reads from the device's position (seek back after).
SourceFormat detectFormat(QIODevice& device);

// Any of the three, by detectFormat.
ReadResult readQuestionFile(std::string_view bytes, const std::string& file);

// The shortest name a question without one gets: its text, cut at a word
// near 60 characters.
std::string nameFromText(const RichText& text);

// UTF-8 bytes of a data: URI's base64 payload or of a file element; nullopt
// on garbage. Shared by the readers.
bool decodeBase64(std::string_view text, std::string& out);

// What a picture or sound address holds: a "data:...;base64," address gives
// its bytes (Bytes) or cannot be decoded (NotBase64); anything else is not a
// data address (NotData: the file is somewhere outside the question file).
enum class DataAddress { Bytes, NotBase64, NotData };
DataAddress decodeDataAddress(std::string_view src, std::string& out);

} // namespace kx::authoring
