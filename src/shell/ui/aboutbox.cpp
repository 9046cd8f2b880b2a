/*
 * Builds a two-page window whose clicks all reach one handler, and switches that same window
 * between splash and dialog form. Invisible covers catch the mouse, eventFilter sees the release,
 * and PageControl1MouseUp turns the page or closes. The splash flag steers this: while it is set,
 * clicks turn nothing. showAsSplash and endSplash set and clear it, and change the window flags
 * through setDialogBorder, which the constructor also uses for the first border.
 */
#include "shell/ui/aboutbox.h"

#include "layers/ui/loadpicture.h"
#include "widgets/ui/qtext.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>

// The pictures live in a static library, whose resources must be registered by hand.
static void registerAboutPictures() {
    // The macro declares a function where it is used, so it must stay outside any namespace or
    // linking fails.
    Q_INIT_RESOURCE(about);
}

namespace {

QLabel* makeMemo(QWidget* parent, const char* name, const QRect& geometry) {
    auto* memo = new QLabel(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(geometry);
    memo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    memo->setWordWrap(true);
    memo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return memo;
}

QWidget* makeCover(QWidget* parent, const char* name) {
    // An invisible surface over the page so that every click lands on the same handler.
    auto* cover = new QWidget(parent);
    cover->setObjectName(QString::fromLatin1(name));
    cover->setGeometry(0, 0, 329, 417);
    cover->setCursor(Qt::PointingHandCursor);
    return cover;
}

} // namespace

TAboutBox::TAboutBox(const std::filesystem::path& programFolder, QWidget* parent) : QDialog(parent) {
    registerAboutPictures();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setDialogBorder(true);
    setFixedSize(332, 400);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 332, 400);

    // Made without a parent; addWidget below hands both pages to PageControl1, which then owns
    // them.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Splash = new QLabel(TabSheet1);
    Splash->setObjectName(QStringLiteral("Splash"));
    QPixmap picture(QStringLiteral(":/kxx/about/splash.jpg"));
    // A logo that cannot be read as a JPEG picture leaves the built-in picture in place.
    const QPixmap logo = kx::loadPicture((programFolder / "logoX.jpg").string());
    if (!logo.isNull()) {
        picture = logo;
        logoLoaded = true;
    }
    Splash->setPixmap(picture);
    Splash->setGeometry(12, 0, picture.width(), picture.height());
    Version = makeMemo(TabSheet1, "Version", QRect(2, 320, 321, 33));
    regDisplay = makeMemo(TabSheet1, "regDisplay", QRect(2, 360, 321, 17));
    // Made last on the page so that it lies above the picture and the texts: later siblings are
    // stacked on top.
    CoverShape1 = makeCover(TabSheet1, "CoverShape1");

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Credits = new QLabel(TabSheet2);
    Credits->setObjectName(QStringLiteral("Credits"));
    Credits->setPixmap(QPixmap(QStringLiteral(":/kxx/about/credits.jpg")));
    Credits->setGeometry(12, 0, 321, 393);
    CoverShape2 = makeCover(TabSheet2, "CoverShape2");

    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(TabSheet2);
    PageControl1->setCurrentIndex(0);
    for (QWidget* target : {static_cast<QWidget*>(PageControl1), TabSheet1, CoverShape1, CoverShape2}) {
        target->installEventFilter(this);
    }
}

void TAboutBox::setVersionTexts(const QString& version, const QString& registration) {
    Version->setText(version);
    regDisplay->setText(registration);
}

int TAboutBox::currentPage() const {
    return PageControl1->currentIndex();
}

// Page 0 leads to page 1; on page 1 the index goes back to 0 before closing, so the next showing
// starts with the first page.
void TAboutBox::PageControl1MouseUp() {
    if (PageControl1->currentIndex() < PageControl1->count() - 1) {
        PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1);
        return;
    }
    PageControl1->setCurrentIndex(0);
    close();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, as a splash and as a dialog alike.
    if (const QScreen* screen = this->screen()) {
        // The frame, title bar included, is what gets centred; move also places the frame's
        // corner, so the two agree.
        QRect box = frameGeometry();
        box.moveCenter(screen->availableGeometry().center());
        move(box.topLeft());
    }
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && !splash) {
        PageControl1MouseUp();
        // Ends the event here; passed on to a watched parent, one release would turn two pages.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::setDialogBorder(bool on) {
    const bool wasVisible = isVisible();
    if (on) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    } else {
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    // setWindowFlags hides a visible window, so it has to be shown again.
    if (wasVisible) show();
}

void TAboutBox::showAsSplash() {
    splash = true;
    setDialogBorder(false);
    show();
    raise();
    // repaint draws immediately instead of queuing a paint event, so the picture appears even
    // before the event loop runs.
    repaint();
}

void TAboutBox::endSplash() {
    if (!splash) return;
    splash = false;
    // Hidden beforehand, so setDialogBorder finds the window invisible and does not show it again.
    hide();
    setDialogBorder(true);
}
