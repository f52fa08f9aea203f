#pragma once

// The Today panel's tool bar: the list shown (transactions or events), all days or only days with
// entries, the date order, the grouping, a status filter for each list, the period selector, the
// selection total and the Actions button. Each list keeps its own quick-filter flag.

#include "PanelViewFilters.h"

class QLabel;

class TTodayFiltersFrame final : public TPanelViewFilters {
    Q_OBJECT

public:
    explicit TTodayFiltersFrame(QWidget* parent = nullptr);

    void UpdateDateSortIcon();

    QLabel* LbTotalAmount;
    QToolButton* BtActions;
    QAction* BtAllDays;
    QMenu* DateSortMenu;
    QAction* BtDateSort;
    QAction* BtAscending;
    QAction* BtDescending;
    QAction* BtCustomizeColumns;

protected:
    void ReadOwnKeys() override;
    void WriteOwnKeys() override;
    void LocalizeOwn() override;
    void UpdateOwnIcons() override { UpdateDateSortIcon(); }
};
