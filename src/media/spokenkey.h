// What a spoken-message key names: a numbered language text ("x23"), a named
// text ("xResultsNotSaved"), a help page ("xh2") or a hint ("Hint3"). "0" and
// anything else name nothing.
#pragma once

#include <string>
#include <string_view>

namespace kx {

struct SpokenKey {
    enum class Kind { None, Numbered, Named, HelpPage, Hint };
    Kind kind = Kind::None;
    int number = 0;   // text, help page or hint number
    std::string name; // for Named
};

SpokenKey parseSpokenKey(std::string_view key);

} // namespace kx
