#pragma once

// The budget windows' arithmetic, without widgets: the editor's include and exclude lists, the
// period a page row shows and its signed figures, the merged history or forecast of the selected
// budgets that the chart draws, and the periods the drill-down menu offers.

#include "Budget.h"
#include "ListEntryRules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace budgets {

// ---- Filter lists ----

inline constexpr int kFilterKindCount = 6;

// Where a kind's group stands: Accounts, Categories, Family members, Payee, Projects, Tags.
int FilterGroupOrder(std::uint8_t kind);

// An entry is filtered once: adding it again to its own side changes nothing, adding it to the
// other side moves it there with its old kind. An id of 0 is never a filter.
void AddBudgetFilter(std::vector<tavix::TBudgetFilter>& filters, std::uint8_t kind, std::uint64_t id,
                     bool exclude);
// Removes the first filter of that id; group rows (id 0) match none.
void RemoveBudgetFilter(std::vector<tavix::TBudgetFilter>& filters, std::uint64_t id);

// One row of an include or exclude list: a group row (id 0) per kind, then its filters.
struct FilterRow {
    std::uint64_t id = 0;
    std::uint8_t kind = 0;
    int groupOrder = 0;
    std::int32_t imageIndex = 0; // filter row: the entry's icon; group row: the kind code
    std::u16string text;
    bool active = true; // group row: the group holds a filter

    friend bool operator==(const FilterRow&, const FilterRow&) = default;
};

struct FilterEntryLook {
    std::int32_t icon = 0;
    std::u16string name;
    // Hidden from the user: the filter stays in the budget and still counts for its group, but
    // shows no row, so that he can neither read its name nor remove it.
    bool hidden = false;
};
// The stored entry a filter names, or nothing when it is gone.
using FilterLookup = std::function<std::optional<FilterEntryLook>(std::uint8_t kind, std::uint64_t id)>;

struct FilterTexts {
    std::array<std::u16string, kFilterKindCount> groupNames; // by kind code
    std::u16string all = u"all";
    std::u16string none = u"none";
};

// The rows of one side, in the order groups first by their order, filters by ascending id.
std::vector<FilterRow> BuildFilterRows(const std::vector<tavix::TBudgetFilter>& filters, bool exclude,
                                       const FilterTexts& texts, const FilterLookup& lookup);

// The six switches beside the lists.
struct FilterSwitches {
    bool transfers = true;
    bool loans = true;
    bool includeUncleared = false;
    bool includeCustom = false;
    bool excludeUncleared = false;
    bool excludeCustom = false;
};
// What the panel captions count: the filters of a side plus its ticked switches.
int IncludeFilterCount(std::size_t includeRows, const FilterSwitches& switches);
int ExcludeFilterCount(std::size_t excludeRows, const FilterSwitches& switches);
// "Include filters (3)".
std::u16string FilterCaption(std::u16string_view title, int count);

// ---- Page rows ----

// The period a row shows at the page's offset: 0 (and every offset of a budget without interval)
// the current period, -k the k-th before it in the history, +k the k-th after it in the forecast;
// null when the list has no such record.
const tavix::TBudget::TBudgetHistory* ShownRecord(const tavix::TBudget& budget, int offset);

// The row's figures with the signs the page shows: a spending budget's negative target and actual
// turned positive; the remainder is actual - target for every budget.
struct ShownFigures {
    bool inRange = false;
    tavix::ADate firstDay;
    tavix::ADate lastDay;
    double target = 0;
    double actual = 0;
    double remainder = 0;
    double progress = 0; // actual / target, 0 for a target of exactly 0
};
ShownFigures FiguresOf(const tavix::TBudget& budget, int offset);

// ---- History, forecast and drill-down ----

struct MergedPeriods {
    bool inverted = false; // the budgets count expenses: the chart draws them negated
    std::vector<tavix::TBudget::TBudgetHistory> periods; // in the display currency, no transactions
};

// The periods of the chosen budgets added up period by period, histories aligned on their last
// record, forecasts on their first. `convert` turns an amount of a budget's currency into the
// display currency's figure as shown, so that the chart adds the figures the rows show.
MergedPeriods
MergeBudgetPeriods(const std::vector<tavix::TBudget>& budgets, const std::set<std::uint64_t>& ids,
                   bool history,
                   const std::function<double(double amount, std::uint64_t currencyId)>& convert);

// The indices of the records within `depth` periods of the current one that lie in range, oldest
// first: what the chart draws of one budget and what its Transactions menu lists.
std::vector<int> ListedPeriodIndices(const std::vector<tavix::TBudget::TBudgetHistory>& periods, int depth,
                                     bool history);

// ---- Bulk actions ----

// The codes of the actions panel that change a budget: the lists' common ones and the renames.
inline constexpr int kActionRenameName = listrules::kActionRenameDescription;

// The values the actions panel offers.
using BudgetActionValues = listrules::TActionValues;

// Applies one action to a budget; other codes change nothing. Only the administrator changes the
// owner.
void ApplyBudgetAction(tavix::TBudget& budget, int code, const BudgetActionValues& values,
                       bool administrator);
// Whether the store would keep nothing of an action's change for the user.
bool SameBudgetFields(std::uint64_t currentUser, const tavix::TBudget& before, const tavix::TBudget& after);

// ---- The editor's amount ----

// The amount an unchanged field stands for is the stored one, whatever the number format made of
// it; a changed field is read by `parse`.
double AmountFromField(std::u16string_view shownText, std::u16string_view fieldText, double storedAmount,
                       const std::function<double(std::u16string_view)>& parse);

} // namespace budgets
