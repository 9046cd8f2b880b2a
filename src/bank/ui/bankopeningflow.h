// Opening a bank and starting its test: the file read and checked without
// touching the open test, the question before a running test is given up,
// a sealed bank's password, the lists, the resume offer, the bank's own
// password and the candidate's details, unpacking the media, the pre-test
// pages, and the drawing and stamps of the test that starts. The window is
// asked, through the flow's view, only for what a window does.
#pragma once

#include "bank/ui/bankopening.h"
#include "kxutils/languagetext.h"
#include "results/journal.h"
#include "results/teststate.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kx {

class BackgroundExtraction;
class BankBytes;
class FinishFlow;
class MediaNameIndex;
class JournalFlow;

class BankOpeningFlow : public BankOpening {
public:
    class View {
    public:
        virtual ~View() = default;
        // The language file's named text in a warning box, after its spoken
        // key; "%1", "%2", ... stand for args (as PlayerView::tell).
        virtual void tell(const std::string& name, const QStringList& args = {}) = 0;
        virtual QString languageText(LanguageText text) const = 0;
        virtual QString namedText(const std::string& name) const = 0;
        virtual void sayMessage(const std::string& key) = 0;
        // The message window with caption and body, after the body's spoken
        // key; the file's name on a line of its own under the text when given.
        virtual void showLanguageMessage(LanguageText caption, LanguageText body,
                                         const std::filesystem::path& file = {}) = 0;
        // The text's spoken key, then the text as a Yes/No question (true for
        // Yes) or in a warning box.
        virtual bool askLanguage(LanguageText question) = 0;
        virtual void warnLanguage(LanguageText text) = 0;
        // A warning box with text as it stands.
        virtual void warn(const QString& text) = 0;

        // Every change of the run state goes through the window, whose parts listen.
        virtual void setRunState(RunState state) = 0;
        // The window forgets the bank and test it showed: its dialogs, the
        // page, the panel's answering controls and the report items go, the
        // run state is idle, nothing covers the desktop or holds the keyboard.
        virtual void forgetShownBank() = 0;
        // A sealed bank: its password window asks before anything is read.
        virtual void askSealedPassword(const std::filesystem::path& bank) = 0;
        // The bank's own password, then the candidate's details, in their windows.
        virtual void askBankPassword(const std::filesystem::path& bank) = 0;
        virtual void askDetails(const std::array<std::string, 3>& labels) = 0;
        // The bank's lists were accepted: media play by themselves again, the
        // window may be minimised; remembered in the recent banks when remember.
        virtual void bankAccepted(const std::filesystem::path& bank, bool remember) = 0;

        // The progress window while the media are unpacked or a page waits
        // for its own: shown with label, moved on (it paints now and then), hidden.
        virtual void showProgress(LanguageText label) = 0;
        virtual void setProgress(int done, int total) = 0;
        virtual void hideProgress() = 0;

        // Sizes the window for pages of width x height, or says why it cannot (false).
        virtual bool fitWindowToPages(int width, int height) = 0;
        // Paints the window at once, before a long step.
        virtual void repaintNow() = 0;
        // The pre-test pages from the first, with the panel they allow.
        virtual void showPreTest() = 0;
        // The test starts (the window calls drawTest and shows its first page).
        virtual void startTest() = 0;
        // The page at slider position page.
        virtual void showPage(int page) = 0;
    };

    BankOpeningFlow(TestState& test, View& view, JournalFlow& journal, FinishFlow& finish);
    ~BankOpeningFlow() override;

    // Opens the bank at path in place of whatever is open, asking first when
    // that would give up a test; the next steps follow as the windows answer.
    void open(const std::filesystem::path& path);

    // The open bank's lists again (for a results file's questions): its text
    // length, lists and media, without asking anything; false, having said
    // why, when the lists cannot be read.
    bool readForResults(const std::filesystem::path& path);

    // Nothing of the open bank's bytes is kept (another file takes its place).
    void forget();

    // Unpacks the bank's media into the work folder, replacing what an
    // earlier bank left there: an ordinary bank's in the background, in the
    // order its pages need them; a sealed bank's at once, since its bytes
    // are checked as a whole. False only when a sealed bank's bytes failed
    // their check on the way: then nothing of the bank is kept.
    bool extractMedia();
    // Before a page is built: its media unpacked, waiting for them with the
    // progress window while they are not (the next page's are taken after
    // them). Entries that could not be unpacked are told once, naming them.
    // False when the test moved on while the page waited (another page, a
    // run state, another bank): the page is then not built.
    bool awaitPageMedia(const std::string& page, const std::string& nextPage);
    // The background unpacking stops and its thread ends; no half file stays.
    void stopExtraction();
    // The unpacking under way, if any (for tests and benchmarks).
    const BackgroundExtraction* extraction() const { return extraction_.get(); }

    // The drawing and stamps of the test that starts (a resumed test keeps
    // its own): false, having told the candidate, when the bank has no questions.
    bool drawTest();

    // "--kiosk": every test runs as an exam.
    void setKioskMode(bool kiosk) { kiosk_ = kiosk; }
    // Whether the test being started runs as an exam.
    bool startsAsExam() const;

    // What the password and details windows ask for.
    TestState& test() override { return test_; }
    QString languageText(LanguageText text) const override { return view_.languageText(text); }
    QString namedText(const std::string& name) const override { return view_.namedText(name); }
    void sayMessage(const std::string& key) override { view_.sayMessage(key); }
    void askUserDetails() override;
    void prepareTest() override;
    void sealedBankTried(seal::OpenedBank opened) override;

private:
    // The lists read and checked, then on to resuming, the password and the details.
    void readOpenedBank();
    bool readTextLength();
    std::string readLists();
    void resume(const JournalRecord& record);
    // A sealed bank found damaged or altered: refused, naming the file.
    void refuseSealedBank();

    TestState& test_;
    View& view_;
    JournalFlow& journal_;
    FinishFlow& finish_;
    bool kiosk_ = false;
    // The open bank's bytes when they are not simply the file (a sealed bank,
    // decrypted as it is read); null for an ordinary bank.
    std::unique_ptr<BankBytes> bankBytes_;
    // Set while a resumed test is started: its last question.
    std::optional<int> resumeLastQuestion_;
    // An ordinary bank's media being unpacked, and which of them each page names.
    std::unique_ptr<BackgroundExtraction> extraction_;
    std::shared_ptr<const MediaNameIndex> mediaIndex_; // shared with the copying thread
    // Moves on with every page that waits and every bank left: a wait that
    // finds it moved knows the test went on without it.
    uint64_t waitTicket_ = 0;
    // Entries already told as not unpacked.
    std::set<size_t> damageTold_;
};

} // namespace kx
