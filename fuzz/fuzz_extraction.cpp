// Media extraction from a fuzzed bank into a temporary work folder: nothing is
// ever written outside it, and never more than the bank's own size.
#include "bank/extraction.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kxfuzz-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    // The first line is the file header; the rest the bank's media bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    if (split == std::string_view::npos) return 0;
    const std::string_view header = input.substr(0, split);
    const std::string media(input.substr(split + 1));
    const fs::path bank = root / "bank.kxb";
    const fs::path work = root / "work";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work);
    {
        std::ofstream out(bank, std::ios::binary);
        out << std::string(500, 'T') << media;
    }
    const auto result = kx::extractEmbeddedFiles(bank, 500, header, work);
    if (result.media.size() > size_t(kx::kMaxMediaEntries)) __builtin_trap();
    uintmax_t written = 0;
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.is_regular_file() && entry.hard_link_count() == 1)
            written += entry.file_size();
        else if (entry.is_regular_file() && entry.hard_link_count() > 1)
            written += entry.file_size() / entry.hard_link_count();
    }
    if (written > media.size() + 1) __builtin_trap();
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != bank && entry.path() != work) __builtin_trap();
    return 0;
}
