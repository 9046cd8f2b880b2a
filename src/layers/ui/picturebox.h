// A light picture control: paints one pixmap at its natural size from the
// top-left corner (cut at the edges), stretched, or centred, and reports
// mouse events through plain callbacks. On a zoomed page its natural size is
// the pixmap's times the page's scale, painted smoothly.
//
// Screen readers see a picture by its accessible name and its press action
// (see pressableAccessible): unnamed pictures are decoration (the pictures of
// answer buttons, ticks and crosses, hover pictures and unnamed page
// pictures).
#pragma once

#include "widgets/ui/accessfactory.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace kx {

// What assistive technology's Press does on a control (what a click or the
// keyboard's Space does), and whether the control shows as pressed.
struct AccessPress {
    std::function<void()> press;
    std::function<bool()> pressed;
};

// The accessible side of a picture, or of another control pressed like one:
// with a press action a button, else a picture with a name, else decoration
// left out of what screen readers read. hooksOf finds the control's hooks,
// nothing once the control is being destroyed (its hooks are gone then).
using AccessPressOf = const AccessPress* (*)(QObject* control);
QAccessibleInterface* pressableAccessible(QWidget* control, AccessPressOf hooksOf);

// Makes every Control (a widget with an AccessPress member named access)
// read as above; called from Control's constructor.
template <class Control> void installPressableAccessible() {
    installAccessibleFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
        auto* control = dynamic_cast<Control*>(object);
        if (!control) return nullptr;
        return pressableAccessible(control, [](QObject* of) -> const AccessPress* {
            const auto* hooked = dynamic_cast<Control*>(of);
            return hooked ? &hooked->access : nullptr;
        });
    });
}

class PictureBox : public QWidget {
public:
    enum class Fit { TopLeft, Stretch, Centre };

    explicit PictureBox(QWidget* parent);

    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return pixmap_; }
    void setFit(Fit fit);
    Fit fit() const { return fit_; }
    // The page's zoom factor (1 at actual size).
    void setScale(double factor);
    double scale() const { return scale_; }

    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;
    // inside: the release happened over this control (a click).
    std::function<void(QMouseEvent*, bool inside)> onRelease;
    AccessPress access;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap pixmap_;
    Fit fit_ = Fit::TopLeft;
    double scale_ = 1.0;
};

} // namespace kx
