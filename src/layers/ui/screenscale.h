// The page scale (layers/pagescale.h) applied to Qt's geometry and fonts:
// each coordinate and size goes through the one rule on its own.
#pragma once

#include "layers/pagescale.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kx {

inline QPoint onScreen(const PageScale& scale, QPoint at) {
    return {scale.toScreen(at.x()), scale.toScreen(at.y())};
}
inline QSize onScreen(const PageScale& scale, QSize size) {
    return {scale.toScreen(size.width()), scale.toScreen(size.height())};
}
inline QRect onScreen(const PageScale& scale, const QRect& rect) {
    return {onScreen(scale, rect.topLeft()), onScreen(scale, rect.size())};
}
inline QRect onScreen(const PageScale& scale, int left, int top, int width, int height) {
    return onScreen(scale, QRect(left, top, width, height));
}
inline QPoint onPage(const PageScale& scale, QPoint at) {
    return {scale.toPage(at.x()), scale.toPage(at.y())};
}
inline QSize onPage(const PageScale& scale, QSize size) {
    return {scale.toPage(size.width()), scale.toPage(size.height())};
}

// A font as a control shows it at the page's scale; at actual size the font
// stays exactly as it is.
inline QFont onScreen(const PageScale& scale, QFont font) {
    if (scale.actualSize()) return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(scale.toScreen(font.pixelSize()));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(scale.fontSize(font.pointSizeF()));
    return font;
}

} // namespace kx
