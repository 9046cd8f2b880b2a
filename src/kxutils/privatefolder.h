// Folders private to the user, never entered through a link: the user's own
// state (answer journals, the outbox), the work folder that receives a bank's
// media and the folder of the single-instance socket.
#pragma once

#include <filesystem>
#include <string>

namespace kx {

// $XDG_STATE_HOME/kxx, else ~/.local/state/kxx; empty when neither names an
// absolute folder (relative values are ignored, as for every XDG variable).
std::filesystem::path userStateFolder();

// folder as a folder only this user can enter, its parents made as needed. An
// existing folder is accepted only when it is a real directory of ours (a
// link is never followed); its mode is tightened to 0700. Empty, with the
// reason in problem, when it cannot be.
std::filesystem::path privateFolder(const std::filesystem::path& folder, std::string& problem);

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
