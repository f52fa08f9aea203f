#pragma once

// The figures of one report: a list of series, one per 64-bit key the caller chooses, over
// consecutive periods of a day, week, month, quarter or year. Each series keeps an amount and a
// quantity total and one (quantity, amount) pair per period. Values are added in date order; the
// period walk opens every period between two additions, empty ones included.

#include "ADate.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct TTrendData {
    TTrendData(std::uint64_t seriesKey, int periodCount);

    bool cumulative = false; // each new period starts from the running totals
    double amountTotal = 0;
    double quantityTotal = 0;
    std::u16string name;
    std::uint64_t key = 0;
    bool shown = true;
    bool ownColorSet = false;
    std::uint32_t ownColor = 0;                     // 0x00BBGGRR
    std::vector<std::pair<double, double>> periods; // (quantity sum, amount sum)
};

// Period lengths of the grouping field.
enum TReportGrouping : std::int32_t {
    kGroupDay = 0,
    kGroupWeek = 1,
    kGroupMonth = 2,
    kGroupQuarter = 3,
    kGroupYear = 4,
};

class TReportData {
public:
    TReportData() = default;

    void Reset();
    // The key of the day's period; keys repeat from year to year but always differ from the
    // previous day's key at a period's start, which is all the walk compares.
    std::int32_t GetPeriodKey(tavix::ADate day) const;
    // Opens the periods up to the day, then adds to the keyed series (created on first use with
    // `cumulative`). A value dated before the current day is dropped unless cumulative.
    void AddAmounts(std::uint64_t key, tavix::ADate day, double amount, double quantity, bool cumulative) {
        // Most values of a large report fall on a day already walked to and into a series found
        // lately: taken here, in the caller's loop, without a call.
        if (day.count == walkedDay_ && day == currentDay) {
            if (lastFound_ < series_.size() && series_[lastFound_].key == key)
                return Add(series_[lastFound_], amount, quantity);
            if (const auto& [recentKey, place] = recentPlaces_[RecentSlot(key)];
                recentKey == key && place < series_.size() && series_[place].key == key) {
                lastFound_ = place;
                return Add(series_[place], amount, quantity);
            }
        }
        WalkAndAdd(key, day, amount, quantity, cumulative);
    }
    void AdvanceTo(tavix::ADate day);
    // Largest amount total first; equal totals keep their order.
    void SortSeries();

    std::int32_t CurrentKey() const { return currentKey_; }
    std::int32_t PeriodCount() const { return periodCount_; }
    const std::vector<TTrendData>& Series() const { return series_; }
    std::vector<TTrendData>& Series() { return series_; }
    TTrendData* FindSeries(std::uint64_t key);

    std::int32_t grouping = kGroupDay;
    tavix::ADate currentDay{};
    std::vector<std::u16string> periodLabels;

private:
    void WalkAndAdd(std::uint64_t key, tavix::ADate day, double amount, double quantity, bool cumulative);
    static void Add(TTrendData& series, double amount, double quantity) {
        series.amountTotal += amount;
        series.quantityTotal += quantity;
        if (series.periods.empty()) return;
        auto& last = series.periods.back();
        if (series.cumulative) {
            last = {series.quantityTotal, series.amountTotal};
        } else {
            last.first += quantity;
            last.second += amount;
        }
    }
    void WalkTo(tavix::ADate day);
    TTrendData* Found(std::uint64_t key, std::size_t place);
    static std::size_t RecentSlot(std::uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58) % kRecentPlaces;
    }

    std::int32_t currentKey_ = -1;
    std::int32_t periodCount_ = 0;
    std::vector<TTrendData> series_;
    // The series found last: values of one series usually come in runs.
    std::size_t lastFound_ = 0;
    // Recent places by key, checked before use like places_: the rows of a report switch between
    // a few series at random, and walking even a handful of them for each value mispredicted
    // its way through a twentieth of a large report's build.
    static constexpr std::size_t kRecentPlaces = 64;
    std::array<std::pair<std::uint64_t, std::size_t>, kRecentPlaces> recentPlaces_{};
    // Where each key's series was put, checked before use: a report by payee may have thousands of
    // series, and a walk through them for every value made its build grow with their number.
    std::unordered_map<std::uint64_t, std::size_t> places_;
    // The day the period walk last reached: the many values of one day need no walk.
    std::int32_t walkedDay_ = std::numeric_limits<std::int32_t>::min();
};
