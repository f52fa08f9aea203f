#pragma once
// Paints each cell from what the model says it shows, with the lists' own drawing: accounts as the
// account lists draw them, every other cell's pictures, text and figures as the register draws its
// cells; then the thin silver lines along the cell's top and right edge.
#include <QStyledItemDelegate>

#include "VTRow.h"

class TPreviewModel;

class TPreviewDelegate final : public QStyledItemDelegate {
public:
    TPreviewDelegate(const TPreviewModel& model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The number of a split group in small type at the split picture's lower right.
    void DrawSplitNumber(QPainter& painter, const QRect& content, int row,
                         const VTUtils::VTColumn& cell) const;

    const TPreviewModel& model_;
};
