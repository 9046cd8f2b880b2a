// Unpacking a bank's media on a thread of its own while the candidate already
// sees the first page: the entries are copied in the order the pages need
// them, and an entry a page asks for is taken next. Stopping (another bank,
// the window closing) ends the copy between slices and leaves no half file.
#pragma once

#include "bank/extraction.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace kx {

class BackgroundExtraction {
public:
    enum class Entry { waiting, copied, skipped, failed };

    // The order of the entries after the first ones; worked out on the
    // copying thread once the first are out, so it must use only what it holds.
    using Order = std::function<std::vector<size_t>()>;

    // Copies plan's entries (a plan not refused) from bank into workFolder:
    // first's, in that order, then then's, then the rest in the order their
    // bytes lie. The bank is read on the copying thread only.
    BackgroundExtraction(std::unique_ptr<BankBytes> bank, MediaPlan plan, std::filesystem::path workFolder,
                         std::span<const size_t> first, Order then = {});
    // Stops and waits for the copying thread.
    ~BackgroundExtraction();
    BackgroundExtraction(const BackgroundExtraction&) = delete;
    BackgroundExtraction& operator=(const BackgroundExtraction&) = delete;

    // The copy in hand is given up (its staged file removed) and the thread ends;
    // entries not yet copied stay waiting for good.
    void stop();

    // Entries to take next, in this order, before the rest; without waiting.
    void prefer(std::span<const size_t> entries);
    // Prefers entries, then waits up to timeout for each of them to be settled
    // (copied, skipped or failed); true when they all are.
    bool waitFor(std::span<const size_t> entries, std::chrono::milliseconds timeout);
    // Waits up to timeout for every entry; true when the copy has ended.
    bool waitUntilDone(std::chrono::milliseconds timeout) const;

    Entry entry(size_t index) const;
    // How many of entries are settled.
    size_t settledAmong(std::span<const size_t> entries) const;
    // Every entry settled (or the copy stopped).
    bool done() const;
    // Entries copied so far.
    int copied() const;

private:
    void run(const Order& then);
    // The next entry to copy, if any: those pages asked for, then the planned order.
    std::optional<size_t> takeNext(); // under mutex_
    // The planned order from here on: entries, then the rest where their bytes lie.
    void setOrder(const std::vector<size_t>& entries);
    bool settled(size_t index) const; // under mutex_
    bool allSettled(std::span<const size_t> entries) const;

    std::unique_ptr<BankBytes> bank_;
    const MediaPlan plan_;
    std::filesystem::path workFolder_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Entry> entries_;
    std::deque<size_t> urgent_; // asked for by pages, taken before next_
    std::vector<size_t> order_; // the planned order
    size_t next_ = 0;           // position in order_
    int copied_ = 0;
    bool done_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kx
