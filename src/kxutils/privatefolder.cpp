/*
 * Finds the user's state and temporary folders, and makes and empties folders that only the
 * current user can enter. Folder creation follows one pattern: make the parents, try mkdir with
 * mode 0700, accept that the name may exist already, then inspect what is really there. One
 * variant reports a reason when the result is unsuitable, the other falls back to a fresh folder
 * with a unique name. Nothing is remembered between calls; the environment and the disk are read
 * anew, and failures come back as empty paths or texts.
 */
#include "kxutils/privatefolder.h"

#include "kxutils/folderentries.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kx {

// An empty result can be passed straight to privateFolder, which turns it into a readable problem.
std::filesystem::path userStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::filesystem::path(state) / "kxx";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / "kxx";
    return {};
}

// Unlike ensurePrivateFolder, this never substitutes another name: the caller gets exactly folder
// or nothing. problem is written only on failure, so the returned path tells success, not the
// text.
std::filesystem::path privateFolder(const std::filesystem::path& folder, std::string& problem) {
    if (folder.empty()) {
        problem = "neither XDG_STATE_HOME nor HOME names a folder";
        return {};
    }
    const auto fail = [&problem](const std::string& why) {
        problem = why;
        return std::filesystem::path();
    };
    std::error_code error;
    // The error is not looked at here: if the parents could not be made, the mkdir below fails and
    // supplies the reason.
    std::filesystem::create_directories(folder.parent_path(), error);
    // EEXIST is no success yet, as the name may belong to a file, a link or another user's folder;
    // the checks that follow decide.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat info {};
    // lstat describes a link itself, where stat would describe its target, so a link fails the
    // directory test below. This must come before chmod, which does follow links.
    if (::lstat(folder.c_str(), &info) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fail("not a folder");
    if (info.st_uid != ::geteuid()) return fail("the folder belongs to another user");
    // Needed for a new folder as well, since the umask can take owner bits away from the mode
    // given to mkdir. Only the nine permission bits are compared.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return fail(std::strerror(errno));
    return folder;
}

namespace {

// The same tests as in privateFolder, but without a reason, because ensurePrivateFolder answers a
// failure with another folder instead of a message.
bool isPrivateDirectory(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

// mkdtemp picks an unused name and creates the directory with mode 0700 in one step, so the result
// needs no further check of owner or mode.
std::filesystem::path makeUniqueFolder(const std::filesystem::path& parent, const std::string& name) {
    std::string pattern = (parent / (name + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return {};
    return std::filesystem::path(buffer.data());
}

} // namespace

// The returned path may differ from parent/name, so callers must use it and not build the name
// themselves.
std::filesystem::path ensurePrivateFolder(const std::filesystem::path& parent, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    const std::filesystem::path folder = parent / name;
    // Any other mkdir error, such as a missing parent, goes straight to the unique folder, which
    // then fails too if the parent is unusable.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            // Someone planted a link: drop it and make the real folder.
            if (::unlink(folder.c_str()) == 0 && ::mkdir(folder.c_str(), 0700) != 0)
                return makeUniqueFolder(parent, name);
        }
        // Also catches a link that could not be unlinked: it is still no directory, so the unique
        // folder is used.
        if (isPrivateDirectory(folder)) return folder;
    }
    return makeUniqueFolder(parent, name);
}

// Finds out by making a real folder and removing it again, because permission bits alone would not
// reveal a full or read-only disk.
std::string privateFolderProblem(const std::filesystem::path& parent) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return error.message();
    // probe is not const because mkdtemp writes the final name into it, and rmdir needs that name.
    std::string probe = (parent / ".kxprobe-XXXXXX").string();
    if (!::mkdtemp(probe.data())) return std::strerror(errno);
    ::rmdir(probe.c_str());
    return {};
}

std::filesystem::path temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // Taken without asking whether it exists, whereas temp_directory_path reports an error for a
    // folder that does not. The normalising works on the text alone, without touching the disk.
    if (tmp && *tmp) return std::filesystem::path(tmp).lexically_normal();
    std::error_code error;
    const auto system = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : system;
}

void emptyFolder(const std::filesystem::path& folder) {
    // Listed first, then removed: the listing never throws, and removing does
    // not change what is still to be listed.
    for (const FolderEntry& entry : folderEntries(folder)) {
        // The overload with an error code does not throw for a file system error, so one entry
        // that cannot be removed does not keep the others from being tried.
        std::error_code ignored;
        std::filesystem::remove_all(entry.path, ignored);
    }
}

} // namespace kx
