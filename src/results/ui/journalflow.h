// The answer journal of the open test: a snapshot goes to the journal writer
// after every page change and answer change (a keystroke's a second after the
// last one), and a bank opened again with an unfinished test of it in the
// journal is offered to be carried on.
#pragma once

#include "results/journal.h"
#include "results/teststate.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace kx {

class JournalStore;
class PlayerView;

class JournalFlow : public QObject {
    Q_OBJECT
public:
    // What the journal needs of the page on screen and the exam clock.
    class Source {
    public:
        virtual ~Source() = default;
        // The page on screen's newest answers written into questionFileList.
        virtual void collectShownAnswers(std::string& questionFileList) = 0;
        // How long a test with a time limit has run; nullopt when no clock runs.
        virtual std::optional<int64_t> examTimeUsedMs() const = 0;
    };

    // The journals live in folder (the private state folder when empty),
    // made on first use.
    JournalFlow(TestState& test, PlayerView& view, Source& source, std::filesystem::path folder = {},
                QObject* parent = nullptr);
    ~JournalFlow() override;

    JournalStore& store();

    // Hands a snapshot of the running or finished test to the writer.
    void write();
    // An answer changed: journalled once the event is handled. A keystroke in
    // a field: journalled a second after the last one.
    void answerChanged();
    void answerTyped();
    // Nothing of the open test can be lost any more: its journal goes.
    void remove();
    // The candidate left the open test for another file: its journal is kept
    // aside (<journal>.discarded), as a No to resuming keeps one.
    void discard();
    // Whether the candidate leaves the open test for another file: ask puts
    // the question. Yes keeps its journal aside (leave). Another file taking
    // the window while the box waited makes the answer count for nothing
    // (changed): the caller asks again about the test open now.
    enum class Leave { stay, leave, changed };
    Leave askToLeave(const std::function<bool()>& ask);

    // Once the bank's lists are read: what its journal holds for it.
    struct Offer {
        enum class Outcome {
            fresh,     // start the test afresh (no journal, refused, or the candidate said No)
            resume,    // carry on with record
            overtaken, // another file was opened while the question waited: this opening ends
        };
        Outcome outcome = Outcome::fresh;
        std::optional<JournalRecord> record;
    };
    Offer offerResume();
    // A plain start (no bank named, not CD mode): finished tests of other runs
    // whose results were never saved are offered, newest first; the first one
    // taken is opened with open (which sees it as asked for: no second question).
    void offerUnsavedResults(const std::function<void(const std::filesystem::path&)>& open);
    // A resumed test's settings gain the interruption: from the journal's last write until now.
    void noteInterruption();

private:
    void writingChanged(bool writing, const QString& reason, const std::filesystem::path& file);

    TestState& test_;
    PlayerView& view_;
    Source& source_;
    std::filesystem::path folder_;
    std::unique_ptr<JournalStore> store_;
    QTimer* timer_ = nullptr;
    std::optional<BankIdentity> bank_;   // identity of the open bank
    std::string unsavedResultsAccepted_; // normalised bank path whose results the candidate asked to see
    bool folderTold_ = false;            // the candidate knows answers are not journalled
};

} // namespace kx
