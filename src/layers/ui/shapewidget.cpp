/*
 * Each setter stores one value and schedules a repaint, and paintEvent reads form, pen and brush
 * together, so they can be set in any order.
 */
#include "layers/ui/shapewidget.h"

#include <QPainter>
#include <algorithm>

namespace kx {

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {}

void ShapeWidget::setForm(Form form) {
    form_ = form;
    update();
}

void ShapeWidget::setPen(const QPen& pen) {
    pen_ = pen;
    update();
}

void ShapeWidget::setBrush(const QBrush& brush) {
    brush_ = brush;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool outline = pen_.style() != Qt::NoPen && pen_.width() > 0;
    const qreal penWidth = outline ? pen_.widthF() : 0.0;
    // The outline lies fully inside the control, as the platform's shapes do.
    const QRectF area = QRectF(rect()).adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    // Half the stroke falls on each side of the path: a 3 wide pen on a 100 by 50 control leaves
    // an area of 97 by 47. A pen as wide as the control leaves none.
    if (area.width() <= 0 || area.height() <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing, form_ != Form::Rectangle);
    painter.setPen(outline ? pen_ : QPen(Qt::NoPen));
    painter.setBrush(brush_);
    switch (form_) {
    case Form::Rectangle:
        painter.drawRect(area);
        break;
    case Form::RoundRect: {
        // An 80 by 40 area gets a corner radius of 5.
        const qreal radius = std::min(area.width(), area.height()) / 8;
        painter.drawRoundedRect(area, radius, radius);
        break;
    }
    case Form::Ellipse:
        painter.drawEllipse(area);
        break;
    }
}

} // namespace kx
