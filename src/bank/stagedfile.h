// A file written under a temporary name beside its target and renamed over it
// only when complete, so a failed or abandoned write never leaves a half file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace kx {

class StagedFile {
public:
    // Creates the temporary file exclusively (never through an existing name or link).
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile(); // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool write(std::string_view bytes);
    // Appends length bytes of in, from offset on, in bounded chunks (inside the
    // kernel where it can); false when in ends early or a write fails.
    bool copyFrom(std::FILE* in, int64_t offset, int64_t length);
    // Always copies through a user-space buffer, as on systems without a kernel copy.
    void useBufferedCopy() { buffered_ = true; }
    // Flushes, closes and renames over the target; false (and no target change) on failure.
    bool commit();

private:
    bool copyInKernel(std::FILE* in, int64_t& offset, int64_t& length);
    bool copyThroughBuffer(std::FILE* in, int64_t offset, int64_t length);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool buffered_ = false;
};

// Largest piece a copy moves at once.
inline constexpr size_t kCopyChunk = size_t{1} << 20;

} // namespace kx
