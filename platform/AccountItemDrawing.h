#pragma once

// An account list's item drawn from what it carries under these roles: its name, its icon's index
// and its balance text, in the stripes, lines and grey balance of every account list.

#include "ListItemDrawing.h"

#include <QModelIndex>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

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

// The delegate of an account list: items `height` pixels high, each drawn by DrawAccountItem with
// the icons `images` gives at the time of painting.
class TAccountItemDelegate : public QStyledItemDelegate {
public:
    using Images = const ImageList* (*)();
    TAccountItemDelegate(int height, Images images, QObject* parent)
        : QStyledItemDelegate(parent), height_(height), images_(images) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setFont(option.font);
        PaintItem(*painter, option, index);
        painter->restore();
    }

protected:
    // Draws one item with the painter's font set; the painter's state is kept around it.
    virtual void PaintItem(QPainter& painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
        DrawAccountItem(painter, option, index, images_());
    }

private:
    int height_;
    Images images_;
};
