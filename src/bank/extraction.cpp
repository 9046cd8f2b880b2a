/*
 * Copies the media embedded in a bank into a work folder. Header entries become absolute byte
 * ranges, cut to the bank's real size, and planMedia either refuses the whole job or pairs each
 * range with a file name. MediaCopier then carries out the plan one entry at a time, remembering
 * what it has written so that a repeated range can be linked instead of copied. Ranges, files and
 * result entries share one index throughout, which must hold even for entries that yield no file.
 * The slice hook is the one setting shared by all copiers.
 */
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
#include <unordered_set>

namespace kx {

namespace {

// Both limits apply to absolute positions in the bank, after the text block's length has been
// added, and they match the smallest block and media file that writeBank produces.
inline constexpr int64_t kMinSegmentStart = 500;
inline constexpr int64_t kMinSegmentLength = 10;

bool isPlainExtensionChar(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-';
}

// The extension is the only part of a header name that reaches the file name, and only with
// letters, digits, "_" and "-". "a.tar.gz" gives ".gz", while "a." and "a.b c" give nothing.
std::string safeExtension(std::string_view name) {
    const size_t point = name.rfind('.');
    if (point == std::string_view::npos) return {};
    const std::string_view ext = name.substr(point + 1);
    if (ext.empty() || !std::all_of(ext.begin(), ext.end(), isPlainExtensionChar)) return {};
    return "." + std::string(ext);
}

// Offsets come from the header and may be huge; signed overflow is undefined, so the sum stops at
// the limits and the later range checks still work.
int64_t saturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

int randomBelow(int bound) {
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<int>(gen() % static_cast<unsigned>(bound));
}

// Names in the work folder before anything is copied (usually none: it was just emptied).
std::unordered_set<std::string> namesIn(const std::filesystem::path& folder) {
    std::unordered_set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// The copy name to use for entry c; leftovers of an earlier extraction
// (among present) are cleared out of the way first.
std::string freeCopyName(const std::filesystem::path& workFolder,
                         const std::unordered_set<std::string>& present, int c, std::string_view name) {
    // Tries the gentlest way first: the normal name if it is free, then deleting the leftover,
    // then renaming it, and at last another name for the new copy.
    std::string copy = copyName(c, name);
    if (!present.contains(copy)) return copy;
    const auto path = workFolder / copy;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // being in the way.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return copy;
    if (std::filesystem::remove(path, ec) && !ec) return copy;
    ec.clear();
    std::filesystem::rename(path, workFolder / (copy + std::to_string(randomBelow(9999))), ec);
    if (!ec) return copy;
    // Reached when the leftover can be neither removed nor renamed. The entry number at the end
    // keeps two such names in one plan apart even if the random parts agree.
    return "R" + std::to_string(randomBelow(9999)) + "kx" + std::to_string(c) + safeExtension(name);
}

} // namespace

// Copies are named by entry number, so equal or unusable media names cannot collide: entry 3,
// "photo.JPG", becomes "R3.JPG".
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
    // Each step runs only if the one before succeeded, so the commit comes after a full copy. With
    // a range of 1000 to 2000 in a bank of 1500 bytes, 500 bytes are copied.
    return out.isOpen() && bank.copyTo(out, start, std::min(end, bank.size()) - start) && out.commit();
}

} // namespace

bool copyBankSegment(const std::filesystem::path& bankPath, const std::filesystem::path& target,
                     int64_t start, int64_t end) {
    // Tested here as well so that a hopeless range is turned down without opening the bank.
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return false;
    PlainBankBytes bank(bankPath);
    return bank.isOpen() && copySegment(bank, target, start, end);
}

namespace {

using Segment = MediaSegment;

bool sameSegment(const Segment& a, const Segment& b) {
    return a.start == b.start && a.end == b.end;
}

// With a text length of 600, an entry 0 to 100 becomes 600 to 700; if the bank has only 650 bytes,
// the range ends at 650 and is marked as cut short.
Segment segmentOf(const EmbeddedFile& file, int64_t textLength, int64_t bankSize) {
    const int64_t start = saturatingAdd(textLength, file.start);
    const int64_t end = saturatingAdd(textLength, file.end);
    if (start < kMinSegmentStart || end < start || end - start < kMinSegmentLength) return {};
    Segment segment{start, std::min(end, bankSize), end > bankSize};
    // A range wholly beyond the bank's end is emptied but keeps its mark, so planMedia still lists
    // the file as missing.
    if (segment.empty()) segment = {0, 0, true};
    return segment;
}

// Counts each distinct range once, because MediaCopier tries to link repeats. 600-700 listed twice
// plus 700-900 makes 300 bytes without overlap, since ranges may touch; 650-900 in place of the
// last would overlap.
ExtractionPlan planSegments(const std::vector<Segment>& segments) {
    std::vector<Segment> distinct;
    for (const Segment& segment : segments)
        if (!segment.empty()) distinct.push_back({segment.start, segment.end, false});
    std::sort(distinct.begin(), distinct.end(), [](const Segment& a, const Segment& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    distinct.erase(std::unique(distinct.begin(), distinct.end(), sameSegment), distinct.end());
    ExtractionPlan plan;
    for (size_t i = 0; i < distinct.size(); ++i) {
        // Checking neighbours is enough: in start order, a range that overlaps any later one also
        // overlaps the next.
        if (i > 0 && distinct[i].start < distinct[i - 1].end) plan.overlapping = true;
        plan.bytes += distinct[i].end - distinct[i].start;
    }
    return plan;
}

// The result keeps the header's order and includes empty ranges, so segment i belongs to file i;
// planMedia depends on this.
std::vector<Segment> segmentsOf(const std::vector<EmbeddedFile>& files, int64_t textLength,
                                int64_t bankSize) {
    std::vector<Segment> segments;
    for (size_t i = 0; i < files.size() && i < size_t(kMaxMediaEntries); ++i)
        segments.push_back(segmentOf(files[i], textLength, bankSize));
    return segments;
}

SliceHook& sliceHook() {
    static SliceHook hook;
    return hook;
}

} // namespace

ExtractionPlan planExtraction(std::string_view header, int64_t textLength, int64_t bankSize) {
    return planSegments(segmentsOf(parseFileHeader(header), textLength, bankSize));
}

// Both refusals come before freeCopyName is called, because that may delete or rename files in the
// work folder. A refused plan has no segments.
MediaPlan planMedia(std::string_view header, int64_t textLength, int64_t bankSize,
                    const std::filesystem::path& workFolder) {
    MediaPlan plan;
    const auto files = parseFileHeader(header);
    std::vector<Segment> segments = segmentsOf(files, textLength, bankSize);
    const ExtractionPlan bytes = planSegments(segments);
    if (bytes.overlapping) {
        plan.result.overlapping = true;
        return plan;
    }
    std::error_code ec;
    const auto space = std::filesystem::space(workFolder, ec);
    // If the free space cannot be found out, the plan goes ahead without this check.
    if (!ec && space.available < static_cast<uintmax_t>(bytes.bytes)) {
        plan.result.spaceNeeded = bytes.bytes;
        return plan;
    }
    const std::unordered_set<std::string> present = namesIn(workFolder);
    for (size_t i = 0; i < segments.size(); ++i) {
        const EmbeddedFile& file = files[i];
        // The number of entries so far equals i, because every segment gets a media entry and a
        // name, even one with nothing to copy.
        const int c = static_cast<int>(plan.result.media.size());
        plan.result.media.push_back({file.name, freeCopyName(workFolder, present, c, file.name)});
        if (segments[i].cutShort) plan.result.missing.push_back(file.name);
    }
    plan.segments = std::move(segments);
    return plan;
}

MediaCopier::MediaCopier(BankBytes& bank, const MediaPlan& plan, std::filesystem::path workFolder)
    : bank_(bank), plan_(plan), workFolder_(std::move(workFolder)) {}

// With a stop flag the bytes go in slices and the copy can be broken off; without one the range is
// copied in a single call.
MediaCopier::Outcome MediaCopier::copy(size_t entry, const std::atomic<bool>* stopping) {
    if (entry >= plan_.segments.size() || entry >= plan_.result.media.size()) return Outcome::skipped;
    const Segment& segment = plan_.segments[entry];
    if (segment.empty()) return Outcome::skipped;
    const std::filesystem::path target = workFolder_ / plan_.result.media[entry].file;
    const auto same = std::find_if(written_.begin(), written_.end(),
                                   [&](const auto& w) { return sameSegment(w.first, segment); });
    bool copied = false;
    if (same != written_.end()) {
        std::error_code linkError;
        // The repeat shares the first copy's data on disk. If linking fails, as on a file system
        // without hard links, the bytes are copied below instead.
        std::filesystem::create_hard_link(same->second, target, linkError);
        copied = !linkError;
    }
    if (!copied) {
        copied = stopping ? copyInSlices(target, segment, *stopping)
                          : copySegment(bank_, target, segment.start, segment.end);
    }
    // Once the stop flag is set, an unsuccessful copy counts as stopped, whatever the cause.
    if (!copied) return stopping && stopping->load() ? Outcome::stopped : Outcome::failed;
    // made_ takes every file, linked or copied, so that a caller can remove them all; written_
    // takes only the first file of each range, as the source for later links.
    made_.push_back(target);
    if (same == written_.end()) written_.emplace_back(segment, target);
    return Outcome::copied;
}

bool MediaCopier::copyInSlices(const std::filesystem::path& target, const Segment& segment,
                               const std::atomic<bool>& stopping) {
    if (segment.start >= bank_.size()) return false;
    const int64_t end = std::min(segment.end, bank_.size());
    // Made once the first slice is read; an unfinished copy goes with it, so
    // nothing half written is left.
    std::unique_ptr<StagedFile> out;
    for (int64_t at = segment.start; at < end;) {
        const int64_t slice = std::min(kSliceBytes, end - at);
        // The hook runs before the flag is read, so a stop requested while it is running takes
        // effect before this slice is copied.
        callSliceHook(slice, stopping);
        if (stopping.load()) return false;
        if (!out) out = std::make_unique<StagedFile>(target);
        if (!out->isOpen() || !bank_.copyTo(*out, at, slice)) return false;
        at += slice;
    }
    return out && out->commit();
}

void setSliceHook(SliceHook hook) {
    sliceHook() = std::move(hook);
}

// An empty hook is skipped, so setting one turns the calls off again.
void callSliceHook(int64_t bytes, const std::atomic<bool>& stopping) {
    if (const SliceHook& hook = sliceHook()) hook(bytes, stopping);
}

ExtractionResult extractEmbeddedFiles(const std::filesystem::path& bankPath, int64_t textLength,
                                      std::string_view header, const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress) {
    PlainBankBytes bank(bankPath);
    return extractEmbeddedFiles(bank, textLength, header, workFolder, progress);
}

// Results stay in header order although the copying does not. A failed entry does not end the
// loop; it only leaves copied lower than the number of media.
ExtractionResult extractEmbeddedFiles(BankBytes& bank, int64_t textLength, std::string_view header,
                                      const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress) {
    const MediaPlan plan = planMedia(header, textLength, bank.size(), workFolder);
    if (plan.refused()) return plan.result;
    ExtractionResult result = plan.result;
    const auto total = static_cast<int>(plan.segments.size());
    // Copied in the order the bytes lie, so a bank read as a stream (a sealed
    // one) is read once from start to end whatever order its header lists.
    std::vector<size_t> order(plan.segments.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Entries with the same start keep their header order, so the earliest of several identical
    // ranges is the one copied and the later ones link to it.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return plan.segments[a].start < plan.segments[b].start; });

    MediaCopier copier(bank, plan, workFolder);
    int done = 0;
    for (const size_t i : order) {
        const MediaCopier::Outcome outcome = copier.copy(i);
        // Checked after each entry whatever its outcome, since a copy may have been completed
        // before the damage showed.
        if (!bank.intact()) {
            // Bytes that fail their check are never half used: what came
            // before them goes too, and whatever this entry left.
            std::error_code ec;
            // Removed separately because a copy that failed is not in made().
            std::filesystem::remove(workFolder / plan.result.media[i].file, ec);
            for (const auto& path : copier.made())
                std::filesystem::remove(path, ec);
            // A fresh result is returned, as the planned names would point to files that have just
            // been deleted.
            ExtractionResult refused;
            refused.damaged = true;
            return refused;
        }
        if (outcome == MediaCopier::Outcome::copied) ++result.copied;
        // Skipped and failed entries count as well, so an undamaged run ends with done equal to
        // total.
        if (progress) progress(++done, total);
    }
    return result;
}

} // namespace kx
