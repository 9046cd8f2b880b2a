// The page's zoom for candidates who need the page larger: View > Zoom In,
// Zoom Out and Actual Size. Every layer of the page applies the one scale
// (layers/pagescale.h); the window grows with the page up to the room the
// desktop gives it, and the page area scrolls beyond that. The control panel
// keeps its size. The zoom is kept in the settings as "PageZoom".
#include "shell/ui/mainform.h"

#include "bank/ui/desktopsize.h"
#include "layers/pagescale.h"
#include "layers/ui/questionpage.h"
#include "shell/ui/settings.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>

namespace kx {

// The window's zoom: its menu items, the scrolling area around the page
// canvas, and the size of the client area at actual size.
class WindowZoom : public QObject {
public:
    WindowZoom(QObject* parent, QScrollArea* scroller, QAction* zoomIn, QAction* zoomOut, QAction* actualSize)
        : QObject(parent), scroller_(scroller), zoomIn_(zoomIn), zoomOut_(zoomOut), actualSize_(actualSize) {}

    QScrollArea* scroller() const { return scroller_; }
    QAction* zoomIn() const { return zoomIn_; }
    QAction* zoomOut() const { return zoomOut_; }
    QAction* actualSize() const { return actualSize_; }
    // The client area a page asks for, at actual size.
    QSize pageClient() const { return pageClient_; }
    void setPageClient(QSize size) { pageClient_ = size; }
    // Zoom In and Zoom Out work while there is a step left their way.
    void showLimits(const PageScale& scale) {
        zoomIn_->setEnabled(!scale.largest());
        zoomOut_->setEnabled(!scale.smallest());
    }

private:
    QScrollArea* scroller_;
    QAction* zoomIn_;
    QAction* zoomOut_;
    QAction* actualSize_;
    QSize pageClient_;
};

} // namespace kx

using namespace kx;

namespace {

const QString kZoomSetting = QStringLiteral("PageZoom");

} // namespace

void TMainForm::buildZoomItems() {
    // The canvas scrolls inside the page area; the Start Test button and the
    // reports stay above it, unscrolled.
    auto* scroller = new QScrollArea(pageArea_);
    scroller->setObjectName(QStringLiteral("pageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    scroller->setGeometry(pageArea_->rect());
    scroller->setWidget(questionPage->canvas());
    scroller->lower();

    auto* zoomIn = makeAction(this, "ZoomIn1", QStringLiteral("Zoom In"), QStringLiteral("zoomin"));
    // Ctrl+= as well: on many keyboards Plus needs Shift.
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    auto* zoomOut = makeAction(this, "ZoomOut1", QStringLiteral("Zoom Out"), QStringLiteral("zoomout"),
                               QKeySequence(Qt::CTRL | Qt::Key_Minus));
    auto* actualSize = makeAction(this, "ActualSize1", QStringLiteral("Actual Size"),
                                  QStringLiteral("actualsize"), QKeySequence(Qt::CTRL | Qt::Key_0));
    zoom_ = new WindowZoom(this, scroller, zoomIn, zoomOut, actualSize);
    zoom_->setPageClient(clientSize());
    View1Menu_->addSeparator();
    View1Menu_->addActions({zoomIn, zoomOut, actualSize});
    // Shortcuts of menu items work while the menu is closed only if the window knows them.
    addActions({zoomIn, zoomOut, actualSize});
    connect(zoomIn, &QAction::triggered, this,
            [this] { setPageZoom(questionPage->scale().larger().percent()); });
    connect(zoomOut, &QAction::triggered, this,
            [this] { setPageZoom(questionPage->scale().smaller().percent()); });
    connect(actualSize, &QAction::triggered, this, [this] { setPageZoom(PageScale::kActualSize); });

    questionPage->setScale(PageScale(Settings::readInt(kZoomSetting).value_or(PageScale::kActualSize)));
    zoom_->showLimits(questionPage->scale());
}

// The panel's buttons keep to its right edge and the page slider takes up
// the width between, as the panel's layout placed them for the old width.
void TMainForm::followPanelWidth(int change) {
    if (change == 0) return;
    for (QWidget* control : {static_cast<QWidget*>(FinishButton_), static_cast<QWidget*>(MarkButton_),
                             static_cast<QWidget*>(CheatButton_), static_cast<QWidget*>(TimeLeft_)})
        control->move(control->x() + change, control->y());
    questionSlider_->resize(std::max(0, questionSlider_->width() + change), questionSlider_->height());
}

int TMainForm::pageZoom() const {
    return questionPage->scale().percent();
}

void TMainForm::setPageZoom(int percent) {
    const PageScale scale(percent);
    Settings::writeInt(kZoomSetting, scale.percent());
    zoom_->showLimits(scale);
    if (scale == questionPage->scale()) return;

    // The page on screen is built again at the new size with the answers
    // given so far, collected first as a change of page collects them.
    const int shown = test_.shownPage;
    const bool rebuild = shown >= 0 && test_.runState != stateIdle;
    if (rebuild && isTakingTest(test_.runState)) collectAnswers();
    questionPage->setScale(scale);
    const int widthBefore = clientSize().width();
    setClientSize(zoom_->pageClient().width(), zoom_->pageClient().height());
    followPanelWidth(clientSize().width() - widthBefore);
    if (!rebuild) return;
    test_.shownPage = -1;
    showQuestion(shown);
}

QSize TMainForm::zoomedClientSize(int width, int height) {
    const QSize page(width, height);
    if (!zoom_) return page;
    zoom_->setPageClient(page);
    const PageScale& scale = questionPage->scale();
    if (scale.actualSize()) return page;
    // The page grows, the control panel does not; the window stops where the
    // desktop ends (frame and menu bar included), never smaller than the page
    // at actual size.
    const QSize zoomed(scale.toScreen(width),
                       scale.toScreen(height - kControlPanelHeight) + kControlPanelHeight);
    // The frame (none known before the window is first shown) and the menu bar.
    const QSize decoration = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0)) +
                             QSize(0, menuBar()->sizeHint().height());
    const QSize room = desktopSize(this) - decoration;
    return zoomed.boundedTo(room).expandedTo(page);
}

void TMainForm::layoutPageCanvas() {
    PageCanvas* canvas = questionPage->canvas();
    if (!zoom_) {
        canvas->setGeometry(pageArea_->rect());
        return;
    }
    zoom_->scroller()->setGeometry(pageArea_->rect());
    // The reports fill the page area at any zoom, unscrolled.
    for (QWidget* report : {static_cast<QWidget*>(detailedReport_), static_cast<QWidget*>(summaryReport_)})
        if (report) report->setGeometry(pageArea_->rect());
    const QSize page = zoom_->pageClient() - QSize(0, kControlPanelHeight);
    const PageScale& scale = questionPage->scale();
    canvas->resize(scale.toScreen(page.width()), scale.toScreen(page.height()));
}
