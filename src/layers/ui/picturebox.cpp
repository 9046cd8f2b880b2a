/*
 * Paints one pixmap at a chosen fit and zoom, passes mouse events to callbacks, and gives
 * pressable controls their face for assistive technology. The accessible object keeps no hooks of
 * its own: it asks hooksOf_ at each query, so role, state and actions follow what is set on the
 * control at that moment. A press from assistive technology runs the press hook, not the mouse
 * callbacks.
 */
#include "layers/ui/picturebox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kx {
namespace {

class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QWidget* control, AccessPressOf hooksOf)
        : QAccessibleWidget(control), hooksOf_(hooksOf) {}

    QAccessible::Role role() const override {
        if (pressable()) return QAccessible::Button;
        return decorative() ? QAccessible::NoRole : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative()) s.invisible = true;
        const AccessPress* hooks = hooksOf_(object());
        if (hooks && hooks->pressed && hooks->pressed()) s.pressed = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction() && pressable()) {
            // No click reaches a hidden control (the start picture hides
            // once pressed); a second press must not start the test again.
            if (!widget()->isVisible()) return;
            // A copy: the press may take the control, and these hooks, away.
            const auto press = hooksOf_(object())->press;
            press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    bool pressable() const {
        // The hooks are null while the control is being destroyed; it then counts as not
        // pressable.
        const AccessPress* hooks = hooksOf_(object());
        return hooks && hooks->press;
    }
    bool decorative() const { return !pressable() && widget()->accessibleName().isEmpty(); }

    AccessPressOf hooksOf_;
};

} // namespace

QAccessibleInterface* pressableAccessible(QWidget* control, AccessPressOf hooksOf) {
    return new PressableAccessible(control, hooksOf);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    installPressableAccessible<PictureBox>();
}

void PictureBox::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

void PictureBox::setFit(Fit fit) {
    fit_ = fit;
    update();
}

void PictureBox::setScale(double factor) {
    scale_ = factor;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    // Drawn in page pixels: a zoomed control is the page rectangle scaled.
    QRectF page(rect());
    if (scale_ != 1.0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A control 300 wide at scale 1.5 is 200 page pixels wide, and a pixmap 100 wide then
        // covers 150 on screen.
        page = QRectF(0, 0, width() / scale_, height() / scale_);
        painter.scale(scale_, scale_);
    }
    switch (fit_) {
    case Fit::TopLeft:
        painter.drawPixmap(QPointF(0, 0), pixmap_);
        break;
    case Fit::Stretch:
        painter.drawPixmap(page, pixmap_, QRectF(pixmap_.rect()));
        break;
    case Fit::Centre:
        // Truncated towards zero to whole page pixels: a page 101 wide with a pixmap of 50 gives
        // 25, and 100 with one of 105 gives -2, which cuts both sides.
        painter.drawPixmap(QPointF(std::trunc((page.width() - pixmap_.width()) / 2),
                                   std::trunc((page.height() - pixmap_.height()) / 2)),
                           pixmap_);
        break;
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // An ignored event goes on to the parent widget, so a picture without a callback does not
    // swallow it.
    if (onPress)
        onPress(event);
    else
        event->ignore();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(event);
    else
        event->ignore();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the control that took the press, even when the mouse has left it, so
    // the position is tested against the control's own rectangle.
    if (onRelease)
        onRelease(event, rect().contains(event->position().toPoint()));
    else
        event->ignore();
}

} // namespace kx
