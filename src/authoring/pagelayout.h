// The one layout step from the question model to bank pages: the question
// text on top, its pictures, the answer items below, the feedback panels
// last. Texts are measured with the font the pages name, so no text box is
// too small for its text; a question that does not fit the window even in
// the smallest type is reported and left out, never cut.
#pragma once

#include "authoring/question.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace kx::authoring {

struct LayoutOptions {
    int windowSize = 1;       // 0: 640 x 480, 1: 800 x 600, 2: 1024 x 768
    std::string title;        // the test's name (UTF-8)
    int timeLimitMinutes = 0; // written as the test's time limit when above 0
};

struct MediaFile {
    std::string name;
    QByteArray bytes;
};

struct LaidOutBank {
    std::string testList;           // Windows-1252
    std::vector<std::string> pages; // Windows-1252 page markup, one per question
    std::vector<MediaFile> media;
    std::vector<Note> notes;
};

// Needs a QGuiApplication (font metrics; the offscreen platform will do).
LaidOutBank layOutBank(const std::vector<Question>& questions, const LayoutOptions& options);

// Window sizes by the --window text: "640x480", "800x600", "1024x768"; -1 otherwise.
int windowSizeCode(std::string_view text);

} // namespace kx::authoring
