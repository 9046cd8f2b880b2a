/*
 * Draws the small pictures of imported pages with QPainter and returns each one as the bytes of a
 * BMP file. The picture functions share one path: canvas() makes an opaque image in the page
 * colour, smooth() turns antialiasing on, the shapes are painted in the colours of importstyle.h,
 * and bmpOf() encodes the result. Nothing is kept between calls. Coordinates are pixels, many of
 * them fixed to suit the sizes set in importart.h, so a new size there means checking the drawing
 * here.
 */
#include "authoring/importart.h"

#include "authoring/importstyle.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace kx::authoring {

namespace {

QImage canvas(QSize size) {
    // RGB32 has no alpha, so antialiased edges blend into the page colour here. A new QImage has
    // undefined pixels, hence the fill.
    QImage image(size, QImage::Format_RGB32);
    image.fill(style::kPage);
    return image;
}

void smooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

QByteArray bmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

QByteArray choiceButtonPicture(bool several, int n) {
    const int side = kChoiceButtonSide;
    QImage image = canvas({side, side});
    QPainter p(&image);
    smooth(p);
    // The 2-pixel pen is centred on the box's edge, so the inset of 2.5 keeps the outline inside
    // the picture: with a side of 26 the box is 21 wide and ends at 23.5.
    const QRectF box(2.5, 2.5, side - 5, side - 5);
    p.setPen(QPen(n == 1 ? style::kOutline : style::kAccent, 2));
    p.setBrush(n == 2 ? style::kHover : style::kPage);
    if (several)
        p.drawRoundedRect(box, 4, 4);
    else
        p.drawEllipse(box);
    if (n == 3) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::kAccent);
        if (several) {
            p.setPen(QPen(style::kAccent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // An open path would be filled as if it were closed, turning the tick into a triangle.
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(7, 13.5);
            tick.lineTo(11.5, 18);
            tick.lineTo(19, 8);
            p.drawPath(tick);
        } else {
            // Leaves a dot 11 wide in the middle of the 21 wide ring.
            p.drawEllipse(box.adjusted(5, 5, -5, -5));
        }
    }
    return bmpOf(image);
}

QByteArray trueFalsePicture(int n) {
    // Left half "True", right half "False". Roles: 1 base, 2 pointer over
    // (left), 3 pointer over the right half, 4 true chosen, 5 false chosen,
    // 6 true chosen with the pointer on the right, 7 false chosen with the
    // pointer on the left.
    const bool trueChosen = n == 4 || n == 6;
    const bool falseChosen = n == 5 || n == 7;
    const bool overLeft = n == 2 || n == 7;
    const bool overRight = n == 3 || n == 6;
    const QSize size = kTrueFalseSize;
    QImage image = canvas(size);
    QPainter p(&image);
    smooth(p);
    QFont font(style::kFontFamily);
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    const int half = size.width() / 2;
    // No role sets both flags for the same half. A chosen half is filled with the accent, so its
    // label changes to the page colour to stay readable.
    auto side = [&](QRectF area, const QString& label, bool chosen, bool over) {
        p.setPen(QPen(chosen || over ? style::kAccent : style::kOutline, 2));
        p.setBrush(chosen ? style::kAccent : over ? style::kHover : style::kPage);
        p.drawRoundedRect(area, 6, 6);
        p.setPen(chosen ? style::kPage : style::kText);
        p.drawText(area, Qt::AlignCenter, label);
    };
    // With a width of 200 the halves span 1.5 to 96.5 and 103.5 to 198.5, which leaves equal
    // margins outside and a gap of 7 between them.
    side(QRectF(1.5, 1.5, half - 5, size.height() - 3), QStringLiteral("True"), trueChosen, overLeft);
    side(QRectF(half + 3.5, 1.5, half - 5, size.height() - 3), QStringLiteral("False"), falseChosen,
         overRight);
    return bmpOf(image);
}

QByteArray tickPicture() {
    QImage image = canvas({kMarkPictureSide, kMarkPictureSide});
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(style::kRightText, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(4, 13);
    path.lineTo(10, 19);
    path.lineTo(20, 5);
    p.drawPath(path);
    return bmpOf(image);
}

QByteArray crossPicture() {
    QImage image = canvas({kMarkPictureSide, kMarkPictureSide});
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(style::kWrongText, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(19, 19));
    p.drawLine(QPointF(19, 5), QPointF(5, 19));
    return bmpOf(image);
}

namespace {

// The rounded frame of a card or a button, lit while the pointer is on it.
void drawCardFrame(QPainter& p, QSize size, bool over) {
    p.setPen(QPen(over ? style::kAccent : style::kOutline, 2));
    p.setBrush(over ? style::kHover : style::kCard);
    // The inset of 1 is half the pen's width, so the outline just touches the picture's edge
    // without being cut.
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
}

} // namespace

QByteArray cardPicture(const QString& text, const QFont& font, QSize size, bool over) {
    QImage image = canvas(size);
    QPainter p(&image);
    smooth(p);
    drawCardFrame(p, size, over);
    p.setFont(font);
    p.setPen(style::kText);
    // Padding is taken off the width only, so the height in size must hold all the wrapped lines.
    p.drawText(QRect(style::kCardPadding, 0, size.width() - 2 * style::kCardPadding, size.height()),
               Qt::AlignCenter | Qt::TextWordWrap, text);
    return bmpOf(image);
}

QByteArray markerPicture(bool over) {
    const int side = kMarkerSide;
    QImage image = canvas({side, side});
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(over ? style::kText : style::kAccent, 1.5));
    p.setBrush(style::kAccent);
    p.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
    p.setPen(Qt::NoPen);
    p.setBrush(style::kPage);
    p.drawEllipse(QRectF(side / 2.0 - 2.5, side / 2.0 - 2.5, 5, 5));
    return bmpOf(image);
}

QByteArray soundButtonPicture(bool over) {
    const QSize size = kSoundButtonSize;
    QImage image = canvas(size);
    QPainter p(&image);
    smooth(p);
    drawCardFrame(p, size, over);
    // The loudspeaker: a box and a cone, then two arcs of sound.
    p.setPen(Qt::NoPen);
    p.setBrush(style::kText);
    QPainterPath speaker;
    speaker.moveTo(10, 12);
    speaker.lineTo(14, 12);
    speaker.lineTo(20, 7);
    speaker.lineTo(20, 25);
    speaker.lineTo(14, 20);
    speaker.lineTo(10, 20);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setPen(QPen(style::kText, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree from three o'clock: each arc runs from -50 to +50
    // degrees, open towards the loudspeaker. Both arcs are centred at height 16, the middle of the
    // button.
    p.drawArc(QRectF(16, 10, 10, 12), -50 * 16, 100 * 16);
    p.drawArc(QRectF(15, 6, 16, 20), -50 * 16, 100 * 16);
    QFont font(style::kFontFamily);
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(style::kText);
    p.drawText(QRect(36, 0, size.width() - 40, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Play"));
    return bmpOf(image);
}

} // namespace kx::authoring
