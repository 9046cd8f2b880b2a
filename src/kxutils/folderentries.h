// The entries of a folder without exceptions: a folder that cannot be read, or
// one that stops being readable half way through, gives what was read so far.
#pragma once

#include <filesystem>
#include <vector>

namespace kx {

struct FolderEntry {
    std::filesystem::path path;
    bool regularFile = false; // follows links, as opening the file would
    bool directory = false;
};

// The folder's entries in the order the system lists them (not sorted).
std::vector<FolderEntry> folderEntries(const std::filesystem::path& folder);

} // namespace kx
