/*
 * Builds a file under a temporary name and moves it into place by renaming. The constructor opens
 * it, writes and copies append to it, and commit must come last; the destructor clears up whatever
 * was not committed. A set temp_ means there is a file to remove, and failed_ stays set once a
 * write fails, which blocks later writes and the commit.
 */
#include "bank/stagedfile.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace kx {

namespace {

// The same folder as the target keeps the rename within one directory. "song.mp3" with salt 42
// becomes ".song.mp3.part42"; the cut at 64 bounds the length of the name.
std::filesystem::path tempNameFor(const std::filesystem::path& target, unsigned salt) {
    auto name = target.filename().string();
    name = "." + name.substr(0, 64) + ".part" + std::to_string(salt);
    return target.parent_path() / name;
}

} // namespace

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {
    thread_local std::mt19937 gen{std::random_device{}()};
    for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
        temp_ = tempNameFor(target_, gen() % 1000000000u);
        // "x": fail rather than open anything that already exists at that name.
        file_ = std::fopen(temp_.c_str(), "wbx");
    }
    // The last name tried may belong to someone else's file, so the destructor must not see it.
    if (!file_) temp_.clear();
}

StagedFile::~StagedFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

bool StagedFile::write(std::string_view bytes) {
    if (!file_ || failed_) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return !failed_;
}

// A source that ends early gives false without setting failed_, so callers must check this result
// before they commit.
bool StagedFile::copyFrom(std::FILE* in, int64_t offset, int64_t length) {
    if (!file_ || failed_ || offset < 0) return false;
    if (length <= 0) return true;
    if (!buffered_ && !copyInKernel(in, offset, length)) return false;
    return length == 0 || copyThroughBuffer(in, offset, length);
}

// Moves what it can with copy_file_range and leaves the rest (offset and
// length updated) to the buffered copy, for file systems that refuse it.
bool StagedFile::copyInKernel(std::FILE* in, int64_t& offset, int64_t& length) {
#if defined(__linux__)
    // The kernel copy writes at the descriptor's position; bytes still held by stdio would
    // otherwise land after it.
    if (std::fflush(file_) != 0) return !(failed_ = true);
    loff_t from = offset;
    while (length > 0) {
        const auto piece = static_cast<size_t>(std::min<int64_t>(length, int64_t{1} << 30));
        const ssize_t moved = ::copy_file_range(fileno(in), &from, fileno(file_), nullptr, piece, 0);
        if (moved > 0) {
            length -= moved;
            continue;
        }
        if (moved == 0) return false; // the source ended early
        if (errno == EINTR) continue;
        // These codes mean the kernel copy is not possible here, so the buffered copy takes over;
        // other errors fail the file for good.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
            return !(failed_ = true);
        break;
    }
    // If 300 of 1000 bytes from offset 500 were moved, the buffered copy is left with offset 800
    // and length 700.
    offset = from;
    // Later stdio writes must continue where the kernel copy ended.
    if (std::fseek(file_, 0, SEEK_END) != 0) return !(failed_ = true);
#endif
    return true;
}

bool StagedFile::copyThroughBuffer(std::FILE* in, int64_t offset, int64_t length) {
    if (std::fseek(in, 0, SEEK_SET) != 0) return false;
    // fseek takes a long, 32 bits on some platforms; stepping keeps it portable.
    for (int64_t skipped = 0; skipped < offset;) {
        const long step = static_cast<long>(std::min<int64_t>(offset - skipped, int64_t{1} << 30));
        if (std::fseek(in, step, SEEK_CUR) != 0) return false;
        skipped += step;
    }
    const auto size = static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(kCopyChunk)));
    const std::unique_ptr<char[]> buffer(new char[size]);
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(size)));
        const size_t got = std::fread(buffer.get(), 1, want, in);
        if (got > 0 && !write(std::string_view(buffer.get(), got))) return false;
        // A short read means the end of the source or a read error; the bytes that did arrive are
        // already written.
        if (got < want) return false;
        length -= static_cast<int64_t>(got);
    }
    return !failed_;
}

bool StagedFile::commit() {
    if (!file_ || failed_) return false;
    const bool flushed = std::fflush(file_) == 0;
    // Closed even when the flush failed, so the handle is released either way; a late write error
    // can also show up here.
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing twice. temp_ stays set until the rename succeeds, so a
    // failed commit still gets its temporary file removed.
    file_ = nullptr;
    if (!flushed || !closed) return false;
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) return false;
    temp_.clear();
    return true;
}

} // namespace kx
