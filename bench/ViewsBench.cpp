// The Transactions panel over generated data bases of 100,000 and 1,000,000 transactions: one
// step of the period (a month and a year), as the Previous and Next commands do it, and one
// quick-filter search, each measured from the command to the rebuilt register. The data-base
// query of the same period is measured alone beside them, to tell the query from the rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "GeneratedDataBase.h"
#include "Settingsstorage.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "ViewQueries.h"

namespace {

using namespace tavix;

// The panel over the holder's data base; one generated size at a time, kept while the next
// benchmark asks for the same size.
struct Panel {
    int64_t transactions = 0;
    std::unique_ptr<TTransactionsViewFrame> view;
};

using benchfixture::Settle;

Panel& Current() {
    static Panel panel;
    return panel;
}

TTransactionsViewFrame& Generated(int64_t transactions) {
    Panel& panel = Current();
    if (panel.transactions != transactions) {
        panel.view.reset();
        TDataBase& db = benchfixture::NewGeneratedHolder("views_bench", transactions);
        panel.transactions = transactions;
        panel.view = std::make_unique<TTransactionsViewFrame>();
        panel.view->resize(1280, 720);
        panel.view->Attach({}, &db, "TransactionsFrame");
        panel.view->Localize();
        panel.view->show();
        panel.view->Activate();
        Settle();
    }
    return *panel.view;
}

void ChoosePeriod(TTransactionsViewFrame& view, bool year) {
    TDateFrame& selector = *view.FrameTransactionsFilters1->DateFrame1;
    if (year)
        selector.BtYearClick();
    else
        selector.BtMonthClick();
    Settle();
}

void StepPeriod(benchmark::State& state, bool year) {
    TTransactionsViewFrame& view = Generated(state.range(0));
    ChoosePeriod(view, year);
    bool back = true;
    for (auto _ : state) {
        // Back and forth, so every step lands on a period with transactions.
        view.ExecuteCommand(back ? 5 : 6);
        back = !back;
        Settle();
        benchmark::DoNotOptimize(view.TransactionsFrame1->Rows().DateFrom);
    }
    state.counters["rows"] = static_cast<double>(view.TransactionsFrame1->Tree().model()->rowCount());
}

void BM_PanelStepMonth(benchmark::State& state) {
    StepPeriod(state, false);
}
void BM_PanelStepYear(benchmark::State& state) {
    StepPeriod(state, true);
}

void BM_PanelQuickSearch(benchmark::State& state) {
    TTransactionsViewFrame& view = Generated(state.range(0));
    ChoosePeriod(view, true);
    if (!view.TransactionsFrame1->FilterPanelShown()) {
        view.ExecuteCommand(7);
        Settle();
    }
    TFrameFilters& bar = *view.FrameFilters1;
    const QString texts[] = {QStringLiteral("a"), QStringLiteral("e")};
    int next = 0;
    for (auto _ : state) {
        bar.EdSearch->setText(texts[next]);
        next = 1 - next;
        // The 400 ms delay is the user's; the search starts when it runs out.
        QMetaObject::invokeMethod(bar.SearchTimer, "timeout");
        Settle();
        benchmark::DoNotOptimize(view.TransactionsFrame1->Rows().SearchText);
    }
    bar.EdSearch->clear();
    view.ExecuteCommand(7);
    Settle();
}

void BM_QueryOfAYear(benchmark::State& state) {
    Generated(state.range(0));
    TDataBase& db = *GetDataBase();
    TTransactionQuery query;
    query.lastDay = ADate::Today();
    query.firstDay = ADate::FromYmd(query.lastDay.Year(), 0, 1);
    std::vector<TTransaction> result;
    for (auto _ : state) {
        db.QueryTransactions(result, db.defaultCurrency, query);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["transactions"] = static_cast<double>(result.size());
}

// Each size runs all four before the next size is generated.
#define VIEWS_BENCH(size, iterations)                                                                        \
    BENCHMARK_AT_SIZE(BM_QueryOfAYear, size, iterations);                                                    \
    BENCHMARK_AT_SIZE(BM_PanelStepMonth, size, iterations);                                                  \
    BENCHMARK_AT_SIZE(BM_PanelStepYear, size, iterations);                                                   \
    BENCHMARK_AT_SIZE(BM_PanelQuickSearch, size, iterations)

VIEWS_BENCH(100'000, 10);
VIEWS_BENCH(1'000'000, 3);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] {
        // The panel and its data base go before the application object does.
        Current().view.reset();
        ReleaseDataBaseHolder();
    });
}
