/*
 * Fills the page's details area, made up of the chart and the Transactions menu, from the selected
 * rows. The selection becomes a set of budget ids, whose calculated periods are merged for the
 * chart; a single budget also gets a menu of its periods. Picking a period recalculates that
 * budget with its transactions and opens them in a window. The history or forecast flag and the
 * two depths steer all of this, so each handler that changes one redraws the details afterwards.
 */
#include "UnitBudgetViewFrame.h"

#include "BudgetFigures.h"
#include "BudgetRules.h"
#include "DataBase.h"
#include "QtStrings.h"
#include "ShownAmounts.h"
#include "Transactionstreeutils.h"
#include "UnitTransactionsForm.h"
#include "Utils.h"
#include "VirtualTree.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace VTUtils;
using namespace budgets;

void TFrameBudgetView::ScheduleDetails() {
    // Once the tree has finished its focus or mouse event, and once for a burst of them.
    if (detailsPending_) return;
    detailsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change arriving during it can schedule another pass.
        // The timer is bound to this frame and does not fire once the frame is destroyed.
        detailsPending_ = false;
        ApplyDetailsMode();
    });
}

std::set<std::uint64_t> TFrameBudgetView::SelectedBudgetIds() const {
    // A set, because a budget may be selected itself and again through its group; counted twice,
    // it would double its amounts in the chart.
    std::set<std::uint64_t> ids;
    for (TVTNode* node : SelectedNodes()) {
        if (node->Row.Kind == kRowEntry) {
            ids.insert(node->Row.Key);
            continue;
        }
        // Interval and group rows stand for the budgets that the last rebuild listed under their
        // key.
        const auto found = members_.find(node->Row.Key);
        if (found != members_.end()) ids.insert(found->second.begin(), found->second.end());
    }
    return ids;
}

void TFrameBudgetView::ShowBudgetDetails() {
    // Everything is reset first, so that each early return below leaves an empty chart and a
    // disabled button instead of the previous selection's details.
    BtTransactions->setEnabled(false);
    TransactionsMenu->clear();
    if (chart_) chart_->Clear();
    chartPeriods_ = {};
    chartDrawn_ = false;
    if (BudgetTree->Nodes().SelectedCount() == 0) return;
    const std::set<std::uint64_t> ids = SelectedBudgetIds();
    if (ids.empty()) return;
    // The menu needs the periods of one budget; several budgets together get only the merged
    // chart.
    if (ids.size() == 1) {
        const auto found =
            std::find_if(calculated_.begin(), calculated_.end(),
                         [&](const tavix::TBudget& budget) { return budget.header.id == *ids.begin(); });
        if (found != calculated_.end()) {
            BtTransactions->setEnabled(true);
            if (showHistory_)
                BuildTransactionsMenu(found->history, historyDepth_, true);
            else
                BuildTransactionsMenu(found->forecast, forecastDepth_, false);
        }
    }
    // Each period as the budget's row shows it, then as the display currency shows it converted:
    // spending at a rate of exchange leaves parts of a cent.
    chartPeriods_ =
        MergeBudgetPeriods(calculated_, ids, showHistory_, [this](double amount, std::uint64_t currency) {
            const double rate = static_cast<double>(db_->GetExRate(currency, viewCurrency_));
            return AmountAsShown(*db_, AmountAsShown(*db_, amount, currency) * rate, viewCurrency_);
        });
    // Set whether or not a chart widget exists; the merged periods stay in chartPeriods_ either
    // way.
    chartDrawn_ = true;
    if (chart_)
        chart_->DrawBudgetHistory(chartPeriods_.inverted, chartPeriods_.periods, showHistory_,
                                  showHistory_ ? historyDepth_ : forecastDepth_, viewCurrency_);
}

void TFrameBudgetView::BuildTransactionsMenu(const std::vector<tavix::TBudget::TBudgetHistory>& periods,
                                             int depth, bool history) {
    TransactionsMenu->clear();
    // The index is the position in `periods`, not in the menu: if record 3 is out of range, the
    // items may carry 2 and 4. ShowTransactionsClick relies on it to find the same record again.
    for (int index : ListedPeriodIndices(periods, depth, history)) {
        const tavix::TBudget::TBudgetHistory& period = periods[static_cast<std::size_t>(index)];
        QAction* item = TransactionsMenu->addAction(
            ToQString(FormatDateRange(period.firstDay.count, period.lastDay.count, monthNames_)));
        item->setObjectName(QStringLiteral("MenuTransactionsHistory%1").arg(index));
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index] { ShowTransactionsClick(index); });
    }
}

void TFrameBudgetView::ApplyDetailsMode() {
    // Both buttons follow the one flag, so they cannot disagree with what is drawn.
    BtHistory->setChecked(showHistory_);
    BtForecast->setChecked(!showHistory_);
    ShowBudgetDetails();
}

void TFrameBudgetView::BtHistoryClick() {
    showHistory_ = true;
    ApplyDetailsMode();
}

void TFrameBudgetView::BtForecastClick() {
    showHistory_ = false;
    ApplyDetailsMode();
}

void TFrameBudgetView::BtHistoryDepthClick(int depth) {
    historyDepth_ = depth;
    CheckDepthItem(*HistoryMenu, depth);
    // Stored at once per layout section. The depth also takes effect while the other mode is
    // shown, but is visible only after switching back.
    GetSettings()->WriteInteger(LayoutSection(), "HistoryDepth", depth);
    ShowBudgetDetails();
}

void TFrameBudgetView::BtForecastDepthClick(int depth) {
    forecastDepth_ = depth;
    CheckDepthItem(*ForecastMenu, depth);
    GetSettings()->WriteInteger(LayoutSection(), "ForecastDepth", depth);
    ShowBudgetDetails();
}

void TFrameBudgetView::ShowTransactionsClick(int index) {
    TVTNode* focused = FocusedBudgetNode();
    if (focused == nullptr || db_ == nullptr || index < 0) return;
    const auto found =
        std::find_if(calculated_.begin(), calculated_.end(),
                     [&](const tavix::TBudget& budget) { return budget.header.id == focused->Row.Key; });
    if (found == calculated_.end()) return;
    // The page's calculation keeps no transactions; this budget's are gathered now, and again after
    // a change made in the window's list.
    const std::uint64_t budgetId = found->header.id;
    // Both are filled by the lambda through references. They are declared outside the block that
    // holds the window, so they outlive it and its refresher.
    std::uint64_t currencyId = 0;
    bool periodFound = false;
    const auto periodTransactions = [this, budgetId, index, &currencyId, &periodFound] {
        std::vector<tavix::TTransaction> transactions;
        std::vector<tavix::TBudget> one;
        tavix::TBudgetQuery query;
        query.dataBase = db_;
        query.result = &one;
        query.budgetId = budgetId;
        query.rowAsShown = AmountsAsShown(*db_);
        db_->CalculateBudgets(query);
        if (one.empty()) return transactions;
        currencyId = one[0].currencyId;
        // The list is chosen by the current mode, as it was when the menu was built, so that the
        // index means the same period.
        const std::vector<tavix::TBudget::TBudgetHistory>& periods =
            showHistory_ ? one[0].history : one[0].forecast;
        // A recalculation may return fewer periods than the menu was built from; the result is
        // then empty.
        if (static_cast<std::size_t>(index) >= periods.size()) return transactions;
        periodFound = true;
        transactions = periods[static_cast<std::size_t>(index)].transactions;
        // The calculation reads no texts; the window shows descriptions and comments.
        for (tavix::TTransaction& transaction : transactions)
            if (!transaction.isOccurrence) transaction.GetStrings(*db_);
        return transactions;
    };
    // Run once before the window exists, because it sets the currency the window is given and
    // tells whether the period was found at all.
    const std::vector<tavix::TTransaction> transactions = periodTransactions();
    if (periodFound) {
        TFormTransactions window(this, registerServices_);
        window.SetRefresher(periodTransactions);
        window.ShowExternalData(transactions, currencyId);
    }
    // Reached also when no window was opened, since the period's absence means that the page's
    // figures are outdated.
    Refresh(false);
}

void TFrameBudgetView::CheckDepthItem(QMenu& menu, int depth) {
    // Entries that cannot be checked, such as separators, are left alone; the others compare their
    // stored depth.
    for (QAction* item : menu.actions())
        if (item->isCheckable()) item->setChecked(item->data().toInt() == depth);
}
