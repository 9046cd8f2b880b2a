#include "layers/ui/picturebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace kx {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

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
