#include "shell/ui/mainform.h"

#include "bank/bankbytes.h"
#include "bank/panellayout.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "outbox/service/outboxservice.h"
#include "shell/dialogfilter.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/privatefolder.h"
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

QString FileDialogSettings::qtFilter() const {
    return toQString(dialogFilterToQt(toCp1252(filter)));
}

namespace {

const QColor kPanelColour(225, 223, 211);
const QColor kButtonColour(255, 242, 216);

QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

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
        form.page().setCurrentPage(test.currentPage);
        form.page().collectAnswers(questionFileList, test.shownPage);
        form.page().setCurrentPage(test.currentPage);
    }
    std::optional<int64_t> examTimeUsedMs() const override {
        const TimeLimitFlow& limit = form.timeLimit();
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
    verdana.setPixelSize(11);
    setFont(verdana);
    programFolder = toPath(QCoreApplication::applicationDirPath());
    printer = std::make_unique<QPrinter>();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    pageArea = new QWidget(client);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageArea->setMouseTracking(true);
    pageArea->installEventFilter(this);

    StartTestButton = makeButton(pageArea, "StartTestButton", QRect(208, 66, 201, 25));
    StartTestButton->hide();
    createPage();
    journalSource_ = std::make_unique<MainFormJournalSource>(*this);
    journal_ = std::make_unique<JournalFlow>(test_, *this, *journalSource_);
    timeLimit_ = std::make_unique<TimeLimitFlow>(test_, static_cast<TimeLimitFlow::View&>(*this));
    finish_ =
        std::make_unique<FinishFlow>(test_, static_cast<FinishFlow::View&>(*this), *journal_, *timeLimit_);

    buildControlPanel();
    buildMenus();
    connectHandlers();
    setUpPanelKeys();
    buildSpeechItems();
    buildZoomItems();

    OpenDialog = new FileDialogSettings(QStringLiteral("OpenDialog"), this);
    OpenDialog->title = QStringLiteral("Open Question Bank...");
    OpenDialog->filter =
        QStringLiteral("All Question Formats|*.kxb;*.kxr|Question Banks|*.kxb|Kexel Results| *.kxr");
    OpenDialog->defaultSuffix = QStringLiteral("kxb");
    SaveDialog = new FileDialogSettings(QStringLiteral("SaveDialog"), this);
    SaveDialog->title = QStringLiteral("Save results as...");
    SaveDialog->filter = QStringLiteral("Kexel Results|*.kxr");
    SaveDialog->defaultSuffix = QStringLiteral("kxr");

    // The screen saver stays away while the candidate reads or answers.
    test_.lastQuestion = 0;
    connect(this, &TMainForm::runStateChanged, this,
            [this](RunState state) { screenSaver.setInhibited(isBankInUse(state)); });

    // The work folder is private to this user: media of a bank under test must not be readable or
    // replaceable by others.
    test_.workFolder = ensurePrivateFolder(temporaryFolder(), "res376kx-" + std::to_string(::geteuid()));

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setClientSize(kStartClientWidth, kStartClientHeight);
    setMinimiseAllowed(true);
    FormCreate();
}

TMainForm::~TMainForm() {
    if (applicationHandlersInstalled) qApp->removeEventFilter(this);
}

void TMainForm::buildControlPanel() {
    ControlPanel = new QFrame(centralWidget());
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    ControlPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ControlPanel->setLineWidth(1);
    ControlPanel->setAutoFillBackground(true);
    QPalette panelPalette = ControlPanel->palette();
    panelPalette.setColor(QPalette::Window, kPanelColour);
    ControlPanel->setPalette(panelPalette);

    HelpButton = makeButton(ControlPanel, "HelpButton", QRect(2, 2, 50, 24));
    HelpButton->setEnabled(true);

    AutoPlay = new QCheckBox(ControlPanel);
    AutoPlay->setObjectName(QStringLiteral("AutoPlay"));
    AutoPlay->setGeometry(60, 6, 77, 17);
    AutoPlay->setChecked(true);
    AutoPlay->setEnabled(false);
    AutoPlay->setFocusPolicy(Qt::NoFocus);

    installPageSliderAccessible();
    questionSlider = new QScrollBar(Qt::Horizontal, ControlPanel);
    questionSlider->setObjectName(QStringLiteral("questionSlider"));
    questionSlider->setGeometry(144, 6, 329, 17);
    questionSlider->setPageStep(1);
    questionSlider->setRange(0, 0);
    questionSlider->setCursor(Qt::PointingHandCursor);
    questionSlider->setFocusPolicy(Qt::NoFocus);
    questionSlider->setEnabled(false);

    CheatButton = makeButton(ControlPanel, "CheatButton", QRect(481, 2, 50, 24));
    MarkButton = makeButton(ControlPanel, "MarkButton", QRect(531, 2, 50, 24));
    FinishButton = makeButton(ControlPanel, "FinishButton", QRect(581, 2, 50, 24));

    // Shown only while a test with a time limit runs. Its accessible name is
    // fixed, so a screen reader is not told every second; warnings are messages.
    TimeLeft = new QLabel(ControlPanel);
    TimeLeft->setObjectName(QStringLiteral("TimeLeft"));
    TimeLeft->setGeometry(420, 2, kCountdownWidth, 24);
    TimeLeft->setAlignment(Qt::AlignCenter);
    TimeLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TimeLeft->setAccessibleName(QStringLiteral("Time left"));
    TimeLeft->hide();
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    File1Menu = bar->addMenu(QStringLiteral("&File"));
    File1Menu->setObjectName(QStringLiteral("File1Menu"));
    File1 = File1Menu->menuAction();
    File1->setObjectName(QStringLiteral("File1"));
    FileOpenItem = makeAction(this, "FileOpenItem", QStringLiteral("&Open"), QStringLiteral("menuopen"),
                              QKeySequence(Qt::CTRL | Qt::Key_O));
    File1Menu->addAction(FileOpenItem);
    ReopenMenu = File1Menu->addMenu(QStringLiteral("Reopen"));
    ReopenMenu->setObjectName(QStringLiteral("ReopenMenu"));
    Reopen = ReopenMenu->menuAction();
    Reopen->setObjectName(QStringLiteral("Reopen"));
    Reopen->setStatusTip(QStringLiteral("reopen"));
    Reopen->setToolTip(QStringLiteral("reopen"));
    File1Menu->addSeparator();
    SaveResults1 = makeAction(this, "SaveResults1", QStringLiteral("Save Results..."),
                              QStringLiteral("saveresults"), QKeySequence(Qt::CTRL | Qt::Key_S));
    PrintSetup1 = makeAction(this, "PrintSetup1", QStringLiteral("Print Setup..."),
                             QStringLiteral("printsetup"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    Print1 = makeAction(this, "Print1", QStringLiteral("Print..."), QStringLiteral("print"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    File1Menu->addActions({SaveResults1, PrintSetup1, Print1});
    File1Menu->addSeparator();
    FileExitItem = makeAction(this, "FileExitItem", QStringLiteral("E&xit"), QStringLiteral("exit"));
    File1Menu->addAction(FileExitItem);

    View1Menu = bar->addMenu(QStringLiteral("Options"));
    View1Menu->setObjectName(QStringLiteral("View1Menu"));
    View1 = View1Menu->menuAction();
    View1->setObjectName(QStringLiteral("View1"));
    ResultsSummary1 = makeAction(this, "ResultsSummary1", QStringLiteral("Show Results Summary"),
                                 QStringLiteral("resultssummary"));
    DetailedResults1 = makeAction(this, "DetailedResults1", QStringLiteral("Show Detailed Results"),
                                  QStringLiteral("detailedresults"));
    for (QAction* item : {ResultsSummary1, DetailedResults1}) {
        item->setCheckable(true);
        item->setEnabled(false);
        View1Menu->addAction(item);
    }
    View1Menu->addSeparator();
    LangChoicesMenu = View1Menu->addMenu(QStringLiteral("Language"));
    LangChoicesMenu->setObjectName(QStringLiteral("LangChoicesMenu"));
    LangChoices = LangChoicesMenu->menuAction();
    LangChoices->setObjectName(QStringLiteral("LangChoices"));
    LangChoices->setVisible(false);
    Subtitles = makeAction(this, "Subtitles", QStringLiteral("Subtitles"), QStringLiteral("subtitles"));
    AudioMessages =
        makeAction(this, "AudioMessages", QStringLiteral("Audio Messages"), QStringLiteral("audiomessages"));
    Subtitles->setCheckable(true);
    AudioMessages->setCheckable(true);
    View1Menu->addActions({Subtitles, AudioMessages});

    Help1Menu = bar->addMenu(QStringLiteral("&Help"));
    Help1Menu->setObjectName(QStringLiteral("Help1Menu"));
    Help1 = Help1Menu->menuAction();
    Help1->setObjectName(QStringLiteral("Help1"));
    HelpAboutItem = makeAction(this, "HelpAboutItem", QStringLiteral("&About..."), QStringLiteral("about"));
    Help2 = makeAction(this, "Help2", QStringLiteral("Help Topics"), QStringLiteral("helptopics"),
                       QKeySequence(Qt::Key_F1));
    TellMeAudio1 = makeAction(this, "TellMeAudio1", QStringLiteral("Tell Me (Audio)"),
                              QStringLiteral("tellme"), QKeySequence(Qt::Key_F2));
    // F2 says the current message again from every window of the program.
    TellMeAudio1->setShortcutContext(Qt::ApplicationShortcut);
    Help1Menu->addActions({HelpAboutItem, Help2, TellMeAudio1});
    Help1Menu->addSeparator();
    kxWebJump1 = makeAction(this, "kxWebJump1", QStringLiteral("Display the Kexel Web Page"),
                            QStringLiteral("kxwebpage"));
    kxWebJump2 = makeAction(this, "kxWebJump2", QStringLiteral("Display the Kexel Support and Help Pages"),
                            QStringLiteral("kxhelppage"));
    kxWebJump3 = makeAction(this, "kxWebJump3", QStringLiteral("Display the Kexel Download Page"),
                            QStringLiteral("kxdownloadpage"));
    kxWebJump4 = makeAction(this, "kxWebJump4", QStringLiteral("Display the Kexel Feedback Web Page"),
                            QStringLiteral("kxfeedbackpage"));
    Help1Menu->addActions({kxWebJump1, kxWebJump2, kxWebJump3, kxWebJump4});

    // Shortcuts of menu items work while the menu is closed only if the window knows them.
    addActions({FileOpenItem, SaveResults1, PrintSetup1, Print1, Help2, TellMeAudio1});
    for (QMenu* menu : {File1Menu, ReopenMenu, View1Menu, LangChoicesMenu, Help1Menu}) {
        connect(menu, &QMenu::hovered, this, [this](QAction* action) { hintChanged(action->statusTip()); });
    }
}

void TMainForm::connectHandlers() {
    connect(FileOpenItem, &QAction::triggered, this, [this] { FileOpenItemClick(); });
    connect(SaveResults1, &QAction::triggered, this, [this] { SaveResults1Click(); });
    connect(PrintSetup1, &QAction::triggered, this, [this] { PrintSetup1Click(); });
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(FileExitItem, &QAction::triggered, this, [this] { FileExit1Execute(); });
    connect(ResultsSummary1, &QAction::triggered, this, [this] { ResultsToggle(ResultsSummary1); });
    connect(DetailedResults1, &QAction::triggered, this, [this] { ResultsToggle(DetailedResults1); });
    connect(Subtitles, &QAction::triggered, this, [this] { SubtitlesClick(); });
    connect(AudioMessages, &QAction::triggered, this, [this] { AudioMessagesClick(); });
    connect(HelpAboutItem, &QAction::triggered, this, [this] { HelpAbout1Execute(); });
    connect(Help2, &QAction::triggered, this, [this] { HelpExecute(); });
    connect(TellMeAudio1, &QAction::triggered, this, [this] { TellMeClick(); });
    for (QAction* jump : {kxWebJump1, kxWebJump2, kxWebJump3, kxWebJump4}) {
        connect(jump, &QAction::triggered, this, [this, jump] { WebJump(jump); });
    }

    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpExecute(); });
    // Letting go of the mouse over Help ends a cheat view as letting go of Cheat does.
    connect(HelpButton, &QPushButton::released, this, [this] { CheatButtonMouseUp(); });
    connect(AutoPlay, &QCheckBox::clicked, this, [this] { AutoPlayClick(); });
    connect(questionSlider, &QScrollBar::valueChanged, this, [this] {
        sayPageOfSlider();
        questionSliderScroll();
    });
    connect(questionSlider, &QScrollBar::rangeChanged, this, [this] { sayPageOfSlider(); });
    connect(CheatButton, &QPushButton::pressed, this, [this] { CheatButtonMouseDown(); });
    connect(CheatButton, &QPushButton::released, this, [this] { CheatButtonMouseUp(); });
    connect(MarkButton, &QPushButton::clicked, this, [this] { MarkButClick(); });
    connect(FinishButton, &QPushButton::clicked, this, [this] { FinishButtonClick(); });
    connect(StartTestButton, &QPushButton::clicked, this, [this] { startTest(); });
}

void TMainForm::setClientSize(int width, int height) {
    centralWidget()->setFixedSize(zoomedClientSize(width, height));
    layoutClientArea();
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QSize TMainForm::clientSize() const {
    return centralWidget()->size();
}

void TMainForm::layoutClientArea() {
    const QSize client = centralWidget()->maximumSize();
    pageArea->setGeometry(0, 0, client.width(), client.height() - kControlPanelHeight);
    if (questionPage) layoutPageCanvas();
    ControlPanel->setGeometry(0, client.height() - kControlPanelHeight, client.width(), kControlPanelHeight);
}

void TMainForm::setMinimiseAllowed(bool allowed) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (allowed) flags |= Qt::WindowMinimizeButtonHint;
    if (flags == windowFlags()) return;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) show();
}

void TMainForm::setRunState(RunState state) {
    test_.runState = state;
    emit runStateChanged(state);
}
