// Where the answer journals live and the thread that writes them. The window
// hands over a snapshot and goes on at once; the writer keeps the order of
// requests, and a snapshot still waiting when a newer one arrives is dropped:
// only the newest state matters.
#pragma once

#include "results/journal.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kx {

// What reading a bank's journal found.
enum class JournalFound {
    none,       // no journal for this bank
    ok,         // a complete record
    damaged,    // cut short, altered or not a journal
    notPrivate, // a link, not a plain file, or another user's
    sealed,     // sealed for the examiner (a sealed bank with a results key): not ours to read
};

struct JournalRead {
    JournalFound found = JournalFound::none;
    std::optional<JournalRecord> record;
    std::filesystem::path file;
};

class JournalStore {
public:
    // $XDG_STATE_HOME/kxx, else ~/.local/state/kxx.
    static std::filesystem::path defaultFolder();

    explicit JournalStore(std::filesystem::path folder = defaultFolder());
    // Waits for the writes already asked for: a journal must not be lost on a clean exit.
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // The folder made private (mode 0700, ours, not a link); empty when it
    // cannot be, and then nothing is written or read.
    const std::filesystem::path& folder() const { return folder_; }
    bool usable() const { return !folder_.empty(); }
    // Why the folder could not be made private (the system's reason); "" when usable.
    const std::string& problem() const { return problem_; }

    // The bank's path as journals name it: absolute and normalised, so that
    // "banks/a.kxb" and "./banks/a.kxb" from the same folder are one bank.
    static std::string normalisedBankPath(const std::string& bankPath);

    // The journal file of the bank at bankPath.
    std::filesystem::path fileFor(const std::string& bankPath) const;

    // Queued requests, carried out in order on the writer thread.
    // With sealedFor, the journal is sealed to that examiner's key: the
    // player can write it but never read it back.
    void write(JournalRecord snapshot, std::optional<std::array<unsigned char, 32>> sealedFor = std::nullopt);
    void remove(const std::string& bankPath);
    // Moves the journal aside to <file>.discarded (replacing an older copy).
    void discard(const std::string& bankPath);

    // Blocks until every request so far is carried out.
    void flush();

    // Reads the bank's journal after the pending requests are done.
    JournalRead read(const std::string& bankPath);
    // Every journal of the folder that reads whole, newest first, after the
    // pending requests are done (at most the newest kMostJournalsRead).
    std::vector<JournalRead> readAll();
    static constexpr int kMostJournalsRead = 100;

    // Count of files written so far (for tests and the benchmark).
    int writesDone() const;

    // Told on the writer thread when journal writes start failing (with the
    // system's reason and the file) and when one succeeds again after that;
    // never once per write.
    using WriteStateListener =
        std::function<void(bool writing, const std::string& reason, const std::filesystem::path& file)>;
    void setWriteStateListener(WriteStateListener listener);

private:
    struct Request {
        enum Kind { write, remove, discard } kind;
        std::filesystem::path file;
        JournalRecord record;
        std::optional<std::array<unsigned char, 32>> sealedFor;
    };
    void run();
    void carryOut(const Request& request);
    JournalRead readFile(const std::filesystem::path& file) const;

    std::string problem_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    int writes_ = 0;
    bool failing_ = false; // the last write failed (writer thread only)
    WriteStateListener listener_;
    std::thread worker_;
};

} // namespace kx
