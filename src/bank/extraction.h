// Copying a bank's embedded media into the work folder. Bank contents are
// outside input: names and offsets never steer a write out of the work folder
// or a read outside the bank.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class BankBytes;

inline constexpr int kMaxMediaEntries = 2000;

// "R" + c + the extension of name (point included). The extension is kept only
// when what follows name's last point is a plain run of [A-Za-z0-9_-], so the
// result never holds a separator or "..".
std::string copyName(int c, std::string_view name);

// Copies bytes [start, end) of the bank to target, streamed in bounded chunks
// through a temporary file. Does nothing (false) when start < 500 or the length
// is below 10. A bank shorter than end gives a shorter copy, one shorter than
// start none. False when nothing was copied; no half file is ever left.
bool copyBankSegment(const std::filesystem::path& bankPath, const std::filesystem::path& target,
                     int64_t start, int64_t end);

struct MediaEntry {
    std::string name; // as written in the question files
    std::string file; // name of the copy inside the work folder
};

struct ExtractionResult {
    std::vector<MediaEntry> media; // in header order, at most 2000
    int copied = 0;                // entries whose bytes were written
    // Names of entries whose bytes the bank does not hold (whole or in part):
    // a bank cut short.
    std::vector<std::string> missing;
    // Nothing was written: distinct segments overlap (a damaged or hostile header) ...
    bool overlapping = false;
    // ... or the work folder has less free space than this many bytes need.
    int64_t spaceNeeded = 0;
    // The bank's bytes failed their check part way (a sealed bank altered since
    // it was opened): everything written was removed again and media is empty.
    bool damaged = false;
};

// What the header's entries would write: segments clamped to the bank's size,
// the same segment counted once. Overlapping distinct segments make a header
// damaged: every byte of a sound bank is written at most once.
struct ExtractionPlan {
    bool overlapping = false;
    int64_t bytes = 0;
};
ExtractionPlan planExtraction(std::string_view header, int64_t textLength, int64_t bankSize);

// An entry's bytes within the bank: [start, end) clamped to its size; empty
// when the entry is skipped or lies wholly past the end.
struct MediaSegment {
    int64_t start = 0;
    int64_t end = 0;
    bool cutShort = false; // the entry asks for bytes past the bank's end
    bool empty() const { return end <= start; }
};

// Everything decided before a byte is written: each entry's segment and copy
// name, the entries cut short, and whether the bank may be unpacked at all.
struct MediaPlan {
    // media and missing; or overlapping or spaceNeeded with nothing else.
    ExtractionResult result;
    std::vector<MediaSegment> segments; // one per entry of result.media
    bool refused() const { return result.overlapping || result.spaceNeeded > 0; }
};
// Leftovers of an earlier extraction under the copy names are cleared out of the way.
MediaPlan planMedia(std::string_view header, int64_t textLength, int64_t bankSize,
                    const std::filesystem::path& workFolder);

// Writes a plan's entries one at a time, in any order; an entry naming a
// segment already written is linked to that copy.
class MediaCopier {
public:
    MediaCopier(BankBytes& bank, const MediaPlan& plan, std::filesystem::path workFolder);
    enum class Outcome { copied, skipped, failed, stopped };
    // Without stopping, the entry is copied in one go; with it, in slices of
    // kSliceBytes, giving up (nothing left behind) once it is set.
    Outcome copy(size_t entry, const std::atomic<bool>* stopping = nullptr);
    // Every file this copier wrote, in the order written.
    const std::vector<std::filesystem::path>& made() const { return made_; }

    static constexpr int64_t kSliceBytes = int64_t{1} << 20;

private:
    bool copyInSlices(const std::filesystem::path& target, const MediaSegment& segment,
                      const std::atomic<bool>& stopping);

    BankBytes& bank_;
    const MediaPlan& plan_;
    std::filesystem::path workFolder_;
    std::vector<std::pair<MediaSegment, std::filesystem::path>> written_;
    std::vector<std::filesystem::path> made_;
};

// For tests and benchmarks: called on the copying thread before each slice a
// background copy reads (bytes long), with the flag that asks it to stop; a
// hook may sleep (a slow disc) or hold the copy until released or stopped.
// Set it while no background copy runs.
using SliceHook = std::function<void(int64_t bytes, const std::atomic<bool>& stopping)>;
void setSliceHook(SliceHook hook);
void callSliceHook(int64_t bytes, const std::atomic<bool>& stopping);

// The media a bank may bring: entries beyond these are not used.
inline constexpr size_t kMediaSlots = 2000;

// Called after each entry with (entries done, entries in all).
using ExtractionProgress = std::function<void(int done, int total)>;

// Copies every embedded file of header into workFolder, which the caller has
// emptied; entries naming the very same segment share one copy (hard links). A skipped entry keeps its pair,
// so pages naming it simply find no file. A leftover file of the copy's name is deleted, else moved aside,
// else the copy takes a randomised name.
ExtractionResult extractEmbeddedFiles(const std::filesystem::path& bankPath, int64_t textLength,
                                      std::string_view header, const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress = {});
// The same from any source of bank bytes (an unsealed file, a sealed bank).
ExtractionResult extractEmbeddedFiles(BankBytes& bank, int64_t textLength, std::string_view header,
                                      const std::filesystem::path& workFolder,
                                      const ExtractionProgress& progress = {});

} // namespace kx
