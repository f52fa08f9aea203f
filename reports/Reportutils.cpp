/*
 * Builds a report's figures as values arrive in date order. A later day is reached by walking day
 * by day from the current one, opening a period for the existing series when the period key
 * changes; the value then goes to its key's series, found through shortcuts or created. The
 * shortcuts (last place, recent slots and map) hold positions in series_ and are checked against
 * the key before use, so they may go stale when the list is reordered.
 */
#include "Reportutils.h"

#include <algorithm>

TTrendData::TTrendData(std::uint64_t seriesKey, int periodCount)
    : key(seriesKey), periods(static_cast<std::size_t>(std::max(periodCount, 0)), {0.0, 0.0}) {}

void TReportData::Reset() {
    series_.clear();
    periodLabels.clear();
    grouping = kGroupDay;
    currentKey_ = -1;
    currentDay = tavix::ADate{};
    periodCount_ = 0;
    lastFound_ = 0;
    places_.clear();
    recentPlaces_ = {};
    walkedDay_ = std::numeric_limits<std::int32_t>::min();
}

std::int32_t TReportData::GetPeriodKey(tavix::ADate day) const {
    switch (grouping) {
    case kGroupDay:
        return day.count;
    case kGroupWeek:
        return day.WeekOfYear();
    case kGroupMonth:
        return day.Month();
    case kGroupQuarter:
        return day.Month() / 3;
    case kGroupYear:
        return day.Year();
    default:
        return 0;
    }
}

void TReportData::WalkTo(tavix::ADate day) {
    // Includes the current day, since after a reset it has no period yet and currentKey_ is still
    // -1. By month, with January open, a walk from 30 January to 2 February visits four days and
    // opens one period.
    for (std::int32_t d = currentDay.count; d <= day.count; ++d) {
        const std::int32_t key = GetPeriodKey(tavix::ADate{d});
        if (key == currentKey_) continue;
        ++periodCount_;
        currentKey_ = key;
        for (TTrendData& series : series_)
            series.periods.emplace_back(series.cumulative
                                            ? std::pair{series.quantityTotal, series.amountTotal}
                                            : std::pair{0.0, 0.0});
    }
    currentDay = day;
    walkedDay_ = day.count;
}

TTrendData* TReportData::Found(std::uint64_t key, std::size_t place) {
    lastFound_ = place;
    recentPlaces_[RecentSlot(key)] = {key, place};
    return &series_[place];
}

TTrendData* TReportData::FindSeries(std::uint64_t key) {
    if (lastFound_ < series_.size() && series_[lastFound_].key == key) return &series_[lastFound_];
    // The series may have been changed through Series(), so a known place is used only where it
    // still holds the key, and a key found elsewhere is placed anew. A handful of series are
    // walked sooner than a key is hashed.
    if (const auto& [recentKey, place] = recentPlaces_[RecentSlot(key)];
        recentKey == key && place < series_.size() && series_[place].key == key)
        return Found(key, place);
    constexpr std::size_t kFewSeries = 16;
    if (series_.size() > kFewSeries)
        if (auto it = places_.find(key);
            it != places_.end() && it->second < series_.size() && series_[it->second].key == key)
            return Found(key, it->second);
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (series_[i].key == key) {
            if (series_.size() > kFewSeries) places_[key] = i;
            return Found(key, i);
        }
    return nullptr;
}

void TReportData::WalkAndAdd(std::uint64_t key, tavix::ADate day, double amount, double quantity,
                             bool cumulative) {
    // currentDay is a public field, so matching it alone does not show that the periods up to the
    // day are open; walkedDay_ does.
    if (day.count == walkedDay_ && day == currentDay) {
        // The day's period is open already.
    } else if (day >= currentDay) {
        WalkTo(day);
    } else if (!cumulative) {
        return;
    }
    // A cumulative value from before the current day gets here without a walk and raises the
    // running totals.
    TTrendData* series = FindSeries(key);
    if (series == nullptr) {
        // A series first seen in the fourth period starts with four zero pairs, so its periods
        // line up with those of the others.
        series_.emplace_back(key, periodCount_);
        series_.back().cumulative = cumulative;
        places_[key] = series_.size() - 1;
        series = Found(key, series_.size() - 1);
    }
    Add(*series, amount, quantity);
}

void TReportData::AdvanceTo(tavix::ADate day) {
    if (day >= currentDay)
        WalkTo(day);
    else
        currentDay = day;
}

void TReportData::SortSeries() {
    std::stable_sort(series_.begin(), series_.end(),
                     [](const TTrendData& a, const TTrendData& b) { return a.amountTotal > b.amountTotal; });
    lastFound_ = 0;
    // Places may have changed, so the map is rebuilt. recentPlaces_ can keep old places, which the
    // key check in FindSeries rejects.
    places_.clear();
    for (std::size_t i = 0; i < series_.size(); ++i)
        places_[series_[i].key] = i;
}
