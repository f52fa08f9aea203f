// The report accumulator: period keys of each grouping, the day-by-day walk that opens every
// period, cumulative and plain series, values out of date order, and the stable ordering.

#include "ReportFixture.h"
#include "Reportutils.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using reportstest::Ymd;
using tavix::ADate;

TEST(ReportPeriodKeys, EachGroupingKeysItsPeriods) {
    const struct {
        const char* name;
        std::int32_t grouping;
        ADate day;
        std::int32_t key;
    } cases[] = {
        {"day: the day number", kGroupDay, Ymd(2024, 1, 10), Ymd(2024, 1, 10).count},
        {"week from Monday 1 January", kGroupWeek, Ymd(2024, 1, 10), 1},
        {"Sunday 1 January 2023 is week 0", kGroupWeek, Ymd(2023, 1, 1), 0},
        {"the Monday after it starts week 1", kGroupWeek, Ymd(2023, 1, 2), 1},
        {"31 December 2024 in week 52", kGroupWeek, Ymd(2024, 12, 31), 52},
        {"month is zero-based", kGroupMonth, Ymd(2024, 5, 17), 4},
        {"quarter is zero-based", kGroupQuarter, Ymd(2024, 5, 17), 1},
        {"year", kGroupYear, Ymd(2024, 5, 17), 2024},
        {"a year after 2038", kGroupYear, Ymd(2040, 3, 1), 2040},
        {"a month after 2038", kGroupMonth, Ymd(2101, 12, 31), 11},
        {"an unknown grouping: one period", 7, Ymd(2024, 5, 17), 0},
    };
    TReportData report;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report.grouping = c.grouping;
        EXPECT_EQ(report.GetPeriodKey(c.day), c.key);
    }
}

struct Addition {
    std::uint64_t key;
    ADate day;
    double amount;
    double quantity;
    bool cumulative;
};
using Periods = std::vector<std::pair<double, double>>;

TEST(ReportAccumulator, WalkOpensEveryPeriodAndCarriesCumulativeSeries) {
    const struct {
        const char* name;
        std::int32_t grouping;
        ADate first;
        std::vector<Addition> additions;
        ADate last;
        int periodCount;
        std::vector<std::pair<std::uint64_t, Periods>> series; // by key, in creation order
    } cases[] = {
        {"empty months between two values",
         kGroupMonth,
         Ymd(2024, 1, 1),
         {{1, Ymd(2024, 1, 15), 10, 1, false}, {1, Ymd(2024, 4, 20), 5, 2, false}},
         Ymd(2024, 4, 30),
         4,
         {{1, {{1, 10}, {0, 0}, {0, 0}, {2, 5}}}}},
        {"a cumulative series carries its totals",
         kGroupMonth,
         Ymd(2024, 1, 1),
         {{3, Ymd(2024, 1, 15), 10, 1, true}, {3, Ymd(2024, 4, 20), -4, 1, true}},
         Ymd(2024, 5, 31),
         5,
         {{3, {{1, 10}, {1, 10}, {1, 10}, {2, 6}, {2, 6}}}}},
        {"values of one day add up in one entry",
         kGroupDay,
         Ymd(2024, 1, 1),
         {{1, Ymd(2024, 1, 2), 1, 1, false}, {1, Ymd(2024, 1, 2), 2, 1, false}},
         Ymd(2024, 1, 2),
         2,
         {{1, {{0, 0}, {2, 3}}}}},
        {"a series created in the third period starts with two zero entries",
         kGroupMonth,
         Ymd(2024, 1, 1),
         {{1, Ymd(2024, 1, 5), 1, 1, false}, {2, Ymd(2024, 3, 5), 7, 1, true}},
         Ymd(2024, 3, 31),
         3,
         {{1, {{1, 1}, {0, 0}, {0, 0}}}, {2, {{0, 0}, {0, 0}, {1, 7}}}}},
        {"before the first day only cumulative values count, in the totals",
         kGroupMonth,
         Ymd(2024, 2, 1),
         {{3, Ymd(2024, 1, 31), 100, 1, true},
          {1, Ymd(2024, 1, 31), 50, 1, false},
          {3, Ymd(2024, 2, 3), 5, 1, true}},
         Ymd(2024, 2, 29),
         1,
         {{3, {{2, 105}}}}},
        {"a plain value out of date order is dropped, a cumulative one overwrites the last entry",
         kGroupMonth,
         Ymd(2024, 1, 1),
         {{1, Ymd(2024, 2, 10), 1, 1, false},
          {3, Ymd(2024, 2, 10), 1, 1, true},
          {1, Ymd(2024, 1, 10), 9, 1, false},
          {3, Ymd(2024, 1, 10), 9, 1, true}},
         Ymd(2024, 2, 29),
         2,
         {{1, {{0, 0}, {1, 1}}}, {3, {{0, 0}, {2, 10}}}}},
        {"the week of 1 January splits at the year's end",
         kGroupWeek,
         Ymd(2024, 12, 30),
         {{1, Ymd(2024, 12, 31), 1, 1, false}, {1, Ymd(2025, 1, 1), 2, 1, false}},
         Ymd(2025, 1, 5),
         2,
         {{1, {{1, 1}, {1, 2}}}}},
        {"years beyond 2038",
         kGroupYear,
         Ymd(2037, 6, 1),
         {{1, Ymd(2039, 7, 1), 4, 1, false}},
         Ymd(2040, 2, 1),
         4,
         {{1, {{0, 0}, {0, 0}, {1, 4}, {0, 0}}}}},
        {"an unknown grouping is one period",
         9,
         Ymd(2024, 1, 1),
         {{1, Ymd(2024, 8, 1), 4, 1, false}},
         Ymd(2024, 12, 31),
         1,
         {{1, {{1, 4}}}}},
        {"no values: the periods are still counted",
         kGroupQuarter,
         Ymd(2024, 1, 1),
         {},
         Ymd(2024, 12, 31),
         4,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReportData report;
        report.Reset();
        report.grouping = c.grouping;
        report.currentDay = c.first;
        for (const Addition& a : c.additions)
            report.AddAmounts(a.key, a.day, a.amount, a.quantity, a.cumulative);
        report.AdvanceTo(c.last);
        EXPECT_EQ(report.PeriodCount(), c.periodCount);
        ASSERT_EQ(report.Series().size(), c.series.size());
        for (std::size_t i = 0; i < c.series.size(); ++i) {
            EXPECT_EQ(report.Series()[i].key, c.series[i].first);
            EXPECT_EQ(report.Series()[i].periods, c.series[i].second);
            EXPECT_EQ(report.Series()[i].periods.size(), static_cast<std::size_t>(report.PeriodCount()));
        }
    }
}

TEST(ReportAccumulator, AdvancingToAnEarlierDayOpensNothingAndMovesTheDayBack) {
    TReportData report;
    report.grouping = kGroupMonth;
    report.currentDay = Ymd(2024, 1, 1);
    report.AddAmounts(1, Ymd(2024, 3, 2), 1, 1, false);
    report.AdvanceTo(Ymd(2024, 2, 1));
    EXPECT_EQ(report.PeriodCount(), 3);
    EXPECT_EQ(report.currentDay, Ymd(2024, 2, 1));
}

TEST(ReportAccumulator, WithoutAFirstDayTheWalkStartsIn1970) {
    TReportData report;
    report.grouping = kGroupYear;
    report.AdvanceTo(Ymd(1979, 5, 1));
    EXPECT_EQ(report.PeriodCount(), 10);
}

// A report by payee may have thousands of series, one by category a handful: each value must
// land in its own key's series, also after sorting and after a caller rearranged them.
TEST(ReportAccumulator, ManySeriesEachGetTheirOwnValues) {
    for (const std::uint64_t keyCount : {std::uint64_t{6}, std::uint64_t{700}}) {
        SCOPED_TRACE(keyCount);
        constexpr int kMonths = 14;
        TReportData report;
        report.grouping = kGroupMonth;
        report.currentDay = Ymd(2024, 1, 1);
        std::map<std::uint64_t, std::vector<double>> expected;
        std::mt19937 random(3);
        const auto addMonth = [&](int month) {
            // Several values a day, keys in no order, the same key often twice in a row.
            for (int day = 1; day <= 28; day += 9)
                for (int i = 0; i < 400; ++i) {
                    const std::uint64_t key = 1 + random() % keyCount;
                    const double amount = static_cast<double>(random() % 1000) / 4;
                    for (int twice = 0; twice < 1 + (i % 2); ++twice) {
                        report.AddAmounts(key, Ymd(2024 + month / 12, month % 12 + 1, day), amount, 1, false);
                        std::vector<double>& sums = expected[key];
                        sums.resize(kMonths, 0);
                        sums[static_cast<std::size_t>(month)] += amount;
                    }
                }
        };
        for (int month = 0; month < kMonths / 2; ++month)
            addMonth(month);
        report.SortSeries();
        std::swap(report.Series().front(), report.Series().back());
        for (int month = kMonths / 2; month < kMonths; ++month)
            addMonth(month);
        report.AdvanceTo(Ymd(2025, 2, 28));

        ASSERT_EQ(report.Series().size(), expected.size());
        ASSERT_EQ(report.PeriodCount(), kMonths);
        for (const TTrendData& series : report.Series()) {
            SCOPED_TRACE(series.key);
            const std::vector<double>& sums = expected.at(series.key);
            ASSERT_EQ(series.periods.size(), sums.size());
            double total = 0;
            for (std::size_t month = 0; month < sums.size(); ++month) {
                total += sums[month];
                EXPECT_DOUBLE_EQ(series.periods[month].second, sums[month]) << month;
            }
            EXPECT_DOUBLE_EQ(series.amountTotal, total);
        }
    }
}

TEST(ReportAccumulator, SortingIsStableAndResetEmptiesEverything) {
    TReportData report;
    report.grouping = kGroupYear;
    report.currentDay = Ymd(2024, 1, 1);
    const std::pair<std::uint64_t, double> values[] = {{1, 5}, {2, 9}, {3, 5}, {4, -1}, {5, 9}};
    for (const auto& [key, amount] : values)
        report.AddAmounts(key, Ymd(2024, 2, 1), amount, 1, false);
    report.periodLabels.push_back(u"2024");
    report.SortSeries();
    std::vector<std::uint64_t> keys;
    for (const TTrendData& series : report.Series())
        keys.push_back(series.key);
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{2, 5, 1, 3, 4}));
    EXPECT_TRUE(report.Series().front().shown);
    EXPECT_FALSE(report.Series().front().ownColorSet);

    report.Reset();
    EXPECT_TRUE(report.Series().empty());
    EXPECT_TRUE(report.periodLabels.empty());
    EXPECT_EQ(report.PeriodCount(), 0);
    EXPECT_EQ(report.CurrentKey(), -1);
    EXPECT_EQ(report.currentDay, ADate{});
    EXPECT_EQ(report.grouping, kGroupDay);
}

} // namespace
