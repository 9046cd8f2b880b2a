/*
 * Builds a fixed-size window of tabbed, read-only texts and keeps the speaker informed of the tab
 * in view. The constructor makes the tabs and empty, named labels; apart from the title and the
 * tab captions it sets no text. Showing the window, or changing the tab while it is visible, sends
 * the key of the current tab, and hiding it sends "0" in its place. The Qt event overrides decide
 * which events count and pass them to the Form handlers.
 */
#include "shell/ui/helpwindow.h"

#include "shell/ui/mainform.h"

#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The caller's order of calls fixes each page's index, because addTab appends. The tab widget
// takes ownership of the page.
QWidget* makePage(QTabWidget* pages, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);
    pages->addTab(page, caption);
    return page;
}

QLabel* makeText(QWidget* page, const char* name, const QRect& geometry) {
    auto* label = new QLabel(page);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The pages are for reading only.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

THelp::THelp(kx::MessageSpeaker* speaker, QWidget* mainWindow) : QWidget(mainWindow), speaker(speaker) {
    setObjectName(QStringLiteral("Help"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(472, 273);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(9);
    setFont(verdana);

    HelpPages = new QTabWidget(this);
    HelpPages->setObjectName(QStringLiteral("HelpPages"));
    HelpPages->setGeometry(0, 0, 472, 273);
    HelpPages->setDocumentMode(true);
    // Neither the tabs nor their bar take the keyboard focus, so a click on a tab does not move it
    // there.
    HelpPages->setFocusPolicy(Qt::NoFocus);
    HelpPages->tabBar()->setFocusPolicy(Qt::NoFocus);
    HelpPages->tabBar()->setDrawBase(false);
    // Flat button tabs.
    HelpPages->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: #f2f2ee; border: 1px solid #c9c7bb; padding: 3px 9px; "
                       "margin: 4px 2px 4px 0; }"
                       "QTabBar::tab:selected { background: #fff2d8; border-color: #b8a57c; }"
                       "QTabBar::tab:hover:!selected { background: #fbf8ef; }"
                       "QStackedWidget > QWidget { background: white; }"));

    // The order matters: the index becomes part of the spoken key. Introduction is 0 and speaks
    // "xh0", Keys is 5 and speaks "xh5"; a page put in between shifts the keys of those after it.
    TabIntroduction = makePage(HelpPages, "TabIntroduction", QStringLiteral("Introduction"));
    TabAutoPlay = makePage(HelpPages, "TabAutoPlay", QStringLiteral("Auto Play"));
    TabCheat = makePage(HelpPages, "TabCheat", QStringLiteral("Cheat"));
    TabMark = makePage(HelpPages, "TabMark", QStringLiteral("Mark"));
    TabFinish = makePage(HelpPages, "TabFinish", QStringLiteral("Finish"));
    TabKeys = makePage(HelpPages, "TabKeys", QStringLiteral("Keys"));

    HowToTakeATestHeading = makeText(TabIntroduction, "HowToTakeATestHeading", QRect(6, 6, 409, 18));
    QFont heading(QStringLiteral("Tahoma"));
    heading.setPointSize(10);
    heading.setBold(true);
    HowToTakeATestHeading->setFont(heading);
    HelpIntro = makeText(TabIntroduction, "HelpIntro", QRect(6, 30, 460, 215));
    QFont small(QStringLiteral("Verdana"));
    small.setPointSize(8);
    HelpIntro->setFont(small);
    HelpAutoPlay = makeText(TabAutoPlay, "HelpAutoPlay", QRect(8, 11, 456, 225));
    HelpCheat = makeText(TabCheat, "HelpCheat", QRect(8, 11, 456, 225));
    HelpMark = makeText(TabMark, "HelpMark", QRect(8, 11, 456, 225));
    HelpFinish = makeText(TabFinish, "HelpFinish", QRect(8, 11, 456, 225));
    // Every key of the player: a long list, in the introduction's small type.
    HelpKeys = makeText(TabKeys, "HelpKeys", QRect(6, 6, 460, 240));
    HelpKeys->setFont(small);

    // A tab changed while the window is hidden stays silent; showEvent speaks for whichever tab is
    // current then.
    connect(HelpPages, &QTabWidget::currentChanged, this, [this] {
        if (isVisible()) HelpPagesChange();
    });
}

void THelp::HelpPagesChange() {
    if (speaker) speaker->sayMessage("xh" + std::to_string(HelpPages->currentIndex()));
}

void THelp::FormShow() {
    HelpPagesChange();
}

void THelp::FormHide() {
    // The Tell Me key must no longer name a help page.
    if (speaker) speaker->sayMessage("0");
}

// Goes to playSoundFile, not sayMessage, so unlike FormHide it sends no new message key.
void THelp::FormDeactivate() {
    if (speaker) speaker->playSoundFile("0");
}

void THelp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void THelp::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising. The message key
    // is kept then, as the window was not closed.
    if (!event->spontaneous()) FormHide();
}

void THelp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange arrives on gaining and on losing activation; the two tests keep only a loss
    // while the window is still shown.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) FormDeactivate();
}
