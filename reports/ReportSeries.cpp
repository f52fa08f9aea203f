#include "ReportSeries.h"

#include "DataBase.h"
#include "DatePatterns.h"
#include "NumberFormatting.h"
#include "QtStrings.h"
#include "QuerySupport.h"
#include "ReportCollect.h"
#include "Settingsstorage.h"
#include "ShownAmounts.h"
#include "Utils.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

using tavix::ADate;
using tavix::TTransaction;

namespace {

// The series of each reference below the drill level, looked up once per build: the category
// tree does not change while a report is built. The last answer is kept apart, for rows of one
// reference often come together, and recent answers in a small table in front of the hash table,
// which was a twentieth of a build.
struct TAncestorCache {
    static constexpr std::size_t kRecent = 256;
    std::unordered_map<std::uint64_t, std::uint64_t> known;
    // Reference 0 never asks: an empty slot holds it.
    std::array<std::pair<std::uint64_t, std::uint64_t>, kRecent> recent{};
    std::uint64_t lastReference = 0;
    std::uint64_t lastAncestor = 0;

    static std::size_t SlotOf(std::uint64_t reference) {
        return static_cast<std::size_t>((reference * 0x9E3779B97F4A7C15ull) >> 56) % kRecent;
    }
};

std::uint64_t ReferenceOf(const TTransaction& t, int grouping) {
    const std::uint64_t references[] = {t.category, t.familyMember, t.payee, t.project};
    return references[grouping - kByCategory];
}
std::uint64_t ReferenceOf(const TReportRow& row, int) {
    return row.reference;
}

// The series of the description grouping: one per description as NormalizeDescription gives it,
// named after the first row that shows it. Each distinct text is normalized once, however many
// rows carry it: a large data base repeats a few hundred descriptions over its transactions.
class TDescriptionNumbers {
public:
    // `texts`: the collection's texts that rows name by number, when the rows are collected rows.
    TDescriptionNumbers(std::u16string none, const std::vector<std::u16string_view>* texts) : texts_(texts) {
        names_.push_back(std::move(none));
        if (texts_ != nullptr) keyOfText_.assign(texts_->size(), kUnknown);
    }

    std::uint64_t KeyOf(const TTransaction& t, const TTransaction*) { return Number(t.description.Str()); }
    // A stored row names its text by number; occurrences and opening entries hold their own.
    std::uint64_t KeyOf(const TReportRow& row, const TTransaction* entry) {
        if (row.owned) return Number(entry->description.Str());
        if (row.reference == 0 || texts_ == nullptr || row.reference > keyOfText_.size()) return 0;
        std::uint64_t& key = keyOfText_[row.reference - 1];
        if (key == kUnknown) key = Number((*texts_)[row.reference - 1]);
        return key;
    }
    const std::vector<std::u16string>& Names() const { return names_; }

private:
    // The texts are the data base's and the rows' own, unchanged while the series are built.
    std::uint64_t Number(std::u16string_view description) {
        auto [known, fresh] = byRawText_.try_emplace(description, 0);
        if (!fresh) return known->second;
        std::u16string normalized = NormalizeDescription(description);
        if (normalized.empty()) return 0;
        auto [it, added] = byText_.try_emplace(std::move(normalized), names_.size());
        if (added) names_.emplace_back(description);
        known->second = it->second;
        return it->second;
    }

    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    const std::vector<std::u16string_view>* texts_;
    std::vector<std::uint64_t> keyOfText_;
    std::unordered_map<std::u16string_view, std::uint64_t> byRawText_;
    std::unordered_map<std::u16string, std::uint64_t> byText_;
    std::vector<std::u16string> names_;
};

// A flow's figure rounded as the register's row shows it, the same double RoundAsWritten gives.
// Most figures are stored amounts of the shown decimals, or converted ones far from half a unit of
// their last decimal: both are settled here as RoundAsWritten settles them, without its calls out
// to round a value (a fifth of a summary's build); the rest goes to RoundAsWritten.
class TShownRounding {
public:
    explicit TShownRounding(int decimals) : decimals_(std::clamp(decimals, 0, 18)) {
        for (int i = 0; i < decimals_; ++i)
            scale_ *= 10; // exact up to 10^18, as RoundAsWritten's own scale
    }
    double operator()(double value) const {
        const double magnitude = std::fabs(value);
        const double scaled = magnitude * scale_;
        // Not taken for a value that is not finite.
        if (scaled < 0x1p52) {
            // Below 2^52 adding and taking away 2^52 gives the nearest integer, ties to even.
            const double units = (scaled + 0x1p52) - 0x1p52;
            // Far from a half the nearest integer is the rounded one (0.5 - |scaled - units| is
            // exactly the distance from the half that RoundAsWritten measures). A stored amount
            // lies there too, and units / scale gives it back as it is: tested first, the branch
            // waits for no division.
            if (scaled < 0x1p31 && 0.5 - std::fabs(scaled - units) > 1e-4) {
                if (units == 0) return 0.0;
                return std::signbit(value) ? -(units / scale_) : units / scale_;
            }
            if (units / scale_ == magnitude) return units == 0 ? 0.0 : value;
        }
        return Settings::RoundAsWritten(value, decimals_);
    }

private:
    int decimals_;
    double scale_ = 1;
};

template <typename Row>
std::uint64_t KeyOfTransaction(TDataBase& db, const Row& t, double netAmount, const TReportAccounts& accounts,
                               int grouping, std::uint64_t drillLevel, TAncestorCache& ancestors) {
    switch (grouping) {
    case kByIncomeExpense: {
        if (t.IsTransfer()) return netAmount < 0 ? kSeriesExpenses : kSeriesIncome;
        std::uint64_t key = kSeriesNone;
        if (!accounts.Contains(t.targetAccount)) key = kSeriesExpenses;
        if (!accounts.Contains(t.sourceAccount)) key = kSeriesIncome;
        return key;
    }
    case kByCategory:
    case kByFamilyMember:
    case kByPayee:
    case kByProject: {
        const std::uint64_t reference = ReferenceOf(t, grouping);
        if (reference == 0 || reference == drillLevel) return kSeriesNone;
        if (reference == ancestors.lastReference) return ancestors.lastAncestor;
        auto& recent = ancestors.recent[TAncestorCache::SlotOf(reference)];
        if (recent.first != reference) {
            auto [it, added] = ancestors.known.try_emplace(reference, 0);
            if (added) it->second = db.GetAncestorBelow(reference, drillLevel);
            recent = {reference, it->second};
        }
        ancestors.lastReference = reference;
        ancestors.lastAncestor = recent.second;
        return recent.second;
    }
    case kByAccount: {
        std::uint64_t key = 0;
        if (!accounts.Contains(t.targetAccount)) key = t.sourceAccount;
        if (!accounts.Contains(t.sourceAccount)) key = t.targetAccount;
        return key;
    }
    default:
        return 0;
    }
}

} // namespace

std::u16string NormalizeDescription(std::u16string_view description) {
    std::size_t first = 0;
    std::size_t last = description.size();
    while (first < last && description[first] <= u' ')
        ++first;
    while (last > first && description[last - 1] <= u' ')
        --last;
    if (first == last) return {};
    return ToU16(ToQString(description.substr(first, last - first)).toUpper());
}

std::u16string GetPeriodLabel(ADate day, int periodGrouping, int firstDayOfWeek,
                              const std::array<std::u16string, 12>& monthNames) {
    switch (periodGrouping) {
    case kGroupDay:
        return ToU16(QString::number(day.Day()));
    case kGroupWeek: {
        ADate from = day;
        while (from.DayOfWeek() != firstDayOfWeek)
            --from.count;
        ADate to = day;
        while (to.DayOfWeek() != (firstDayOfWeek + 6) % 7)
            ++to.count;
        // The user's own order of day and month: "8.01" reads as August the first to a reader of
        // "MM/dd/yy".
        const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
        const std::u16string pattern = DayMonthPattern(formats.ShortDatePattern);
        return FormatDateWith(from.count, pattern, formats) + u" - " +
               FormatDateWith(to.count, pattern, formats);
    }
    case kGroupMonth:
        return monthNames[day.Month()] + u" " + ToU16(QString::number(day.Year()));
    case kGroupQuarter:
        return u"Q" + ToU16(QString::number(day.Month() / 3 + 1)) + u" " + ToU16(QString::number(day.Year()));
    case kGroupYear:
        return ToU16(QString::number(day.Year()));
    default:
        return {};
    }
}

namespace {

// One row of the build: a transaction or a collected row, its net amount, and the transaction itself.
template <typename Row> struct TSeriesRow {
    const Row* row;
    double net;
    const TTransaction* entry;
};

// The build over `count` rows; `rowAt(index)` gives a TSeriesRow.
template <typename RowAt>
void BuildSeries(TDataBase& db, std::size_t count, RowAt&& rowAt, const tavix::TIdSet& accountIds,
                 const std::vector<std::u16string_view>* texts, const TSeriesRequest& request,
                 TReportData& report, std::vector<TFigureOfTransaction>* figures) {
    const TReportAccounts accounts(accountIds);
    const int grouping = request.grouping;
    const int type = request.reportType;
    report.Reset();
    report.grouping = request.periodGrouping;
    report.currentDay = request.firstDay;
    // Each row's figure is written once, as the row is read: clearing the list first was a second
    // pass over it.
    if (figures != nullptr) {
        figures->clear();
        tavix::ReserveLarge(*figures, count);
    }

    const TShownRounding shownRounding(ShownDecimals(db, request.viewCurrency));
    TDescriptionNumbers descriptions(request.labels.none, texts);
    // Rates by account: the account's currency never changes during one build.
    std::unordered_map<std::uint64_t, double> rates;
    TAncestorCache ancestors;
    auto rateOf = [&](std::uint64_t account) {
        auto [it, added] = rates.try_emplace(account, 1.0);
        if (added)
            it->second =
                static_cast<double>(db.GetExRate(db.GetAccountCurrency(account), request.viewCurrency));
        return it->second;
    };

    for (std::size_t index = 0; index < count; ++index) {
        if (figures != nullptr) figures->emplace_back();
        const auto [row, net, entry] = rowAt(index);
        const auto& t = *row;
        std::uint64_t key = 0;
        if (grouping == kByDescription) {
            key = descriptions.KeyOf(t, entry);
        } else {
            key = KeyOfTransaction(db, t, net, accounts, grouping, request.drillLevel, ancestors);
        }
        // Uncleared entries up to today wait for approval and count only under a status filter.
        if (!request.statusFilterOn && t.status == tavix::kTransactionUncleared && t.date <= request.today)
            continue;

        const bool sourceIn = accounts.Contains(t.sourceAccount);
        const bool targetIn = accounts.Contains(t.targetAccount);
        const double quantity = t.quantity;
        // A flow adds each transaction's figure as the register's row shows it, so that a period's
        // value and a series' total are the register's sums to the cent; a carried balance is the
        // accounts' balance, rounded once where it is shown, as the account tree shows it. Kept in
        // the loop: called apart, the rounding and the accumulator's common path cost a third more.
        auto add = [&](std::uint64_t seriesKey, double amount, bool cumulative)
            __attribute__((always_inline)) {
            if (!cumulative) amount = shownRounding(amount);
            report.AddAmounts(seriesKey, t.date, amount, quantity, cumulative);
        };
        if (type == kTrendCashFlow || type == kTrendBalance) {
            const bool carried = type == kTrendBalance;
            if (grouping == kByIncomeExpense) {
                add(kSeriesCashFlow, net, false);
                add(net < 0 ? kSeriesExpenses : kSeriesIncome, net, false);
                if (sourceIn) add(kSeriesBalance, -t.amountOut * rateOf(t.sourceAccount), true);
                if (targetIn) add(kSeriesBalance, t.amountIn * rateOf(t.targetAccount), true);
            } else if (grouping == kByAccount) {
                if (sourceIn) add(t.sourceAccount, -t.amountOut * rateOf(t.sourceAccount), carried);
                if (targetIn) add(t.targetAccount, t.amountIn * rateOf(t.targetAccount), carried);
            } else {
                add(key, net, carried);
            }
        } else if (t.IsTransfer()) {
            // Between two accounts of the report the net amount is the exchange difference; it
            // counts as in every other grouping: a gain as income, a loss as expenses.
            if (grouping == kByAccount) {
                if (IsExpenseKind(type))
                    add(t.sourceAccount, -net, false);
                else
                    add(t.targetAccount, net, false);
            } else if (net < 0) {
                add(key, -net, false);
            } else if (net > 0) {
                add(key, net, false);
            }
        } else {
            if (!targetIn) add(key, -net, false);
            if (!sourceIn) add(key, net, false);
        }
        if (figures != nullptr) {
            TFigureOfTransaction& figure = figures->back();
            figure.key = grouping == kByAccount && t.IsTransfer()
                             ? (IsExpenseKind(type) ? t.sourceAccount : t.targetAccount)
                             : key;
            figure.counted = true;
            figure.period = t.date >= request.firstDay ? report.PeriodCount() - 1 : -1;
        }
    }
    report.AdvanceTo(request.lastDay);

    if (IsTrend(type)) {
        std::int32_t lastKey = -1;
        for (std::int32_t d = request.firstDay.count; d <= request.lastDay.count; ++d) {
            const std::int32_t key = report.GetPeriodKey(ADate{d});
            if (key == lastKey) continue;
            report.periodLabels.push_back(
                GetPeriodLabel(ADate{d}, request.periodGrouping, request.firstDayOfWeek, request.monthNames));
            lastKey = key;
        }
    }
    report.SortSeries();

    for (TTrendData& series : report.Series()) {
        switch (grouping) {
        case kByIncomeExpense: {
            const std::u16string* names[] = {&request.labels.none, &request.labels.expenses,
                                             &request.labels.income, &request.labels.balance,
                                             &request.labels.cashFlow};
            static constexpr std::uint32_t colors[] = {0, kExpensesColor, kIncomeColor, kBalanceColor,
                                                       kCashFlowColor};
            if (series.key <= kSeriesCashFlow) series.name = *names[series.key];
            if (series.key >= kSeriesExpenses && series.key <= kSeriesCashFlow) {
                series.ownColorSet = true;
                series.ownColor = colors[series.key];
            }
            break;
        }
        case kByAccount:
            series.name = db.GetAccountName(series.key);
            break;
        case kByDescription:
            if (series.key < descriptions.Names().size()) series.name = descriptions.Names()[series.key];
            break;
        default:
            series.name = series.key == kSeriesNone ? request.labels.none : db.GetCategoryName(series.key);
            break;
        }
        if (request.legendState != nullptr)
            if (auto it = request.legendState->find(series.key); it != request.legendState->end())
                series.shown = it->second;
    }
}

} // namespace

void BuildReportSeries(TDataBase& db, const std::vector<TTransaction>& transactions,
                       const tavix::TIdSet& accounts, const TSeriesRequest& request, TReportData& report,
                       std::vector<TFigureOfTransaction>* figures) {
    BuildSeries(
        db, transactions.size(),
        [&](std::size_t index) {
            const TTransaction& t = transactions[index];
            return TSeriesRow<TTransaction>{&t, t.netAmount, &t};
        },
        accounts, nullptr, request, report, figures);
}

void BuildReportSeriesOfRows(TDataBase& db, const TCollectedRows& collected, const TSeriesRequest& request,
                             TReportData& report, std::vector<TFigureOfTransaction>* figures) {
    // The rows lie in the order the store was listed, read here in date order: the row some steps
    // ahead is asked for meanwhile. A row may straddle two cache lines: a large list starts a few
    // bytes into its page.
    constexpr std::size_t kAhead = 16;
    const TReportRow* const listed = collected.rows.data() + collected.listedFrom;
    const std::uint32_t* const listedAt = collected.stored.listedAt.data();
    const std::size_t aheadFrom = collected.openingEntries;
    const std::size_t aheadTo = collected.Count() > kAhead ? collected.Count() - kAhead : 0;
    BuildSeries(
        db, collected.Count(),
        [&](std::size_t index) {
            if (index >= aheadFrom && index < aheadTo) {
                const char* ahead =
                    reinterpret_cast<const char*>(listed + listedAt[index - aheadFrom + kAhead]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(TReportRow) - 1);
            }
            // Only an owned row's description is read through its entry.
            const TReportRow& row = collected.Row(index);
            return TSeriesRow<TReportRow>{&row, collected.NetAmount(index),
                                          row.owned ? collected.Entry(index) : nullptr};
        },
        collected.accounts, &collected.descriptions, request, report, figures);
}
