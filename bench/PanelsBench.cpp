// The Today and Calendar panels over generated data bases of 100,000 and 1,000,000 transactions:
// the Today panel's summary figures alone and its whole reload (figures, currencies, compact
// calendar and the register of a month), one month step of the Calendar panel measured from the
// command to the refilled grid, and the Transactions panel's activation with its account tree.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>

#include "GeneratedDataBase.h"
#include "Settingsstorage.h"
#include "TodaySummary.h"
#include "UnitCalendarFilters.h"
#include "UnitCalendarFrame.h"
#include "UnitCalendarView.h"
#include "UnitDateFrame.h"
#include "UnitTodayFilters.h"
#include "UnitTodayView.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

namespace {

using namespace tavix;

// The three panels over the holder's data base; one generated size at a time.
struct Panels {
    int64_t transactions = 0;
    std::unique_ptr<TTodayViewFrame> today;
    std::unique_ptr<TCalendarViewFrame> calendar;
    std::unique_ptr<TTransactionsViewFrame> register_;
};

using benchfixture::Settle;

Panels& Current() {
    static Panels panels;
    return panels;
}

template <typename Panel> std::unique_ptr<Panel> Shown(TDataBase& db) {
    auto panel = std::make_unique<Panel>();
    panel->resize(1280, 720);
    panel->Attach({}, &db, "");
    panel->Localize();
    panel->show();
    return panel;
}

Panels& Generated(int64_t transactions) {
    Panels& panels = Current();
    if (panels.transactions != transactions) {
        panels.today.reset();
        panels.calendar.reset();
        panels.register_.reset();
        TDataBase& db = benchfixture::NewGeneratedHolder("panels_bench", transactions);
        const ADate today = ADate::Today();
        db.periodStart = ADate::FromYmd(today.Year(), static_cast<int16_t>(today.Month()), 1);
        db.periodEnd = today;
        panels.transactions = transactions;
        panels.today = Shown<TTodayViewFrame>(db);
        panels.calendar = Shown<TCalendarViewFrame>(db);
        panels.register_ = Shown<TTransactionsViewFrame>(db);
        panels.register_->InstallAccountTree();
    }
    return panels;
}

void BM_TodayTotals(benchmark::State& state) {
    Generated(state.range(0));
    TDataBase& db = *GetDataBase();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTodayTotals(db, ADate::Today()).Sum());
}

void BM_TodayReload(benchmark::State& state) {
    TTodayViewFrame& today = *Generated(state.range(0)).today;
    today.Activate();
    Settle();
    for (auto _ : state) {
        today.Reload();
        benchmark::DoNotOptimize(today.Totals().accounts);
    }
    state.counters["rows"] = static_cast<double>(today.TransactionsFrame1->Tree().model()->rowCount());
}

void BM_CalendarStepMonth(benchmark::State& state) {
    TCalendarViewFrame& calendar = *Generated(state.range(0)).calendar;
    calendar.Activate();
    Settle();
    calendar.CalendarFiltersFrame1->DateFrame1->BtMonthClick();
    Settle();
    bool back = true;
    for (auto _ : state) {
        calendar.ExecuteCommand(back ? 5 : 6);
        back = !back;
        Settle();
        benchmark::DoNotOptimize(calendar.CalendarFrame1->Cells().data());
    }
}

void BM_TransactionsActivation(benchmark::State& state) {
    TTransactionsViewFrame& view = *Generated(state.range(0)).register_;
    for (auto _ : state) {
        view.Activate();
        Settle();
        benchmark::DoNotOptimize(view.TransactionsFrame1->Rows().DateFrom);
    }
}

#define PANELS_BENCH(size, iterations)                                                                       \
    BENCHMARK_AT_SIZE(BM_TodayTotals, size, iterations);                                                     \
    BENCHMARK_AT_SIZE(BM_TodayReload, size, iterations);                                                     \
    BENCHMARK_AT_SIZE(BM_CalendarStepMonth, size, iterations);                                               \
    BENCHMARK_AT_SIZE(BM_TransactionsActivation, size, iterations)

PANELS_BENCH(100'000, 10);
PANELS_BENCH(1'000'000, 3);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] {
        // The panels and their data base go before the application object does.
        Current() = {};
        ReleaseDataBaseHolder();
    });
}
