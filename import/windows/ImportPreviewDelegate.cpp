/*
 * Draws a preview cell by taking its finished content from the model and handing it to the shared
 * drawing routines. Account cells with a picture go through the list drawing; other cells get
 * their background, text colour and content here, and the description cell also gets its split
 * number. The edge lines come last, so neither branch can paint over them.
 */
#include "ImportPreviewDelegate.h"

#include <QPainter>

#include "ColorConversion.h"
#include "ImportPreviewModel.h"
#include "ListItemDrawing.h"
#include "QtStrings.h"
#include "Transactionstreeutils.h"

using VTUtils::VTColumn;

TPreviewDelegate::TPreviewDelegate(const TPreviewModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void TPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    const int column = index.column();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect& r = option.rect;
    const VTColumn cell = model_.Cell(row, column);
    painter->save();
    painter->setFont(option.font);
    // An account column with no account has no picture, because EntryCell returns early for id 0.
    // Such a cell takes the other branch and gets the plain striped background.
    if (TPreviewModel::IsAccountColumn(column) && !cell.Icons.empty()) {
        ListItemState state;
        state.selected = selected;
        state.palette = option.palette;
        AccountListItem account;
        account.name = ToQString(cell.Text);
        account.iconIndex = static_cast<int>(cell.Icons[0]);
        DrawListItem(*painter, row, r, state, account, cell.Images, false);
    } else {
        painter->fillRect(r, selected ? SystemColorOf(SystemColor::MenuHighlight, option.palette)
                                      : QColor::fromRgb(row % 2 != 0 ? OddStripeRgb : 0xFFFFFF));
        painter->setPen(
            SystemColorOf(selected ? SystemColor::HighlightText : SystemColor::WindowText, option.palette));
        const int indent = column == TPreviewModel::kCheck ? 6 : 4;
        const QRect content = r.adjusted(indent, 0, cell.RightAligned ? 0 : -2, 0);
        VTUtils::DrawCellContent(cell, *painter, content, false, selected);
        if (column == TPreviewModel::kDescription) DrawSplitNumber(*painter, content, row, cell);
    }
    painter->setPen(QColor::fromRgb(SilverRgb));
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->restore();
}

// The number of a split group in small type at the split picture's lower right.
void TPreviewDelegate::DrawSplitNumber(QPainter& painter, const QRect& content, int row,
                                       const VTColumn& cell) const {
    const auto& t = model_.Rows()[static_cast<std::size_t>(row)].transaction;
    if (t.splitId == 0 || cell.Images == nullptr || cell.Icons.empty()) return;
    // Cell adds the split picture last, so the number goes to the last picture. The step is one
    // picture width plus a quarter: for 16 pixel pictures it is 20, and with a transfer and a
    // split picture the right edge is left + 20 + 16 + 1.
    const int step = cell.Images->Width() + cell.Images->Width() / 4;
    const int pictureRight =
        content.left() + step * (static_cast<int>(cell.Icons.size()) - 1) + cell.Images->Width() + 1;
    QFont font = painter.font();
    font.setPointSizeF(6);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString number = QString::number(t.splitId);
    const int width = metrics.horizontalAdvance(number);
    // The point given to drawText is the start of the baseline, hence the width taken off for
    // right alignment and the descent for the room below it.
    painter.drawText(QPoint(pictureRight - width, content.bottom() - 1 - metrics.descent()), number);
}
