// The outbox: attempts waiting for the Learning Record Store, one file per
// attempt in a private folder, each holding exactly the request body (the
// attempt's statements as a JSON array). Files are written atomically, so a
// crash leaves the old entry or the new one, never half of one. An attempt
// written again (a finish, then a save) replaces its entry: one attempt, one
// entry. An entry leaves the outbox only when the store has it; an entry the
// store refuses is kept aside in "refused/" with the reason, and is never
// sent again by itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct OutboxEntry {
    std::string id;         // the attempt's registration UUID
    std::string statements; // the JSON array sent as it is
    bool operator==(const OutboxEntry&) const = default;
};

// What an answer of the store means for the entry sent. status 0: no answer
// (no connection, time-out, TLS failure).
enum class SendOutcome {
    Stored,  // 2xx; 409, the store holds these ids already
    Refused, // 400, 401, 403: the same request would be refused again
    Retry,   // anything else: try again later
};
SendOutcome outcomeOfStatus(int httpStatus);

class Outbox {
public:
    // The folder is made private (0700, ours, not a link); when it cannot be,
    // usable() is false, problem() says why and nothing is kept.
    explicit Outbox(std::filesystem::path folder);

    bool usable() const { return !folder_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& folder() const { return folder_; }

    // False when the entry could not be written (an old entry stays whole).
    bool put(const OutboxEntry& entry);
    // Every waiting entry, oldest id first by name; files that are not entries are skipped.
    std::vector<OutboxEntry> pending() const;
    size_t pendingCount() const;

    // After the store answered for sent: the entry goes (stored) or is kept
    // aside (refused) only when it still holds what was sent; a newer version
    // written meanwhile stays to be sent. False when nothing was changed.
    bool removeSent(const OutboxEntry& sent);
    bool keepAside(const OutboxEntry& sent, int httpStatus, std::string_view reason);

    // Ids of the entries kept aside, and the reason written beside one.
    std::vector<std::string> refused() const;
    std::string refusalReason(const std::string& id) const;

    // True for the ids this outbox names files by (lower-case UUID text).
    static bool isEntryId(std::string_view id);

private:
    std::filesystem::path fileOf(const std::string& id) const;
    std::optional<std::string> readEntry(const std::filesystem::path& file) const;

    std::filesystem::path folder_;
    std::string problem_;
    mutable std::mutex mutex_;
};

// When each entry may be tried again after failures: a delay that doubles
// from firstDelay up to longestDelay, spread by the entry's id so that many
// machines cut off together do not come back at the same moment. Times are
// milliseconds on any steady clock.
class RetrySchedule {
public:
    explicit RetrySchedule(int64_t firstDelay = 2000, int64_t longestDelay = 5 * 60 * 1000)
        : firstDelay_(firstDelay), longestDelay_(longestDelay) {}

    bool due(const std::string& id, int64_t now) const;
    void failed(const std::string& id, int64_t now);
    void forget(const std::string& id);
    int failures(const std::string& id) const;
    // The earliest time an entry that failed is due; nullopt when none did.
    std::optional<int64_t> nextDue() const;
    // The delay after the given number of failures (1 or more) for id.
    int64_t delayAfter(int failures, std::string_view id) const;

private:
    struct State {
        int failures = 0;
        int64_t next = 0;
    };
    int64_t firstDelay_;
    int64_t longestDelay_;
    std::map<std::string, State> states_;
};

} // namespace kx

namespace kx {

// The store's answer to one request: the HTTP status (0 when none came) and
// a short reason for the log (the store's message or the network error;
// never the request's credentials).
struct SendAnswer {
    int status = 0;
    std::string reason;
};

struct DrainReport {
    int stored = 0;
    int refused = 0;
    int retried = 0;                                          // failed now, left for the schedule
    std::vector<std::pair<std::string, SendAnswer>> refusals; // id and answer of each entry kept aside
};

// One round: every waiting entry that the schedule says is due is sent with
// post, and the answer applied (removed, kept aside, or scheduled again).
// An entry is sent at most once per round, so a refusal is never retried in
// a loop.
DrainReport drainOutbox(Outbox& outbox, RetrySchedule& schedule,
                        const std::function<SendAnswer(const OutboxEntry&)>& post, int64_t now);

} // namespace kx
