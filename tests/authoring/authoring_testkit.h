// Shared pieces of the importer tests: a GUI application for font metrics,
// fixture files, and a question page answered by hand.
#pragma once

#include "authoring/pagelayout.h"
#include "authoring/readers.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kxtest {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "authoring_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::filesystem::path(KX_FIXTURES_DIR) / "import" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string notesText(const std::vector<kx::authoring::Note>& notes) {
    std::string out;
    for (const auto& n : notes)
        out += kx::authoring::formatNote(n) + "\n";
    return out;
}

// The page with the k-th answer block of tag (kxButton, kxField, kxDrag) given
// userAnswer value.
inline std::string answered(std::string page, const std::string& tag, int k, const std::string& value) {
    size_t at = 0;
    for (int i = 0; i <= k; ++i) {
        at = page.find("<" + tag + ">", at);
        if (at == std::string::npos) return page;
        if (i < k) ++at;
    }
    const size_t end = page.find("</" + tag + ">", at);
    const size_t open = page.find("<userAnswer>", at);
    const size_t close = page.find("</userAnswer>", open);
    if (open == std::string::npos || open > end) return page;
    return page.substr(0, open + 12) + value + page.substr(close);
}

} // namespace kxtest
