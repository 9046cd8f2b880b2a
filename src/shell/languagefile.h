// Language files: the line rules that turn a language file's plain text into
// numbered interface texts and form-text lines for named controls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr int kLanguageTextCount = 120;
inline constexpr int kFirstLanguageText = 9;
inline constexpr int kHintTextCount = 15;
inline constexpr int kMaxLanguageFiles = 100;
inline constexpr const char* kDefaultLanguage = "English (UK)";

struct LanguageLine {
    enum class Kind { Ignored, Numbered, FormText };
    Kind kind = Kind::Ignored;
    int number = 0;   // Numbered only
    std::string text; // the numbered text, or the whole form-text line; "#r#n" already made CR LF
};

// "#r#n" becomes CR LF; nothing else is escaped.
std::string expandLineBreaks(std::string_view line);

// Splits at CR LF, CR or LF.
std::vector<std::string> splitLines(std::string_view text);

LanguageLine classifyLanguageLine(std::string_view line);

struct FormText {
    std::string name;
    std::string property;
    std::string value;
};

// Name, property word and value: the first two blanks end the first two fields;
// with only one blank the property word is empty and the rest is the value.
FormText splitFormText(std::string_view line);

// For a property word containing "Hint": the hint text slot named by the
// characters after its first four ("Hint3" -> 3, "Hint" -> 0), or nothing
// when that slot is outside 0..14.
std::optional<int> hintSlotOf(std::string_view property);

// The language chosen at start-up among the listed names: the remembered
// choice when it is at least two characters long and listed, else the default
// language when listed, else the first name. Empty when nothing is listed.
std::string chooseLanguage(const std::vector<std::string>& names,
                           const std::optional<std::string>& remembered);

} // namespace kx
