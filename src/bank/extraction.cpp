#include "bank/extraction.h"

#include "bank/bankbytes.h"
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

bool copySegment(BankBytes& bank, const std::filesystem::path& target, int64_t start, int64_t end) {
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return false;
    // A bank that ends early gives a shorter copy; one that ends before the
    // segment starts gives none rather than an empty file.
    if (start >= bank.size()) return false;
    StagedFile out(target);
    return out.isOpen() && bank.copyTo(out, start, std::min(end, bank.size()) - start) && out.commit();
}

} // namespace

bool copyBankSegment(const std::filesystem::path& bankPath, const std::filesystem::path& target,
                     int64_t start, int64_t end) {
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return false;
    PlainBankBytes bank(bankPath);
    return bank.isOpen() && copySegment(bank, target, start, end);
}

namespace {

// An entry's bytes within the bank: [start, end) clamped to its size; empty
// when the entry is skipped or lies wholly past the end.
struct Segment {
    int64_t start = 0;
    int64_t end = 0;
    bool cutShort = false; // the entry asks for bytes past the bank's end
    bool empty() const { return end <= start; }
    bool operator<(const Segment& other) const {
        return start != other.start ? start < other.start : end < other.end;
    }
};

Segment segmentOf(const EmbeddedFile& file, int64_t textLength, int64_t bankSize) {
    const int64_t start = saturatingAdd(textLength, file.start);
    const int64_t end = saturatingAdd(textLength, file.end);
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return {};
    Segment segment{start, std::min(end, bankSize), end > bankSize};
    if (segment.empty()) segment = {0, 0, true};
    return segment;
}

ExtractionPlan planSegments(const std::vector<Segment>& segments) {
    std::vector<Segment> distinct;
    for (const Segment& segment : segments)
        if (!segment.empty()) distinct.push_back({segment.start, segment.end, false});
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(
        std::unique(distinct.begin(), distinct.end(),
                    [](const Segment& a, const Segment& b) { return a.start == b.start && a.end == b.end; }),
        distinct.end());
    ExtractionPlan plan;
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (i > 0 && distinct[i].start < distinct[i - 1].end) plan.overlapping = true;
        plan.bytes += distinct[i].end - distinct[i].start;
    }
    return plan;
}

std::vector<Segment> segmentsOf(const std::vector<EmbeddedFile>& files, int64_t textLength,
                                int64_t bankSize) {
    std::vector<Segment> segments;
    for (size_t i = 0; i < files.size() && i < size_t(kMaxMediaEntries); ++i)
        segments.push_back(segmentOf(files[i], textLength, bankSize));
    return segments;
}

} // namespace

ExtractionPlan planExtraction(std::string_view header, int64_t textLength, int64_t bankSize) {
    return planSegments(segmentsOf(parseFileHeader(header), textLength, bankSize));
}

ExtractionResult extractEmbeddedFiles(const std::filesystem::path& bankPath, int64_t textLength,
                                      std::string_view header, const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress) {
    PlainBankBytes bank(bankPath);
    return extractEmbeddedFiles(bank, textLength, header, workFolder, progress);
}

ExtractionResult extractEmbeddedFiles(BankBytes& bank, int64_t textLength, std::string_view header,
                                      const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress) {
    ExtractionResult result;
    const auto files = parseFileHeader(header);
    const auto total = static_cast<int>(std::min<size_t>(files.size(), kMaxMediaEntries));
    const std::vector<Segment> segments = segmentsOf(files, textLength, bank.size());
    const ExtractionPlan plan = planSegments(segments);
    if (plan.overlapping) {
        result.overlapping = true;
        return result;
    }
    std::error_code ec;
    const auto space = std::filesystem::space(workFolder, ec);
    if (!ec && space.available < static_cast<uintmax_t>(plan.bytes)) {
        result.spaceNeeded = plan.bytes;
        return result;
    }

    for (size_t i = 0; i < segments.size(); ++i) {
        const EmbeddedFile& file = files[i];
        const int c = static_cast<int>(result.media.size());
        result.media.push_back({file.name, freeCopyName(workFolder, c, file.name)});
        if (segments[i].cutShort) result.missing.push_back(file.name);
    }
    // Copied in the order the bytes lie, so a bank read as a stream (a sealed
    // one) is read once from start to end whatever order its header lists.
    std::vector<size_t> order(segments.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return segments[a].start < segments[b].start; });

    // The first copy of each segment; later entries naming it are linked to it.
    std::vector<std::pair<Segment, std::filesystem::path>> written;
    std::vector<std::filesystem::path> made;
    int done = 0;
    for (const size_t i : order) {
        const Segment& segment = segments[i];
        const std::filesystem::path target = workFolder / result.media[i].file;
        if (!segment.empty()) {
            const auto same = std::find_if(written.begin(), written.end(), [&](const auto& w) {
                return w.first.start == segment.start && w.first.end == segment.end;
            });
            bool copied = false;
            if (same != written.end()) {
                std::error_code linkError;
                std::filesystem::create_hard_link(same->second, target, linkError);
                copied = !linkError;
            }
            if (!copied) copied = copySegment(bank, target, segment.start, segment.end);
            if (!bank.intact()) {
                // Bytes that fail their check are never half used: what came
                // before them goes too.
                made.push_back(target);
                for (const auto& path : made)
                    std::filesystem::remove(path, ec);
                ExtractionResult refused;
                refused.damaged = true;
                return refused;
            }
            if (copied) {
                ++result.copied;
                made.push_back(target);
                if (same == written.end()) written.emplace_back(segment, target);
            }
        }
        if (progress) progress(++done, total);
    }
    return result;
}

} // namespace kx
