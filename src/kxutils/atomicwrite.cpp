// The one place that needs POSIX calls in the core: the C++ library offers no
// exclusive create with a mode, no fsync and no error from close.
#include "kxutils/kxfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

std::error_code systemError(int code) {
    return {code != 0 ? code : EIO, std::generic_category()};
}

// 0 when every byte is written, else the system's error number.
int writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

// A new file in folder that no one else can have open: the name is random and
// O_EXCL refuses an existing one (or a link planted under that name).
int createTemporary(const std::filesystem::path& folder, std::filesystem::path& tempPath) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 50; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".kx%016llx.tmp", static_cast<unsigned long long>(generator()));
        tempPath = folder / name;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // makes the rename durable; the data itself is already safe
        ::close(fd);
    }
}

} // namespace

WriteResult writeFileAtomically(std::string_view bytes, const std::filesystem::path& name) {
    return writeFileAtomically(name, [bytes](const PieceWriter& write) { return write(bytes); });
}

WriteResult writeFileAtomically(const std::filesystem::path& name,
                                const std::function<bool(const PieceWriter&)>& produce) {
    if (name.empty() || !name.has_filename()) return {std::make_error_code(std::errc::invalid_argument)};
    const std::filesystem::path folder = name.has_parent_path() ? name.parent_path() : ".";
    std::filesystem::path tempPath;
    const int fd = createTemporary(folder, tempPath);
    if (fd < 0) return {systemError(errno)};

    // A replaced file keeps its permissions, so a private file stays private.
    struct stat old {};
    if (::stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

    off_t written = 0;
    int failure = 0; // the first error number met
    const PieceWriter write = [fd, &written, &failure](std::string_view piece) {
        if (const int code = writeAll(fd, piece)) {
            failure = code;
            return false;
        }
#ifdef __linux__
        // Start the write-back now; fsync below still waits for all of it.
        ::sync_file_range(fd, written, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
#endif
        written += static_cast<off_t>(piece.size());
        return true;
    };
    std::error_code error;
    // A failed write counts even when the producer carried on regardless.
    if (!produce(write) || failure != 0)
        error = failure != 0 ? systemError(failure) : std::make_error_code(std::errc::operation_canceled);
    else if (::fsync(fd) != 0)
        error = systemError(errno);
    // close reports what a network or quota-bound file system only learns at the end.
    if (::close(fd) != 0 && !error) error = systemError(errno);
    if (!error && ::rename(tempPath.c_str(), name.c_str()) != 0) error = systemError(errno);
    if (error) {
        ::unlink(tempPath.c_str());
        return {error};
    }
    syncFolder(folder);
    return {};
}

} // namespace kx
