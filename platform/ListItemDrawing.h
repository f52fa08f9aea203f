#pragma once

// The owner-draw of one account in the account lists and combo boxes: striped background, a thin
// line between items, the account's icon, its name and, on request, its balance at the right.

#include <QPalette>
#include <QRect>
#include <QString>

class ImageList;
class QFontMetrics;
class QPainter;

// A figure is shown whole or not at all: one cut on either side reads as another amount. What
// does not fit its room shows this mark instead, and the list's hint gives the figure in full.
inline const QString kNoRoomMark = QStringLiteral("###");

// Whether the text fits in `room` pixels in the metrics' font.
bool FigureFits(const QFontMetrics& metrics, const QString& figure, int room);
// The figure when it fits in `room` pixels, else the mark (nothing when even the mark does not fit).
QString FitFigure(const QFontMetrics& metrics, const QString& figure, int room);

struct ListItemState {
    bool selected = false;
    bool comboEdit = false; // the closed combo box showing its current item
    QPalette palette;       // the list's palette; the application's by default
};

// What is drawn of an account; the caller fills the balance text from the data base's amount
// formatting when the balance is to be shown.
struct AccountListItem {
    QString name;
    int iconIndex = 0;
    QString balanceText;
};

// Text and line colours that stay the same on every desktop.
inline constexpr unsigned OddStripeRgb = 0xF7F7F7;
inline constexpr unsigned SilverRgb = 0xC0C0C0;
inline constexpr unsigned GrayRgb = 0x808080;

// A rectangle shaded from `from` at its top to `to` at its bottom: one line per pixel row, each
// channel interpolated linearly, so that every desktop draws the same shades.
void FillGradient(QPainter& canvas, const QRect& rect, const QColor& from, const QColor& to);

void DrawListItem(QPainter& canvas, int index, const QRect& rect, const ListItemState& state,
                  const AccountListItem& account, const ImageList* images, bool showBalance);
