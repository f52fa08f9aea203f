#pragma once

// The Calendar panel's tool bar: the list shown (transactions or events), the cash-flow and
// running-balance strips, the cell height, the grouping, a status filter for each list and the
// period selector. One quick-filter flag serves both Filters buttons.

#include "PanelViewFilters.h"

class TCalendarFiltersFrame final : public TPanelViewFilters {
    Q_OBJECT

public:
    explicit TCalendarFiltersFrame(QWidget* parent = nullptr);

    // 5 and 6 step the period, 7 shows or hides the grid's quick-filter bar.
    void ExecuteCommand(int code) override;
    // The calendar's row height in pixels: 200, 300 or 500 by the chosen item, otherwise 80.
    int GetCellHeight() const;

    QAction* BtCashFlow;
    QAction* BtBalance;
    QMenu* CellHeightMenu;
    QAction* BtCellHeight;
    QAction* BtCell100;
    QAction* BtCell200;
    QAction* BtCell300;
    QAction* BtCell500;

protected:
    void ReadOwnKeys() override;
    void WriteOwnKeys() override;
    void LocalizeOwn() override;
};
