/*
 * Turns question files into laid-out pages and writes them as a bank or as a readable source
 * folder. importQuestionFiles drives the run: it makes a staging folder for the media, has
 * importQuestions read and lay out the files in order, and passes the result to writeSourceFolder
 * or writeBank. A file that cannot be read becomes a note and the next one is tried, while a
 * layout or write error ends the run through the outcome's error. The staging folder has to last
 * until the output is written, because the media are copied from it.
 */
#include "authoring/bankimport.h"

#include "authoring/readers.h"
#include "bank/bankwriter.h"
#include "kxutils/cp1252.h"

#include <QFile>
#include <QTemporaryDir>

#include <cctype>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace kx::authoring {

namespace {

// The file's size when it is a regular file an import reads; why not otherwise.
uintmax_t checkedSize(const std::filesystem::path& path, std::string& why) {
    // The error_code overloads report a bad path through ec instead of throwing, so one such file
    // does not end the import.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "not a readable file";
        return 0;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "not a readable file";
        return 0;
    }
    // Exactly 256 MB still passes. The size is returned even when it is refused, so callers must
    // look at why; 314572800 bytes are reported as 300 MB.
    if (size > kLargestQuestionFile)
        why = "file of " + std::to_string(size >> 20) + " MB is larger than the 256 MB an import reads";
    return size;
}

std::string readFile(const std::filesystem::path& path, uintmax_t size, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    // A file that has shrunk since it was measured fails here, rather than coming back with zero
    // bytes at its end.
    if (!in.read(bytes.data(), std::streamsize(size))) {
        why = "the file could not be read";
        return {};
    }
    return bytes;
}

bool writeBytes(const std::filesystem::path& path, const char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
    // Closing flushes the buffer, so a write that fails only then still shows in the state tested
    // next.
    out.close();
    return bool(out);
}

// Page text as a UTF-8 source file: a line starting with "#" is written "##"
// so that the comment rule keeps it.
std::string sourceText(const std::string& cp1252) {
    const std::u16string wide = cp1252ToUtf16(cp1252);
    const std::string utf8 = QString::fromStdU16String(wide).toStdString();
    std::string out;
    bool lineStart = true;
    for (const char c : utf8) {
        // "#1" becomes "##1", while "a#" stays as it is. Going byte by byte is enough, since in
        // UTF-8 neither "#" nor a line feed occurs inside a longer character.
        if (lineStart && c == '#') out += '#';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Whether a file starting with these bytes is XML (its first character, after a
// byte-order mark and white space, is "<"), as detectFormat tells.
bool startsLikeXml(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    for (const char c : head)
        if (!std::isspace(static_cast<unsigned char>(c))) return c == '<';
    // An empty or blank head is not XML, so such a file goes to the whole-file reader.
    return false;
}

} // namespace

LaidOutBank importQuestions(const std::vector<std::filesystem::path>& files, const LayoutOptions& layout,
                            std::vector<Note>& notes, bool& anyRead,
                            const std::filesystem::path& mediaFolder) {
    BankLayout bank(layout, mediaFolder);
    anyRead = false;
    for (const auto& file : files) {
        const std::string name = file.string();
        std::string why;
        const uintmax_t size = checkedSize(file, why);
        QFile in(QString::fromStdString(name));
        if (why.empty() && !in.open(QIODevice::ReadOnly)) why = "the file could not be read";
        if (!why.empty()) {
            notes.push_back({name, 0, "", why});
            continue;
        }
        ReadResult r;
        // Moodle XML is read from the file a question at a time, each laid out as it comes (its
        // pictures decoded, converted and written, then let go); GIFT and Aiken files are read whole.
        if (startsLikeXml(in.peek(64 * 1024).toStdString())) {
            const SourceFormat format = detectFormat(in);
            // Format detection reads from the device and moves its position; the reader has to
            // start at the first byte again.
            in.seek(0);
            if (format != SourceFormat::MoodleXml) {
                r.failed = true;
                r.notes.push_back({name, 1, "", "not a Moodle XML, GIFT or Aiken file"});
            } else {
                // Questions are laid out before the end of the XML has been seen, so the mark is
                // taken first. If the file breaks in its tenth question, the nine already added
                // are taken back.
                const BankLayout::Mark mark = bank.mark();
                r = readMoodleXml(in, name, [&](Question&& q) { bank.add(q); });
                if (r.failed) bank.rollBack(mark); // a broken file gives no questions
            }
        } else {
            in.close();
            const std::string bytes = readFile(file, size, why);
            if (!why.empty()) {
                notes.push_back({name, 0, "", why});
                continue;
            }
            r = readQuestionFile(bytes, name);
            for (const auto& q : r.questions)
                bank.add(q);
        }
        // A file that was read but held no questions still counts as read.
        if (!r.failed) anyRead = true;
        for (auto& n : r.notes)
            notes.push_back(std::move(n));
    }
    // Called once, after the last file, so the notes of the layout follow those of the files. They
    // are moved to the caller's list and cleared here, leaving one place to report them from.
    LaidOutBank out = bank.finish();
    for (auto& n : out.notes)
        notes.push_back(std::move(n));
    out.notes.clear();
    return out;
}

std::string writeSourceFolder(const LaidOutBank& bank, const std::filesystem::path& folder) {
    std::error_code ec;
    // An existing empty folder is accepted. The test for existence comes first because is_empty
    // reports an error for a missing path.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec))
        return folder.string() + ": the folder exists and is not empty";
    std::filesystem::create_directories(folder / "questions", ec);
    // Runs only if the first call succeeded, as it would otherwise overwrite the error in ec.
    if (!ec) std::filesystem::create_directories(folder / "media", ec);
    if (ec) return folder.string() + ": " + ec.message();
    // The heading is added after the conversion: its single "#" has to stay a comment, while those
    // that start lines of the test list are doubled.
    const std::string test = "# Imported by kxpack import.\n" + sourceText(bank.testList);
    if (!writeBytes(folder / "test.txt", test.data(), test.size()))
        return folder.string() + ": cannot write test.txt";
    for (size_t i = 0; i < bank.pages.size(); ++i) {
        char name[32];
        // Pages count from 001.txt; the zeros keep name order equal to page order up to 999 pages.
        std::snprintf(name, sizeof name, "%03zu.txt", i + 1);
        const std::string text = sourceText(bank.pages[i]);
        if (!writeBytes(folder / "questions" / name, text.data(), text.size()))
            return folder.string() + ": cannot write " + name;
    }
    for (const auto& m : bank.media) {
        const QByteArray bytes = mediaBytes(bank, m); // one file in memory at a time
        if (!writeBytes(folder / "media" / m.name, bytes.constData(), size_t(bytes.size())))
            return folder.string() + ": cannot write " + m.name;
    }
    return {};
}

ImportOutcome importQuestionFiles(const ImportRequest& request) {
    ImportOutcome outcome;
    // Media files are written here as the pages are laid out, and copied into the bank (or the source
    // folder) at the end.
    QTemporaryDir staging;
    if (!staging.isValid()) {
        outcome.error = "cannot make a staging folder: " + staging.errorString().toStdString();
        return outcome;
    }
    const std::filesystem::path dir = staging.path().toStdString();
    std::vector<Note> notes;
    bool anyRead = false;
    const LaidOutBank bank = importQuestions(request.files, request.layout, notes, anyRead, dir);
    // The report is filled before the checks below, so the caller learns what was dropped even
    // when nothing is written.
    for (const auto& n : notes)
        outcome.report.push_back(formatNote(n));
    if (bank.pages.empty()) {
        outcome.error = "no question could be imported: nothing written";
        return outcome;
    }
    if (!bank.error.empty()) {
        outcome.error = bank.error;
        return outcome;
    }
    if (request.sourceFolder) {
        outcome.error = writeSourceFolder(bank, request.out);
        if (!outcome.error.empty()) return outcome;
    } else {
        // The media are handed over as paths into the staging folder, not as bytes.
        BankContent content;
        content.testList = bank.testList;
        content.questionPages = bank.pages;
        for (const auto& m : bank.media)
            content.media.push_back({m.name, dir / m.name});
        const auto written = writeBank(content, request.out);
        if (!written.ok) {
            outcome.error = written.error;
            return outcome;
        }
    }
    // Reached only once the output is complete; on the earlier returns written stays false and
    // both counts stay zero.
    outcome.written = true;
    outcome.pages = bank.pages.size();
    outcome.mediaFiles = bank.media.size();
    return outcome;
}

} // namespace kx::authoring
