#include "layers/ui/pagecanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace kx {
namespace {
constexpr char kWindowedProperty[] = "kxWindowed";
}

PageCanvas::PageCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageCanvas::setPageColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void PageCanvas::raiseWindowed() {
    // children() lists siblings bottom to top; raising in that order keeps
    // the windowed controls' own stacking.
    const auto kids = children();
    for (QObject* child : kids) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && isWindowed(widget)) widget->raise();
    }
}

void PageCanvas::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), colour_);
        if (paintBackground) paintBackground(painter);
    }
    if (afterPaint) afterPaint();
}

void PageCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit bareMouseMoved();
    event->accept();
}

void markWindowed(QWidget* control) {
    if (control) control->setProperty(kWindowedProperty, true);
}

bool isWindowed(const QWidget* control) {
    return control && control->property(kWindowedProperty).toBool();
}

} // namespace kx
