/*
 * Puts the main window together and provides its basic services: sizing, window flags, run state
 * and menu actions. The constructor first makes the page area and the page, then the flows, each
 * of which gets references to the test and to this window, and after that the panel, the menus and
 * the connections between them. User actions travel from a control's signal through
 * connectHandlers to a handler method of the window. Changes of the run state travel the other
 * way, from setRunState as a signal to whoever listens.
 */
#include "shell/ui/mainform.h"

#include "bank/bankbytes.h"
#include "bank/panellayout.h"
#include "kxutils/privatefolder.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "outbox/service/outboxservice.h"
#include "shell/dialogfilter.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <unistd.h>

namespace kx {

// dialogFilterToQt works on Windows-1252 text, so the filter is converted to it for the call and
// the result back to a QString.
QString FileDialogSettings::qtFilter() const {
    return toQString(dialogFilterToQt(toCp1252(filter)));
}

namespace {

const QColor kPanelColour(225, 223, 211);
const QColor kButtonColour(255, 242, 216);

// Every button starts disabled and without a caption; a caller that wants it usable at once has to
// enable it. The parent owns it.
TzColorBtn* makeButton(QWidget* parent, const char* name, const QRect& geometry) {
    auto* button = new TzColorBtn(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFaceColor(kButtonColour);
    button->setGeometry(geometry);
    button->setEnabled(false);
    return button;
}

} // namespace

} // namespace kx

using namespace kx;

namespace {

// What the journal takes from the window: the answers of the page on screen
// and the time a limited test has used.
class MainFormJournalSource : public JournalFlow::Source {
public:
    explicit MainFormJournalSource(TMainForm& form) : form(form) {}
    void collectShownAnswers(std::string& questionFileList) override {
        const TestState& test = form.test();
        // test is a reference, so currentPage is read afresh after the collecting, and the page is
        // left on the value it holds then. The collecting itself is given shownPage, which is a
        // separate field.
        form.page().setCurrentPage(test.currentPage);
        form.page().collectAnswers(questionFileList, test.shownPage);
        form.page().setCurrentPage(test.currentPage);
    }
    std::optional<int64_t> examTimeUsedMs() const override {
        const TimeLimitFlow& limit = form.timeLimit();
        // No value is different from 0 ms used: without a running clock there is no time to record
        // at all.
        if (!limit.clock().running()) return std::nullopt;
        return limit.clock().usedMs(limit.now());
    }

private:
    TMainForm& form;
};

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kexel Exam 1.0"));
    QFont verdana(QStringLiteral("Verdana"));
    // A size in pixels, not points, keeps the text in proportion to the controls, whose geometry
    // is fixed in pixels, whatever the screen's resolution.
    verdana.setPixelSize(11);
    setFont(verdana);
    programFolder_ = toPath(QCoreApplication::applicationDirPath());
    printer_ = std::make_unique<QPrinter>();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    pageArea_ = new QWidget(client);
    pageArea_->setObjectName(QStringLiteral("pageArea"));
    // Without tracking, Qt reports pointer moves only while a mouse button is held down.
    pageArea_->setMouseTracking(true);
    pageArea_->installEventFilter(this);

    StartTestButton_ = makeButton(pageArea_, "StartTestButton", QRect(208, 66, 201, 25));
    StartTestButton_->hide();
    createPage();
    // The order follows the references: the journal needs its source, the finish needs the journal
    // and the time limit, and the opening needs the journal and the finish. Made earlier, a flow
    // would be handed a reference from a pointer that is still null.
    journalSource_ = std::make_unique<MainFormJournalSource>(*this);
    journal_ = std::make_unique<JournalFlow>(test_, *this, *journalSource_);
    // The View bases are private, so the conversion has to be made here inside the class;
    // make_unique could not do it by itself.
    timeLimit_ = std::make_unique<TimeLimitFlow>(test_, static_cast<TimeLimitFlow::View&>(*this));
    finish_ =
        std::make_unique<FinishFlow>(test_, static_cast<FinishFlow::View&>(*this), *journal_, *timeLimit_);
    bankOpening_ = std::make_unique<BankOpeningFlow>(test_, static_cast<BankOpeningFlow::View&>(*this),
                                                     *journal_, *finish_);
    resultsFiles_ =
        std::make_unique<ResultsFileFlow>(test_, static_cast<ResultsFileFlow::View&>(*this), *journal_);

    // The panel and the menus come before connectHandlers, which connects the controls and actions
    // they create and would otherwise find null pointers.
    buildControlPanel();
    buildMenus();
    connectHandlers();
    setUpPanelKeys();
    buildSpeechItems();
    buildZoomItems();

    OpenDialog_ = new FileDialogSettings(QStringLiteral("OpenDialog"), this);
    OpenDialog_->title = QStringLiteral("Open Question Bank...");
    OpenDialog_->filter =
        QStringLiteral("All Question Formats|*.kxb;*.kxr|Question Banks|*.kxb|Kexel Results| *.kxr");
    OpenDialog_->defaultSuffix = QStringLiteral("kxb");
    SaveDialog_ = new FileDialogSettings(QStringLiteral("SaveDialog"), this);
    SaveDialog_->title = QStringLiteral("Save results as...");
    SaveDialog_->filter = QStringLiteral("Kexel Results|*.kxr");
    SaveDialog_->defaultSuffix = QStringLiteral("kxr");

    // The screen saver stays away while the candidate reads or answers.
    test_.lastQuestion = 0;
    // Connected before FormCreate, so a change of state made from there on already reaches the
    // screen saver.
    connect(this, &TMainForm::runStateChanged, this,
            [this](RunState state) { screenSaver.setInhibited(isBankInUse(state)); });

    // The work folder is private to this user: media of a bank under test must not be readable or
    // replaceable by others.
    test_.workFolder = ensurePrivateFolder(temporaryFolder(), "res376kx-" + std::to_string(::geteuid()));

    // The layout now dictates the window's size, so the user cannot drag it larger or smaller; it
    // changes through the fixed size that setClientSize gives the central widget.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setClientSize(kStartClientWidth, kStartClientHeight);
    setMinimiseAllowed(true);
    // Comes last, when the controls, flows, dialog settings and work folder are in place.
    FormCreate();
}

// Taken off before the members and child widgets go, so that events sent during their destruction
// no longer reach this window's filter.
TMainForm::~TMainForm() {
    if (applicationHandlersInstalled) qApp->removeEventFilter(this);
}

// Lays the panel out for the start width of 632 pixels: the slider covers 144 to 472, and Cheat,
// Mark and Finish follow at 481, 531 and 581, each 50 wide, ending at 631.
void TMainForm::buildControlPanel() {
    ControlPanel_ = new QFrame(centralWidget());
    ControlPanel_->setObjectName(QStringLiteral("ControlPanel"));
    ControlPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ControlPanel_->setLineWidth(1);
    ControlPanel_->setAutoFillBackground(true);
    QPalette panelPalette = ControlPanel_->palette();
    panelPalette.setColor(QPalette::Window, kPanelColour);
    ControlPanel_->setPalette(panelPalette);

    HelpButton_ = makeButton(ControlPanel_, "HelpButton", QRect(2, 2, 50, 24));
    HelpButton_->setEnabled(true);

    AutoPlay_ = new QCheckBox(ControlPanel_);
    AutoPlay_->setObjectName(QStringLiteral("AutoPlay"));
    AutoPlay_->setGeometry(60, 6, 77, 17);
    // Has to agree with the starting value 1 of autoPlay_.
    AutoPlay_->setChecked(true);
    AutoPlay_->setEnabled(false);
    // Like the slider below, it refuses the focus, so a click on it does not take the focus from
    // an answer on the page.
    AutoPlay_->setFocusPolicy(Qt::NoFocus);

    installPageSliderAccessible();
    questionSlider_ = new QScrollBar(Qt::Horizontal, ControlPanel_);
    questionSlider_->setObjectName(QStringLiteral("questionSlider"));
    questionSlider_->setGeometry(144, 6, 329, 17);
    // One step per page: a click beside the handle moves by one question rather than by the
    // toolkit's default of ten.
    questionSlider_->setPageStep(1);
    questionSlider_->setRange(0, 0);
    questionSlider_->setCursor(Qt::PointingHandCursor);
    questionSlider_->setFocusPolicy(Qt::NoFocus);
    questionSlider_->setEnabled(false);

    CheatButton_ = makeButton(ControlPanel_, "CheatButton", QRect(481, 2, 50, 24));
    MarkButton_ = makeButton(ControlPanel_, "MarkButton", QRect(531, 2, 50, 24));
    FinishButton_ = makeButton(ControlPanel_, "FinishButton", QRect(581, 2, 50, 24));

    // Shown only while a test with a time limit runs. Its accessible name is
    // fixed, so a screen reader is not told every second; warnings are messages.
    TimeLeft_ = new QLabel(ControlPanel_);
    TimeLeft_->setObjectName(QStringLiteral("TimeLeft"));
    // Its place overlaps the right end of the slider, as 420 lies between 144 and 472. It is
    // therefore hidden from the start.
    TimeLeft_->setGeometry(420, 2, kCountdownWidth, 24);
    TimeLeft_->setAlignment(Qt::AlignCenter);
    TimeLeft_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TimeLeft_->setAccessibleName(QStringLiteral("Time left"));
    TimeLeft_->hide();
}

// Gives each menu and its menuAction a name of their own, for instance "File1Menu" and "File1", so
// that either can be found by object name.
void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    File1Menu_ = bar->addMenu(QStringLiteral("&File"));
    File1Menu_->setObjectName(QStringLiteral("File1Menu"));
    File1_ = File1Menu_->menuAction();
    File1_->setObjectName(QStringLiteral("File1"));
    FileOpenItem_ = makeAction(this, "FileOpenItem", QStringLiteral("&Open"), QStringLiteral("menuopen"),
                               QKeySequence(Qt::CTRL | Qt::Key_O));
    File1Menu_->addAction(FileOpenItem_);
    ReopenMenu_ = File1Menu_->addMenu(QStringLiteral("Reopen"));
    ReopenMenu_->setObjectName(QStringLiteral("ReopenMenu"));
    Reopen_ = ReopenMenu_->menuAction();
    Reopen_->setObjectName(QStringLiteral("Reopen"));
    Reopen_->setStatusTip(QStringLiteral("reopen"));
    Reopen_->setToolTip(QStringLiteral("reopen"));
    File1Menu_->addSeparator();
    SaveResults1_ = makeAction(this, "SaveResults1", QStringLiteral("Save Results..."),
                               QStringLiteral("saveresults"), QKeySequence(Qt::CTRL | Qt::Key_S));
    PrintSetup1_ = makeAction(this, "PrintSetup1", QStringLiteral("Print Setup..."),
                              QStringLiteral("printsetup"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    Print1_ = makeAction(this, "Print1", QStringLiteral("Print..."), QStringLiteral("print"),
                         QKeySequence(Qt::CTRL | Qt::Key_P));
    File1Menu_->addActions({SaveResults1_, PrintSetup1_, Print1_});
    File1Menu_->addSeparator();
    FileExitItem_ = makeAction(this, "FileExitItem", QStringLiteral("E&xit"), QStringLiteral("exit"));
    File1Menu_->addAction(FileExitItem_);

    View1Menu_ = bar->addMenu(QStringLiteral("Options"));
    View1Menu_->setObjectName(QStringLiteral("View1Menu"));
    View1_ = View1Menu_->menuAction();
    View1_->setObjectName(QStringLiteral("View1"));
    ResultsSummary1_ = makeAction(this, "ResultsSummary1", QStringLiteral("Show Results Summary"),
                                  QStringLiteral("resultssummary"));
    DetailedResults1_ = makeAction(this, "DetailedResults1", QStringLiteral("Show Detailed Results"),
                                   QStringLiteral("detailedresults"));
    // Disabled until something else enables them, as no results exist when the window is built.
    for (QAction* item : {ResultsSummary1_, DetailedResults1_}) {
        item->setCheckable(true);
        item->setEnabled(false);
        View1Menu_->addAction(item);
    }
    View1Menu_->addSeparator();
    LangChoicesMenu_ = View1Menu_->addMenu(QStringLiteral("Language"));
    LangChoicesMenu_->setObjectName(QStringLiteral("LangChoicesMenu"));
    LangChoices_ = LangChoicesMenu_->menuAction();
    LangChoices_->setObjectName(QStringLiteral("LangChoices"));
    // Hidden because the submenu has no entries yet.
    LangChoices_->setVisible(false);
    Subtitles_ = makeAction(this, "Subtitles", QStringLiteral("Subtitles"), QStringLiteral("subtitles"));
    AudioMessages_ =
        makeAction(this, "AudioMessages", QStringLiteral("Audio Messages"), QStringLiteral("audiomessages"));
    Subtitles_->setCheckable(true);
    AudioMessages_->setCheckable(true);
    View1Menu_->addActions({Subtitles_, AudioMessages_});

    Help1Menu_ = bar->addMenu(QStringLiteral("&Help"));
    Help1Menu_->setObjectName(QStringLiteral("Help1Menu"));
    Help1_ = Help1Menu_->menuAction();
    Help1_->setObjectName(QStringLiteral("Help1"));
    HelpAboutItem_ = makeAction(this, "HelpAboutItem", QStringLiteral("&About..."), QStringLiteral("about"));
    Help2_ = makeAction(this, "Help2", QStringLiteral("Help Topics"), QStringLiteral("helptopics"),
                        QKeySequence(Qt::Key_F1));
    TellMeAudio1_ = makeAction(this, "TellMeAudio1", QStringLiteral("Tell Me (Audio)"),
                               QStringLiteral("tellme"), QKeySequence(Qt::Key_F2));
    // F2 says the current message again from every window of the program.
    TellMeAudio1_->setShortcutContext(Qt::ApplicationShortcut);
    Help1Menu_->addActions({HelpAboutItem_, Help2_, TellMeAudio1_});
    Help1Menu_->addSeparator();
    kxWebJump1_ = makeAction(this, "kxWebJump1", QStringLiteral("Display the Kexel Web Page"),
                             QStringLiteral("kxwebpage"));
    kxWebJump2_ = makeAction(this, "kxWebJump2", QStringLiteral("Display the Kexel Support and Help Pages"),
                             QStringLiteral("kxhelppage"));
    kxWebJump3_ = makeAction(this, "kxWebJump3", QStringLiteral("Display the Kexel Download Page"),
                             QStringLiteral("kxdownloadpage"));
    kxWebJump4_ = makeAction(this, "kxWebJump4", QStringLiteral("Display the Kexel Feedback Web Page"),
                             QStringLiteral("kxfeedbackpage"));
    Help1Menu_->addActions({kxWebJump1_, kxWebJump2_, kxWebJump3_, kxWebJump4_});

    // Shortcuts of menu items work while the menu is closed only if the window knows them.
    addActions({FileOpenItem_, SaveResults1_, PrintSetup1_, Print1_, Help2_, TellMeAudio1_});
    for (QMenu* menu : {File1Menu_, ReopenMenu_, View1Menu_, LangChoicesMenu_, Help1Menu_}) {
        // The status tip carries the hint that makeAction stored. Submenus are connected
        // separately so that their own items are covered too.
        connect(menu, &QMenu::hovered, this, [this](QAction* action) { hintChanged(action->statusTip()); });
    }
}

// The menu items use triggered and the check box uses clicked, not toggled. These signals report
// an action by the user, so setting a check mark from code with setChecked does not run the
// handler again.
void TMainForm::connectHandlers() {
    connect(FileOpenItem_, &QAction::triggered, this, [this] { FileOpenItemClick(); });
    connect(SaveResults1_, &QAction::triggered, this, [this] { SaveResults1Click(); });
    connect(PrintSetup1_, &QAction::triggered, this, [this] { PrintSetup1Click(); });
    connect(Print1_, &QAction::triggered, this, [this] { Print1Click(); });
    connect(FileExitItem_, &QAction::triggered, this, [this] { FileExit1Execute(); });
    connect(ResultsSummary1_, &QAction::triggered, this, [this] { ResultsToggle(ResultsSummary1_); });
    connect(DetailedResults1_, &QAction::triggered, this, [this] { ResultsToggle(DetailedResults1_); });
    connect(Subtitles_, &QAction::triggered, this, [this] { SubtitlesClick(); });
    connect(AudioMessages_, &QAction::triggered, this, [this] { AudioMessagesClick(); });
    connect(HelpAboutItem_, &QAction::triggered, this, [this] { HelpAbout1Execute(); });
    connect(Help2_, &QAction::triggered, this, [this] { HelpExecute(); });
    connect(TellMeAudio1_, &QAction::triggered, this, [this] { TellMeClick(); });
    // Each connection captures its own jump, which lets one handler tell the four pages apart.
    for (QAction* jump : {kxWebJump1_, kxWebJump2_, kxWebJump3_, kxWebJump4_}) {
        connect(jump, &QAction::triggered, this, [this, jump] { WebJump(jump); });
    }

    connect(HelpButton_, &QPushButton::clicked, this, [this] { HelpExecute(); });
    // Letting go of the mouse over Help ends a cheat view as letting go of Cheat does.
    connect(HelpButton_, &QPushButton::released, this, [this] { CheatButtonMouseUp(); });
    connect(AutoPlay_, &QCheckBox::clicked, this, [this] { AutoPlayClick(); });
    // valueChanged also fires when code moves the slider, so a setValue to another position runs
    // both calls just as dragging does. The spoken position is brought up to date first.
    connect(questionSlider_, &QScrollBar::valueChanged, this, [this] {
        sayPageOfSlider();
        questionSliderScroll();
    });
    // The spoken position includes the total, as in "Question 3 of 9", so it changes with the
    // range even if the value stays.
    connect(questionSlider_, &QScrollBar::rangeChanged, this, [this] { sayPageOfSlider(); });
    // Pressed and released, not clicked: the cheat view lasts as long as the button is held.
    connect(CheatButton_, &QPushButton::pressed, this, [this] { CheatButtonMouseDown(); });
    connect(CheatButton_, &QPushButton::released, this, [this] { CheatButtonMouseUp(); });
    connect(MarkButton_, &QPushButton::clicked, this, [this] { MarkButClick(); });
    connect(FinishButton_, &QPushButton::clicked, this, [this] { FinishButtonClick(); });
    connect(StartTestButton_, &QPushButton::clicked, this, [this] { startTest(); });
}

// Fixes the central widget at the zoomed size, lays out its children, lets the window shrink or
// grow around it, and then centres the result. The centring has to come last because it needs the
// final frame size.
void TMainForm::setClientSize(int width, int height) {
    centralWidget()->setFixedSize(zoomedClientSize(width, height));
    layoutClientArea();
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        // The frame includes the title bar, so the window is centred as the user sees it. On a
        // free area of 1920 x 1040 at the origin, a frame of 632 x 490 goes to 644, 275.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The size the widget really has now, which may lag behind a size just fixed until the layout has
// run.
QSize TMainForm::clientSize() const {
    return centralWidget()->size();
}

void TMainForm::layoutClientArea() {
    // setFixedSize sets the maximum at once, while size() may still be the old one; the maximum is
    // therefore the reliable figure here. With 632 x 434 the page area becomes 407 high and the
    // panel starts at 407, directly below it.
    const QSize client = centralWidget()->maximumSize();
    pageArea_->setGeometry(0, 0, client.width(), client.height() - kControlPanelHeight);
    // The canvas can be laid out only once the page exists.
    if (questionPage) layoutPageCanvas();
    ControlPanel_->setGeometry(0, client.height() - kControlPanelHeight, client.width(), kControlPanelHeight);
}

void TMainForm::setMinimiseAllowed(bool allowed) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (allowed) flags |= Qt::WindowMinimizeButtonHint;
    // Setting window flags hides a visible window, so nothing is done when they would not change.
    if (flags == windowFlags()) return;
    // Has to be read before setWindowFlags, which hides the window; afterwards it would be false
    // and the window would stay hidden.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) show();
}

void TMainForm::setRunState(RunState state) {
    // Stored before the signal goes out, so a listener that reads the test sees the new state, not
    // the old one.
    test_.runState = state;
    emit runStateChanged(state);
}

// The hint serves as tool tip and as status tip, and the status tip is what the menus pass to
// hintChanged on hovering. An empty hint or shortcut leaves Qt's default. The owner deletes the
// action.
QAction* TMainForm::makeAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

// Keeps plain pointers without taking ownership or making connections. Each call replaces all
// five, so a null argument clears that window.
void TMainForm::setSecondaryWindows(TAboutBox* about, TBackCoverWindow* backCover, TProgress* progress,
                                    THelp* help, TMessageForm* messages) {
    aboutBox_ = about;
    backCoverWindow_ = backCover;
    progressWindow_ = progress;
    helpWindow_ = help;
    messageForm_ = messages;
}

// Only keeps the values for later; nothing is opened or sent here. An absent extraTimePercent
// stays distinct from a given 0.
void TMainForm::setLaunch(std::vector<std::string> commandLine, std::string lrsEndpoint,
                          std::optional<int> extraTimePercent) {
    commandLine_ = std::move(commandLine);
    lrsEndpoint_ = std::move(lrsEndpoint);
    extraTimePercent_ = extraTimePercent;
}
