// The player's one main window. It shows the open test (a plain value the
// flows share) above the control panel and carries the menu; the flows of the
// test live in their subsystems and ask the window only for what a window
// does (results/ui: the journal, the time limit, the finish; bank/ui: the
// password and details windows). The window's own work is split by concern:
//   mainform.cpp           construction, menus, control panel, window size
//   mainform_startup.cpp   startCall, hand-off from a later start
//   mainform_close.cpp     closing rules, work folder
//   mainform_languages.cpp language files and form texts
//   mainform_options.cpp   option toggles, web pages, help, about, print set-up
//   mainform_audio.cpp     spoken messages, Tell Me, hints
//   mainform_page.cpp      the question page on the page area
//   mainform_controls.cpp  control panel: cheat, mark, slider, keys, phases
//   mainform_timelimit.cpp the countdown and the time up
//   mainform_finish.cpp    the finish's confirmation, reports and review
//   mainform_recent.cpp    Open, Reopen and the recent lists
//   bank/ui/mainform_bank.cpp, mainform_teststart.cpp  opening a bank and starting its test
//   results/ui/mainform_results.cpp  the reports, results files, printing
#pragma once

#include "bank/ui/bankopening.h"
#include "kxutils/languagetext.h"
#include "media/ui/soundplayer.h"
#include "media/ui/speechvoice.h"
#include "results/examclock.h"
#include "results/journal.h"
#include "results/runstate.h"
#include "results/teststate.h"
#include "results/ui/finishflow.h"
#include "results/ui/journalflow.h"
#include "results/ui/timelimitflow.h"
#include "shell/handoffqueue.h"
#include "shell/shellrequest.h"
#include "shell/ui/screensaver.h"
#include "shell/ui/settings.h"
#include "widgets/ui/playerview.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QScrollBar;
class QTimer;
class QTextEdit;
class TzColorBtn;
class TAboutBox;
class TBackCoverWindow;
class TProgress;
class THelp;
class TMessageForm;

namespace kx {

class BankBytes;
class ExamLock;
class JournalStore;
class OutboxService;
class PageHost;
class QuestionPage;

inline constexpr int kMediaSlots = 2000;
inline constexpr int kControlPanelHeight = 27;
inline constexpr int kStartClientWidth = 632;
inline constexpr int kStartClientHeight = 434;

// Title, filter and folder of the Open or Save dialog; language files address
// them by name like controls ("OpenDialog Title ...", "SaveDialog Filter ...").
class FileDialogSettings : public QObject {
    Q_OBJECT
public:
    FileDialogSettings(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
    QString title;
    QString filter; // "Description|*.a;*.b|..." as language files write it
    QString defaultSuffix;
    QString initialFolder;
    // The filter in the toolkit's form.
    QString qtFilter() const;
};

// Something that can say and stop spoken messages; the secondary windows talk
// to the main window through this.
class MessageSpeaker {
public:
    virtual ~MessageSpeaker() = default;
    virtual void sayMessage(const std::string& key) = 0;
    virtual void playSoundFile(const std::string& path) = 0;
};

namespace seal {
struct OpenedBank;
}

class WindowZoom;

} // namespace kx

class TMainForm : public QMainWindow,
                  public kx::MessageSpeaker,
                  public kx::PlayerView,
                  public kx::BankOpening,
                  private kx::TimeLimitFlow::View,
                  private kx::FinishFlow::View {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- The open bank and its test ------------------------------------------
    // The window shows the test; the test itself is a plain value that the
    // flows, scoring, results files and the journal share.
    const kx::TestState& test() const { return test_; }
    kx::TestState& test() override { return test_; }
    // Every change of the run state goes through here, so that whoever listens
    // (the screen saver, the panel) hears of it.
    void setRunState(kx::RunState state);
    int autoPlay = 1;
    bool flashAvailable = false;
    bool startPending = false;

    // ---- Language ------------------------------------------------------------
    std::array<std::string, 120> languageTexts; // Windows-1252, CR LF line breaks
    std::array<std::string, 15> hintTexts;
    // Texts of the player's own beyond the numbered ones: form-text lines of
    // the pseudo-window "Texts" ("Texts ResultsNotSaved The results ..."),
    // looked up by their property word; their spoken key is "x" + that word.
    std::map<std::string, std::string> namedTexts;
    QString languageName = QStringLiteral("English (UK)");
    std::string tellMeKey;
    QString tellMeArgument; // what "%1" of the last message's spoken text stands for

    // ---- Recent files (slot 0 the most recent; empty = free) -----------------
    kx::RecentList recentBanks;
    kx::RecentList recentResults;

    // ---- Start-up ------------------------------------------------------------
    std::vector<std::string> commandLine; // arguments after the program name
    std::string lrsEndpoint;              // "--lrs-endpoint" of the command line; empty: the setting
    std::optional<int> extraTimePercent; // "--extra-time" of the command line or a hand-off; else the setting
    std::filesystem::path programFolder; // where ExLang, ExSounds, KXX.txt and banks for CD mode lie
    int splashMilliseconds = 300;
    bool exitRequested = false; // set when start-up decided the program must end

    kx::SoundPlayer soundPlayer;

    // ---- The other windows (created in order by createWindows) ---------------
    TAboutBox* aboutBox = nullptr;
    TBackCoverWindow* backCoverWindow = nullptr;
    TProgress* progressWindow = nullptr;
    QWidget* userDetailsWindow = nullptr; // "UserDetails"
    THelp* helpWindow = nullptr;
    TMessageForm* messageForm = nullptr;
    QWidget* passwordWindow = nullptr; // "Password"

    // ---- Controls ------------------------------------------------------------
    QWidget* pageArea = nullptr; // client area above the control panel: the page canvas
    QFrame* ControlPanel = nullptr;
    QScrollBar* questionSlider = nullptr;
    QCheckBox* AutoPlay = nullptr;
    TzColorBtn* FinishButton = nullptr;
    TzColorBtn* MarkButton = nullptr;
    TzColorBtn* CheatButton = nullptr;
    TzColorBtn* HelpButton = nullptr;
    TzColorBtn* StartTestButton = nullptr; // on the page area
    QLabel* TimeLeft = nullptr;            // the countdown of a test with a time limit

    // ---- Menu (a submenu's item is its menuAction; the QMenu is kept beside) -
    QAction* File1 = nullptr;
    QAction* FileOpenItem = nullptr;
    QAction* Reopen = nullptr;
    QAction* SaveResults1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* FileExitItem = nullptr;
    QAction* View1 = nullptr;
    QAction* ResultsSummary1 = nullptr;
    QAction* DetailedResults1 = nullptr;
    QAction* LangChoices = nullptr;
    QAction* Subtitles = nullptr;
    QAction* AudioMessages = nullptr;
    QAction* Help1 = nullptr;
    QAction* HelpAboutItem = nullptr;
    QAction* Help2 = nullptr;
    QAction* TellMeAudio1 = nullptr;
    QAction* kxWebJump1 = nullptr;
    QAction* kxWebJump2 = nullptr;
    QAction* kxWebJump3 = nullptr;
    QAction* kxWebJump4 = nullptr;
    QMenu* File1Menu = nullptr;
    QMenu* ReopenMenu = nullptr;
    QMenu* View1Menu = nullptr;
    QMenu* LangChoicesMenu = nullptr;
    QMenu* Help1Menu = nullptr;

    kx::FileDialogSettings* OpenDialog = nullptr;
    kx::FileDialogSettings* SaveDialog = nullptr;
    std::unique_ptr<QPrinter> printer;

    // ---- Window --------------------------------------------------------------
    // Client area (menu bar excluded) of w x h; the page area gets h - 27.
    void setClientSize(int width, int height);
    // Sizes the window for a bank's pages (width x height of the page area) when
    // the whole window, frame and menu included, fits where the desktop lets
    // windows go; else says text 103 and returns false.
    bool fitWindowToPages(int width, int height);
    QSize clientSize() const;
    void setMinimiseAllowed(bool allowed);
    // The page's zoom in per cent, a step of the View menu's, kept in the
    // settings; a page on screen is built again at the new size (mainform_zoom.cpp).
    int pageZoom() const;
    void setPageZoom(int percent);
    // Whether the screen saver is being kept away (pre-test pages, test or exam on screen).
    bool screenSaverHeldOff() const { return screenSaver.isInhibited(); }

    // ---- Start-up and hand-off (mainform_startup.cpp) ------------------------
    void FormCreate();
    void FormPaint();
    void startCall();
    bool startCallDone() const { return !startupPending; }
    // A hand-off text from a later start; always handled (true). One arriving
    // while another is acted on waits for it; a later one replaces it.
    bool handleHandOff(const std::string& text);
    // Opens or prints the file of a command line or hand-off; returns its mode.
    kx::ShellRequest::Mode actOnShellRequest(const kx::ShellRequest& request);
    // The file a start or a later start named cannot be opened (not a bank or results file).
    void tellCannotOpen(const std::string& file);

    // ---- Time limits (mainform_timelimit.cpp) ----------------------------------
    kx::TimeLimitFlow& timeLimit() { return *timeLimit_; }

    // ---- Exam mode (shell/ui/mainform_exammode.cpp) -----------------------------
    // "--kiosk" on the command line: every test runs as an exam.
    bool kioskMode = false;
    // While an exam runs: the screen covered, the keyboard held, focus losses
    // written into the test's settings. Made on first use.
    kx::ExamLock& examLock();
    void examFocusLost(const QDateTime& at, qint64 lostMs);

    // ---- Results to the examiner's record store (mainform_outbox.cpp) -------
    // The outbox for endpoint (empty: the LrsEndpoint setting), replacing the one
    // before; it sends what earlier runs left.
    void setUpOutbox(const std::string& endpoint);
    // Null when no endpoint is set.
    kx::OutboxService* outbox() const { return outbox_.get(); }

    // ---- Closing and the work folder (mainform_close.cpp) --------------------
    bool FormCloseQuery();
    // Closing during an exam: only with the bank's own password, which leaves
    // the exam unfinished with its answers in the journal; true when given.
    bool leaveExamWithPassword();
    void FormClose();
    void cleanWorkFolder();

    // ---- Languages (mainform_languages.cpp) ----------------------------------
    void setUpLanguages();
    void loadLanguageFile();
    void applyFormText(const std::string& line);
    void LanguageSelection(QAction* sender);
    // Language text n for a widget (line breaks as widgets show them).
    QString languageText(int n) const;
    QString languageText(kx::LanguageText text) const override { return languageText(kx::textNumber(text)); }
    // A named text of the language file (see namedTexts); empty when missing.
    QString namedText(const std::string& name) const override;

    // ---- Options, help and other menu items (mainform_options.cpp) -----------
    void SubtitlesClick();
    void AudioMessagesClick();
    void WebJump(QAction* sender);
    void PrintSetup1Click();
    void HelpExecute();
    void HelpAbout1Execute();
    void FileExit1Execute();
    void AutoPlayClick();

    // ---- Spoken messages and hints (mainform_audio.cpp) ----------------------
    void sayMessage(const std::string& key) override;
    // The same with the argument that "%1" of the message stands for.
    void sayMessage(const std::string& key, const QString& argument);
    void playAudioMessage(const std::string& key);
    void playSoundFile(const std::string& path) override;
    void TellMeClick();
    void hintChanged(const QString& hint);
    // The view's messages: a named text in a warning box, and as a Yes/No question.
    void tell(const std::string& name, const QStringList& args = {}) override;
    bool ask(const std::string& name, const QStringList& args = {}) override;
    // Message window with language texts caption and body, after saying "x" + body.
    void showLanguageMessage(kx::LanguageText caption, kx::LanguageText body);
    // The same about a file: its name (not its folder) on a line of its own under the text.
    void showLanguageMessage(kx::LanguageText caption, kx::LanguageText body,
                             const std::filesystem::path& file);
    // Speech where no recording exists, and Read Page Aloud (Options menu).
    kx::SpeechVoice speech;
    QAction* ReadPageAloud1 = nullptr;
    void ReadPageAloudClick();
    bool readingPageAloud() const { return readingAloud; }
    // The text a spoken key stands for, in the chosen language; empty for none.
    QString spokenText(const std::string& key) const;
    bool spokenMessagesAvailable() const;
    // Something is to be heard (Audio Messages switched on, Tell Me, Read Page
    // Aloud): without a sound output the candidate is told so, once a run.
    // True when there is an output.
    bool soundCanBeHeard();

    // ---- Bank, test, page and results flow (mainform_pending.cpp) -------------
    void loadBank(const std::filesystem::path& path);
    // The password window's try at a sealed bank: opened, it is read like any
    // bank; damaged or altered, it is refused naming the file. (A wrong
    // password is the window's own business.)
    void sealedBankTried(kx::seal::OpenedBank opened) override;
    bool readBankTextLength();
    std::string readBankLists();
    void askUserDetails() override;
    void prepareTest() override;
    void startTest();
    // False only when a sealed bank's bytes failed their check on the way:
    // then nothing of the bank is used and the candidate is told.
    bool extractEmbeddedFiles(std::string header);
    void openResultsFile(const std::filesystem::path& path);
    void addRecentFile(const std::filesystem::path& path);
    void rebuildReopenMenu();
    void saveRecentFiles();
    void showQuestion(int page);
    void clearPage();
    void collectAnswers();
    void FileOpenItemClick();
    void FinishButtonClick();
    // The folder the Save Results dialog opens in: the one used last while it
    // exists, else the user's documents folder, else the home folder.
    QString resultsSaveFolder() const;
    void SaveResults1Click();
    void Print1Click();
    void ResultsToggle(QAction* sender);
    // Pointer moved over the page itself, off every layer.
    void fMouseMove();
    // Text layers marked as subtitles drawn again after the Subtitles option changed.
    void redrawSubtitleLayers();

    // ---- Answer journal --------------------------------------------------------
    kx::JournalFlow& journal() { return *journal_; }
    void resumeTest(const kx::JournalRecord& record);
    // ---- Results (src/results/ui/, bank/ui/mainform_recent.cpp) ---------------
    // The two reports; null while they do not exist. Children of pageArea.
    QTextEdit* detailedReport = nullptr;
    QTextEdit* summaryReport = nullptr;
    // Writes the results file; false (reported to the candidate) when it could not be written.
    bool saveResultsFile(const std::filesystem::path& path);
    void loadRichText(const std::string& detailedRtf, const std::string& summaryRtf);
    // Shows, hides or drops the report controls and sets the View items for resultsView.
    void applyResultsView();
    // Slider position 0 of a finished test: the report the View menu chose.
    void showResultsReport();
    void hideResultsReports();
    void reopenBankClick(int slot);
    void reopenResultsClick(int slot);
    // The name an automatic save in the results folder takes: never an existing file
    // (empty when none could be found).
    // A fresh results file name in folder (the results folder of CD mode when empty).
    std::filesystem::path automaticResultsPath(const std::filesystem::path& folder = {}) const;

    // ---- The page on screen (mainform_page.cpp) ------------------------------
    // The page's layers live on its canvas, which fills pageArea.
    kx::QuestionPage& page() const { return *questionPage; }
    // A "starttest" picture was clicked: the test starts after the next paint.
    void requestStartTest();

    // ---- Control panel (mainform_controls.cpp) ---------------------------------
    void questionSliderScroll();
    void MarkButClick();
    void CheatButtonMouseDown();
    void CheatButtonMouseUp();
    // Which panel controls work in the current run state; bankFound matters
    // only to an opened results file (its pages can be shown again).
    void applyPanelPhase(bool bankFound = true);
    // Tab order: the page's answer items in file order, then the panel.
    void setTabChain();
    void focusFirstAnswer();
    void namePage();
    kx::RunState shownInState = kx::stateIdle;
    // The page slider's value as a screen reader says it ("Question 3 of 9").
    void sayPageOfSlider();
    static void installPageSliderAccessible();

signals:
    void runStateChanged(kx::RunState state);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // While a page changes, a hidden control keeps the focus instead of Qt
    // passing it along the panel (a screen reader would say "Help" before
    // the new page's first item); the new page then takes it.
    int keepFocusDepth_ = 0;
    class KeepFocus {
    public:
        explicit KeepFocus(TMainForm& form) : form_(form) { ++form_.keepFocusDepth_; }
        ~KeepFocus() { --form_.keepFocusDepth_; }
        KeepFocus(const KeepFocus&) = delete;
        KeepFocus& operator=(const KeepFocus&) = delete;

    private:
        TMainForm& form_;
    };
    // After a page change: a hidden control gives the focus up at last.
    void leaveHiddenFocus();
    void startTestKeepingFocus();
    void buildMenus();
    void buildControlPanel();
    void connectHandlers();
    void layoutClientArea();
    // The zoom's menu items and the scrolling page area; the client size
    // that a page of width x height needs at the zoom, and the canvas laid out.
    void buildZoomItems();
    QSize zoomedClientSize(int width, int height);
    void layoutPageCanvas();
    void followPanelWidth(int change);
    kx::WindowZoom* zoom_ = nullptr;
    void installApplicationHandlers();
    void buildSpeechItems();
    bool readingAloud = false;
    bool toldNoSoundOutput = false;
    void createPage();
    void setUpPanelKeys();

    kx::TestState test_;
    // The open bank's bytes when they are not simply the file (a sealed bank,
    // decrypted as it is read); null for an ordinary bank.
    std::unique_ptr<kx::BankBytes> bankBytes_;
    // The open bank's lists read and checked, then on to resuming, the password and the details.
    void readOpenedBank();
    std::unique_ptr<kx::OutboxService> outbox_;
    std::string outboxEndpoint_;     // what outbox_ was built for
    bool outboxRefusalTold_ = false; // the candidate hears of a refusal once a run
    void outboxRefused(int httpStatus, const QString& reason);
    kx::ExamLock* examLock_ = nullptr;
    // The time limit's view: the countdown on the panel, warnings, the time up.
    std::unique_ptr<kx::TimeLimitFlow> timeLimit_;
    void showCountdown() override;
    void setTimeLeft(const QString& text) override;
    void hideCountdown() override;
    void warnTimeLeft(int minutes) override;
    void timeUp() override;
    // The extra time of the command line or a hand-off, else of the setting.
    std::optional<int> extraTimeGiven() const;
    // The finish's view: the confirmation, the page and panel closed, the reports, CD mode's save.
    std::unique_ptr<kx::FinishFlow> finish_;
    bool confirmFinish() override;
    void closeAnswering() override;
    kx::ReportTexts reportTexts() const override;
    void showReports(const kx::Reports& reports) override;
    void showFinished() override;
    void saveResultsIn(const std::filesystem::path& folder) override;
    void offerReview() override;
    // The bank lets the candidate page through the marked questions after the finish.
    bool reviewAllowed() const;
    // Where the results of a test whose time ran out go: the results folder of
    // CD mode, else the ResultsFolder setting, else "results" beside the journals.
    std::filesystem::path timeUpResultsFolder() const;
    kx::HandOffQueue handOffs;
    void actOnHandOff(const std::string& text);
    // The journal and resuming.
    std::unique_ptr<kx::JournalFlow::Source> journalSource_;
    std::unique_ptr<kx::JournalFlow> journal_;
    std::optional<int> resumeLastQuestion; // set while startTest takes up a resumed test
    bool startupPending = true;
    bool closeHandled = false;
    bool applicationHandlersInstalled = false;
    kx::ScreenSaverInhibitor screenSaver;
    // The page talks to the window through pageHost; it is destroyed first.
    std::unique_ptr<kx::PageHost> pageHost;
    std::unique_ptr<kx::QuestionPage> questionPage;
};
