// The player's one main window. It shows the open test (a plain value the
// flows share) above the control panel and carries the menu; the flows of the
// test live in their subsystems and ask the window only for what a window
// does (bank/ui: opening a bank and starting its test; results/ui: the
// journal, the time limit, the finish, results files). The window's own work
// is split by concern:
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
//   mainform_bank.cpp      the opening's view: dialogs, progress, window size
//   mainform_teststart.cpp the pre-test pages and the start of the test on screen
//   mainform_results.cpp   the reports, the results files' view, printing
#pragma once

#include "bank/ui/bankopeningflow.h"
#include "bank/windowsize.h"
#include "kxutils/languagetext.h"
#include "media/ui/soundplayer.h"
#include "media/ui/speechvoice.h"
#include "results/examclock.h"
#include "results/journal.h"
#include "results/runstate.h"
#include "results/teststate.h"
#include "results/ui/finishflow.h"
#include "results/ui/journalflow.h"
#include "results/ui/resultsfileflow.h"
#include "results/ui/timelimitflow.h"
#include "shell/handoffqueue.h"
#include "shell/shellrequest.h"
#include "shell/ui/screensaver.h"
#include "shell/ui/settings.h"
#include "widgets/ui/playerview.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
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
                  private kx::BankOpeningFlow::View,
                  private kx::ResultsFileFlow::View,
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
    kx::TestState& test() { return test_; }
    // Every change of the run state goes through here, so that whoever listens
    // (the screen saver, the panel) hears of it.
    void setRunState(kx::RunState state) override;
    int autoPlay() const { return autoPlay_; }
    void setAutoPlay(int on) { autoPlay_ = on; }
    bool flashAvailable() const { return flashAvailable_; }
    // A start picture was clicked: the test starts once the page is painted.
    bool startPending() const { return startPending_; }
    // Opening a bank and starting its test; the password and details windows answer to it.
    kx::BankOpeningFlow& bankOpening() { return *bankOpening_; }

    // ---- Language ------------------------------------------------------------
    const std::array<std::string, 120>& languageTexts() const { return languageTexts_; }
    void setLanguageText(size_t n, std::string text) { languageTexts_.at(n) = std::move(text); }
    const std::array<std::string, 15>& hintTexts() const { return hintTexts_; }
    void setHintText(size_t n, std::string text) { hintTexts_.at(n) = std::move(text); }
    // Texts of the player's own beyond the numbered ones: form-text lines of
    // the pseudo-window "Texts" ("Texts ResultsNotSaved The results ..."),
    // looked up by their property word; their spoken key is "x" + that word.
    const std::map<std::string, std::string>& namedTexts() const { return namedTexts_; }
    void setNamedText(const std::string& name, std::string text) { namedTexts_[name] = std::move(text); }
    const QString& languageName() const { return languageName_; }
    const std::string& tellMeKey() const { return tellMeKey_; }
    void setTellMeKey(std::string key) { tellMeKey_ = std::move(key); }
    const QString& tellMeArgument() const { return tellMeArgument_; }

    // ---- Recent files (slot 0 the most recent; empty = free) -----------------
    const kx::RecentList& recentBanks() const { return recentBanks_; }
    const kx::RecentList& recentResults() const { return recentResults_; }

    // ---- Start-up ------------------------------------------------------------
    // What the program was started with: the arguments after the program
    // name, "--lrs-endpoint" (empty: the setting), "--extra-time" (else the setting).
    void setLaunch(std::vector<std::string> commandLine, std::string lrsEndpoint,
                   std::optional<int> extraTimePercent);
    const std::vector<std::string>& commandLine() const { return commandLine_; }
    const std::string& lrsEndpoint() const { return lrsEndpoint_; }
    std::optional<int> extraTimePercent() const { return extraTimePercent_; }
    void setExtraTimePercent(std::optional<int> percent) { extraTimePercent_ = percent; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    void setProgramFolder(std::filesystem::path folder) { programFolder_ = std::move(folder); }
    int splashMilliseconds() const { return splashMilliseconds_; }
    void setSplashMilliseconds(int ms) { splashMilliseconds_ = ms; }
    bool exitRequested() const { return exitRequested_; }
    void requestExit() { exitRequested_ = true; }

    kx::SoundPlayer& soundPlayer() { return soundPlayer_; }

    // ---- The other windows (created in order by createWindows) ---------------
    TAboutBox* aboutBox() const { return aboutBox_; }
    TBackCoverWindow* backCoverWindow() const { return backCoverWindow_; }
    TProgress* progressWindow() const { return progressWindow_; }
    QWidget* userDetailsWindow() const { return userDetailsWindow_; }
    THelp* helpWindow() const { return helpWindow_; }
    TMessageForm* messageForm() const { return messageForm_; }
    QWidget* passwordWindow() const { return passwordWindow_; }
    // The windows made beside this one at start-up (any may be null).
    void setSecondaryWindows(TAboutBox* about, TBackCoverWindow* backCover, TProgress* progress, THelp* help,
                             TMessageForm* messages);
    // The bank's dialogs, made on first use.
    void setPasswordWindow(QWidget* window) { passwordWindow_ = window; }
    void setUserDetailsWindow(QWidget* window) { userDetailsWindow_ = window; }

    // ---- Controls ------------------------------------------------------------
    QWidget* pageArea() const { return pageArea_; }
    QFrame* ControlPanel() const { return ControlPanel_; }
    QScrollBar* questionSlider() const { return questionSlider_; }
    QCheckBox* AutoPlay() const { return AutoPlay_; }
    TzColorBtn* FinishButton() const { return FinishButton_; }
    TzColorBtn* MarkButton() const { return MarkButton_; }
    TzColorBtn* CheatButton() const { return CheatButton_; }
    TzColorBtn* HelpButton() const { return HelpButton_; }
    TzColorBtn* StartTestButton() const { return StartTestButton_; }
    QLabel* TimeLeft() const { return TimeLeft_; }

    // ---- Menu (a submenu's item is its menuAction; the QMenu is kept beside) -
    QAction* File1() const { return File1_; }
    QAction* FileOpenItem() const { return FileOpenItem_; }
    QAction* Reopen() const { return Reopen_; }
    QAction* SaveResults1() const { return SaveResults1_; }
    QAction* PrintSetup1() const { return PrintSetup1_; }
    QAction* Print1() const { return Print1_; }
    QAction* FileExitItem() const { return FileExitItem_; }
    QAction* View1() const { return View1_; }
    QAction* ResultsSummary1() const { return ResultsSummary1_; }
    QAction* DetailedResults1() const { return DetailedResults1_; }
    QAction* LangChoices() const { return LangChoices_; }
    QAction* Subtitles() const { return Subtitles_; }
    QAction* AudioMessages() const { return AudioMessages_; }
    QAction* Help1() const { return Help1_; }
    QAction* HelpAboutItem() const { return HelpAboutItem_; }
    QAction* Help2() const { return Help2_; }
    QAction* TellMeAudio1() const { return TellMeAudio1_; }
    QAction* kxWebJump1() const { return kxWebJump1_; }
    QAction* kxWebJump2() const { return kxWebJump2_; }
    QAction* kxWebJump3() const { return kxWebJump3_; }
    QAction* kxWebJump4() const { return kxWebJump4_; }
    QMenu* File1Menu() const { return File1Menu_; }
    QMenu* ReopenMenu() const { return ReopenMenu_; }
    QMenu* View1Menu() const { return View1Menu_; }
    QMenu* LangChoicesMenu() const { return LangChoicesMenu_; }
    QMenu* Help1Menu() const { return Help1Menu_; }

    kx::FileDialogSettings* OpenDialog() const { return OpenDialog_; }
    kx::FileDialogSettings* SaveDialog() const { return SaveDialog_; }
    QPrinter* printer() const { return printer_.get(); }

    // ---- Window --------------------------------------------------------------
    // Client area (menu bar excluded) of w x h; the page area gets h - 27.
    void setClientSize(int width, int height);
    // Sizes the window for a bank's pages (width x height of the page area) when
    // the whole window, frame and menu included, fits where the desktop lets
    // windows go; else says text 103 and returns false.
    bool fitWindowToPages(int width, int height) override;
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
    void setKioskMode(bool kiosk) { bankOpening_->setKioskMode(kiosk); }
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
    // Message window with language texts caption and body, after saying "x" + body;
    // about a file, its name (not its folder) on a line of its own under the text.
    void showLanguageMessage(kx::LanguageText caption, kx::LanguageText body,
                             const std::filesystem::path& file = {}) override;
    // Speech where no recording exists, and Read Page Aloud (Options menu).
    kx::SpeechVoice& speech() { return speech_; }
    QAction* ReadPageAloud1() const { return ReadPageAloud1_; }
    void ReadPageAloudClick();
    bool readingPageAloud() const { return readingAloud; }
    // The text a spoken key stands for, in the chosen language; empty for none.
    QString spokenText(const std::string& key) const;
    bool spokenMessagesAvailable() const;
    // Something is to be heard (Audio Messages switched on, Tell Me, Read Page
    // Aloud): without a sound output the candidate is told so, once a run.
    // True when there is an output.
    bool soundCanBeHeard();

    // ---- Bank, test, page and results (mainform_bank.cpp, mainform_teststart.cpp,
    //      mainform_page.cpp, mainform_results.cpp) -------------------------------
    void loadBank(const std::filesystem::path& path);
    void startTest() override;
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
    // ---- Results (src/results/ui/, bank/ui/mainform_recent.cpp) ---------------
    // The two reports; null while they do not exist. Children of pageArea.
    QTextEdit* detailedReport() const { return detailedReport_; }
    QTextEdit* summaryReport() const { return summaryReport_; }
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
    // A menu item named as the language files address it, with its hint and shortcut.
    static QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut = {});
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
    int autoPlay_ = 1;
    bool flashAvailable_ = false;
    std::array<std::string, 120> languageTexts_; // Windows-1252, CR LF line breaks
    std::array<std::string, 15> hintTexts_;
    // Texts of the player's own beyond the numbered ones: form-text lines of
    // the pseudo-window "Texts" ("Texts ResultsNotSaved The results ..."),
    // looked up by their property word; their spoken key is "x" + that word.
    std::map<std::string, std::string> namedTexts_;
    QString languageName_ = QStringLiteral("English (UK)");
    std::string tellMeKey_;
    QString tellMeArgument_; // what "%1" of the last message's spoken text stands for
    kx::RecentList recentBanks_;
    kx::RecentList recentResults_;
    std::vector<std::string> commandLine_; // arguments after the program name
    std::string lrsEndpoint_;              // "--lrs-endpoint" of the command line; empty: the setting
    std::optional<int>
        extraTimePercent_; // "--extra-time" of the command line or a hand-off; else the setting
    std::filesystem::path programFolder_; // where ExLang, ExSounds, KXX.txt and banks for CD mode lie
    int splashMilliseconds_ = 300;
    bool exitRequested_ = false; // set when start-up decided the program must end
    kx::SoundPlayer soundPlayer_;
    TAboutBox* aboutBox_ = nullptr;
    TBackCoverWindow* backCoverWindow_ = nullptr;
    TProgress* progressWindow_ = nullptr;
    QWidget* userDetailsWindow_ = nullptr; // "UserDetails"
    THelp* helpWindow_ = nullptr;
    TMessageForm* messageForm_ = nullptr;
    QWidget* passwordWindow_ = nullptr; // "Password"
    QWidget* pageArea_ = nullptr;       // client area above the control panel: the page canvas
    QFrame* ControlPanel_ = nullptr;
    QScrollBar* questionSlider_ = nullptr;
    QCheckBox* AutoPlay_ = nullptr;
    TzColorBtn* FinishButton_ = nullptr;
    TzColorBtn* MarkButton_ = nullptr;
    TzColorBtn* CheatButton_ = nullptr;
    TzColorBtn* HelpButton_ = nullptr;
    TzColorBtn* StartTestButton_ = nullptr; // on the page area
    QLabel* TimeLeft_ = nullptr;            // the countdown of a test with a time limit
    QAction* File1_ = nullptr;
    QAction* FileOpenItem_ = nullptr;
    QAction* Reopen_ = nullptr;
    QAction* SaveResults1_ = nullptr;
    QAction* PrintSetup1_ = nullptr;
    QAction* Print1_ = nullptr;
    QAction* FileExitItem_ = nullptr;
    QAction* View1_ = nullptr;
    QAction* ResultsSummary1_ = nullptr;
    QAction* DetailedResults1_ = nullptr;
    QAction* LangChoices_ = nullptr;
    QAction* Subtitles_ = nullptr;
    QAction* AudioMessages_ = nullptr;
    QAction* Help1_ = nullptr;
    QAction* HelpAboutItem_ = nullptr;
    QAction* Help2_ = nullptr;
    QAction* TellMeAudio1_ = nullptr;
    QAction* kxWebJump1_ = nullptr;
    QAction* kxWebJump2_ = nullptr;
    QAction* kxWebJump3_ = nullptr;
    QAction* kxWebJump4_ = nullptr;
    QMenu* File1Menu_ = nullptr;
    QMenu* ReopenMenu_ = nullptr;
    QMenu* View1Menu_ = nullptr;
    QMenu* LangChoicesMenu_ = nullptr;
    QMenu* Help1Menu_ = nullptr;
    kx::FileDialogSettings* OpenDialog_ = nullptr;
    kx::FileDialogSettings* SaveDialog_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    // Speech where no recording exists, and Read Page Aloud (Options menu).
    kx::SpeechVoice speech_;
    QAction* ReadPageAloud1_ = nullptr;
    // The two reports; null while they do not exist. Children of pageArea.
    QTextEdit* detailedReport_ = nullptr;
    QTextEdit* summaryReport_ = nullptr;
    kx::RunState shownInState_ = kx::stateIdle;
    bool startPending_ = false;
    // Opening a bank: its view is the window's forgetting of the bank shown,
    // the password and details windows, the progress window, the pages.
    std::unique_ptr<kx::BankOpeningFlow> bankOpening_;
    void forgetShownBank() override;
    void askSealedPassword(const std::filesystem::path& bank) override;
    void askBankPassword(const std::filesystem::path& bank) override;
    void askDetails(const std::array<std::string, 3>& labels) override;
    void bankAccepted(const std::filesystem::path& bank, bool remember) override;
    void showProgress(kx::LanguageText label) override;
    void setProgress(int done, int total) override;
    void hideProgress() override;
    QElapsedTimer sinceProgressPainted_;
    void repaintNow() override;
    void showPreTest() override;
    void showPage(int page) override;
    bool askLanguage(kx::LanguageText question) override;
    void warnLanguage(kx::LanguageText text) override;
    void warn(const QString& text) override;
    // Results files: the view is the reports, the recent list, the outbox, the pages.
    std::unique_ptr<kx::ResultsFileFlow> resultsFiles_;
    void inform(const std::string& name, const QStringList& args = {}) override;
    void informLanguage(kx::LanguageText text) override;
    std::string detailedReportRtf() const override;
    std::string summaryReportRtf() const override;
    void resultsWritten() override;
    void autoPlayOff() override;
    void forgetShownTest() override;
    void remember(const std::filesystem::path& file) override;
    void showReports(const std::string& detailedRtf, const std::string& summaryRtf) override;
    void dropReports() override;
    bool readBank(const std::filesystem::path& bank) override;
    void showResultsPages(bool bankFound) override;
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
    bool startupPending = true;
    bool closeHandled = false;
    bool applicationHandlersInstalled = false;
    kx::ScreenSaverInhibitor screenSaver;
    // The page talks to the window through pageHost; it is destroyed first.
    std::unique_ptr<kx::PageHost> pageHost;
    std::unique_ptr<kx::QuestionPage> questionPage;
};
