/*
 * Gives the answer items a common focus frame and the words screen readers speak for them. A name
 * is taken from the item's own entries first and falls back to a numbered host text. A mark's word
 * is fetched from the host and then joined to the description, and a change of description is
 * announced as an event.
 */
#include "layers/ui/answeraccess.h"

#include "layers/answerrules.h"
#include "layers/ui/pagehost.h"
#include "widgets/ui/qtext.h"

#include <QAccessible>
#include <QPainter>
#include <QWidget>

namespace kx {

void paintFocusFrame(QPainter& painter, const QWidget* widget, const QRect& rect, double scale) {
    QPen pen(widget->palette().color(QPalette::Active, QPalette::Highlight), 2 * scale);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 * scale wide and centred on the path, so an inset of scale puts its outer edge
    // on rect's border.
    painter.drawRect(QRectF(rect).adjusted(scale, scale, -scale, -scale));
}

QString givenName(std::string_view name) {
    if (name == kEmptySentinel) return {};
    return toDisplayText(name).trimmed();
}

QString answerItemName(const PageHost& host, std::initializer_list<std::string_view> ownNames,
                       const std::string& kindText, int number) {
    for (std::string_view ownName : ownNames) {
        const QString own = givenName(ownName);
        if (!own.isEmpty()) return own;
    }
    QString kind = host.namedText(kindText);
    if (kind.isEmpty()) return QString::number(number);
    // With number 3, "Item %1" and plain "Item" both give "Item 3".
    return kind.contains(QLatin1String("%1")) ? kind.arg(number)
                                              : kind + QLatin1Char(' ') + QString::number(number);
}

QString markWord(const PageHost& host, ShownMark mark) {
    switch (mark) {
    case ShownMark::Right:
        return host.namedText("MarkRight");
    case ShownMark::Wrong:
        return host.namedText("MarkWrong");
    case ShownMark::None:
        break;
    }
    return {};
}

QString withMarkWord(const QString& description, const QString& word) {
    if (word.isEmpty()) return description;
    if (description.isEmpty()) return word;
    return description + QLatin1String(", ") + word;
}

void descriptionChanged(QObject* item) {
    // Without an active reader no event is built.
    if (!item || !QAccessible::isActive()) return;
    QAccessibleEvent event(item, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace kx
