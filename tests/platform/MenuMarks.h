#pragma once

// Whether a menu shows the check or radio mark of an item: the dark pixels in the item's mark
// column, the square at its left as high as the row, against the row's own background.

#include "GuiTestSupport.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QRect>

// Of a menu already on screen.
inline int ShownMarkColumnInk(QMenu& menu, QAction& item) {
    menu.update();
    const QImage image = menu.grab().toImage();
    const QRect row = menu.actionGeometry(&item);
    const QRgb background = image.pixel(row.right() - 2, row.center().y());
    int ink = 0;
    for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = row.left() + 2; x < row.left() + row.height(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(background) - 60) ++ink;
    return ink;
}

inline int MarkColumnInk(QMenu& menu, QAction& item) {
    menu.popup(QPoint(0, 0));
    Settle();
    const int ink = ShownMarkColumnInk(menu, item);
    menu.hide();
    return ink;
}
