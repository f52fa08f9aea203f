/*
 * Paints one account row in layers: fill, separator line, icon, then balance and name. The balance
 * is fitted and measured before the name, which gets only the width left over, so those steps must
 * keep their order. All text is measured in the font the painter arrives with.
 */
#include "ListItemDrawing.h"

#include "ColorConversion.h"
#include "ImageList.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Halving toward zero, as the layout of these items always did (a negative space rounds up).
int HalfTowardZero(int value) {
    return value / 2;
}

void DrawClippedText(QPainter& canvas, const QRect& clip, int x, int y, const QString& text) {
    canvas.save();
    // Intersecting keeps a clip the caller has already set; replacing it could paint outside that
    // area.
    canvas.setClipRect(clip, Qt::IntersectClip);
    const QFontMetrics metrics(canvas.font());
    canvas.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 1, metrics.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    canvas.restore();
}

} // namespace

bool FigureFits(const QFontMetrics& metrics, const QString& figure, int room) {
    return metrics.horizontalAdvance(figure) <= room;
}

QString FitFigure(const QFontMetrics& metrics, const QString& figure, int room) {
    if (FigureFits(metrics, figure, room)) return figure;
    return FigureFits(metrics, kNoRoomMark, room) ? kNoRoomMark : QString();
}

void DrawListItem(QPainter& canvas, int index, const QRect& rect, const ListItemState& state,
                  const AccountListItem& account, const ImageList* images, bool showBalance) {
    const QPalette& palette = state.palette;
    // Right and bottom as exclusive edges: the width of the rectangle is what the item owns.
    const int left = rect.x();
    const int top = rect.y();
    // QRect::right() would give one pixel less: x 0 and width 100 make 100 here, 99 there.
    const int right = rect.x() + rect.width();

    QColor fill;
    // Selection wins over the closed combo box, and only the remaining rows are striped by index.
    if (state.selected)
        fill = SystemColorOf(SystemColor::MenuHighlight, palette);
    else if (state.comboEdit)
        fill = SystemColorOf(SystemColor::Window, palette);
    else
        fill = QColor::fromRgb(index % 2 != 0 ? OddStripeRgb : 0xFFFFFF);
    canvas.fillRect(rect, fill);

    // The line takes the item's own top pixel row, so the first item, with none above it, goes
    // without. drawLine includes its end point, hence right - 1.
    if (!state.comboEdit && index != 0) {
        canvas.save();
        canvas.setPen(QColor::fromRgb(SilverRgb));
        canvas.drawLine(left, top, right - 1, top);
        canvas.restore();
    }

    if (images != nullptr)
        images->Draw(canvas, left + 3, top + HalfTowardZero(rect.height() - images->Height()) + 1,
                     account.iconIndex);

    const QFontMetrics metrics(canvas.font());
    const int textTop = top + HalfTowardZero(rect.height() - metrics.height()) + 1;

    // The balance may take the whole width right of the icon; the name gives way to it.
    const QString balance =
        showBalance ? FitFigure(metrics, account.balanceText, right - 4 - (left + 34)) : QString();
    // Zero when no balance is shown, so the name then gains that width. With left 0, right 200 and
    // a balance 50 wide, the balance starts at 146 and the name has 200 - 50 - 8 - 34 = 108
    // pixels.
    const int balanceWidth = metrics.horizontalAdvance(balance);
    canvas.save();
    if (!balance.isEmpty()) {
        canvas.setPen(state.selected ? SystemColorOf(SystemColor::HighlightText, palette)
                                     : QColor::fromRgb(GrayRgb));
        DrawClippedText(canvas, rect, right - 4 - balanceWidth, textTop, balance);
    }
    canvas.setPen(
        SystemColorOf(state.selected ? SystemColor::HighlightText : SystemColor::WindowText, palette));
    // A balance that fills its whole room would make this -4. The clip below then ends at left +
    // 30, before the text's start at left + 34, so nothing of the name shows.
    const int nameRoom = std::max(0, right - balanceWidth - 8 - (left + 34));
    const QRect nameClip(left, top, std::max(0, right - balanceWidth - 8 - left), rect.height());
    DrawClippedText(canvas, nameClip, left + 34, textTop,
                    metrics.elidedText(account.name, Qt::ElideRight, nameRoom));
    canvas.restore();
}

void FillGradient(QPainter& canvas, const QRect& rect, const QColor& from, const QColor& to) {
    const int height = rect.height();
    for (int y = 0; y < height; ++y) {
        // The last row gets exactly `to`; a single row gets `from`, without dividing by zero.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        // Adding 0.5 before truncation rounds to the nearest value: halfway from 0 to 255 is 127.5
        // and gives 128.
        const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
        canvas.setPen(
            QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())));
        canvas.drawLine(rect.left(), rect.top() + y, rect.right(), rect.top() + y);
    }
}
