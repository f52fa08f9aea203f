#pragma once

// An account list's item drawn from what it carries under these roles: its name, its icon's index
// and its balance text, in the stripes, lines and grey balance of every account list.

#include "ListItemDrawing.h"

#include <QModelIndex>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

inline constexpr int kAccountNameRole = Qt::UserRole + 1;
inline constexpr int kAccountIconRole = Qt::UserRole + 2;
inline constexpr int kAccountBalanceRole = Qt::UserRole + 3;

// Draws the item at `index` with its balance; the caller keeps the painter's state.
inline void DrawAccountItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                            const ImageList* images) {
    ListItemState state;
    state.selected = (option.state & QStyle::State_Selected) != 0;
    state.palette = option.palette;
    const AccountListItem item{index.data(kAccountNameRole).toString(), index.data(kAccountIconRole).toInt(),
                               index.data(kAccountBalanceRole).toString()};
    DrawListItem(painter, index.row(), option.rect, state, item, images, true);
}
