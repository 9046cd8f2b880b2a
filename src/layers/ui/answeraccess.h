// Keyboard and screen-reader side of the answer items: the focus frame the
// items draw themselves, and their accessible names.
#pragma once

#include <QRect>
#include <QString>
#include <string>
#include <string_view>

class QPainter;
class QWidget;

namespace kx {

class PageHost;

// A frame around rect (inside it) in the palette's highlight colour.
void paintFocusFrame(QPainter& painter, const QWidget* widget, const QRect& rect);

// The item's own name ("ButtonName", "FieldName") when it has one, else the
// named text kindText ("... %1") with the item's number on the page.
QString answerItemName(const PageHost& host, std::string_view ownName, const std::string& kindText,
                       int number);

} // namespace kx
