#include "layers/ui/picturebox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace kx {
namespace {

class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QWidget* control, const AccessPress& hooks)
        : QAccessibleWidget(control), hooks_(hooks) {}

    QAccessible::Role role() const override {
        if (hooks_.press) return QAccessible::Button;
        return decorative() ? QAccessible::NoRole : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative()) s.invisible = true;
        if (hooks_.pressed && hooks_.pressed()) s.pressed = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (hooks_.press) names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction() && hooks_.press) {
            // No click reaches a hidden control (the start picture hides
            // once pressed); a second press must not start the test again.
            if (!widget()->isVisible()) return;
            // A copy: the press may take the control, and these hooks, away.
            const auto press = hooks_.press;
            press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    bool decorative() const { return !hooks_.press && widget()->accessibleName().isEmpty(); }

    const AccessPress& hooks_;
};

QAccessibleInterface* pictureAccessible(const QString&, QObject* object) {
    if (auto* picture = dynamic_cast<PictureBox*>(object))
        return pressableAccessible(picture, picture->access);
    return nullptr;
}

} // namespace

QAccessibleInterface* pressableAccessible(QWidget* control, const AccessPress& hooks) {
    return new PressableAccessible(control, hooks);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureAccessible);
        return true;
    }();
    (void)factoryInstalled;
}

void PictureBox::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

void PictureBox::setFit(Fit fit) {
    fit_ = fit;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    switch (fit_) {
    case Fit::TopLeft:
        painter.drawPixmap(0, 0, pixmap_);
        break;
    case Fit::Stretch:
        painter.drawPixmap(rect(), pixmap_);
        break;
    case Fit::Centre:
        painter.drawPixmap((width() - pixmap_.width()) / 2, (height() - pixmap_.height()) / 2, pixmap_);
        break;
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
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
    if (onRelease)
        onRelease(event, rect().contains(event->position().toPoint()));
    else
        event->ignore();
}

} // namespace kx
