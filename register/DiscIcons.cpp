/*
 * Paints each entry's disc and sign into its own transparent pixmap and adds it to the list in the
 * order given, so an entry's place is its image index.
 */
#include "DiscIcons.h"

#include "ImageList.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

std::unique_ptr<ImageList> MakeDiscIcons(std::initializer_list<DiscPicture> pictures, int signPixels) {
    auto icons = std::make_unique<ImageList>(QSize(16, 16));
    for (const DiscPicture& picture : pictures) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(picture.colour);
        // The half-pixel inset keeps the smoothed edge inside the 16 pixels.
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont font = painter.font();
        font.setPixelSize(signPixels);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf16(picture.sign));
        // Painting must end before the pixmap is handed on.
        painter.end();
        icons->Add(QIcon(pixmap));
    }
    return icons;
}
