// The one layout step from the question model to bank pages: the question
// text on top, its pictures, the answer items below, the feedback panels
// last. Texts are measured with the font the pages name, so no text box is
// too small for its text; a question that does not fit the window even in
// the smallest type is reported and left out, never cut.
#pragma once

#include "authoring/question.h"

#include <QByteArray>
#include <filesystem>
#include <memory>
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
    QByteArray bytes; // empty when the file went to the bank's media folder
    qint64 size = 0;  // the file's size in bytes either way
};

struct LaidOutBank {
    std::string testList;           // Windows-1252
    std::vector<std::string> pages; // Windows-1252 page markup, one per question
    std::vector<MediaFile> media;   // by name
    std::vector<Note> notes;
    std::filesystem::path mediaFolder; // where the media files were written; empty: bytes in media
    std::string error;                 // a media file that could not be written; empty when none
};

// A media file's bytes, from memory or read back from the media folder.
QByteArray mediaBytes(const LaidOutBank& bank, const MediaFile& file);

// Lays out questions one at a time as a reader hands them over, so that only
// one question's pictures are decoded at a time. With a media folder, every
// media file (pictures, sounds, the generated buttons) is written there as soon
// as it is made and only its name and size are kept.
// Needs a QGuiApplication (font metrics; the offscreen platform will do).
class BankLayout {
public:
    explicit BankLayout(const LayoutOptions& options, std::filesystem::path mediaFolder = {});
    ~BankLayout();
    BankLayout(const BankLayout&) = delete;
    BankLayout& operator=(const BankLayout&) = delete;

    void add(const Question& question);

    // What has been laid out so far; rollBack returns to it, taking back the
    // pages, notes, categories and media files added since (the questions of
    // a file that turned out broken).
    struct Mark;
    Mark mark() const;
    void rollBack(const Mark& mark);

    // The generated pictures, the media sorted by name and the test list. Once.
    LaidOutBank finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Which of the pictures every bank shares its pages use so far.
struct SharedPicturesUsed {
    bool choice = false, check = false, trueFalse = false, marker = false, sound = false;
};

struct BankLayout::Mark {
    size_t pages = 0, media = 0, categoryNotes = 0, pageNotes = 0, categories = 0;
    std::vector<std::string> refused; // the categories refused so far
    SharedPicturesUsed used;
    int index = 0;
};

// All at once, media in memory: BankLayout over a vector.
LaidOutBank layOutBank(const std::vector<Question>& questions, const LayoutOptions& options);

// Window sizes by the --window text: "640x480", "800x600", "1024x768"; -1 otherwise.
int windowSizeCode(std::string_view text);

} // namespace kx::authoring
