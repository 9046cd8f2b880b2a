// Keyboard reach of the page: the order in which its answer items take focus,
// and the pictures that start the test, pressed with Space or Enter.
#include "layers/ui/questionpage.h"

#include "layers/ui/pagehost.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace kx {
namespace {

// A frame over a focused picture; it lets the mouse through.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* target) : QWidget(target) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(target->rect());
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(QColor(31, 58, 95), 2, Qt::DashLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Space, Enter or Return on the picture presses it; focus shows the frame.
class StartPictureKeys : public QObject {
public:
    StartPictureKeys(QWidget* picture, kxPicture* layer)
        : QObject(picture), layer(layer), frame(new FocusFrame(picture)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* picture = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            frame->setGeometry(picture->rect());
            frame->show();
            frame->raise();
            break;
        case QEvent::FocusOut:
            frame->hide();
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
    FocusFrame* frame;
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
        picture->installEventFilter(new StartPictureKeys(picture, layer.get()));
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
