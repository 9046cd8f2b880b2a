// Draws the starter's picture at build time, so that no binary artwork lives
// in the repository. Usage: kxstart_art OUT.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Plain RGB values, so they can be constructed before main has made the application object.
const QColor navy(0x1f, 0x3a, 0x5f);
const QColor teal(0x2a, 0x9d, 0x8f);
const QColor cream(0xff, 0xfa, 0xf0);
const QColor gold(0xe9, 0xc4, 0x6a);
const QColor coral(0xe7, 0x6f, 0x51);
const QColor ink(0x26, 0x46, 0x53);

void drawDisc(QPainter& p, QPointF centre, double radius) {
    // The highlight sits up and to the left of the centre. With radius 62 the shift is about 20.7
    // each way and the gradient reaches 86.8, while the farthest rim point is about 91 away, so
    // only a sliver there holds the end colour.
    QRadialGradient shine(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    shine.setColorAt(0, QColor(255, 255, 255, 235));
    shine.setColorAt(0.5, QColor(200, 225, 235, 220));
    shine.setColorAt(1, QColor(150, 190, 210, 220));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    p.setBrush(shine);
    p.drawEllipse(centre, radius, radius);
    // Without a brush the rings are outlines only; otherwise each would paint over the shine. For
    // radius 62 they begin at 27.9 and lie 6.2 apart.
    p.setBrush(Qt::NoBrush);
    for (double r = radius * 0.45; r < radius * 0.95; r += radius * 0.1) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawEllipse(centre, r, r);
    }
    p.setPen(QPen(QColor(120, 150, 170), 1));
    p.setBrush(navy);
    p.drawEllipse(centre, radius * 0.17, radius * 0.17);
}

// Works in the sheet's own coordinates: moving before rotating makes the top left corner the
// pivot. The save and restore keep the tilt away from the text that main draws next.
void drawSheet(QPainter& p) {
    p.save();
    p.translate(52, 96);
    p.rotate(-6);
    p.setPen(Qt::NoPen);
    // The shadow goes first, shifted by 5 and 6, so the cream sheet leaves only its right and
    // lower edges showing.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(5, 6, 138, 150), 8, 8);
    p.setBrush(cream);
    p.drawRoundedRect(QRectF(0, 0, 138, 150), 8, 8);
    p.setBrush(teal);
    p.drawRoundedRect(QRectF(0, 0, 138, 26), 8, 8);
    // Squares off the lower corners of the rounded header, which would otherwise let cream show
    // through.
    p.drawRect(QRectF(0, 16, 138, 10));
    for (int row = 0; row < 4; ++row) {
        // The rows start at 42, 68, 94 and 120; the last box ends at 138, inside the sheet's 150.
        const double y = 42 + row * 26;
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(12, y, 18, 18), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd6, 0xcf, 0xbf));
        p.drawRoundedRect(QRectF(40, y + 4, 84 - row * 9, 5), 2, 2);
        p.drawRoundedRect(QRectF(40, y + 12, 56 + row * 7, 4), 2, 2);
        QPainterPath mark;
        if (row == 2) { // one wrong answer, as in real life
            p.setPen(QPen(coral, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, y + 4), QPointF(26, y + 14));
            p.drawLine(QPointF(26, y + 4), QPointF(16, y + 14));
        } else {
            p.setPen(QPen(teal.darker(115), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            mark.moveTo(15, y + 9);
            mark.lineTo(20, y + 14);
            mark.lineTo(28, y + 2);
            // An open path is still filled when a brush is set, so the tick needs none.
            p.setBrush(Qt::NoBrush);
            p.drawPath(mark);
        }
    }
    p.restore();
}

} // namespace

int main(int argc, char** argv) {
    // Drawing text needs the application object. It also takes Qt's own options, such as -platform
    // offscreen, out of argc before the count is checked.
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    // The size equals that of the starter's picture label, which does not scale. The pixels start
    // undefined, and the gradient fill below covers them all.
    QImage picture(305, 257, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 305, 257);
    sky.setColorAt(0, navy);
    sky.setColorAt(1, teal);
    p.fillRect(picture.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(270, 20), 70, 70);
    p.drawEllipse(QPointF(20, 250), 50, 50);

    // The disc comes before the sheet because they overlap: its left edge is at x 170, and the
    // sheet reaches past that.
    drawDisc(p, QPointF(232, 170), 62);
    drawSheet(p);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QPointF(18, 52), QStringLiteral("Kexel"));
    QFont motto(QStringLiteral("DejaVu Sans"));
    motto.setPixelSize(13);
    p.setFont(motto);
    p.setPen(gold);
    p.drawText(QPointF(20, 74), QStringLiteral("Practise. Answer. See how you did."));
    p.end();
    return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
