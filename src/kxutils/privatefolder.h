// Folders of the user's own state (answer journals, the outbox): private to
// the user, never entered through a link.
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

} // namespace kx
