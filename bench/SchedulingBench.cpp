// Entering and previewing the occurrences of 1,000 schedules over ten years, finding each one's
// next occurrence, and the budget figures of 100 budgets over up to 1,000,000 transactions.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "BudgetFigures.h"
#include "TavixDB.h"

namespace {

using namespace tavix;

// Times work on data bases built entry by entry in the process. One helper adds the currency,
// accounts and categories and hands back their ids, which the schedules, transactions and budgets
// added afterwards refer to. Three benchmarks share a builder of schedules and the budget
// benchmark fills its own data base. Each pins today's date before building and releases it after
// its last run, so the amount of work does not depend on the day the program is started. Building
// stays out of the measured time: before the loop where runs share the data, under a paused timer
// where a run adds to it.
constexpr int32_t kToday = 19889; // 2024-06-15
// Day counts start at 1970-01-01. Forward from kToday this lands on 2034-06-15, but backward on
// 2014-06-16, as that span holds three leap days and not two.
constexpr int32_t kTenYears = 3652;
constexpr int kSchedules = 1000;

// Ids handed out while filling a data base. They mean something only in the data base that gave
// them.
struct Accounts {
    uint64_t currency = 0;
    std::vector<uint64_t> accounts;
    std::vector<uint64_t> categories;
};

// The currency goes in first because each account stores its id. Names repeat on purpose of bulk
// only; entries are told apart by the ids AddEntry returns.
Accounts AddAccountsAndCategories(TTavixDB& db) {
    Accounts made;
    auto currency = std::make_unique<TCurrency>();
    currency->name = u"Euro";
    made.currency = db.AddEntry(currency, NewEntryId());
    for (int i = 0; i < 4; ++i) {
        auto account = std::make_unique<TAccount>();
        account->name = u"Account";
        account->currencyId = made.currency;
        made.accounts.push_back(db.AddEntry(account, NewEntryId()));
    }
    for (int i = 0; i < 50; ++i) {
        auto category = std::make_unique<TCategory>();
        category->parentId = kRootExpense;
        category->name = u"Category";
        made.categories.push_back(db.AddEntry(category, NewEntryId()));
    }
    return made;
}

// Every kind of rule in turn: every 7 or 14 days, weekly on a day or two (some on odd weeks),
// monthly on a day, on the last day, or once a year.
TRecurrence RuleNumber(int i, ADate start) {
    TRecurrence rule;
    rule.startDate = start;
    switch (i % 6) {
    case 0:
        rule.kind = TRecurrence::kEveryNDays, rule.number = 7;
        break;
    case 1:
        rule.kind = TRecurrence::kEveryNDays, rule.number = 14;
        break;
    case 2:
        rule.kind = TRecurrence::kWeekly;
        // i and i + 3 never agree modulo 7, so exactly two days are marked: i = 8 gives days 1 and
        // 4.
        for (int d = 0; d < 7; ++d)
            rule.weekdays[d] = d == i % 7 || d == (i + 3) % 7;
        rule.weekParity = static_cast<uint8_t>(i % 3);
        break;
    case 3:
        // The day stays within 1 to 28, which every month has: i = 27 gives 28, i = 33 gives 6.
        rule.kind = TRecurrence::kMonthly, rule.number = static_cast<uint16_t>(1 + i % 28);
        break;
    case 4:
        rule.kind = TRecurrence::kMonthly, rule.number = TRecurrence::kLastDayOfMonth;
        break;
    default:
        rule.kind = TRecurrence::kMonthly;
        rule.number = static_cast<uint16_t>(1 + i % 28);
        // One month is marked, counted from 0: i = 17 gives day 18 in months[5].
        for (int m = 0; m < 12; ++m)
            rule.months[m] = m == i % 12;
        break;
    }
    return rule;
}

std::unique_ptr<TTavixDB> WithSchedules(ADate start) {
    auto db = std::make_unique<TTavixDB>();
    // The guard refers to the data base itself, not to the pointer, so returning the pointer does
    // not disturb it. It lasts until the function ends.
    TCoreDB::UnrecordedChanges quiet(*db);
    const Accounts made = AddAccountsAndCategories(*db);
    for (int i = 0; i < kSchedules; ++i) {
        auto schedule = std::make_unique<TScheduledTransaction>();
        schedule->sourceAccount = made.accounts[i % made.accounts.size()];
        schedule->amountOut = 10 + i % 90;
        schedule->category = made.categories[i % made.categories.size()];
        schedule->description = u"Standing order";
        schedule->recurrence = RuleNumber(i, start);
        (void)db->AddEntry(schedule,
                           NewEntryId()); // a fresh data base as its administrator: nothing is refused
    }
    return db;
}

// Every schedule ten years behind: each run enters about 400,000 transactions.
void BM_EnterTenYearsOfOccurrences(benchmark::State& state) {
    SetFixedToday(ADate{kToday});
    int64_t entered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Entering adds transactions to the data base, so each run needs a new one; building and
        // destroying it are both untimed.
        std::unique_ptr<TTavixDB> db = WithSchedules(ADate{kToday - kTenYears});
        state.ResumeTiming();
        db->RefreshSchedules();
        state.PauseTiming();
        // Overwritten by each run, so the counter reports the last run and not a sum.
        entered = static_cast<int64_t>(db->EntryCount(kTableTransactions));
        db.reset();
        state.ResumeTiming();
    }
    state.counters["entered"] = static_cast<double>(entered);
    ReleaseFixedToday();
}
BENCHMARK(BM_EnterTenYearsOfOccurrences)->Unit(benchmark::kMillisecond);

// Every schedule starting tomorrow, previewed ten years ahead as a calendar query would.
void BM_PreviewTenYears(benchmark::State& state) {
    SetFixedToday(ADate{kToday});
    std::unique_ptr<TTavixDB> db = WithSchedules(ADate{kToday + 1});
    size_t previews = 0;
    for (auto _ : state) {
        // A new list for each run: its growth and release are part of the measured time.
        std::vector<TTransaction> occurrences;
        db->ProcessScheduledTransactions(ADate{kToday + kTenYears}, occurrences);
        previews = occurrences.size();
        benchmark::DoNotOptimize(occurrences.data());
    }
    state.counters["previews"] = static_cast<double>(previews);
    ReleaseFixedToday();
}
BENCHMARK(BM_PreviewTenYears)->Unit(benchmark::kMillisecond);

// The scheduler list's question: each schedule's next occurrence within 10000 days.
void BM_NextOccurrenceOfEverySchedule(benchmark::State& state) {
    SetFixedToday(ADate{kToday});
    std::unique_ptr<TTavixDB> db = WithSchedules(ADate{kToday + 1});
    std::vector<TScheduledTransaction> schedules;
    // The schedules are fetched once, so the loop times only the search for occurrences.
    db->GetScheduledTransactions(schedules, false);
    for (auto _ : state) {
        for (TScheduledTransaction& schedule : schedules)
            benchmark::DoNotOptimize(
                db->ListOccurrences(&schedule.recurrence, ADate{kToday + 10000}, nullptr, nullptr, 1));
    }
    ReleaseFixedToday();
}
// The time is for a pass over all 1,000 schedules; microseconds per pass read as nanoseconds per
// schedule.
BENCHMARK(BM_NextOccurrenceOfEverySchedule)->Unit(benchmark::kMicrosecond);

// 100 monthly budgets, each over one category, over transactions spread across five years.
void BM_CalculateBudgets(benchmark::State& state) {
    SetFixedToday(ADate{kToday});
    auto db = std::make_unique<TTavixDB>();
    {
        TCoreDB::UnrecordedChanges quiet(*db);
        const Accounts made = AddAccountsAndCategories(*db);
        // The fixed seed repeats the same draws whenever the library calls this function again to
        // settle the number of iterations.
        std::mt19937 random(7);
        // Both ends are included: 1,825 days back to 60 days ahead, so some transactions lie in
        // the future.
        std::uniform_int_distribution<int32_t> day(kToday - 5 * 365, kToday + 60);
        std::uniform_int_distribution<size_t> category(0, made.categories.size() - 1);
        std::uniform_real_distribution<double> amount(1, 200);
        for (int64_t i = 0; i < state.range(0); ++i) {
            auto transaction = std::make_unique<TTransaction>();
            transaction->date = ADate{day(random)};
            transaction->sourceAccount = made.accounts[static_cast<size_t>(i) % made.accounts.size()];
            transaction->amountOut = amount(random);
            transaction->category = made.categories[category(random)];
            // One in nine is uncleared: 11,112 of 100,000, as i = 0 counts too.
            transaction->status = i % 9 == 0 ? kTransactionUncleared : kTransactionCleared;
            (void)db->AddEntry(transaction,
                               NewEntryId()); // a fresh data base as its administrator: nothing is refused
        }
        for (int i = 0; i < 100; ++i) {
            auto budget = std::make_unique<TBudget>();
            budget->name = u"Budget";
            budget->interval = kBudgetIntervalMonth;
            budget->amount = 500;
            budget->currencyId = made.currency;
            budget->accumulate = i % 2;
            TBudgetFilter filter;
            filter.kind = kBudgetFilterCategory;
            // With 50 categories, budgets i and i + 50 share one. They also share the accumulate
            // flag, since 50 is even: budgets 3 and 53 both have it set.
            filter.refId = made.categories[static_cast<size_t>(i) % made.categories.size()];
            budget->filters.push_back(filter);
            (void)db->AddEntry(budget,
                               NewEntryId()); // a fresh data base as its administrator: nothing is refused
        }
    }
    for (auto _ : state) {
        std::vector<TBudget> budgets;
        TBudgetQuery query;
        query.dataBase = db.get();
        // The query only points at the list and the data base, so both must outlive the call.
        query.result = &budgets;
        db->CalculateBudgets(query);
        benchmark::DoNotOptimize(budgets.data());
    }
    ReleaseFixedToday();
}
BENCHMARK(BM_CalculateBudgets)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
