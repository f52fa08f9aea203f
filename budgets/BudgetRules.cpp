/*
 * Computes what the budget windows show from plain budget records, without touching a widget or
 * the database. Filter lists are edited in place, then turned into sorted rows whose number feeds
 * the counts in the panel captions. Page rows pick one record by period offset and derive signed
 * figures from it, while the chart and the drill-down menu work on whole record lists that are
 * merged or cut to a depth. The functions share no state; positions count from the current period,
 * which stands last in a history and first in a forecast.
 */
#include "BudgetRules.h"

#include "BudgetFigures.h"

#include <algorithm>
#include <string>

namespace budgets {

using tavix::TBudget;
using tavix::TBudgetFilter;

// ---- Filter lists ----

int FilterGroupOrder(std::uint8_t kind) {
    // Projects stand before tags although their kind code is the higher one.
    static constexpr int kOrder[kFilterKindCount] = {0, 1, 2, 3, 5, 4};
    // Kinds of 6 and above keep their own code as order, so they sort behind the six known groups
    // and never index past the table.
    return kind < kFilterKindCount ? kOrder[kind] : kind;
}

void AddBudgetFilter(std::vector<TBudgetFilter>& filters, std::uint8_t kind, std::uint64_t id, bool exclude) {
    if (id == 0) return;
    for (TBudgetFilter& filter : filters) {
        // Only the id is compared, not the kind, so one id can stand in the list just once across
        // all kinds and both sides.
        if (filter.refId != id) continue;
        filter.exclude = exclude ? 1 : 0;
        return;
    }
    TBudgetFilter filter;
    filter.refId = id;
    filter.exclude = exclude ? 1 : 0;
    filter.kind = kind;
    filters.push_back(filter);
}

void RemoveBudgetFilter(std::vector<TBudgetFilter>& filters, std::uint64_t id) {
    const auto found = std::find_if(filters.begin(), filters.end(),
                                    [id](const TBudgetFilter& filter) { return filter.refId == id; });
    if (found != filters.end()) filters.erase(found);
}

std::vector<FilterRow> BuildFilterRows(const std::vector<TBudgetFilter>& filters, bool exclude,
                                       const FilterTexts& texts, const FilterLookup& lookup) {
    std::vector<FilterRow> rows;
    std::array<bool, kFilterKindCount> present{};
    for (const TBudgetFilter& filter : filters) {
        if ((filter.exclude != 0) != exclude) continue;
        // Marked before the lookup, because a hidden filter is skipped below and must still make
        // its group active.
        if (filter.kind < kFilterKindCount) present[filter.kind] = true;
        FilterRow row;
        row.id = filter.refId;
        row.kind = filter.kind;
        row.groupOrder = FilterGroupOrder(filter.kind);
        if (lookup) {
            if (const std::optional<FilterEntryLook> look = lookup(filter.kind, filter.refId)) {
                // A filter whose entry is gone is not skipped: it keeps a row with empty text and
                // icon 0.
                if (look->hidden) continue;
                row.imageIndex = look->icon;
                row.text = look->name;
            }
        }
        rows.push_back(std::move(row));
    }
    // A group row is added for all six kinds even when no filter exists, and the two count
    // functions below subtract exactly that number. An empty group reads like "Tags: all" on the
    // include side and "Tags: none" on the exclude side; a filled one ends in a bare colon.
    for (std::uint8_t kind = 0; kind < kFilterKindCount; ++kind) {
        FilterRow group;
        group.kind = kind;
        group.groupOrder = FilterGroupOrder(kind);
        group.imageIndex = kind;
        group.active = present[kind];
        group.text =
            texts.groupNames[kind] + (present[kind] ? u":" : u": " + (exclude ? texts.none : texts.all));
        rows.push_back(std::move(group));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FilterRow& a, const FilterRow& b) {
        // Within a kind the id decides, and the group row's id of 0 puts it ahead of its filters,
        // since AddBudgetFilter admits no id of 0. Across kinds the order value decides; it
        // differs for every kind, so the comparison stays consistent.
        if (a.kind == b.kind) return a.id < b.id;
        return a.groupOrder < b.groupOrder;
    });
    return rows;
}

int IncludeFilterCount(std::size_t includeRows, const FilterSwitches& switches) {
    // Expects the row count of BuildFilterRows, group rows included. With 8 rows and only loans
    // and transfers ticked the result is 8 - 6 + 2 = 4. Hidden filters have no row and so are not
    // counted.
    const int filters = static_cast<int>(includeRows) - kFilterKindCount;
    return filters + (switches.includeUncleared ? 1 : 0) + (switches.includeCustom ? 1 : 0) +
           (switches.loans ? 1 : 0) + (switches.transfers ? 1 : 0);
}

int ExcludeFilterCount(std::size_t excludeRows, const FilterSwitches& switches) {
    const int filters = static_cast<int>(excludeRows) - kFilterKindCount;
    return filters + (switches.excludeUncleared ? 1 : 0) + (switches.excludeCustom ? 1 : 0);
}

std::u16string FilterCaption(std::u16string_view title, int count) {
    const std::string number = std::to_string(count);
    // The digits are plain ASCII, so widening them char by char gives valid UTF-16.
    return std::u16string(title) + u" (" + std::u16string(number.begin(), number.end()) + u")";
}

// ---- Page rows ----

const TBudget::TBudgetHistory* ShownRecord(const TBudget& budget, int offset) {
    if (offset == 0 || budget.interval == tavix::kBudgetIntervalNone)
        return budget.history.empty() ? nullptr : &budget.history.back();
    if (offset < 0) {
        // Widened before the negation, because the smallest int has no positive counterpart. With
        // three history records, offset -1 gives back = 1 and index 3 - 1 - 1 = 1, the one before
        // the last.
        const std::size_t back = static_cast<std::size_t>(-static_cast<std::int64_t>(offset));
        if (back >= budget.history.size()) return nullptr;
        return &budget.history[budget.history.size() - 1 - back];
    }
    const std::size_t ahead = static_cast<std::size_t>(offset);
    // Index 0 of the forecast is the current period, so an offset of 1 reads index 1 without any
    // shift.
    return ahead < budget.forecast.size() ? &budget.forecast[ahead] : nullptr;
}

ShownFigures FiguresOf(const TBudget& budget, int offset) {
    ShownFigures figures;
    const TBudget::TBudgetHistory* record = ShownRecord(budget, offset);
    // Without a record the defaults stand, and inRange stays false.
    if (record == nullptr) return figures;
    const bool spending = tavix::IsSpendingBudget(budget);
    figures.inRange = record->inRange;
    figures.firstDay = record->firstDay;
    figures.lastDay = record->lastDay;
    figures.target = spending ? -record->target : record->target;
    figures.actual = spending ? -record->actual : record->actual;
    // Negated for every budget, unlike target and actual: a spending record with target -100,
    // actual -40 and remainder -60 shows 100, 40 and 60.
    figures.remainder = -record->remainder;
    // Taken from the unflipped values, whose signs cancel: -40 / -100 is 0.4. The zero test avoids
    // a division by zero.
    figures.progress = record->target == 0 ? 0.0 : record->actual / record->target;
    return figures;
}

// ---- History, forecast and drill-down ----

namespace {

void AddScaled(TBudget::TBudgetHistory& merged, const TBudget::TBudgetHistory& record,
               const std::function<double(double)>& convert) {
    merged.inRange = true;
    merged.target += convert(record.target);
    merged.actual += convert(record.actual);
    merged.remainder += convert(record.remainder);
    // The days are replaced rather than widened, so a merged period carries the dates of the
    // record added last.
    merged.firstDay = record.firstDay;
    merged.lastDay = record.lastDay;
}

TBudget::TBudgetHistory NewMerged(const TBudget::TBudgetHistory& record,
                                  const std::function<double(double)>& convert) {
    TBudget::TBudgetHistory merged;
    // A record out of range still yields an empty slot; dropping it would shift the other periods
    // against their neighbours.
    if (record.inRange) AddScaled(merged, record, convert);
    return merged;
}

} // namespace

MergedPeriods
MergeBudgetPeriods(const std::vector<TBudget>& budgets, const std::set<std::uint64_t>& ids, bool history,
                   const std::function<double(double amount, std::uint64_t currencyId)>& convert) {
    MergedPeriods result;
    std::vector<TBudget::TBudgetHistory>& merged = result.periods;
    for (const TBudget& budget : budgets) {
        if (ids.count(budget.header.id) == 0) continue;
        // Overwritten by each chosen budget, so the last one in the list decides.
        result.inverted = tavix::IsSpendingBudget(budget);
        const std::function<double(double)> factor = [&](double amount) {
            return convert ? convert(amount, budget.currencyId) : amount;
        };
        if (history) {
            // Aligned on the current period, the last record of every history.
            const std::vector<TBudget::TBudgetHistory>& records = budget.history;
            const std::size_t count = records.size();
            const std::size_t had = merged.size();
            std::vector<TBudget::TBudgetHistory> older;
            for (std::size_t k = 0; k < count; ++k) {
                const TBudget::TBudgetHistory& record = records[count - 1 - k];
                // k counts back from the newest record. With 2 merged slots and 4 records, k = 0
                // and 1 add to slots 1 and 0, while k = 2 and 3 go to `older`.
                if (k < had) {
                    if (record.inRange) AddScaled(merged[had - 1 - k], record, factor);
                } else {
                    older.push_back(NewMerged(record, factor));
                }
            }
            // `older` was filled newest first, so it is inserted in reverse to keep the list
            // oldest first.
            merged.insert(merged.begin(), older.rbegin(), older.rend());
        } else {
            const std::vector<TBudget::TBudgetHistory>& records = budget.forecast;
            for (std::size_t k = 0; k < records.size(); ++k) {
                if (k < merged.size()) {
                    if (records[k].inRange) AddScaled(merged[k], records[k], factor);
                } else {
                    merged.push_back(NewMerged(records[k], factor));
                }
            }
        }
    }
    return result;
}

std::vector<int> ListedPeriodIndices(const std::vector<TBudget::TBudgetHistory>& periods, int depth,
                                     bool history) {
    std::vector<int> indices;
    const std::int64_t count = static_cast<std::int64_t>(periods.size());
    for (std::int64_t i = 0; i < count; ++i) {
        if (!history && i > depth) break;
        // With 5 records and a depth of 2, history keeps indices 2 to 4 and a forecast 0 to 2. The
        // result holds positions in `periods`, with gaps where a record is out of range.
        if (history && count - i > static_cast<std::int64_t>(depth) + 1) continue;
        if (!periods[static_cast<std::size_t>(i)].inRange) continue;
        indices.push_back(static_cast<int>(i));
    }
    return indices;
}

// ---- Bulk actions ----

void ApplyBudgetAction(TBudget& budget, int code, const BudgetActionValues& values, bool administrator) {
    // A code handled as a common action ends here; only the others reach the renames.
    if (listrules::ApplyCommonAction(code, values, budget, administrator)) return;
    if (code == listrules::kActionRenameDescription) budget.name = values.text;
    if (code == listrules::kActionRenameComment) budget.comment = values.text;
}

bool SameBudgetFields(std::uint64_t currentUser, const TBudget& before, const TBudget& after) {
    return listrules::SameCommonFields(currentUser, before, after) && before.name == after.name &&
           before.comment == after.comment;
}

// ---- The editor's amount ----

double AmountFromField(std::u16string_view shownText, std::u16string_view fieldText, double storedAmount,
                       const std::function<double(std::u16string_view)>& parse) {
    // If 10.005 is shown as "10.01", parsing the untouched text would store 10.01.
    if (fieldText == shownText) return storedAmount;
    return parse ? parse(fieldText) : 0.0;
}

} // namespace budgets
