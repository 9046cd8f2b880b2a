/*
 * Copies a bank's media on one worker thread while other threads ask for entries, wait for them or
 * stop the work. The worker takes an index under mutex_, copies it with the lock released, then
 * records the outcome and wakes the waiters through changed_. Requests go into urgent_, which is
 * emptied before order_ is read further. An entry leaves waiting once and never returns to it, so
 * an index queued twice is copied once.
 */
#include "bank/backgroundextraction.h"

#include "bank/bankbytes.h"

#include <algorithm>

namespace kx {

BackgroundExtraction::BackgroundExtraction(std::unique_ptr<BankBytes> bank, MediaPlan plan,
                                           std::filesystem::path workFolder, std::span<const size_t> first,
                                           Order then)
    : bank_(std::move(bank)), plan_(std::move(plan)), workFolder_(std::move(workFolder)) {
    const size_t count = plan_.segments.size();
    entries_.assign(count, Entry::waiting);
    for (size_t i = 0; i < count; ++i)
        if (plan_.segments[i].empty()) entries_[i] = Entry::skipped;
    for (const size_t i : first)
        if (i < count) order_.push_back(i);
    // With no bank or nothing left to copy, no thread starts and waiters see the end at once.
    if (!bank_ ||
        std::all_of(entries_.begin(), entries_.end(), [](Entry e) { return e != Entry::waiting; })) {
        done_ = true;
        return;
    }
    // Started last: from here on the worker shares entries_ and order_, which were filled above
    // without the lock.
    thread_ = std::thread([this, then = std::move(then)] { run(then); });
}

BackgroundExtraction::~BackgroundExtraction() {
    stop();
}

void BackgroundExtraction::stop() {
    stopping_ = true;
    changed_.notify_all();
    // Joined before mutex_ is taken, because the worker needs that lock to finish. A second call
    // finds nothing to join.
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

// Runs on the worker without mutex_ held, since it takes the lock itself for the final swap. With
// five entries, {4, 2, 4, 9} gives 4, 2, then 0, 1 and 3 by their start in the bank.
void BackgroundExtraction::setOrder(const std::vector<size_t>& entries) {
    const size_t count = plan_.segments.size();
    std::vector<size_t> order;
    order.reserve(count);
    std::vector<bool> placed(count, false);
    for (const size_t i : entries) {
        if (i >= count || placed[i]) continue;
        placed[i] = true;
        order.push_back(i);
    }
    std::vector<size_t> rest;
    for (size_t i = 0; i < count; ++i)
        if (!placed[i]) rest.push_back(i);
    std::stable_sort(rest.begin(), rest.end(),
                     [&](size_t a, size_t b) { return plan_.segments[a].start < plan_.segments[b].start; });
    order.insert(order.end(), rest.begin(), rest.end());
    const std::lock_guard lock(mutex_);
    order_ = std::move(order);
    // Entries already copied may stand in the new order again; takeNext passes over them.
    next_ = 0;
}

// Queues are filtered only here, so an index whose entry was settled after it was queued is simply
// dropped.
std::optional<size_t> BackgroundExtraction::takeNext() {
    while (!urgent_.empty()) {
        const size_t index = urgent_.front();
        urgent_.pop_front();
        if (entries_[index] == Entry::waiting) return index;
    }
    while (next_ < order_.size()) {
        const size_t index = order_[next_++];
        if (entries_[index] == Entry::waiting) return index;
    }
    return std::nullopt;
}

void BackgroundExtraction::run(const Order& then) {
    MediaCopier copier(*bank_, plan_, workFolder_);
    bool ordered = false;
    for (;;) {
        std::optional<size_t> index;
        {
            const std::lock_guard lock(mutex_);
            if (!stopping_) index = takeNext();
            // An empty queue ends the thread only after the full order was set; the first time it
            // means that just the first entries are out.
            if (!index && (ordered || stopping_)) {
                done_ = true;
                changed_.notify_all();
                return;
            }
        }
        if (!index) {
            // The first entries are out: the order of the others is worked
            // out now, off the window's way (entries pages ask for meanwhile
            // are still taken first).
            setOrder(then ? then() : std::vector<size_t>());
            ordered = true;
            continue;
        }
        // Copied without the lock, so callers can still queue and query entries; stopping_ lets
        // the copy end midway.
        const MediaCopier::Outcome outcome = copier.copy(*index, &stopping_);
        const std::lock_guard lock(mutex_);
        // The entry stays waiting, and done_ is what releases those who wait for it.
        if (outcome == MediaCopier::Outcome::stopped) {
            done_ = true;
            changed_.notify_all();
            return;
        }
        entries_[*index] = outcome == MediaCopier::Outcome::copied    ? Entry::copied
                           : outcome == MediaCopier::Outcome::skipped ? Entry::skipped
                                                                      : Entry::failed;
        if (outcome == MediaCopier::Outcome::copied) ++copied_;
        changed_.notify_all();
    }
}

// Pushed to the front in reverse to keep the given order: {2, 5} ahead of a queued 7 gives 2, 5,
// 7.
void BackgroundExtraction::prefer(std::span<const size_t> entries) {
    const std::lock_guard lock(mutex_);
    // Asked for last, taken first; in the order given.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (*it < entries_.size() && entries_[*it] == Entry::waiting) urgent_.push_front(*it);
}

// An index outside the plan counts as settled, so nobody waits for an entry that cannot come.
bool BackgroundExtraction::settled(size_t index) const {
    return index >= entries_.size() || entries_[index] != Entry::waiting;
}

bool BackgroundExtraction::allSettled(std::span<const size_t> entries) const {
    return std::all_of(entries.begin(), entries.end(), [this](size_t i) { return settled(i); });
}

bool BackgroundExtraction::waitFor(std::span<const size_t> entries, std::chrono::milliseconds timeout) {
    // Must come before the lock below, as prefer takes the same mutex.
    prefer(entries);
    std::unique_lock lock(mutex_);
    // A stopped copy settles nothing more: waiting on would be for ever.
    changed_.wait_for(lock, timeout, [&] { return allSettled(entries) || done_; });
    // Checked again because a timeout or done_ can end the wait with entries still waiting.
    return allSettled(entries);
}

// Also true after a stop, when some entries may never have been copied.
bool BackgroundExtraction::waitUntilDone(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done_; });
}

BackgroundExtraction::Entry BackgroundExtraction::entry(size_t index) const {
    const std::lock_guard lock(mutex_);
    return index < entries_.size() ? entries_[index] : Entry::skipped;
}

// An index given twice counts twice, and one outside the plan counts as settled.
size_t BackgroundExtraction::settledAmong(std::span<const size_t> entries) const {
    const std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [this](size_t i) { return settled(i); }));
}

bool BackgroundExtraction::done() const {
    const std::lock_guard lock(mutex_);
    return done_;
}

// Skipped and failed entries are not included, so this can stay below the number settled.
int BackgroundExtraction::copied() const {
    const std::lock_guard lock(mutex_);
    return copied_;
}

} // namespace kx
