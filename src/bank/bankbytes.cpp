#include "bank/bankbytes.h"

#include "bank/stagedfile.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace kx {

PlainBankBytes::PlainBankBytes(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return;
    file_ = std::fopen(path.c_str(), "rb");
    // A bank that cannot be opened holds nothing: every entry reads as cut short.
    if (file_) size_ = static_cast<int64_t>(std::min<uintmax_t>(size, std::numeric_limits<int64_t>::max()));
}

PlainBankBytes::~PlainBankBytes() {
    if (file_) std::fclose(file_);
}

std::optional<std::string> PlainBankBytes::head(int64_t length) {
    if (!file_) return std::nullopt;
    // Clamped to the file so a hostile length never sizes the buffer.
    const int64_t wanted = std::clamp<int64_t>(length, 0, size_);
    std::string bytes(static_cast<size_t>(wanted), '\0');
    if (std::fseek(file_, 0, SEEK_SET) != 0) return std::nullopt;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (std::ferror(file_)) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

bool PlainBankBytes::copyTo(StagedFile& out, int64_t offset, int64_t length) {
    return file_ && out.copyFrom(file_, offset, length);
}

} // namespace kx
