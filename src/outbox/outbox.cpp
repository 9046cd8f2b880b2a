/*
 * Keeps entries as files, decides from an HTTP status what becomes of each, and spaces out
 * repeated tries. drainOutbox() joins these: it takes a snapshot from pending(), posts the due
 * entries without holding the outbox's lock, and applies each answer. Since put() may replace an
 * entry during a post, removeSent() and keepAside() first compare the file with what was sent. The
 * private helpers take no lock themselves; their callers hold the mutex, which is not recursive.
 * Retry times live only in memory, so after a restart every entry is due at once.
 */
#include "outbox/outbox.h"

#include "kxutils/folderentries.h"
#include "kxutils/kxfile.h"
#include "kxutils/privatefolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kx {

namespace {

constexpr std::string_view kEntryExtension = ".json";
constexpr std::string_view kReasonExtension = ".reason";
// An attempt of 500 questions is a few hundred kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kLargestEntry = std::uintmax_t{64} << 20;

} // namespace

SendOutcome outcomeOfStatus(int httpStatus) {
    if ((httpStatus >= 200 && httpStatus < 300) || httpStatus == 409) return SendOutcome::Stored;
    if (httpStatus == 400 || httpStatus == 401 || httpStatus == 403) return SendOutcome::Refused;
    // Unfollowed redirects, 404, 429, server errors and the 0 of a missing answer all end here.
    return SendOutcome::Retry;
}

// Dashes stand at positions 8, 13, 18 and 23, lower-case hex digits elsewhere. An id therefore
// holds no slash or dot that could lead a file name out of the folder.
bool Outbox::isEntryId(std::string_view id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

Outbox::Outbox(std::filesystem::path folder) {
    // An empty path is what usable() takes as failure.
    folder_ = privateFolder(folder, problem_);
    if (!folder_.empty()) {
        std::string ignored;
        // Trouble with this subfolder is not reported, since storing and sending work without it;
        // only keepAside() needs it.
        privateFolder(folder_ / "refused", ignored);
    }
}

std::filesystem::path Outbox::fileOf(const std::string& id) const {
    return folder_ / (id + std::string(kEntryExtension));
}

std::optional<std::string> Outbox::readEntry(const std::filesystem::path& file) const {
    std::error_code error;
    // Only plain files: a link planted in the folder is not followed.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return std::nullopt;
    // The size is checked before reading, so an oversized file is never loaded.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kLargestEntry) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool Outbox::put(const OutboxEntry& entry) {
    if (!usable() || !isEntryId(entry.id)) return false;
    std::lock_guard lock(mutex_);
    return writeFileAtomically(entry.statements, fileOf(entry.id));
}

std::vector<OutboxEntry> Outbox::pending() const {
    std::vector<OutboxEntry> entries;
    if (!usable()) return entries;
    std::lock_guard lock(mutex_);
    for (const FolderEntry& item : folderEntries(folder_)) {
        const std::string name = item.path.filename().string();
        // An entry's name has 41 characters, 36 for the id and five for ".json"; the subfolder and
        // other files drop out here.
        if (name.size() != 36 + kEntryExtension.size() || !name.ends_with(kEntryExtension)) continue;
        const std::string id = name.substr(0, 36);
        if (!isEntryId(id)) continue;
        // An entry that cannot be read is left out but stays on disk for a later round.
        if (auto bytes = readEntry(item.path)) entries.push_back({id, std::move(*bytes)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const OutboxEntry& a, const OutboxEntry& b) { return a.id < b.id; });
    return entries;
}

size_t Outbox::pendingCount() const {
    // Reads every waiting file, so it costs as much as pending() and counts just what that
    // returns.
    return pending().size();
}

bool Outbox::removeSent(const OutboxEntry& sent) {
    if (!usable() || !isEntryId(sent.id)) return false;
    std::lock_guard lock(mutex_);
    const auto file = fileOf(sent.id);
    const auto now = readEntry(file);
    // A file that is gone or unreadable counts as changed, just like one with newer statements.
    if (!now || *now != sent.statements) return false;
    std::error_code error;
    return std::filesystem::remove(file, error);
}

bool Outbox::keepAside(const OutboxEntry& sent, int httpStatus, std::string_view reason) {
    if (!usable() || !isEntryId(sent.id)) return false;
    std::lock_guard lock(mutex_);
    const auto file = fileOf(sent.id);
    const auto now = readEntry(file);
    if (!now || *now != sent.statements) return false;
    const auto aside = folder_ / "refused";
    std::string why = "HTTP " + std::to_string(httpStatus);
    if (!reason.empty()) why += ": " + std::string(reason);
    why += "\n";
    // The reason is written before the move, so a crash between the two leaves the entry waiting
    // and not set aside unexplained.
    writeFileAtomically(why, aside / (sent.id + std::string(kReasonExtension)));
    std::error_code error;
    std::filesystem::rename(file, aside / (sent.id + std::string(kEntryExtension)), error);
    return !error;
}

std::vector<std::string> Outbox::refused() const {
    std::vector<std::string> ids;
    if (!usable()) return ids;
    std::lock_guard lock(mutex_);
    for (const FolderEntry& item : folderEntries(folder_ / "refused")) {
        const std::string name = item.path.filename().string();
        if (name.size() == 36 + kEntryExtension.size() && name.ends_with(kEntryExtension) &&
            isEntryId(name.substr(0, 36)))
            ids.push_back(name.substr(0, 36));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string Outbox::refusalReason(const std::string& id) const {
    if (!usable() || !isEntryId(id)) return {};
    std::lock_guard lock(mutex_);
    return readEntry(folder_ / "refused" / (id + std::string(kReasonExtension))).value_or(std::string());
}

// ---- RetrySchedule ----

int64_t RetrySchedule::delayAfter(int failures, std::string_view id) const {
    // With the default delays, one failure gives 2000, two give 4000 and eight give 256000; nine
    // would give 512000 and are capped at 300000. The loop stops once the cap is reached, so a
    // high failure count cannot overflow by doubling.
    int64_t delay = firstDelay_;
    for (int n = 1; n < failures && delay < longestDelay_; ++n)
        delay *= 2;
    delay = std::min(delay, longestDelay_);
    // Spread by id over 50% to 100% of the delay: stable for one entry, different across entries.
    uint64_t h = 1469598103934665603ull;
    for (const char c : id)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // A delay of 4000 becomes 2000 plus a remainder from 0 to 2000. The added 1 makes the upper
    // end reachable and keeps the divisor above zero.
    return delay / 2 + static_cast<int64_t>(h % static_cast<uint64_t>(delay / 2 + 1));
}

bool RetrySchedule::due(const std::string& id, int64_t now) const {
    const auto found = states_.find(id);
    // An id with no recorded failure is due at once.
    return found == states_.end() || found->second.next <= now;
}

void RetrySchedule::failed(const std::string& id, int64_t now) {
    // The first failure creates the record, starting from zero.
    State& state = states_[id];
    ++state.failures;
    state.next = now + delayAfter(state.failures, id);
}

void RetrySchedule::forget(const std::string& id) {
    states_.erase(id);
}

int RetrySchedule::failures(const std::string& id) const {
    const auto found = states_.find(id);
    return found == states_.end() ? 0 : found->second.failures;
}

std::optional<int64_t> RetrySchedule::nextDue() const {
    std::optional<int64_t> next;
    // The result may already lie in the past when an overdue entry has not been tried again.
    for (const auto& [id, state] : states_)
        if (!next || state.next < *next) next = state.next;
    return next;
}

} // namespace kx

namespace kx {

DrainReport drainOutbox(Outbox& outbox, RetrySchedule& schedule,
                        const std::function<SendAnswer(const OutboxEntry&)>& post, int64_t now) {
    DrainReport report;
    // Entries put while the round runs are not in this list and wait for the next one.
    for (const OutboxEntry& entry : outbox.pending()) {
        if (!schedule.due(entry.id, now)) continue;
        const SendAnswer answer = post(entry);
        switch (outcomeOfStatus(answer.status)) {
        case SendOutcome::Stored:
            // If a newer version was put during the post, the file stays; with its failures
            // forgotten, it is due in the next round.
            outbox.removeSent(entry);
            schedule.forget(entry.id);
            ++report.stored;
            break;
        case SendOutcome::Refused:
            // A newer version written meanwhile is not set aside with the old one.
            if (outbox.keepAside(entry, answer.status, answer.reason)) {
                ++report.refused;
                report.refusals.emplace_back(entry.id, answer);
            }
            schedule.forget(entry.id);
            break;
        case SendOutcome::Retry:
            // The wait counts from the round's now, not from the moment this post ended.
            schedule.failed(entry.id, now);
            ++report.retried;
            break;
        }
    }
    return report;
}

} // namespace kx
