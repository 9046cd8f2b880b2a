#include "kxutils/privatefolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kx {

std::filesystem::path userStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::filesystem::path(state) / "kxx";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / "kxx";
    return {};
}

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
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fail("not a folder");
    if (info.st_uid != ::geteuid()) return fail("the folder belongs to another user");
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return fail(std::strerror(errno));
    return folder;
}

} // namespace kx
