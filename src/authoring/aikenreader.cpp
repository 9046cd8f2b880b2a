// Aiken: a question line, lettered options ("A." or "A)"), "ANSWER: X", and a
// blank line between questions.
#include "authoring/readers.h"
#include "kxutils/markup.h"

#include "authoring/htmltext.h"

#include <cctype>

namespace kx::authoring {

namespace {

// "A. text" or "A) text": the letter, or 0.
char optionLetter(std::string_view line) {
    // A blank must follow the mark, so "A.b" and a bare "A." are no options, nor is a lower-case
    // letter.
    if (line.size() >= 3 && line[0] >= 'A' && line[0] <= 'Z' && (line[1] == '.' || line[1] == ')') &&
        (line[2] == ' ' || line[2] == '\t'))
        return line[0];
    return 0;
}

bool isAnswerLine(std::string_view line) {
    // substr copes with lines shorter than seven characters. Case counts: "Answer: B" does not
    // match.
    return line.substr(0, 7) == "ANSWER:";
}

} // namespace

// The state lies in two lists: no text means a question is awaited, text without letters means it
// is still being read, and letters mean that options are being collected until the ANSWER line.
ReadResult readAiken(std::string_view bytes, const std::string& file) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    ReadResult result;
    const std::vector<std::string> lines = plainLines(bytes);

    Question q;
    std::vector<char> letters;
    auto reset = [&] {
        q = Question{};
        letters.clear();
    };
    // Takes the name from the current question, so it has to be called before reset.
    auto note = [&](int line, const std::string& what) {
        result.notes.push_back({file, line, q.name, what});
    };
    reset();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const std::string line = kx::trimControl(lines[i]);
        if (line.empty()) {
            if (!q.text.lines.empty() && letters.empty()) {
                // A blank line inside the question text: keep reading it.
                continue;
            }
            if (!letters.empty()) {
                note(q.line, "no ANSWER line: question skipped");
                reset();
            }
            continue;
        }
        // This test comes before the option test, so a first line such as "A. Smith wrote what?"
        // opens a question instead of becoming an option. The name is made from this line alone.
        if (q.text.lines.empty()) {
            q.file = file;
            q.line = lineNo;
            q.kind = QuestionKind::MultipleChoice;
            q.text.lines.push_back(line);
            q.name = nameFromText(q.text);
            continue;
        }
        if (const char letter = optionLetter(line)) {
            Choice c;
            c.text.lines.push_back(kx::trimControl(std::string_view(line).substr(3)));
            q.choices.push_back(std::move(c));
            // letters and q.choices grow together, so one index serves both.
            letters.push_back(letter);
            continue;
        }
        if (isAnswerLine(line)) {
            const std::string answer = kx::trimControl(std::string_view(line).substr(7));
            bool found = false;
            // The letter is matched, not the position: with options A and C, "ANSWER: C" marks the
            // second choice. An answer such as "A, B" is longer than one character and matches
            // nothing.
            for (size_t k = 0; k < letters.size(); ++k)
                if (answer.size() == 1 && letters[k] == answer[0]) {
                    q.choices[k].percent = 100;
                    found = true;
                }
            if (letters.size() < 2)
                note(lineNo, "fewer than two options: question skipped");
            else if (!found)
                note(lineNo, "ANSWER \"" + answer + "\" names no option: question skipped");
            else
                result.questions.push_back(std::move(q));
            // The question has been moved out or dropped, so the next one needs a fresh start
            // either way.
            reset();
            continue;
        }
        if (letters.empty()) {
            q.text.lines.push_back(line); // the question text goes on
            continue;
        }
        note(lineNo, "line is neither an option nor an ANSWER line: \"" + line.substr(0, 40) + "\" dropped");
    }
    // The last question may end with the file, without the blank line that would have reported it.
    if (!letters.empty()) note(q.line, "no ANSWER line: question skipped");
    if (result.questions.empty() && result.notes.empty())
        result.notes.push_back({file, 1, "", "no questions found"});
    return result;
}

} // namespace kx::authoring
