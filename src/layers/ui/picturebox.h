// A light picture control: paints one pixmap at its natural size from the
// top-left corner (cut at the edges), stretched, or centred, and reports
// mouse events through plain callbacks.
//
// Screen readers see a picture by its accessible name: with an action
// (onAccessPress) it is a button, with a name a picture, and without either
// it is decoration, left out of what they read (the pictures of answer
// buttons, ticks and crosses, hover pictures and unnamed page pictures).
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace kx {

class PictureBox : public QWidget {
public:
    enum class Fit { TopLeft, Stretch, Centre };

    explicit PictureBox(QWidget* parent);

    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return pixmap_; }
    void setFit(Fit fit);
    Fit fit() const { return fit_; }

    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;
    // inside: the release happened over this control (a click).
    std::function<void(QMouseEvent*, bool inside)> onRelease;
    // What assistive technology's Press does: what a click does.
    std::function<void()> onAccessPress;
    // Whether it shows as pressed (a drag item being carried).
    std::function<bool()> accessPressed;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap pixmap_;
    Fit fit_ = Fit::TopLeft;
};

} // namespace kx
