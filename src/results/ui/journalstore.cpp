/*
 * Queues journal requests from callers and carries them out on one worker thread, so disk work for
 * writes, removals and discards never holds the caller up. The mutex guards the queue, the busy
 * and stopping flags, the write count and the listener; it is released while a request touches the
 * disk. Reading happens on the calling thread, after flush has waited for the queue to drain, so a
 * read sees the effect of earlier requests. When no private folder could be had, the folder path
 * is empty and requests and reads return at once.
 */
#include "results/ui/journalstore.h"

#include "kxutils/kxfile.h"
#include "kxutils/privatefolder.h"
#include "seal/sealedresults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kx {

namespace {

// A journal of a 500-page test is a few megabytes; anything far beyond is not ours.
constexpr off_t kLongestJournalFile = off_t{256} << 20;

// Zero-padded to 16 digits so that names have one length: 255 gives "00000000000000ff". The 17th
// byte holds the terminator.
std::string hex16(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

std::filesystem::path JournalStore::defaultFolder() {
    return userStateFolder();
}

// privateFolder fills problem_ while folder_ is being initialised, so problem_ must stay declared
// before folder_. The thread starts in the body, once every member it uses exists.
JournalStore::JournalStore(std::filesystem::path folder) : folder_(privateFolder(folder, problem_)) {
    worker_ = std::thread([this] { run(); });
}

JournalStore::~JournalStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// Works on the text of the path alone, so the bank need not exist, and links are not resolved: a
// bank reached through a link counts as another bank. If the absolute path cannot be had, the
// given one is normalised as it stands.
std::string JournalStore::normalisedBankPath(const std::string& bankPath) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(bankPath, error);
    return (error ? std::filesystem::path(bankPath) : absolute).lexically_normal().string();
}

std::filesystem::path JournalStore::fileFor(const std::string& bankPath) const {
    if (folder_.empty()) return {};
    return folder_ / (hex16(journalHash(normalisedBankPath(bankPath))) + ".kxj");
}

void JournalStore::write(JournalRecord snapshot, std::optional<std::array<unsigned char, 32>> sealedFor) {
    if (!usable()) return;
    // The braces evaluate left to right: fileFor reads bankPath before the snapshot is moved from.
    Request request{Request::write, fileFor(snapshot.bankPath), std::move(snapshot), sealedFor};
    {
        std::lock_guard lock(mutex_);
        // A snapshot not yet started is stale once a newer one of the same
        // file is waiting right behind it.
        if (!queue_.empty() && queue_.back().kind == Request::write && queue_.back().file == request.file)
            queue_.back() = std::move(request);
        else
            queue_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void JournalStore::remove(const std::string& bankPath) {
    if (!usable()) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({Request::remove, fileFor(bankPath), {}, std::nullopt});
    }
    wake_.notify_one();
}

void JournalStore::discard(const std::string& bankPath) {
    if (!usable()) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({Request::discard, fileFor(bankPath), {}, std::nullopt});
    }
    wake_.notify_one();
}

// An empty queue is not enough, since run takes a request out before carrying it out; busy_ covers
// that gap. Calling this from the listener would wait forever, as the writer is busy until the
// listener returns.
void JournalStore::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void JournalStore::setWriteStateListener(WriteStateListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

int JournalStore::writesDone() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void JournalStore::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping alone does not end the loop: the destructor's join returns after the queue is
        // drained.
        if (queue_.empty()) return; // stopping, and everything asked for is done
        Request request = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        carryOut(request);
        lock.lock();
        busy_ = false;
        if (request.kind == Request::write) ++writes_;
        if (queue_.empty()) idle_.notify_all();
    }
}

void JournalStore::carryOut(const Request& request) {
    switch (request.kind) {
    case Request::write: {
        // Written whole and synced, then renamed over the old one, then the
        // folder synced: after a crash either the old or the new journal is there.
        const WriteResult written =
            seal::writeJournalFileFor(request.record, request.sealedFor, request.file);
        if (written) ::chmod(request.file.c_str(), 0600); // the folder is already closed to others
        const bool failed = !written;
        // The listener hears changes only. With failing_ false at first, the outcomes ok, failed,
        // failed, ok lead to two calls: one at the first failure, one at the last success.
        if (failed == failing_) break; // told already
        failing_ = failed;
        WriteStateListener listener;
        {
            // Copied under the lock but called without it, so a listener may use the store's
            // locking setters.
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (listener) listener(written, written.reason(), request.file);
        break;
    }
    case Request::remove:
        ::unlink(request.file.c_str());
        break;
    case Request::discard: {
        const std::filesystem::path aside = request.file.string() + ".discarded";
        // With no journal there the rename fails and nothing more is done.
        if (::rename(request.file.c_str(), aside.c_str()) == 0) {
            const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        break;
    }
    }
}

JournalRead JournalStore::read(const std::string& bankPath) {
    if (!usable()) return {};
    flush();
    return readFile(fileFor(bankPath));
}

std::vector<JournalRead> JournalStore::readAll() {
    std::vector<JournalRead> journals;
    if (!usable()) return journals;
    flush();
    // Newest first by the time of the last write; links and other users'
    // files are left to readFile to refuse.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    // increment resets error, so one entry that cannot be examined is skipped without ending the
    // scan.
    for (auto it = std::filesystem::directory_iterator(folder_, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() != ".kxj" || !it->is_regular_file(error)) continue;
        const auto written = it->last_write_time(error);
        if (!error) files.emplace_back(written, it->path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Cut before reading: of 150 files the newest 100 are opened, and fewer come back if some do
    // not decode.
    if (files.size() > size_t(kMostJournalsRead)) files.resize(size_t(kMostJournalsRead));
    for (const auto& file : files) {
        JournalRead found = readFile(file.second);
        if (found.found == JournalFound::ok) journals.push_back(std::move(found));
    }
    return journals;
}

JournalRead JournalStore::readFile(const std::filesystem::path& file) const {
    JournalRead result;
    result.file = file;
    struct stat info {};
    if (::lstat(result.file.c_str(), &info) != 0) return result; // none
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        result.found = JournalFound::notPrivate;
        return result;
    }
    // O_NOFOLLOW: a link swapped in after the check is refused, not followed.
    const int fd = ::open(result.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Checked again on the open descriptor, because the path may name another file since lstat.
    // O_NONBLOCK keeps the open from hanging on a pipe.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        if (fd >= 0) ::close(fd);
        result.found = JournalFound::notPrivate;
        return result;
    }
    // From here on the answer is damaged unless a later step proves otherwise.
    result.found = JournalFound::damaged;
    if (info.st_size > kLongestJournalFile) {
        ::close(fd);
        return result;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    // A read may return less than asked, so it goes on until the size is reached, the file ends or
    // an error other than an interruption comes.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    if (seal::looksSealedJournal(bytes)) {
        result.found = JournalFound::sealed;
        return result;
    }
    result.record = decodeJournal(bytes);
    if (result.record) result.found = JournalFound::ok;
    return result;
}

} // namespace kx
