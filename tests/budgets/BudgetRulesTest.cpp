// The editor's filter lists, the figures a page row shows, the merged history and forecast of the
// selected budgets and the periods the drill-down offers, as tables over plain values.

#include "BudgetRules.h"
#include "AmountParsing.h"
#include "NumberFormatting.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace budgets;
using namespace listrules;
using tavix::ADate;
using tavix::TBudget;
using tavix::TBudgetFilter;
using Period = TBudget::TBudgetHistory;

// Builds a period of 30 days with both ends included, so records whose starts lie 30 apart adjoin:
// Record(30, ...) covers days 30 to 59. The remainder is the target less the actual with the signs
// as given. Spending is stored negative, so Record(30, -100, -30) holds a remainder of -70.
Period Record(int first, double target, double actual, bool inRange = true) {
    Period period;
    period.firstDay = ADate{first};
    period.lastDay = ADate{first + 29};
    period.target = target;
    period.actual = actual;
    period.remainder = target - actual;
    period.inRange = inRange;
    return period;
}

// Tags stand before Projects in this array, while the rows list Projects first. The order of the
// rows is thus not simply the order of these names.
FilterTexts Texts() {
    FilterTexts texts;
    texts.groupNames = {u"Accounts", u"Categories", u"Family members", u"Payee", u"Tags", u"Projects"};
    return texts;
}

// Plays the part of the entry lookup. The map is copied into the returned function, which outlives
// the parameter. An id missing from the map gives nullopt, the sign of an entry that is gone, and
// the icon is simply id % 7, so 30 gets 2.
FilterLookup Names(std::map<std::uint64_t, std::u16string> names) {
    return [names](std::uint8_t, std::uint64_t id) -> std::optional<FilterEntryLook> {
        const auto found = names.find(id);
        if (found == names.end()) return std::nullopt;
        return FilterEntryLook{static_cast<std::int32_t>(id % 7), found->second};
    };
}

// Reduces the rows to their texts in row order, so one comparison checks both the wording and the
// order.
std::vector<std::u16string> RowTexts(const std::vector<FilterRow>& rows) {
    std::vector<std::u16string> texts;
    for (const FilterRow& row : rows)
        texts.push_back(row.text);
    return texts;
}

TEST(BudgetFilterLists, ANewBudgetShowsSixEmptyGroupsInTheirOrder) {
    const std::vector<FilterRow> include = BuildFilterRows({}, false, Texts(), Names({}));
    const std::vector<FilterRow> exclude = BuildFilterRows({}, true, Texts(), Names({}));
    EXPECT_EQ(RowTexts(include),
              (std::vector<std::u16string>{u"Accounts: all", u"Categories: all", u"Family members: all",
                                           u"Payee: all", u"Projects: all", u"Tags: all"}));
    EXPECT_EQ(RowTexts(exclude).back(), u"Tags: none");
    for (const FilterRow& row : include) {
        EXPECT_FALSE(row.active) << "an empty group is greyed";
        EXPECT_EQ(row.imageIndex, row.kind) << "a group row shows its kind's icon";
    }
    // Transfers and loans are ticked on a new budget.
    EXPECT_EQ(FilterCaption(u"Include filters", IncludeFilterCount(include.size(), FilterSwitches{})),
              u"Include filters (2)");
    // Group rows are not counted as filters: 6 rows less 6 groups leave 0. The include side comes
    // to 2 only through the switches that are ticked by default.
    EXPECT_EQ(FilterCaption(u"Exclude filters", ExcludeFilterCount(exclude.size(), FilterSwitches{})),
              u"Exclude filters (0)");
}

// Runs a chain of steps on one filter vector, so each expected list builds on the steps before it
// and the order of the table matters. Both sides are rebuilt after each step, since a step on one
// side can take a row away from the other.
TEST(BudgetFilterLists, AddingMovingAndRemovingFilters) {
    struct Step {
        const char* name;
        std::uint8_t kind;
        std::uint64_t id;
        bool exclude;
        bool remove;
        std::vector<std::u16string> include;
        // The underscore keeps this expected list apart from the flag exclude above, which says to
        // which side the step adds.
        std::vector<std::u16string> exclude_;
    };
    const std::vector<std::u16string> emptyExclude = {u"Accounts: none",       u"Categories: none",
                                                      u"Family members: none", u"Payee: none",
                                                      u"Projects: none",       u"Tags: none"};
    // The lists as they stand over several steps.
    const std::vector<std::u16string> bankApplesZoo = {
        u"Accounts:",           u"Bank",       u"Categories:",   u"Apples",   u"Zoo",
        u"Family members: all", u"Payee: all", u"Projects: all", u"Tags: all"};
    const std::vector<std::u16string> bankZoo = {
        u"Accounts:",           u"Bank",       u"Categories:",   u"Zoo",
        u"Family members: all", u"Payee: all", u"Projects: all", u"Tags: all"};
    const std::vector<std::u16string> applesAndGardenExcluded = {
        u"Accounts: none", u"Categories:", u"Apples", u"Family members: none",
        u"Payee: none",    u"Projects:",   u"Garden", u"Tags: none"};
    // Zoo (50) is added before Apples (40) but is listed after it, so the order of adding does not
    // decide where a row stands. A group with at least one filter loses its all or none and shows
    // its bare name above the entries.
    const Step steps[] = {
        {"an account joins the include list",
         tavix::kBudgetFilterAccount,
         30,
         false,
         false,
         {u"Accounts:", u"Bank", u"Categories: all", u"Family members: all", u"Payee: all", u"Projects: all",
          u"Tags: all"},
         emptyExclude},
        {"two categories stand by id, not by name or order of adding", tavix::kBudgetFilterCategory, 50,
         false, false, bankZoo, emptyExclude},
        {"", tavix::kBudgetFilterCategory, 40, false, false, bankApplesZoo, emptyExclude},
        {"adding an entry to its own list again changes nothing", tavix::kBudgetFilterCategory, 40, false,
         false, bankApplesZoo, emptyExclude},
        {"picking it through the exclude side moves it with its old kind",
         tavix::kBudgetFilterPayee,
         40,
         true,
         false,
         bankZoo,
         {u"Accounts: none", u"Categories:", u"Apples", u"Family members: none", u"Payee: none",
          u"Projects: none", u"Tags: none"}},
        {"a project stands before a tag", tavix::kBudgetFilterProject, 60, true, false, bankZoo,
         applesAndGardenExcluded},
        {"an id of 0 never becomes a filter", tavix::kBudgetFilterTag, 0, false, false, bankZoo,
         applesAndGardenExcluded},
        {"removing a filter; a group row's id matches none",
         0,
         30,
         false,
         true,
         {u"Accounts: all", u"Categories:", u"Zoo", u"Family members: all", u"Payee: all", u"Projects: all",
          u"Tags: all"},
         applesAndGardenExcluded},
    };
    const FilterLookup names = Names({{30, u"Bank"}, {40, u"Apples"}, {50, u"Zoo"}, {60, u"Garden"}});
    std::vector<TBudgetFilter> filters;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A removing step uses only its id; the kind and the side in its table row play no part.
        // Id 0 is tried first and must leave the filters as they are.
        if (step.remove) {
            RemoveBudgetFilter(filters, 0);
            RemoveBudgetFilter(filters, step.id);
        } else {
            // An id already in the vector is moved to the requested side, not listed twice. The
            // step that passes kBudgetFilterPayee with id 40 therefore ends with Apples under
            // Categories on the exclude side, because the known filter keeps its first kind.
            AddBudgetFilter(filters, step.kind, step.id, step.exclude);
        }
        EXPECT_EQ(RowTexts(BuildFilterRows(filters, false, Texts(), names)), step.include);
        EXPECT_EQ(RowTexts(BuildFilterRows(filters, true, Texts(), names)), step.exclude_);
    }
    // Zoo, Apples and Garden are left. Bank went in the last step, and neither the repeated 40 nor
    // the id 0 added anything.
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].kind, tavix::kBudgetFilterCategory) << "a moved filter keeps its kind";
}

TEST(BudgetFilterLists, AFilterWhoseEntryIsGoneKeepsAnEmptyRow) {
    std::vector<TBudgetFilter> filters;
    AddBudgetFilter(filters, tavix::kBudgetFilterPayee, 99, false);
    const std::vector<FilterRow> rows = BuildFilterRows(filters, false, Texts(), Names({}));
    ASSERT_EQ(rows.size(), 7u);
    // Six group rows and one filter make seven. The groups from Accounts to Payee take indices 0
    // to 3, so the filter stands at 4. It keeps its id 99 and stays active although its text is
    // empty, so the id is still at hand for RemoveBudgetFilter.
    EXPECT_EQ(rows[4], (FilterRow{99, tavix::kBudgetFilterPayee, 3, 0, u"", true}));
}

TEST(BudgetFilterLists, CaptionsCountFiltersAndTickedSwitches) {
    struct Case {
        const char* name;
        std::size_t includeRows, excludeRows;
        FilterSwitches switches;
        int include, exclude;
    };
    // A count is the rows less the six group rows, plus the ticked switches of that side. 9 and 7
    // rows hold 3 and 1 filters; the three ticked switches split into 2 and 1, which makes 5 and
    // 2. With all six ticked the split is 4 and 2.
    const Case cases[] = {
        {"nothing ticked", 6, 6, {false, false, false, false, false, false}, 0, 0},
        {"every switch", 6, 6, {true, true, true, true, true, true}, 4, 2},
        {"filters and switches", 9, 7, {true, false, true, false, false, true}, 5, 2},
        {"forty filters", 46, 6, {false, false, false, false, false, false}, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IncludeFilterCount(c.includeRows, c.switches), c.include);
        EXPECT_EQ(ExcludeFilterCount(c.excludeRows, c.switches), c.exclude);
    }
}

// Makes a monthly spending budget. The history is expected to end with the current period and the
// forecast to begin with it, so the tests put the current record into both lists.
TBudget Spending(std::vector<Period> history, std::vector<Period> forecast) {
    TBudget budget;
    budget.interval = tavix::kBudgetIntervalMonth;
    budget.countsExpenses = 1;
    budget.countsIncome = 0;
    budget.history = std::move(history);
    budget.forecast = std::move(forecast);
    return budget;
}

TEST(BudgetRowFigures, SignsProgressAndOffsets) {
    const TBudget spending = Spending({Record(0, -100, -10), Record(30, -100, -30)},
                                      {Record(30, -100, -30), Record(60, -100, -130), Record(90, 0, -20)});
    // The copy keeps countsExpenses at 1, so it is countsIncome that turns it into a saving
    // target. Its amounts are stored positive, and its remainder is the actual less the target: 30
    // - 100 = -70.
    TBudget saving = spending;
    saving.countsIncome = 1;
    saving.history = {Record(30, 100, 30)};
    saving.forecast = {Record(30, 100, 30), Record(60, 100, 130)};
    // Without an interval there are no periods to step through, so an offset of -5 still gives the
    // record that starts on day 30.
    TBudget once = spending;
    once.interval = tavix::kBudgetIntervalNone;

    struct Case {
        const char* name;
        const TBudget* budget;
        int offset;
        bool inRange;
        int firstDay;
        double target, actual, remainder, progress;
    };
    // Offset 0 is the last history record, and negative offsets count back from it. Positive ones
    // index the forecast, whose record 0 is the current period again, so 1 gives the record from
    // day 60 with 100 - 130 = -30. Two history records reach back to -1 and three forecast records
    // on to 2. Spending turns positive when shown.
    const Case cases[] = {
        {"spending, current period", &spending, 0, true, 30, 100, 30, 70, 0.3},
        {"spending, one back", &spending, -1, true, 0, 100, 10, 90, 0.1},
        {"spending, one ahead is the second forecast record", &spending, 1, true, 60, 100, 130, -30, 1.3},
        {"a target of 0 gives progress 0", &spending, 2, true, 90, 0, 20, -20, 0},
        {"beyond the history", &spending, -2, false, 0, 0, 0, 0, 0},
        {"beyond the forecast", &spending, 3, false, 0, 0, 0, 0, 0},
        {"saving target", &saving, 0, true, 30, 100, 30, -70, 0.3},
        {"saving target reached", &saving, 1, true, 60, 100, 130, 30, 1.3},
        {"no interval: the current period at every offset", &once, -5, true, 30, 100, 30, 70, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownFigures figures = FiguresOf(*c.budget, c.offset);
        // Day 0 is both the start of the oldest record and the date given when nothing is found,
        // so this flag is what tells the two cases apart.
        EXPECT_EQ(figures.inRange, c.inRange);
        EXPECT_EQ(figures.firstDay, ADate{c.firstDay});
        EXPECT_DOUBLE_EQ(figures.target, c.target);
        EXPECT_DOUBLE_EQ(figures.actual, c.actual);
        EXPECT_DOUBLE_EQ(figures.remainder, c.remainder);
        // A target of 0 has to give 0 here; dividing the 20 spent by it would give infinity.
        EXPECT_DOUBLE_EQ(figures.progress, c.progress);
    }
}

TEST(BudgetHistoryMerge, HistoriesAlignOnTheCurrentPeriodAndForecastsOnTheFirst) {
    std::vector<TBudget> budgets(3);
    budgets[0] = Spending({}, {});
    budgets[0].header.id = 1;
    budgets[0].currencyId = 7;
    // Four records starting on days 100, 130, 160 and 190, against ten in the other budget.
    // Histories are lined up from the end, so these four fall on merged indices 6 to 9. The match
    // goes by position and not by date: index 6 joins the record of day 100 with that of day 180.
    for (int i = 0; i < 4; ++i)
        budgets[0].history.push_back(Record(100 + 30 * i, -10, -1));
    budgets[0].forecast = {Record(190, -10, -1), Record(220, -10, -2, false), Record(250, -10, -3)};
    budgets[1] = Spending({}, {});
    budgets[1].header.id = 2;
    for (int i = 0; i < 10; ++i)
        budgets[1].history.push_back(Record(30 * i, -100, -10, i != 8));
    budgets[1].forecast = {Record(270, -100, -10)};
    // Has the same amounts as budget 2, so counting it by mistake would show at once: index 6
    // would hold -220 and not -120.
    budgets[2] = budgets[1];
    budgets[2].header.id = 3; // not chosen

    // Currency 7 counts double, so the target of -10 in budget 1 comes in as -20 and its actual of
    // -1 as -2. The amounts of budget 2 pass unchanged.
    const auto rate = [](double amount, std::uint64_t currency) {
        return amount * (currency == 7 ? 2.0 : 1.0);
    };
    const MergedPeriods history = MergeBudgetPeriods(budgets, {1, 2}, true, rate);
    EXPECT_TRUE(history.inverted);
    ASSERT_EQ(history.periods.size(), 10u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(history.periods[i].target, -100) << "only the longer budget at " << i;
    // Both budgets are in range here: -100 for the longer one and -10 * 2 for the shorter, with
    // -10 and -1 * 2 as the actuals.
    EXPECT_DOUBLE_EQ(history.periods[6].target, -120);
    EXPECT_DOUBLE_EQ(history.periods[6].actual, -12);
    // Where the longer budget is out of range the shorter one alone counts, with its dates.
    EXPECT_DOUBLE_EQ(history.periods[8].target, -20);
    // Index 8 is the third of the four short records, the one from day 160. The record of the
    // longer budget at this index, from day 240, is out of range and gives neither amounts nor
    // dates.
    EXPECT_EQ(history.periods[8].firstDay, ADate{160});
    EXPECT_EQ(history.periods[9].firstDay, ADate{270}) << "the last budget in range gives the dates";
    EXPECT_TRUE(history.periods[9].transactions.empty());

    // Forecasts are lined up on record 0, the current period, so only there do both budgets add
    // up. Index 1 has nothing but the record of budget 1 that is out of range, and index 2 has its
    // -3 * 2 = -6.
    const MergedPeriods forecast = MergeBudgetPeriods(budgets, {2, 1}, false, rate);
    ASSERT_EQ(forecast.periods.size(), 3u);
    EXPECT_DOUBLE_EQ(forecast.periods[0].target, -120);
    EXPECT_FALSE(forecast.periods[1].inRange) << "a record out of range adds nothing";
    EXPECT_DOUBLE_EQ(forecast.periods[1].target, 0);
    EXPECT_DOUBLE_EQ(forecast.periods[2].actual, -6);

    // Makes budget 2 count income. Although the ids are then chosen as 2, 1, the budgets are taken
    // in the order of the vector, so budget 2 is still the last and the result is not inverted.
    // Taken in the order of choice, budget 1, which is for spending, would have decided.
    budgets[1].countsIncome = 1;
    EXPECT_FALSE(MergeBudgetPeriods(budgets, {2, 1}, true, rate).inverted) << "the last budget taken decides";
    EXPECT_TRUE(MergeBudgetPeriods(budgets, {}, true, rate).periods.empty());
}

TEST(BudgetHistoryMerge, ListedPeriodsFollowTheDepth) {
    std::vector<Period> periods;
    // Ten adjoining records, of which only index 7 is out of range.
    for (int i = 0; i < 10; ++i)
        periods.push_back(Record(30 * i, 1, 1, i != 7));
    struct Case {
        const char* name;
        int depth;
        bool history;
        std::vector<int> indices;
    };
    // The window is fixed first and records are skipped afterwards. Depth 5 spans six records, 4
    // to 9, and dropping 7 leaves five of them; index 3 is not brought in to make up the number.
    // History counts from the end and forecast from the start, and a depth beyond the list stops
    // at its edge.
    const Case cases[] = {
        {"history depth 5: the last six, out-of-range ones skipped, not replaced", 5, true, {4, 5, 6, 8, 9}},
        {"history depth 1: the current period and one before", 1, true, {8, 9}},
        {"depth 0: the current period alone", 0, true, {9}},
        {"depth 30: every record there is", 30, true, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        {"forecast depth 1: the current period and one after", 1, false, {0, 1}},
        {"forecast depth 7", 7, false, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListedPeriodIndices(periods, c.depth, c.history), c.indices);
    }
}

TEST(BudgetActions, EachCodeChangesItsFieldOnly) {
    TBudget before;
    before.category = 1;
    before.familyMember = 2;
    before.payee = 3;
    before.project = 4;
    before.tags = {10, 11};
    before.name = u"Name";
    before.comment = u"Comment";
    before.SetAccess(0, 0, 5);
    // These values differ from those in before, so a code that wrote to a wrong field, or to a
    // second one, would make the result differ from the expected copy.
    BudgetActionValues values;
    values.category = 21;
    values.familyMember = 22;
    values.payee = 23;
    values.project = 24;
    // The budget already has 10 but not 12, so the expected 10, 11, 12 shows both that new tags go
    // to the end and that a known one is not repeated.
    values.tags = {12, 10};
    values.text = u"";
    values.readOnly = true;
    values.hidden = true;
    values.owner = 9;
    struct Case {
        const char* name;
        int code;
        bool administrator;
        // The expected change is a function applied to a fresh copy of before, so a case names
        // only the field it is about. An empty body means that the budget must stay as it was.
        std::function<void(TBudget&)> expected;
    };
    const Case cases[] = {
        {"category", kActionCategory, false, [](TBudget& b) { b.category = 21; }},
        {"family member", kActionFamilyMember, false, [](TBudget& b) { b.familyMember = 22; }},
        {"payee", kActionPayee, false, [](TBudget& b) { b.payee = 23; }},
        {"project", kActionProject, false, [](TBudget& b) { b.project = 24; }},
        {"tags appended once each", kActionTags, false,
         [](TBudget& b) {
             b.tags = {10, 11, 12};
         }},
        {"an empty text empties the name", kActionRenameName, false, [](TBudget& b) { b.name.clear(); }},
        {"comment", kActionRenameComment, false, [](TBudget& b) { b.comment.clear(); }},
        {"read-only keeps hidden and owner", kActionReadOnly, false,
         [](TBudget& b) { b.header.readOnly = 1; }},
        {"hidden keeps read-only and owner", kActionHidden, false, [](TBudget& b) { b.header.hidden = 1; }},
        {"owner by the administrator", kActionOwner, true, [](TBudget& b) { b.header.owner = 9; }},
        {"owner by another user", kActionOwner, false, [](TBudget&) {}},
        {"favourites change nothing", 5, true, [](TBudget&) {}},
        {"an unknown code changes nothing", 99, true, [](TBudget&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBudget budget = before;
        // The administrator flag matters for the owner code: with it the owner becomes 9, without
        // it the 5 stays in place.
        ApplyBudgetAction(budget, c.code, values, c.administrator);
        TBudget expected = before;
        c.expected(expected);
        EXPECT_TRUE(SameBudgetFields(0, budget, expected));
        // Whether anything changed at all must agree as well. For the codes that are to do
        // nothing, both sides are true.
        EXPECT_EQ(SameBudgetFields(0, budget, before), SameBudgetFields(0, expected, before));
    }
    TBudget cleared = before;
    // Default values hold no tags. For this code an empty choice clears the list, where a filled
    // one only appends to it.
    ApplyBudgetAction(cleared, kActionTags, BudgetActionValues{}, false);
    EXPECT_TRUE(cleared.tags.empty()) << "an empty choice removes every tag";
}

TEST(BudgetAmountField, AnUnchangedFieldKeepsTheStoredAmountInEveryNumberFormat) {
    struct Format {
        const char* name;
        char16_t decimal;
        char16_t grouping;
    };
    const Format formats[] = {
        {"point, no grouping", u'.', 0},
        {"point and comma", u'.', u','},
        {"comma and point", u',', u'.'},
        {"comma and space", u',', u' '},
        {"comma and no-break space", u',', u'\u00A0'},
        {"point and apostrophe", u'.', u'\''},
        {"comma and narrow no-break space", u',', u'\u202F'},
    };
    // The list takes in zero, a negative amount with two group separators and 123456.785, whose
    // third decimal is lost in a text of two decimals.
    const double amounts[] = {0, 12.5, 1234.56, -1234567.89, 1000000, 0.07, 123456.785};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        Settings::TFormatSettings settings;
        // Formatter and parser get the same two separators from the table. A grouping of 0 means
        // that the digits are not grouped.
        settings.DecimalSeparator = format.decimal;
        settings.ThousandSeparator = format.grouping;
        const auto parse = [&](std::u16string_view text) {
            return ParseAmountWith(text, 0, format.decimal, format.grouping);
        };
        for (double amount : amounts) {
            // The text keeps two decimals, so parsing it back can be off by as much as 0.005, as
            // for 123456.785. The tolerance of 0.006 below leaves a little room for binary
            // rounding on top of that.
            const std::u16string shown = Settings::FormatNumberWith(amount, 2, settings);
            // A typed amount with more decimals than the currency shows survives an unchanged save.
            EXPECT_DOUBLE_EQ(AmountFromField(shown, shown, amount, parse), amount);
            // Formatting then parsing gives the shown number back, group separators included.
            EXPECT_NEAR(parse(shown), amount, 0.006) << std::string(shown.begin(), shown.end());
        }
        // The first text is what the field was filled with, the second what it holds now. As they
        // differ, the parsed 2 replaces the stored 1.
        EXPECT_DOUBLE_EQ(AmountFromField(u"1", u"2", 1, parse), 2) << "a changed field is read";
    }
}

} // namespace
