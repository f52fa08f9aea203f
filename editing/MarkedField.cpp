/*
 * Marks a field by overriding two colours of its palette, and unmarks it by clearing both the
 * palette and the attribute that says the field has its own.
 */
#include "MarkedField.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

void MarkFieldText(QWidget& field, const char* property, bool marked) {
    field.setProperty(property, marked);
    if (marked) {
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, QColor(255, 214, 214));
        palette.setColor(QPalette::Text, QColor(160, 0, 0));
        field.setPalette(palette);
    } else {
        // Back to the palette the field inherits.
        field.setPalette(QPalette());
        field.setAttribute(Qt::WA_SetPalette, false);
    }
}
