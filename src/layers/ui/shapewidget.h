// The shape control: a rectangle, rounded rectangle or ellipse with an
// outline and a (possibly hatched) fill, drawn inside its own bounds.
#pragma once

#include <QBrush>
#include <QPen>
#include <QWidget>

namespace kx {

class ShapeWidget : public QWidget {
public:
    enum class Form { Rectangle, RoundRect, Ellipse };

    explicit ShapeWidget(QWidget* parent);

    void setForm(Form form);
    // An outline of width 0 or Qt::NoPen draws none.
    void setPen(const QPen& pen);
    void setBrush(const QBrush& brush);
    Form form() const { return form_; }
    const QPen& pen() const { return pen_; }
    const QBrush& brush() const { return brush_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Form form_ = Form::Rectangle;
    QPen pen_{Qt::black, 1};
    QBrush brush_{Qt::white};
};

} // namespace kx
