#include "kxutils/folderentries.h"

#include <system_error>

namespace kx {

std::vector<FolderEntry> folderEntries(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    // The range-for form increments with the throwing operator++; step by hand instead.
    std::filesystem::directory_iterator it(folder, error);
    const std::filesystem::directory_iterator end;
    while (!error && it != end) {
        FolderEntry entry;
        entry.path = it->path();
        std::error_code statError;
        entry.regularFile = it->is_regular_file(statError);
        entry.directory = !statError && it->is_directory(statError);
        entries.push_back(std::move(entry));
        it.increment(error);
    }
    return entries;
}

} // namespace kx
