#pragma once

// What the budget page needs of the chart in its lower pane: a widget that draws the merged
// history or forecast of the selected budgets. The chart itself lives with the other charts; the
// program installs a factory that makes one, and until then the pane shows a placeholder.

#include "Budget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TDataBase;

class IBudgetHistoryChart {
public:
    virtual ~IBudgetHistoryChart() = default;
    // The widget to put into the pane; owned by the pane once handed over.
    virtual QWidget* Widget() = 0;
    // Empties the chart.
    virtual void Clear() = 0;
    // One bar per in-range record among the last depth + 1 (history) or first depth + 1 (forecast)
    // records; `inverted` draws negative (spending) amounts as positive bars. Amounts are in the
    // display currency.
    virtual void DrawBudgetHistory(bool inverted, const std::vector<tavix::TBudget::TBudgetHistory>& periods,
                                   bool history, int depth, std::uint64_t viewCurrencyId) = 0;
};

// Makes the chart of a page's pane: `parent` is the pane, `dataBase` the open data base, which the
// chart is attached to with its legend captions.
using BudgetHistoryChartFactory =
    std::function<std::unique_ptr<IBudgetHistoryChart>(QWidget* parent, TDataBase* dataBase)>;
