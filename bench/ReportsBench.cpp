// Reports over generated data bases of 10,000, 100,000 and 1,000,000 transactions, over the last
// twenty years: collecting and accumulating an expense summary by category and by description and
// a monthly trend of expenses by category (as rows, and as whole copies for comparison), the
// same summary and trend as the first report after the file was opened, the collection alone, the
// accumulation alone over an already collected list, filling the chart model of each, and the Reports panel's
// whole rebuild with the chart drawn.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "GeneratedDataBase.h"
#include "ReportCollect.h"
#include "ReportSeries.h"
#include "UnitChartFrame.h"
#include "UnitReportFilters.h"
#include "UnitReportsView.h"

namespace {

using namespace tavix;

struct Generated {
    int64_t transactions = 0;
    TDataBase* db = nullptr;
};

Generated& Current() {
    static Generated generated;
    return generated;
}

TDataBase& DataBase(int64_t transactions) {
    Generated& generated = Current();
    if (generated.transactions != transactions) {
        generated.db = &benchfixture::NewGeneratedHolder("reports_bench", transactions);
        generated.transactions = transactions;
    }
    return *generated.db;
}

constexpr int32_t kTwentyYears = 20 * 365 + 5;

// Pages the kernel had to find for the process so far: fresh memory is cleared on its first touch.
double MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// The room a collection keeps between reports, per stored transaction.
double RoomPerTransaction(const TCollectedRows& collected, TDataBase& db) {
    const double bytes = static_cast<double>(collected.rows.capacity() * sizeof(TReportRow) +
                                             collected.stored.rows.capacity() * sizeof(TTransactionRef) +
                                             collected.stored.listedAt.capacity() * sizeof(std::uint32_t));
    return bytes / static_cast<double>(db.EntryCount(kTableTransactions));
}

TCollectRequest Choices(int reportType, int grouping = kByCategory) {
    TCollectRequest request;
    request.reportType = reportType;
    request.grouping = grouping;
    request.periodLast = ADate::Today();
    request.periodFirst = ADate{request.periodLast.count - kTwentyYears};
    return request;
}

TSeriesRequest SeriesOf(const TCollectRequest& choices, const TCollectedRows& collected) {
    TSeriesRequest request;
    request.reportType = choices.reportType;
    request.grouping = choices.grouping;
    request.periodGrouping = kGroupMonth;
    request.firstDay = choices.periodFirst;
    request.lastDay = choices.periodLast;
    request.today = ADate::Today();
    request.viewCurrency = collected.viewCurrency;
    request.monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                          u"July",    u"August",   u"September", u"October", u"November", u"December"};
    return request;
}

void CollectAndAccumulate(benchmark::State& state, int reportType, int grouping = kByCategory) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(reportType, grouping);
    TCollectedRows collected;
    TReportData report;
    std::vector<TFigureOfTransaction> figures;
    const auto makeReport = [&] {
        CollectReportRows(db, choices, collected);
        BuildReportSeriesOfRows(db, collected, SeriesOf(choices, collected), report, &figures);
        KeepPeriodOnly(collected, choices.periodFirst, &figures);
        benchmark::DoNotOptimize(report.Series().data());
    };
    // A report before the timed ones, as the panel has shown one already: the first report's fresh
    // room is timed apart (FirstCollectAndAccumulate). Among the three reports a run times at a
    // million rows it weighed a third, among the thirty at ten thousand a thirtieth.
    makeReport();
    // Faults of repeated reports: each should find its room where the last one left it.
    double faults = 0;
    for (auto _ : state) {
        const double before = MinorFaults();
        makeReport();
        faults += MinorFaults() - before;
    }
    state.counters["transactions"] = static_cast<double>(collected.Count());
    state.counters["repeat_faults"] = faults / static_cast<double>(state.iterations());
    state.counters["room_B_per_tx"] = RoomPerTransaction(collected, db);
    state.counters["series"] = static_cast<double>(report.Series().size());
    state.counters["periods"] = static_cast<double>(report.PeriodCount());
}

// The first report after the file was opened: no working room of an earlier report, fresh pages
// for every list, and the stored transactions out of the cache. The second report is what
// CollectAndAccumulate measures.
void FirstCollectAndAccumulate(benchmark::State& state, int reportType, int grouping = kByCategory) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(reportType, grouping);
    // A fixed threshold keeps the allocator from serving large lists out of memory an earlier
    // iteration gave back, as it would after raising the threshold on its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<char> evict(64 << 20);
    std::optional<TCollectedRows> collected;
    std::optional<TReportData> report;
    std::optional<std::vector<TFigureOfTransaction>> figures;
    std::size_t rows = 0;
    double faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < evict.size(); i += 64)
            ++evict[i];
        collected.emplace();
        report.emplace();
        figures.emplace();
        const double before = MinorFaults();
        state.ResumeTiming();
        CollectReportRows(db, choices, *collected);
        BuildReportSeriesOfRows(db, *collected, SeriesOf(choices, *collected), *report, &*figures);
        KeepPeriodOnly(*collected, choices.periodFirst, &*figures);
        benchmark::DoNotOptimize(report->Series().data());
        state.PauseTiming();
        faults += MinorFaults() - before;
        rows = collected->Count();
        collected.reset();
        report.reset();
        figures.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(evict.data());
    state.counters["transactions"] = static_cast<double>(rows);
    state.counters["faults"] = faults / static_cast<double>(state.iterations());
}

void BM_SummaryFirstReport(benchmark::State& state) {
    FirstCollectAndAccumulate(state, kSummaryExpense);
}

void BM_MonthlyTrendFirstReport(benchmark::State& state) {
    FirstCollectAndAccumulate(state, kTrendExpense);
}

// The same over whole copies of the transactions, as the description grouping still collects.
void CollectCopiesAndAccumulate(benchmark::State& state, int reportType, int grouping = kByCategory) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(reportType, grouping);
    TCollectedReport collected;
    TReportData report;
    std::vector<TFigureOfTransaction> figures;
    for (auto _ : state) {
        CollectReportTransactions(db, choices, collected);
        TSeriesRequest series = SeriesOf(choices, TCollectedRows{});
        series.viewCurrency = collected.viewCurrency;
        BuildReportSeries(db, collected.transactions, collected.accounts, series, report, &figures);
        KeepPeriodOnly(collected, choices.periodFirst, &figures);
        benchmark::DoNotOptimize(report.Series().data());
    }
    state.counters["transactions"] = static_cast<double>(collected.transactions.size());
}

void BM_SummaryCollectAndAccumulate(benchmark::State& state) {
    CollectAndAccumulate(state, kSummaryExpense);
}

void BM_MonthlyTrendCollectAndAccumulate(benchmark::State& state) {
    CollectAndAccumulate(state, kTrendExpense);
}

// The description grouping reads a text of every row.
void BM_SummaryByDescriptionCollectAndAccumulate(benchmark::State& state) {
    CollectAndAccumulate(state, kSummaryExpense, kByDescription);
}

void BM_SummaryByDescriptionCollectCopiesAndAccumulate(benchmark::State& state) {
    CollectCopiesAndAccumulate(state, kSummaryExpense, kByDescription);
}

void BM_SummaryCollectCopiesAndAccumulate(benchmark::State& state) {
    CollectCopiesAndAccumulate(state, kSummaryExpense);
}

void BM_MonthlyTrendCollectCopiesAndAccumulate(benchmark::State& state) {
    CollectCopiesAndAccumulate(state, kTrendExpense);
}

// The collection alone: the query and the report's rows, without the series. Beside the
// accumulation alone it shows which of the two grows faster with the data base.
void BM_SummaryCollectOnly(benchmark::State& state) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(kSummaryExpense);
    TCollectedRows collected;
    // The first collection's fresh room is not timed, as above.
    CollectReportRows(db, choices, collected);
    for (auto _ : state) {
        CollectReportRows(db, choices, collected);
        benchmark::DoNotOptimize(collected.rows.data());
    }
    state.counters["transactions"] = static_cast<double>(collected.Count());
}

// The accumulation alone, over a list collected once.
void BM_MonthlyTrendAccumulateOnly(benchmark::State& state) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(kTrendExpense);
    TCollectedRows collected;
    CollectReportRows(db, choices, collected);
    const TSeriesRequest series = SeriesOf(choices, collected);
    TReportData report;
    for (auto _ : state) {
        BuildReportSeriesOfRows(db, collected, series, report);
        benchmark::DoNotOptimize(report.Series().data());
    }
    state.counters["transactions"] = static_cast<double>(collected.Count());
}

// Filling the chart model of the monthly trend (three panes) and of the summary; the frame is not
// shown, so nothing is drawn.
void BM_FillChartModel(benchmark::State& state) {
    TDataBase& db = DataBase(state.range(0));
    TChartFrame frame;
    frame.Attach(&db);
    TChartOptions options;
    options.quantityPane = options.pricePane = true;
    frame.SetOptions(options);
    const TCollectRequest choices = Choices(kTrendExpense);
    TCollectedRows collected;
    CollectReportRows(db, choices, collected);
    TReportData report;
    BuildReportSeriesOfRows(db, collected, SeriesOf(choices, collected), report);
    for (auto _ : state) {
        frame.DrawTrend(report, collected.viewCurrency);
        frame.DrawSummary(report, collected.viewCurrency);
        benchmark::DoNotOptimize(frame.Model().panes.data());
    }
    state.counters["series"] = static_cast<double>(report.Series().size());
}

// The Reports panel's rebuild as the user waits for it: collecting, the legend and the chart drawn
// by Qt Charts.
void BM_PanelRebuildMonthlyTrend(benchmark::State& state) {
    TDataBase& db = DataBase(state.range(0));
    const TCollectRequest choices = Choices(kTrendExpense);
    db.periodStart = choices.periodFirst;
    db.periodEnd = choices.periodLast;
    TFrameReportsView page;
    page.resize(1280, 720);
    page.Attach({}, &db, "ReportsFrame");
    page.show();
    page.Activate();
    page.ReportFiltersFrame1->BtExpense->setChecked(true);
    page.ReportFiltersFrame1->BtMonth->setChecked(true);
    page.ReportFiltersFrame1->BtCategories->setChecked(true);
    for (auto _ : state) {
        page.CollectTransactions(0);
        QApplication::processEvents();
    }
    state.counters["series"] = static_cast<double>(page.Report().Series().size());
}

#define REPORTS_BENCH(size, iterations)                                                                      \
    BENCHMARK_AT_SIZE(BM_SummaryCollectAndAccumulate, size, iterations);                                     \
    BENCHMARK_AT_SIZE(BM_MonthlyTrendCollectAndAccumulate, size, iterations);                                \
    BENCHMARK_AT_SIZE(BM_SummaryByDescriptionCollectAndAccumulate, size, iterations);                        \
    BENCHMARK_AT_SIZE(BM_SummaryFirstReport, size, iterations);                                              \
    BENCHMARK_AT_SIZE(BM_MonthlyTrendFirstReport, size, iterations);                                         \
    BENCHMARK_AT_SIZE(BM_SummaryByDescriptionCollectCopiesAndAccumulate, size, iterations);                  \
    BENCHMARK_AT_SIZE(BM_SummaryCollectCopiesAndAccumulate, size, iterations);                               \
    BENCHMARK_AT_SIZE(BM_MonthlyTrendCollectCopiesAndAccumulate, size, iterations);                          \
    BENCHMARK_AT_SIZE(BM_SummaryCollectOnly, size, iterations);                                              \
    BENCHMARK_AT_SIZE(BM_MonthlyTrendAccumulateOnly, size, iterations);                                      \
    BENCHMARK_AT_SIZE(BM_FillChartModel, size, iterations);                                                  \
    BENCHMARK_AT_SIZE(BM_PanelRebuildMonthlyTrend, size, iterations)

REPORTS_BENCH(10'000, 30);
REPORTS_BENCH(100'000, 10);
REPORTS_BENCH(1'000'000, 3);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] { ReleaseDataBaseHolder(); });
}
