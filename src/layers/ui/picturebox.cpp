#include "layers/ui/picturebox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace kx {
namespace {

class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureBox* picture) : QAccessibleWidget(picture) {}

    QAccessible::Role role() const override {
        if (box()->onAccessPress) return QAccessible::Button;
        return decorative() ? QAccessible::NoRole : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative()) s.invisible = true;
        if (box()->accessPressed && box()->accessPressed()) s.pressed = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (box()->onAccessPress) names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction() && box()->onAccessPress) {
            // The action may take the picture away (the start picture hides).
            const auto press = box()->onAccessPress;
            press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    PictureBox* box() const { return static_cast<PictureBox*>(widget()); }
    bool decorative() const { return !box()->onAccessPress && box()->accessibleName().isEmpty(); }
};

QAccessibleInterface* pictureAccessible(const QString&, QObject* object) {
    if (auto* picture = dynamic_cast<PictureBox*>(object)) return new PictureAccessible(picture);
    return nullptr;
}

} // namespace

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
