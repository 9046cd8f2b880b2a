#include "bank/stagedfile.h"

#include <random>
#include <string>
#include <system_error>

namespace kx {

namespace {

std::filesystem::path tempNameFor(const std::filesystem::path& target, unsigned salt) {
    auto name = target.filename().string();
    name = "." + name.substr(0, 64) + ".part" + std::to_string(salt);
    return target.parent_path() / name;
}

} // namespace

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device device;
    std::mt19937 gen(device());
    for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
        temp_ = tempNameFor(target_, gen() % 1000000000u);
        // "x": fail rather than open anything that already exists at that name.
        file_ = std::fopen(temp_.c_str(), "wbx");
    }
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

bool StagedFile::copyFrom(std::FILE* in, int64_t length, char* buffer, size_t bufferSize) {
    while (length > 0 && !failed_) {
        const size_t want =
            length < static_cast<int64_t>(bufferSize) ? static_cast<size_t>(length) : bufferSize;
        const size_t got = std::fread(buffer, 1, want, in);
        if (got > 0 && !write(std::string_view(buffer, got))) return false;
        if (got < want) return false;
        length -= static_cast<int64_t>(got);
    }
    return !failed_;
}

bool StagedFile::commit() {
    if (!file_ || failed_) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) return false;
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) return false;
    temp_.clear();
    return true;
}

} // namespace kx
