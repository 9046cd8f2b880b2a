// Private per-user folders under the temporary folder: the work folder that
// receives a bank's media, and the folder of the single-instance socket.
#pragma once

#include <filesystem>
#include <string>

namespace kx {

// Makes parent/name a directory owned by this user with mode 0700 and returns
// it. A symbolic link of that name is removed, never followed; a directory
// owned by someone else (or anything that cannot be made private) is left
// alone and a fresh private folder parent/name-XXXXXX is made instead. The
// parent is created when missing. Empty path on failure.
std::filesystem::path ensurePrivateFolder(const std::filesystem::path& parent, const std::string& name);

// Why no private folder can be made under parent (the system's reason), or
// "" when one can.
std::string privateFolderProblem(const std::filesystem::path& parent);

// The user's temporary folder: TMPDIR when set (even if it does not exist
// yet), else the system's.
std::filesystem::path temporaryFolder();

// Removes every entry of folder (links themselves, not their targets);
// entries that cannot be removed stay.
void emptyFolder(const std::filesystem::path& folder);

} // namespace kx
