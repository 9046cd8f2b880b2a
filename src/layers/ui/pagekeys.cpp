// Keyboard reach of the page: the order in which its answer items take focus,
// and the pictures that start the test, pressed with Space or Enter.
#include "layers/ui/questionpage.h"

#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kx {
namespace {

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr int kRing = 4; // two lines of two page pixels each

// A ring round a focused picture, outside it, so that no border of the
// picture hides it: its outer line black or white, whichever stands out more
// from the page (at least 4.5:1), its inner line the other, which keeps it
// apart from the picture. It lets the mouse through.
class FocusRing : public QWidget {
public:
    FocusRing(QWidget* parent, const PageScale& scale) : QWidget(parent), line(scale.toScreen(kRing / 2)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void showAround(const QWidget* picture) {
        QColor page = Qt::white;
        for (const QWidget* w = picture; w; w = w->parentWidget())
            if (const auto* canvas = dynamic_cast<const PageCanvas*>(w)) {
                page = canvas->pageColour();
                break;
            }
        const bool black = contrast(Qt::black, page) >= contrast(Qt::white, page);
        outer = black ? Qt::black : Qt::white;
        inner = black ? Qt::white : Qt::black;
        setGeometry(picture->geometry().adjusted(-2 * line, -2 * line, 2 * line, 2 * line));
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect all = rect();
        for (const auto& [colour, inset] : {std::pair{outer, 0}, std::pair{inner, line}}) {
            const QRect box = all.adjusted(inset, inset, -inset, -inset);
            const int width = line;
            painter.fillRect(QRect(box.left(), box.top(), box.width(), width), colour);
            painter.fillRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width), colour);
            painter.fillRect(QRect(box.left(), box.top(), width, box.height()), colour);
            painter.fillRect(QRect(box.right() - width + 1, box.top(), width, box.height()), colour);
        }
    }

private:
    QColor outer = Qt::black;
    QColor inner = Qt::white;
    int line; // one line's width on screen
};

// Space, Enter or Return on the picture presses it; focus shows the ring.
class StartPictureKeys : public QObject {
public:
    StartPictureKeys(QWidget* picture, kxPicture* layer, const PageScale& scale)
        : QObject(picture), layer(layer), ring(new FocusRing(picture->parentWidget(), scale)) {}
    // The ring lives beside the picture and goes with it.
    ~StartPictureKeys() override { delete ring.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* picture = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (ring) ring->showAround(picture);
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (ring) ring->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (ring && ring->isVisible()) ring->showAround(picture);
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                break;
            // Held keys repeat: one press starts the test once.
            if (!key->isAutoRepeat()) layer->activate();
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    kxPicture* layer;
    QPointer<FocusRing> ring;
};

} // namespace

void QuestionPage::makeStartPicturesPressable() {
    QString name;
    if (auto* button = qobject_cast<QAbstractButton*>(host_.startTestButton())) name = button->text();
    for (auto& layer : pictureLayers_) {
        if (!layer || !layer->isStartTest() || !layer->picture()) continue;
        PictureBox* picture = layer->picture();
        picture->setFocusPolicy(Qt::TabFocus);
        // Named like the button whose place it takes.
        picture->setAccessibleName(name.remove(QLatin1Char('&')));
        picture->installEventFilter(new StartPictureKeys(picture, layer.get(), scale_));
        // Assistive technology presses it as the keys do.
        picture->access.press = [target = layer.get()] { target->activate(); };
    }
}

std::vector<QWidget*> QuestionPage::focusOrder() const {
    std::vector<std::pair<size_t, QWidget*>> items;
    for (const auto& list : taken_)
        for (const TakenBlock& block : list)
            if (block.layer)
                if (QWidget* target = block.layer->focusTarget()) items.emplace_back(block.offset, target);
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> order;
    for (const auto& item : items)
        order.push_back(item.second);
    for (const auto& layer : pictureLayers_)
        if (layer && layer->picture() && layer->picture()->focusPolicy() & Qt::TabFocus)
            order.push_back(layer->picture());
    return order;
}

} // namespace kx
