/*
 * Animates a temporary outline around a control, blocking the calling thread until it is done.
 */
#include "layers/ui/highlightcontrol.h"

#include "layers/ui/shapewidget.h"

#include <QThread>
#include <QWidget>

namespace kx {

void highlightControl(const QRect& control, QWidget* parent) {
    if (!parent) return;
    ShapeWidget frame(parent);
    frame.setAttribute(Qt::WA_TransparentForMouseEvents);
    frame.setBrush(Qt::NoBrush);
    frame.setPen(QPen(QColor(255, 0, 0), 2));
    frame.show();
    frame.raise();
    // The gap shrinks from 30 pixels at i = 0 to 1 at i = 29, alike on all four sides.
    for (int i = 0; i <= 29; ++i) {
        frame.setGeometry(control.left() + i - 30, control.top() + i - 30, control.width() - 2 * i + 60,
                          control.height() - 2 * i + 60);
        // The event loop does not run here, so each step must be painted at once.
        frame.repaint();
        QThread::msleep(10);
    }
    for (int blink = 0; blink < 3; ++blink) {
        frame.setPen(QPen(QColor(255, 0, 0), 4));
        frame.repaint();
        QThread::msleep(40);
        frame.setPen(QPen(QColor(255, 0, 0), 1));
        frame.repaint();
        QThread::msleep(40);
    }
}

} // namespace kx
