/*
 * Supplies the kxpack commands with their common error exit, with whole-file reading that reports
 * failure as an empty optional, and with the expansion of folders into results files.
 */
#include "cli.h"

#include "kxutils/folderentries.h"
#include "kxutils/kxfile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kxpack {

int fail(std::string_view message) {
    // A string_view need not end in a null character, so the length is passed along.
    std::fprintf(stderr, "kxpack: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::vector<std::filesystem::path> resultsFilesOf(const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> files;
    for (const auto& input : inputs) {
        std::error_code ec;
        // Whatever is not a folder, even a path that does not exist, is passed on unchecked.
        if (!std::filesystem::is_directory(input, ec)) {
            files.push_back(input);
            continue;
        }
        std::vector<std::filesystem::path> found;
        for (const kx::FolderEntry& entry : kx::folderEntries(input))
            if (kx::fileKindOf(entry.path) == 4 && entry.regularFile) found.push_back(entry.path);
        // Sorted within each folder only; the order of the inputs themselves is kept.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

} // namespace kxpack
