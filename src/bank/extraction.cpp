#include "bank/extraction.h"

#include "bank/fileheader.h"
#include "bank/stagedfile.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <system_error>

namespace kx {

namespace {

inline constexpr int64_t kMinSegmentStart = 500;
inline constexpr int64_t kMinSegmentLength = 10;

bool isPlainExtensionChar(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-';
}

std::string safeExtension(std::string_view name) {
    const size_t point = name.rfind('.');
    if (point == std::string_view::npos) return {};
    const std::string_view ext = name.substr(point + 1);
    if (ext.empty() || !std::all_of(ext.begin(), ext.end(), isPlainExtensionChar)) return {};
    return "." + std::string(ext);
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

int randomBelow(int bound) {
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<int>(gen() % static_cast<unsigned>(bound));
}

// The copy name to use for entry c; leftovers of an earlier extraction are
// cleared out of the way first.
std::string freeCopyName(const std::filesystem::path& workFolder, int c, std::string_view name) {
    std::string copy = copyName(c, name);
    const auto path = workFolder / copy;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return copy;
    if (std::filesystem::remove(path, ec) && !ec) return copy;
    ec.clear();
    std::filesystem::rename(path, workFolder / (copy + std::to_string(randomBelow(9999))), ec);
    if (!ec) return copy;
    return "R" + std::to_string(randomBelow(9999)) + "kx" + std::to_string(c) + safeExtension(name);
}

} // namespace

std::string copyName(int c, std::string_view name) {
    return "R" + std::to_string(c) + safeExtension(name);
}

namespace {

struct OpenBank {
    std::unique_ptr<std::FILE, FileCloser> file;
    int64_t size = 0;
};

OpenBank openBank(const std::filesystem::path& bankPath) {
    OpenBank bank;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(bankPath, ec)) return bank;
    const auto size = std::filesystem::file_size(bankPath, ec);
    if (ec) return bank;
    bank.file.reset(std::fopen(bankPath.c_str(), "rb"));
    bank.size = static_cast<int64_t>(std::min<uintmax_t>(size, std::numeric_limits<int64_t>::max()));
    return bank;
}

bool copySegment(const OpenBank& bank, const std::filesystem::path& target, int64_t start, int64_t end) {
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return false;
    // A bank that ends early gives a shorter copy; one that ends before the
    // segment starts gives none rather than an empty file.
    if (!bank.file || start >= bank.size) return false;
    StagedFile out(target);
    return out.isOpen() && out.copyFrom(bank.file.get(), start, std::min(end, bank.size) - start) &&
           out.commit();
}

} // namespace

bool copyBankSegment(const std::filesystem::path& bankPath, const std::filesystem::path& target,
                     int64_t start, int64_t end) {
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return false;
    return copySegment(openBank(bankPath), target, start, end);
}

ExtractionResult extractEmbeddedFiles(const std::filesystem::path& bankPath, int64_t textLength,
                                      std::string_view header, const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress) {
    ExtractionResult result;
    const auto files = parseFileHeader(header);
    const auto total = static_cast<int>(std::min<size_t>(files.size(), kMaxMediaEntries));
    const OpenBank bank = openBank(bankPath);
    for (const auto& file : files) {
        if (static_cast<int>(result.media.size()) >= kMaxMediaEntries) break;
        const int c = static_cast<int>(result.media.size());
        const std::string copy = freeCopyName(workFolder, c, file.name);
        result.media.push_back({file.name, copy});
        if (copySegment(bank, workFolder / copy, saturatingAdd(textLength, file.start),
                        saturatingAdd(textLength, file.end)))
            ++result.copied;
        if (progress) progress(c + 1, total);
    }
    return result;
}

} // namespace kx
