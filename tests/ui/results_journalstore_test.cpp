// The journal store: a private folder, files only this user can read, writes
// in order with the newest winning, and journals that are not plainly ours
// refused rather than followed.
#include "results/ui/journalstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kx::JournalFound;
using kx::JournalStore;

// lstat describes a link itself and not its target. The mask keeps the permission bits with
// setuid, setgid and sticky and drops the file type; -1 for a failed call can match no expected
// mode.
int modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// A file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records for one bank differ only in the answer, so comparing whole records tells which of
// several writes was read back.
kx::JournalRecord recordWithAnswer(const std::string& bank, int answer) {
    kx::JournalRecord record;
    record.bankPath = bank;
    record.runState = kx::stateTest;
    record.lastQuestion = 0;
    record.shownPage = 0;
    record.questionFileList =
        "<questionFile0><userAnswer>" + std::to_string(answer) + "</userAnswer></questionFile0>";
    return record;
}

class JournalStoreTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // root path.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    fs::path root() const { return fs::path(temp.path().toStdString()); }
    QTemporaryDir temp;
};

TEST_F(JournalStoreTest, FolderComesFromXdgStateHomeElseHome) {
    // The environment belongs to the whole process, so the values are held here for the end of the
    // test.
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "/state/here");
    EXPECT_EQ(JournalStore::defaultFolder(), fs::path("/state/here/kxx"));
    qputenv("XDG_STATE_HOME", "relative/state"); // ignored, as the convention says
    qputenv("HOME", "/home/ann");
    EXPECT_EQ(JournalStore::defaultFolder(), fs::path("/home/ann/.local/state/kxx"));
    // With the variable gone the result is the same as with a relative path: the folder under
    // HOME.
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(JournalStore::defaultFolder(), fs::path("/home/ann/.local/state/kxx"));
    qputenv("XDG_STATE_HOME", savedState);
    qputenv("HOME", savedHome);
}

TEST_F(JournalStoreTest, FolderAndFilesArePrivate) {
    const fs::path folder = root() / "state" / "kxx";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all); // left open by someone: tightened
    const mode_t savedMask = ::umask(0);     // the file's mode must not rest on the umask
    {
        JournalStore store(folder);
        ASSERT_EQ(store.folder(), folder);
        // The folder existed with mode 0777 before the store was made, so the constructor has to
        // tighten it; creating it with the right mode would not be enough.
        EXPECT_EQ(modeOf(folder), 0700);
        store.write(recordWithAnswer("/banks/a.kxb", 1));
        store.flush();
        EXPECT_EQ(modeOf(store.fileFor("/banks/a.kxb")), 0600);
    }
    ::umask(savedMask);
}

TEST_F(JournalStoreTest, LinkedFolderIsNotUsed) {
    fs::create_directories(root() / "elsewhere");
    fs::create_directories(root() / "state");
    fs::create_directory_symlink(root() / "elsewhere", root() / "state" / "kxx");
    // The link points to a real, empty and writable folder, so only its being a link can make the
    // store refuse it. Requests to such a store do nothing, and reads find nothing instead of
    // failing.
    JournalStore store(root() / "state" / "kxx");
    EXPECT_FALSE(store.usable());
    store.write(recordWithAnswer("/banks/a.kxb", 1));
    store.flush();
    EXPECT_TRUE(fs::is_empty(root() / "elsewhere"));
    EXPECT_EQ(store.read("/banks/a.kxb").found, JournalFound::none);
    EXPECT_TRUE(store.readAll().empty());
}

TEST_F(JournalStoreTest, AnUnusableFolderSaysWhy) {
    { std::ofstream(root() / "file") << "in the way"; }
    // In turn: a parent that is a plain file, so the folder cannot be made and the system's own
    // wording is expected; a plain file where the folder should be; and no path at all.
    const std::pair<fs::path, std::string> cases[] = {
        {root() / "file" / "kxx", std::strerror(ENOTDIR)},
        {root() / "file", "not a folder"},
        {fs::path(), "neither XDG_STATE_HOME nor HOME names a folder"},
    };
    for (const auto& [folder, why] : cases) {
        JournalStore store(folder);
        EXPECT_FALSE(store.usable()) << folder;
        EXPECT_EQ(store.problem(), why) << folder;
    }
    // A folder that can be used leaves the problem text empty.
    EXPECT_EQ(JournalStore(root() / "kxx").problem(), "");
}

TEST_F(JournalStoreTest, ReadAllGivesTheWholeJournalsNewestFirst) {
    JournalStore store(root() / "kxx");
    // One clock reading serves all three files, so their ages differ by whole hours however long
    // the writes take.
    const auto when = fs::file_time_type::clock::now();
    // Written in the order old, new, mid, which is neither the order of age nor its reverse, so
    // the list cannot come out right by following the writes.
    const std::pair<std::string, int> written[] = {
        {"/banks/old.kxb", 3}, {"/banks/new.kxb", 1}, {"/banks/mid.kxb", 2}};
    for (const auto& [bank, hoursAgo] : written) {
        store.write(recordWithAnswer(bank, hoursAgo));
        // The file must be there before its time is set, and a write landing later would put the
        // time back to now.
        store.flush();
        fs::last_write_time(store.fileFor(bank), when - std::chrono::hours(hoursAgo));
    }
    // Not read: a damaged journal, a link to a good one, a copy set aside, another kind of file.
    { std::ofstream(store.folder() / "0000000000000001.kxj") << "garbage"; }
    // If the link were followed, the bank new.kxb would be listed twice.
    fs::create_symlink(store.fileFor("/banks/new.kxb"), store.folder() / "0000000000000002.kxj");
    // Takes the three hours old journal out of the list; the write after it puts the same bank
    // back at the top.
    store.discard("/banks/old.kxb");
    store.write(recordWithAnswer("/banks/old.kxb", 4)); // the fresh journal of the same bank, newest of all
    { std::ofstream(store.folder() / "notes.txt") << kx::encodeJournal(recordWithAnswer("/banks/x.kxb", 1)); }

    std::vector<std::string> banks;
    for (const auto& found : store.readAll()) {
        ASSERT_EQ(found.found, JournalFound::ok);
        EXPECT_EQ(found.file, store.fileFor(found.record->bankPath));
        banks.push_back(found.record->bankPath);
    }
    // old.kxb was written again just now, new.kxb is one hour old and mid.kxb two.
    EXPECT_EQ(banks, (std::vector<std::string>{"/banks/old.kxb", "/banks/new.kxb", "/banks/mid.kxb"}));
}

TEST_F(JournalStoreTest, RequestsKeepTheirOrderAndTheNewestWins) {
    JournalStore store(root() / "kxx");
    for (int answer = 1; answer <= 200; ++answer)
        store.write(recordWithAnswer("/banks/a.kxb", answer));
    store.write(recordWithAnswer("/banks/b.kxb", 7));
    // Read without a flush: the answer must be 200, the last one requested, even if that snapshot
    // was still waiting.
    const auto a = store.read("/banks/a.kxb");
    ASSERT_EQ(a.found, JournalFound::ok);
    EXPECT_EQ(a.record, recordWithAnswer("/banks/a.kxb", 200));
    // 200 requests for one bank and 1 for the other make 201 at most. How many are dropped depends
    // on timing, so only the upper bound is checked.
    EXPECT_LE(store.writesDone(), 201); // waiting snapshots were dropped, never written out of order
    EXPECT_NE(store.fileFor("/banks/a.kxb"), store.fileFor("/banks/b.kxb"));

    // A write after a removal brings the journal back; a removal after a write ends it.
    store.remove("/banks/a.kxb");
    store.write(recordWithAnswer("/banks/a.kxb", 201));
    EXPECT_EQ(store.read("/banks/a.kxb").record, recordWithAnswer("/banks/a.kxb", 201));
    store.write(recordWithAnswer("/banks/a.kxb", 202));
    // The removal must also cover snapshot 202, which may not have been written yet; otherwise it
    // would land afterwards and bring the journal back.
    store.remove("/banks/a.kxb");
    EXPECT_EQ(store.read("/banks/a.kxb").found, JournalFound::none);
}

TEST_F(JournalStoreTest, DiscardKeepsTheLastWrittenCopyAside) {
    JournalStore store(root() / "kxx");
    store.write(recordWithAnswer("/banks/a.kxb", 3));
    // Comes straight after the write with no flush, so answer 3 has to reach the copy set aside
    // and must not be dropped in favour of the newer answer 4.
    store.discard("/banks/a.kxb");
    store.write(recordWithAnswer("/banks/a.kxb", 4)); // the fresh test's journal
    store.flush();
    const fs::path file = store.fileFor("/banks/a.kxb");
    // Decoded from the raw bytes, because the store reads by bank and would give the current
    // journal. A copy that failed to decode would not equal the record.
    const auto aside = kx::decodeJournal(bytesOf(file.string() + ".discarded"));
    EXPECT_EQ(aside, recordWithAnswer("/banks/a.kxb", 3));
    EXPECT_EQ(store.read("/banks/a.kxb").record, recordWithAnswer("/banks/a.kxb", 4));
}

TEST_F(JournalStoreTest, JournalsNotPlainlyOursAreRefusedAndLeftAlone) {
    JournalStore store(root() / "kxx");
    const fs::path file = store.fileFor("/banks/a.kxb");

    // A link to a good journal elsewhere is not followed.
    const fs::path planted = root() / "planted.kxj";
    { std::ofstream(planted, std::ios::binary) << kx::encodeJournal(recordWithAnswer("/banks/a.kxb", 9)); }
    fs::create_symlink(planted, file);
    // The target would decode well and names the right bank, so the refusal rests on the link
    // alone.
    EXPECT_EQ(store.read("/banks/a.kxb").found, JournalFound::notPrivate);
    fs::remove(file);

    // A folder under the journal's name is refused in the same way, since it is no regular file.
    fs::create_directory(file);
    EXPECT_EQ(store.read("/banks/a.kxb").found, JournalFound::notPrivate);
    fs::remove(file);

    // Three ways to be unreadable: empty, not a journal at all, and a real journal cut after 400
    // bytes. Each round replaces the bytes of the one before.
    for (const std::string& bytes : {std::string(), std::string("garbage"),
                                     kx::encodeJournal(recordWithAnswer("/banks/a.kxb", 9)).substr(0, 400)}) {
        std::ofstream(file, std::ios::binary) << bytes;
        const auto found = store.read("/banks/a.kxb");
        EXPECT_EQ(found.found, JournalFound::damaged);
        EXPECT_FALSE(found.record);
        EXPECT_TRUE(fs::exists(file)); // kept for a look, never overwritten by the reading
    }
}

} // namespace
