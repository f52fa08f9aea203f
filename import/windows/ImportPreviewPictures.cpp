/*
 * Draws the small pictures that the preview model shows beside its text. Most are a coloured disc
 * with a sign; the others are painted by short functions that Drawn runs on a clear square.
 * MakePreviewIcons puts them all into one list, where a picture is found only by its position, so
 * the order of the Add calls matters.
 */
#include "ImportPreviewPictures.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// A coloured disc with a white sign, as the register's row pictures are drawn.
QPixmap Disc(QColor colour, const QString& sign) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The half pixel left on each side keeps the smoothed edge of the disc inside the 16 pixel
    // square.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = painter.font();
    // The size is set in pixels, not points, so the sign keeps its proportion to the disc at any
    // screen resolution.
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    return pixmap;
}

// A picture drawn by `draw` on a clear 16 by 16 square.
template <typename Draw> QPixmap Drawn(Draw draw) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing runs before this function returns, which is why the callers' lambdas can capture
    // local colours by reference.
    draw(painter);
    return pixmap;
}

// Replaces the painter's pen and brush and does not put them back, so later drawing with the same
// painter has to set its own.
void CheckStroke(QPainter& painter, QColor colour, qreal width, const QPolygonF& stroke) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stroke);
}

} // namespace

std::unique_ptr<ImageList> MakePreviewIcons() {
    // A picture's number is its place in this sequence: the tick is the fourth added and so
    // answers to kIconCheck, which is 3. A picture inserted in the middle would shift all those
    // after it.
    auto icons = std::make_unique<ImageList>(QSize(16, 16));
    const QColor green(0x2E, 0x7D, 0x32), amber(0xF9, 0xA8, 0x25), slate(0x54, 0x6E, 0x7A);
    icons->Add(QIcon(Disc(QColor(0xC6, 0x28, 0x28), QStringLiteral("\u2212"))));
    icons->Add(QIcon(Disc(green, QStringLiteral("+"))));
    icons->Add(QIcon(Disc(QColor(0x15, 0x65, 0xC0), QStringLiteral("\u21C4"))));
    icons->Add(QIcon(Drawn([&](QPainter& p) {
        CheckStroke(p, green, 2.6, QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    })));
    icons->Add(QIcon(Disc(QColor(0x6A, 0x1B, 0x9A), QStringLiteral("\u00F7"))));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // an hourglass
        p.setPen(QPen(slate, 1.2));
        p.setBrush(amber);
        // The outline passes through the centre (8, 8) twice, which makes two triangles that meet
        // at their tips.
        p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(12.5, 1.5), QPointF(8, 8), QPointF(12.5, 14.5),
                                 QPointF(3.5, 14.5), QPointF(8, 8)}));
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // a checked box
        p.setPen(QPen(slate, 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        // The tick comes after the box, whose white filling would otherwise cover it.
        CheckStroke(p, green, 2.0, QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // scales
        p.setPen(QPen(slate, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
        p.drawLine(QPointF(4.5, 14), QPointF(11.5, 14));
        p.setBrush(QColor(0x15, 0x65, 0xC0));
        p.setPen(Qt::NoPen);
        // Qt counts these angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 180 degrees and spanning 180 gives the lower half of the circle, a pan with
        // its flat side up at y = 8.
        p.drawChord(QRectF(0.5, 5, 6, 6), 180 * 16, 180 * 16);
        p.drawChord(QRectF(9.5, 5, 6, 6), 180 * 16, 180 * 16);
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // a star: something the import creates
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            // Ten corners lie 36 degrees apart, starting straight up because y grows downwards.
            // Even corners are tips at radius 7.5 and odd ones notches at 3.2: k = 0 gives (8,
            // 0.8) and k = 5 gives (8, 11.5).
            const double angle = -M_PI / 2 + k * M_PI / 5;
            const double radius = k % 2 == 0 ? 7.5 : 3.2;
            star << QPointF(8 + radius * std::cos(angle), 8.3 + radius * std::sin(angle));
        }
        p.setPen(QPen(QColor(0xC1, 0x7D, 0x00), 0.8));
        p.setBrush(amber);
        p.drawPolygon(star);
    })));
    icons->Add(QIcon(Disc(QColor(0xEF, 0x6C, 0x00), QStringLiteral("="))));
    icons->Add(QIcon(Disc(QColor(0xC6, 0x28, 0x28), QStringLiteral("!"))));
    return icons;
}
