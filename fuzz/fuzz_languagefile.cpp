// Language files: lines, numbered texts, form texts, hint slots, the choice.
#include "shell/languagefile.h"

#include <cstdint>
#include <string>

// Takes the input line by line, passing only lines classed as form text on to splitFormText and
// hintSlotOf. Up to 20 lines then serve as names for chooseLanguage, together with the last of
// them, or nullopt if there are none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    for (const std::string& line : kx::splitLines(text)) {
        const kx::LanguageLine parsed = kx::classifyLanguageLine(line);
        if (parsed.kind == kx::LanguageLine::Kind::FormText) {
            const kx::FormText form = kx::splitFormText(parsed.text);
            kx::hintSlotOf(form.property);
        }
        kx::expandLineBreaks(line);
        if (names.size() < 20) names.push_back(line);
    }
    kx::chooseLanguage(names, names.empty() ? std::nullopt : std::optional<std::string>(names.back()));
    return 0;
}
