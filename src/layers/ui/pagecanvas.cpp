/*
 * Provides the surface that a page's controls sit on: it paints the colour and background, reports
 * mouse moves over bare areas and keeps marked controls on top. To screen readers it presents its
 * child controls without the decoration. The mark is a dynamic property, set by markWindowed() and
 * read back by raiseWindowed().
 */
#include "layers/ui/pagecanvas.h"

#include "widgets/ui/accessfactory.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace kx {
namespace {
constexpr char kWindowedProperty[] = "kxWindowed";

// The count, the lookup by index and the reverse lookup all go through readable(), so their
// numbering agrees. The list is built anew at each call and follows controls as they come, go or
// hide.
class PageAreaAccessible : public QAccessibleWidget {
public:
    PageAreaAccessible(QWidget* area, QAccessible::Role role) : QAccessibleWidget(area, role) {}

    int childCount() const override { return int(readable().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = readable();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The type test must precede the static cast below, since an interface may stand for an
        // object that is no widget.
        if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
        return int(readable().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // The child controls as Qt lists them, without decoration.
    QList<QWidget*> readable() const {
        QList<QWidget*> list;
        for (QObject* object : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(object);
            if (!control || control->isWindow()) continue;
            const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
            // Both conditions are needed: a hidden control with a real role stays in the list, and
            // so does a visible one without a role.
            if (read && read->role() == QAccessible::NoRole && read->state().invisible) continue;
            list.append(control);
        }
        return list;
    }
};

QAccessibleInterface* canvasAccessible(const QString&, QObject* object) {
    auto* canvas = qobject_cast<PageCanvas*>(object);
    // Null for other classes tells Qt that this factory does not serve them.
    return canvas ? pageAreaAccessible(canvas, QAccessible::Client) : nullptr;
}

} // namespace

QAccessibleInterface* pageAreaAccessible(QWidget* area, QAccessible::Role role) {
    return new PageAreaAccessible(area, role);
}

PageCanvas::PageCanvas(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory(canvasAccessible);
    setMouseTracking(true);
    // Qt no longer clears the area before painting, so paintEvent() has to fill the whole exposed
    // rectangle.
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
    // The loop runs over a copy because raise() reorders the live child list.
    for (QObject* child : kids) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && isWindowed(widget)) widget->raise();
    }
}

void PageCanvas::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends the painter before afterPaint runs, so that hook finds no painter
        // still active on the canvas.
        QPainter painter(this);
        painter.fillRect(event->rect(), colour_);
        if (paintBackground) paintBackground(painter);
    }
    if (afterPaint) afterPaint();
}

void PageCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit bareMouseMoved();
    // Accepting the event keeps it from passing on to the parent widget.
    event->accept();
}

void markWindowed(QWidget* control) {
    if (control) control->setProperty(kWindowedProperty, true);
}

bool isWindowed(const QWidget* control) {
    return control && control->property(kWindowedProperty).toBool();
}

} // namespace kx
