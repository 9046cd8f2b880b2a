// The page area: paints the page colour and the background layer, and holds
// the layers' controls as children. Lightweight controls (pictures, texts,
// shapes, buttons, drag items) stack by raise(); windowed ones (fields,
// videos, feedback panels) are marked and kept above them.
#pragma once

#include <QAccessible>
#include <QColor>
#include <QWidget>
#include <functional>

namespace kx {

class PageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PageCanvas(QWidget* parent);

    void setPageColour(const QColor& colour);
    QColor pageColour() const { return colour_; }

    // Painter of the background, then the hook run after every paint.
    std::function<void(QPainter&)> paintBackground;
    std::function<void()> afterPaint;

    // Raises every windowed child above the lightweight ones, keeping their
    // own order. Call after anything brought a lightweight control forward.
    void raiseWindowed();

signals:
    // The mouse moved over the bare page, off every layer.
    void bareMouseMoved();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor colour_{Qt::white};
};

// How screen readers see a page area (the page, a feedback panel): its
// children without the decoration (unnamed pictures, hover and pressed
// pictures, the pictures of answer items, ticks and crosses), which is left
// out of the tree altogether rather than listed as invisible.
QAccessibleInterface* pageAreaAccessible(QWidget* area, QAccessible::Role role);

// Marks a control as windowed: it stays above the page's lightweight layers.
void markWindowed(QWidget* control);
bool isWindowed(const QWidget* control);

} // namespace kx
