#include "authoring/bankimport.h"

#include "authoring/readers.h"
#include "bank/bankwriter.h"
#include "kxutils/cp1252.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace kx::authoring {

namespace {

std::string readFile(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "not a readable file";
        return {};
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "not a readable file";
        return {};
    }
    if (size > kLargestQuestionFile) {
        why = "file of " + std::to_string(size >> 20) + " MB is larger than the 256 MB an import reads";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), std::streamsize(size))) {
        why = "the file could not be read";
        return {};
    }
    return bytes;
}

bool writeBytes(const std::filesystem::path& path, const char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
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
        if (lineStart && c == '#') out += '#';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

} // namespace

LaidOutBank importQuestions(const std::vector<std::filesystem::path>& files, const LayoutOptions& layout,
                            std::vector<Note>& notes, bool& anyRead) {
    std::vector<Question> questions;
    anyRead = false;
    for (const auto& file : files) {
        const std::string name = file.string();
        std::string why;
        const std::string bytes = readFile(file, why);
        if (!why.empty()) {
            notes.push_back({name, 0, "", why});
            continue;
        }
        ReadResult r = readQuestionFile(bytes, name);
        if (!r.failed) anyRead = true;
        for (auto& n : r.notes)
            notes.push_back(std::move(n));
        for (auto& q : r.questions)
            questions.push_back(std::move(q));
    }
    LaidOutBank bank = layOutBank(questions, layout);
    for (auto& n : bank.notes)
        notes.push_back(std::move(n));
    bank.notes.clear();
    return bank;
}

std::string writeSourceFolder(const LaidOutBank& bank, const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec))
        return folder.string() + ": the folder exists and is not empty";
    std::filesystem::create_directories(folder / "questions", ec);
    if (!ec) std::filesystem::create_directories(folder / "media", ec);
    if (ec) return folder.string() + ": " + ec.message();
    const std::string test = "# Imported by kxpack import.\n" + sourceText(bank.testList);
    if (!writeBytes(folder / "test.txt", test.data(), test.size()))
        return folder.string() + ": cannot write test.txt";
    for (size_t i = 0; i < bank.pages.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%03zu.txt", i + 1);
        const std::string text = sourceText(bank.pages[i]);
        if (!writeBytes(folder / "questions" / name, text.data(), text.size()))
            return folder.string() + ": cannot write " + name;
    }
    for (const auto& m : bank.media)
        if (!writeBytes(folder / "media" / m.name, m.bytes.constData(), size_t(m.bytes.size())))
            return folder.string() + ": cannot write " + m.name;
    return {};
}

ImportOutcome importQuestionFiles(const ImportRequest& request) {
    ImportOutcome outcome;
    std::vector<Note> notes;
    bool anyRead = false;
    const LaidOutBank bank = importQuestions(request.files, request.layout, notes, anyRead);
    for (const auto& n : notes)
        outcome.report.push_back(formatNote(n));
    if (bank.pages.empty()) {
        outcome.error = "no question could be imported: nothing written";
        return outcome;
    }
    if (request.sourceFolder) {
        outcome.error = writeSourceFolder(bank, request.out);
        if (!outcome.error.empty()) return outcome;
    } else {
        QTemporaryDir staging;
        if (!staging.isValid()) {
            outcome.error = "cannot make a staging folder: " + staging.errorString().toStdString();
            return outcome;
        }
        const std::filesystem::path dir = staging.path().toStdString();
        BankContent content;
        content.testList = bank.testList;
        content.questionPages = bank.pages;
        for (const auto& m : bank.media) {
            if (!writeBytes(dir / m.name, m.bytes.constData(), size_t(m.bytes.size()))) {
                outcome.error = "cannot write the staged media file " + m.name;
                return outcome;
            }
            content.media.push_back({m.name, dir / m.name});
        }
        const auto written = writeBank(content, request.out);
        if (!written.ok) {
            outcome.error = written.error;
            return outcome;
        }
    }
    outcome.written = true;
    outcome.pages = bank.pages.size();
    outcome.mediaFiles = bank.media.size();
    return outcome;
}

} // namespace kx::authoring
