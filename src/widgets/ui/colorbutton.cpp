/*
 * Draws the whole button itself from one face colour, deriving the pressed, hover, frame and focus
 * shades from it, and leaves clicks and state to QPushButton. Changing the face only schedules a
 * repaint.
 */
#include "widgets/ui/colorbutton.h"

#include <QPainter>

TzColorBtn::TzColorBtn(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
}

void TzColorBtn::setFaceColor(const QColor& color) {
    face = color;
    update();
}

void TzColorBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A one-pixel pen draws the right and lower edges one pixel outside the rectangle, so it is
    // shrunk to keep them visible.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    QColor fill = face;
    if (isDown())
        fill = face.darker(112);
    else if (underMouse() && isEnabled())
        fill = face.lighter(104);
    painter.fillRect(rect(), fill);
    painter.setPen(isEnabled() ? face.darker(150) : face.darker(125));
    painter.drawRect(box);
    if (hasFocus()) {
        // Keyboard focus only (clicks never take it): a dashed inner frame.
        painter.setPen(QPen(face.darker(220), 1, Qt::DashLine));
        painter.drawRect(box.adjusted(2, 2, -2, -2));
    }
    // Taken from the Active group by name, so the text keeps its colour when the window loses
    // focus.
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    const QRect textBox = isDown() ? rect().translated(1, 1) : rect();
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
