// Keyboard and screen-reader side of the answer items: the focus frame the
// items draw themselves, and their accessible names.
#pragma once

#include <QRect>
#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

class QObject;
class QPainter;
class QWidget;

namespace kx {

class PageHost;

// A frame around rect (inside it) in the palette's highlight colour, its
// line as thick as the page's zoom (scale) makes it.
void paintFocusFrame(QPainter& painter, const QWidget* widget, const QRect& rect, double scale = 1.0);

// A name the bank gives ("ButtonName", "PictureName", ...) as said: empty
// when it is blank or the empty marker.
QString givenName(std::string_view name);

// The first of the item's own names ("buttonResultsText", "ButtonName", ...)
// that the bank gives (neither blank nor the empty marker), else the named
// text kindText ("... %1") with the item's number on the page.
QString answerItemName(const PageHost& host, std::initializer_list<std::string_view> ownNames,
                       const std::string& kindText, int number);

// The word for the tick or cross Mark puts beside an item ("right",
// "wrong"); empty for none.
enum class ShownMark { None, Right, Wrong };
QString markWord(const PageHost& host, ShownMark mark);

// An item's description with the word of its tick or cross after it.
QString withMarkWord(const QString& description, const QString& word);

// Tells screen readers that an item's description changed.
void descriptionChanged(QObject* item);

} // namespace kx
