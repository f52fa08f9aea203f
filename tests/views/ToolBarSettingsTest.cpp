// The panel tool bars' stored choices: defaults, clamped numbers and check marks.

#include "ToolBarSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Feeds small in-memory key maps to the readers of stored tool bar choices and compares the whole
// resulting struct with an expected one, so a change in a field a row does not mention fails too.
// From wraps a row's map as a key reader that answers with the caller's fallback for a missing
// key. With builds the expected struct from the defaults, and ExpectRead runs a table of rows
// through one reader. The reader From returns holds a reference to its map, so the map must
// outlive it; ExpectRead uses it within a single expression.
ToolBarKeyReader From(const std::map<std::string, int>& stored) {
    return [&stored](std::string_view key, int fallback) {
        const auto found = stored.find(std::string(key));
        return found != stored.end() ? found->second : fallback;
    };
}

// The defaults with one change.
template <class Choices> Choices With(const std::function<void(Choices&)>& change) {
    // Starting from a default-constructed struct keeps each row down to the fields it expects to
    // differ.
    Choices choices;
    change(choices);
    return choices;
}

// An expected value equal to the defaults means the stored keys must leave no trace, either
// because they are ignored or because they end at the default value.
template <class Choices> struct ReadCase {
    const char* name;
    std::map<std::string, int> stored;
    Choices expected;
};

// Both the reader's return type and the table fix Choices, so a table cannot be paired with the
// reader of another tool bar. N is deduced from the array.
template <class Choices, std::size_t N>
void ExpectRead(Choices (*read)(const ToolBarKeyReader&), const ReadCase<Choices> (&cases)[N]) {
    for (const auto& c : cases) {
        // The rows share one EXPECT_EQ, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(From(c.stored)), c.expected);
    }
}

// Numbers outside a range go to its nearest end: a stored view mode of 9 reads as 5 and -3 as 0,
// and a filter mode of 7 reads as 3. A check mark is set by 1 alone, so a stored 2 reads as
// unchecked instead of falling back to the default.
TEST(ToolBarSettings, ClampsNumbersAndReadsChecksOnlyFromOne) {
    TTransactionsToolBarChoices defaults;
    TTransactionsToolBarChoices splits = defaults;
    splits.viewMode = 5;
    TTransactionsToolBarChoices flat = defaults;
    flat.viewMode = 0;
    TTransactionsToolBarChoices reconciled = defaults;
    reconciled.filterMode = 3;
    // Left equal to the defaults: a filter mode of -1 must end at the same value as nothing
    // stored.
    TTransactionsToolBarChoices noFilter = defaults;
    TTransactionsToolBarChoices unchecked = defaults;
    unchecked.showIncomeExpense = false;
    unchecked.showTotal = false;
    TTransactionsToolBarChoices checked = defaults;
    checked.showTransfers = true;
    checked.showLoans = true;
    checked.groupNames = true;
    const ReadCase<TTransactionsToolBarChoices> cases[] = {
        {"nothing stored", {}, defaults},
        {"view mode above the range", {{"ViewMode", 9}}, splits},
        {"view mode below the range", {{"ViewMode", -3}}, flat},
        {"filter mode above the range", {{"FilterMode", 7}}, reconciled},
        {"filter mode below the range", {{"FilterMode", -1}}, noFilter},
        {"a 2 is no check mark", {{"ShowIncomeExpense", 2}, {"ShowTotal", 0}}, unchecked},
        {"ones check", {{"ShowTransfers", 1}, {"ShowLoans", 1}, {"GroupNames", 1}}, checked},
    };
    ExpectRead(&ReadTransactionsToolBarChoices, cases);
}

TEST(ToolBarSettings, TodayKeysAreClampedAndSortingIsDescendingOnlyForOne) {
    using Choices = TTodayToolBarChoices;
    // Naming the instantiation fixes the parameter as a std::function over Choices. A lambda
    // passed straight to With could not have Choices deduced from it.
    const auto with = &With<Choices>;
    const ReadCase<Choices> cases[] = {
        {"nothing stored: transactions by category, ascending", {}, Choices{}},
        {"events", {{"ViewMode", 1}}, with([](Choices& c) { c.viewMode = 1; })},
        {"view mode above the range", {{"ViewMode", 4}}, with([](Choices& c) { c.viewMode = 1; })},
        {"view mode below the range", {{"ViewMode", -2}}, Choices{}},
        {"group mode above the range", {{"GroupMode", 5}}, with([](Choices& c) { c.groupMode = 4; })},
        {"group mode below the range", {{"GroupMode", -1}}, with([](Choices& c) { c.groupMode = 0; })},
        {"status filters clamped", {{"FilterMode", 8}, {"EventFilterMode", -4}}, with([](Choices& c) {
             // Only one field changes although two keys are stored: 8 is cut to 3, while the event
             // filter's -4 ends at its default.
             c.filterMode = 3;
         })},
        {"event status kept", {{"EventFilterMode", 2}}, with([](Choices& c) { c.eventFilterMode = 2; })},
        {"all days from one", {{"AllDays", 1}}, with([](Choices& c) { c.allDays = true; })},
        {"all days not from two", {{"AllDays", 2}}, Choices{}},
        {"descending from one", {{"DateSorting", 1}}, with([](Choices& c) { c.ascending = false; })},
        {"any other sorting ascends", {{"DateSorting", 5}}, Choices{}},
    };
    ExpectRead(&ReadTodayToolBarChoices, cases);
}

// Covers two separate steps: the reader turns the stored number into a cell height index, and
// CellHeightPixels turns an index into pixels.
TEST(ToolBarSettings, CalendarKeysAreClampedAndCellHeightsMapToPixels) {
    using Choices = TCalendarToolBarChoices;
    const auto with = &With<Choices>;
    const ReadCase<Choices> cases[] = {
        {"nothing stored: both strips, 80 pixels", {}, Choices{}},
        {"strips off only by zero", {{"ShowCashFlow", 0}, {"ShowBalance", 3}}, with([](Choices& c) {
             // Both strips are expected off: the stored 3 unchecks the balance just as the stored
             // 0 unchecks the cash flow.
             c.showCashFlow = false;
             c.showBalance = false;
         })},
        {"cell height above the range", {{"CellHeight", 9}}, with([](Choices& c) { c.cellHeight = 3; })},
        {"cell height below the range", {{"CellHeight", -1}}, Choices{}},
        {"view and groups clamped", {{"ViewMode", 2}, {"GroupMode", 7}}, with([](Choices& c) {
             c.viewMode = 1;
             c.groupMode = 4;
         })},
        {"status filters clamped", {{"FilterMode", -5}, {"EventFilterMode", 6}}, with([](Choices& c) {
             c.eventFilterMode = 3;
         })},
    };
    ExpectRead(&ReadCalendarToolBarChoices, cases);

    // An index outside 0 to 3 gives 80 pixels here, the same as index 0, whereas the reader
    // clamps. A stored 9 therefore becomes index 3 and 500 pixels, but 4 passed directly gives 80.
    const std::pair<int, int> heights[] = {{0, 80}, {1, 200}, {2, 300}, {3, 500}, {-1, 80}, {4, 80}};
    for (const auto& [index, pixels] : heights) {
        SCOPED_TRACE(index);
        EXPECT_EQ(CellHeightPixels(index), pixels);
    }
}

// The ranges are narrower than those of the transactions bar: view mode ends at 1 and filter mode
// at 2, so a stored 3 reads as 2. Grouping has its own GroupMode key and ends at 4.
TEST(ToolBarSettings, SchedulerChoicesClampToTheirOwnRanges) {
    using Choices = TSchedulerToolBarChoices;
    const Choices defaults;
    const auto with = &With<Choices>;
    const ReadCase<TSchedulerToolBarChoices> cases[] = {
        {"nothing stored: transactions, categories, no status", {}, defaults},
        {"view mode 5 is events", {{"ViewMode", 5}}, with([](auto& c) { c.viewMode = 1; })},
        {"group mode 5 is projects, not splits", {{"GroupMode", 5}}, with([](auto& c) { c.groupMode = 4; })},
        {"group mode below the range", {{"GroupMode", -2}}, with([](auto& c) { c.groupMode = 0; })},
        {"filter mode 3 is stopped", {{"FilterMode", 3}}, with([](auto& c) { c.filterMode = 2; })},
        {"the transactions tool bar's ViewMode key is not read as grouping",
         {{"ViewMode", 0}, {"GroupMode", 3}},
         with([](auto& c) { c.groupMode = 3; })},
        {"check marks", {{"ShowIncomeExpense", 0}, {"ShowTransfers", 1}, {"ShowLoans", 2}}, with([](auto& c) {
             c.showIncomeExpense = false;
             c.showTransfers = true;
         })},
    };
    ExpectRead(&ReadSchedulerToolBarChoices, cases);
}

// ViewMode ends at 4 here, so a 5 that the transactions reader would keep reads as 4. The status
// comes from EventFilterMode, and a stored FilterMode must change nothing.
TEST(ToolBarSettings, EventsChoicesClampToTheirOwnRanges) {
    using Choices = TEventsToolBarChoices;
    const Choices defaults;
    const auto with = &With<Choices>;
    const ReadCase<TEventsToolBarChoices> cases[] = {
        {"nothing stored", {}, defaults},
        {"view mode 5 is projects: the events list has no splits", {{"ViewMode", 5}}, with([](auto& c) {
             c.viewMode = 4;
         })},
        {"event filter above the range", {{"EventFilterMode", 9}}, with([](auto& c) {
             c.eventFilterMode = 3;
         })},
        {"the transactions' FilterMode is not the events' status", {{"FilterMode", 2}}, defaults},
        {"events and tasks off", {{"ShowEventsTasks", 0}}, with([](auto& c) { c.showEventsTasks = false; })},
    };
    ExpectRead(&ReadEventsToolBarChoices, cases);
}

} // namespace
