// Budgets and their filters: defaults, the older layout and the date-flag upgrade, texts, tags and
// filters in the store, and the period records a budget lays out when its texts are fetched.
#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Budget.h"
#include "FakeStore.h"
#include "RecordBytes.h"

namespace tavix {
namespace {

using testing::Bits;
using testing::BodyOf;
using testing::BodyWith;
using testing::ByteInput;
using testing::FakeStore;
using testing::Field;

// Takes months from 1 and hands them on from 0: Ymd(2024, 2, 15) passes month 1 for February.
ADate Ymd(int y, int m, int d) {
    return ADate::FromYmd(int16_t(y), int16_t(m - 1), int16_t(d));
}

// Pins today for the length of each test, so default dates and period limits do not depend on the
// clock. TearDown releases it, or later tests in the same process would inherit the date.
class BudgetKinds : public ::testing::Test {
protected:
    void SetUp() override { SetFixedToday(today); }
    void TearDown() override { ReleaseFixedToday(); }
    const ADate today = Ymd(2024, 2, 15); // a Thursday
};

TEST_F(BudgetKinds, NewObjectsHoldTheirDefaults) {
    const TBudget b;
    EXPECT_EQ(b.amount, 0.0);
    EXPECT_EQ(b.interval, kBudgetIntervalNone);
    EXPECT_EQ(b.startDate, today);
    EXPECT_EQ(b.endDate, ADate{today.count + 30});
    EXPECT_EQ(b.hasStartDate + b.hasEndDate + b.accumulate + b.countsIncome, 0);
    EXPECT_EQ(b.historyDepth, 5);
    EXPECT_EQ(b.countsExpenses, 1);
    EXPECT_EQ(b.datesNormalised, 1);
    EXPECT_EQ(b.includeTransfers + b.includeLoans + b.includeUncleared + b.excludeUncleared +
                  b.includeCustom + b.excludeCustom,
              0);
    EXPECT_EQ(b.category + b.familyMember + b.payee + b.project + b.currencyId + b.nameId + b.commentId, 0u);
    EXPECT_TRUE(b.filters.empty() && b.history.empty() && b.forecast.empty() && b.tags.empty());
    EXPECT_EQ(b.coveredFrom, ADate{0});
    EXPECT_EQ(b.coveredTo, ADate{0});

    const TBudgetFilter f;
    EXPECT_EQ(f.budgetId + f.refId, 0u);
    EXPECT_EQ(f.exclude + f.kind, 0);
}

// A layout-1 body with both date flags set and junk in every reserved byte.
std::vector<Field> Layout1Budget(uint8_t datesNormalised, int32_t interval) {
    // Each field is an offset, a width in bytes and a value. Bytes 68 and 76 hold the two date
    // flags, 72 and 80 their dates, and 69 tells whether the flags already have their current
    // meaning.
    return {{0, 8, 1},           {32, 8, 2},
            {56, 8, Bits(100)},  {64, 4, uint64_t(interval)},
            {68, 1, 1},          {69, 1, datesNormalised},
            {70, 2, 0xFFFF},     {72, 4, 19700},
            {76, 1, 1},          {77, 1, 0xFF},
            {78, 2, 0xFFFF},     {80, 4, 19900},
            {85, 1, 0xFF},       {86, 2, 0xFFFF},
            {88, 4, 5},          {93, 1, 1},
            {100, 4, 0xFFFFFFFF}};
}

TEST_F(BudgetKinds, Layout1DateFlagsAreBroughtIntoTheCurrentMeaningOnce) {
    struct Case {
        const char* name;
        uint8_t datesNormalised;
        int32_t interval;
        uint8_t flagsAfter;
    };
    // The flags are dropped only when the budget is periodic and byte 69 is 0. The second and
    // third cases each change one of these two conditions and keep the flags.
    const Case cases[] = {
        {"older periodic budget loses its date flags", 0, kBudgetIntervalMonth, 0},
        {"older single-period budget keeps them", 0, kBudgetIntervalNone, 1},
        {"current periodic budget keeps them", 1, kBudgetIntervalMonth, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteInput in(BodyWith(104, Layout1Budget(c.datesNormalised, c.interval)));
        TBudget b;
        ASSERT_TRUE(b.ReadBody(in, 1));
        EXPECT_EQ(b.hasStartDate, c.flagsAfter);
        EXPECT_EQ(b.hasEndDate, c.flagsAfter);
        // Set after every read, whatever was stored. Once written back, the budget reads like the
        // third case, so its flags are not dropped a second time.
        EXPECT_EQ(b.datesNormalised, 1);
        // The dates outlive their flags: 19700 and 19900 are kept even where both flags went to 0.
        EXPECT_EQ(b.startDate, ADate{19700});
        EXPECT_EQ(b.endDate, ADate{19900});

        // Written again: reserved bytes zero, flags as read, normalised set.
        EXPECT_EQ(BodyOf(b), BodyWith(104, {{0, 8, 1},
                                            {32, 8, 2},
                                            {56, 8, Bits(100)},
                                            {64, 4, uint64_t(c.interval)},
                                            {68, 1, c.flagsAfter},
                                            {69, 1, 1},
                                            {72, 4, 19700},
                                            {76, 1, c.flagsAfter},
                                            {80, 4, 19900},
                                            {88, 4, 5},
                                            {93, 1, 1}}));
    }
}

// Layout 0 has 96 bytes against 104 and puts the texts before the references: nameId 31 moves from
// offset 0 to 32, category 11 from 24 to 0. It has no room for a project, which therefore reads as
// 0.
TEST_F(BudgetKinds, Layout0IsSpreadIntoTheCurrentLayout) {
    // Junk in the bytes the layout does not read: 61-63, 69-71, 77-79 and 92-95.
    const std::vector<Field> old = {
        {0, 8, 31},          {8, 8, 32},          {16, 8, 33}, {24, 8, 11},       {32, 8, 12},    {40, 8, 13},
        {48, 8, Bits(75.5)}, {56, 4, 0},          {60, 1, 1},  {61, 3, 0xEEEEEE}, {64, 4, 19000}, {68, 1, 1},
        {69, 3, 0xEEEEEE},   {72, 4, 19500},      {76, 1, 1},  {77, 3, 0xEEEEEE}, {80, 4, 12},    {84, 1, 1},
        {85, 1, 0},          {86, 1, 1},          {87, 1, 0},  {88, 1, 1},        {89, 1, 0},     {90, 1, 0},
        {91, 1, 1},          {92, 4, 0xEEEEEEEE},
    };
    ByteInput in(BodyWith(96, old));
    TBudget b;
    ASSERT_TRUE(b.ReadBody(in, 0));
    EXPECT_EQ(in.GetPosition(), 96);
    EXPECT_EQ(b.category, 11u);
    EXPECT_EQ(b.familyMember, 12u);
    EXPECT_EQ(b.payee, 13u);
    EXPECT_EQ(b.project, 0u);
    EXPECT_EQ(b.nameId, 31u);
    EXPECT_EQ(b.countsIncome, 1);
    EXPECT_EQ(b.countsExpenses, 0);
    EXPECT_EQ(b.excludeCustom, 1);

    // The eight flag bytes at 84 to 91 (1, 0, 1, 0, 1, 0, 0, 1) come out in the same order at 92
    // to 99. Bytes not listed here are expected to be zero, so no junk may be carried over.
    EXPECT_EQ(BodyOf(b), BodyWith(104, {{0, 8, 11},
                                        {8, 8, 12},
                                        {16, 8, 13},
                                        {32, 8, 31},
                                        {40, 8, 32},
                                        {48, 8, 33},
                                        {56, 8, Bits(75.5)},
                                        {68, 1, 1},
                                        {69, 1, 1},
                                        {72, 4, 19000},
                                        {76, 1, 1},
                                        {80, 4, 19500},
                                        {84, 1, 1},
                                        {88, 4, 12},
                                        {92, 1, 1},
                                        {94, 1, 1},
                                        {96, 1, 1},
                                        {99, 1, 1}}));

    // A periodic budget of this layout had date flags of an older meaning; they are dropped.
    auto periodic = BodyWith(96, old);
    // Offset 56 is the lowest byte of the four-byte interval. The other three are already zero, so
    // this one change makes the budget weekly.
    periodic[56] = kBudgetIntervalWeek;
    ByteInput periodicIn(periodic);
    TBudget p;
    ASSERT_TRUE(p.ReadBody(periodicIn, 0));
    EXPECT_EQ(p.hasStartDate + p.hasEndDate, 0);
    EXPECT_EQ(p.datesNormalised, 1);
}

// The map is sorted by id, so the children come back in id order, whatever their type.
std::vector<std::pair<uint64_t, int32_t>> ChildrenOf(const FakeStore& store, uint64_t parent) {
    std::vector<std::pair<uint64_t, int32_t>> found;
    for (const auto& [id, child] : store.children)
        if (child->GetParentId() == parent) found.push_back({id, child->header.typeCode});
    return found;
}

// Leaves budgetId at 0, so that the owner's id can only have been filled in by PutStrings.
TBudgetFilter Filter(uint64_t ref, uint8_t kind, uint8_t exclude) {
    TBudgetFilter f;
    f.refId = ref;
    f.kind = kind;
    f.exclude = exclude;
    return f;
}

class BudgetInStore : public BudgetKinds {
protected:
    void SetUp() override {
        BudgetKinds::SetUp();
        // 302 is left out on purpose: the payee filter below refers to an entry the store does not
        // have.
        store.existing = {5, 300, 301};
        store.firstDayOfWeek = 6;
        // Lies below 1000, the first id the store gives out, so no new text or child can take the
        // budget's own id.
        budget.header.id = 900;
        budget.name = u"Food";
        budget.comment = u"no restaurants";
        budget.tags = {5};
        budget.interval = kBudgetIntervalMonth;
        // Holds account 300 twice and the missing payee 302, to show that neither repeated nor
        // dangling filters are dropped on the way through the store.
        budget.filters = {Filter(300, kBudgetFilterAccount, 0), Filter(301, kBudgetFilterCategory, 1),
                          Filter(302, kBudgetFilterPayee, 0), Filter(300, kBudgetFilterAccount, 0)};
    }
    FakeStore store;
    TBudget budget;
};

TEST_F(BudgetInStore, TextsTagsAndFiltersRoundTrip) {
    budget.PutStrings(store);
    for (const TBudgetFilter& f : budget.filters)
        EXPECT_EQ(f.budgetId, 900u);
    EXPECT_EQ(store.GetString(budget.nameId), u"Food");
    EXPECT_EQ(store.GetString(budget.commentId), u"no restaurants");
    const auto children = ChildrenOf(store, 900);
    EXPECT_EQ(
        std::count_if(children.begin(), children.end(), [](auto c) { return c.second == kTypeBudgetFilter; }),
        4)
        << "repeated filters are not merged";
    EXPECT_EQ(std::count_if(children.begin(), children.end(), [](auto c) { return c.second == kTypeTag; }),
              1);

    budget.ClearStrings();
    EXPECT_TRUE(budget.name.empty() && budget.comment.empty() && budget.tags.empty() &&
                budget.filters.empty());
    // The text ids must outlive the texts, since GetStrings needs them to find the texts again.
    EXPECT_NE(budget.nameId, 0u);

    // Copied after the clearing, so every text, tag and filter checked below can only have come
    // from the store.
    TBudget copy = budget;
    copy.GetStrings(store);
    EXPECT_EQ(copy.name, u"Food");
    EXPECT_EQ(copy.comment, u"no restaurants");
    EXPECT_EQ(copy.tags, (std::vector<uint64_t>{5}));
    std::vector<std::tuple<uint64_t, uint8_t, uint8_t>> filters;
    // The order is compared too. The store numbers children in the order they are put and lists
    // them by id, so the filters should return as they were set.
    for (const TBudgetFilter& f : copy.filters)
        filters.push_back({f.refId, f.kind, f.exclude});
    EXPECT_EQ(filters, (std::vector<std::tuple<uint64_t, uint8_t, uint8_t>>{
                           {300, 0, 0}, {301, 1, 1}, {302, 3, 0}, {300, 0, 0}}))
        << "the filter of the missing payee stays, to match nothing";
    // Taken over from the store, where SetUp put 6.
    EXPECT_EQ(copy.firstDayOfWeek, 6);
    // No period was laid out by hand: GetStrings builds both lists along with the texts.
    EXPECT_FALSE(copy.history.empty());
    EXPECT_FALSE(copy.forecast.empty());

    copy.PutStrings(store);
    // Saving again replaces the children, so there are still four filters and one tag link; adding
    // to them would give ten.
    EXPECT_EQ(ChildrenOf(store, 900).size(), 5u);

    copy.ClearStrings();
    EXPECT_TRUE(copy.history.empty() && copy.forecast.empty()) << "periods are rebuilt on demand";
}

TEST_F(BudgetInStore, ReleaseRemovesTextsTagLinksAndFilters) {
    // A second budget with the same tag and account shows that release goes by parent and not by
    // what the children refer to.
    TBudget other;
    other.header.id = 901;
    other.tags = {5};
    other.filters = {Filter(300, kBudgetFilterAccount, 0)};
    other.PutStrings(store);

    budget.PutStrings(store);
    // Noted before the release, so the check does not depend on what Release does to the budget's
    // own id fields.
    const std::set<uint64_t> ids = {budget.nameId, budget.commentId};
    budget.Release(store);
    // Exactly the two text ids are marked; the removal of filters and tag links leaves no marker
    // among the texts.
    EXPECT_EQ(store.markedTexts, ids);
    EXPECT_EQ(store.GetString(*ids.begin()), u"");
    EXPECT_TRUE(ChildrenOf(store, 900).empty());
    // One filter and one tag link of the other budget remain.
    EXPECT_EQ(ChildrenOf(store, 901).size(), 2u);
}

TEST_F(BudgetKinds, PeriodRecordsCarryTheTargetAndEmptyAmounts) {
    struct Case {
        const char* name;
        uint8_t countsIncome, countsExpenses;
        double target;
    };
    // Only a budget that counts expenses and not income gets a negative target: an amount of 100
    // becomes -100. The other three combinations keep the sign of the amount.
    const Case cases[] = {
        {"spending budget", 0, 1, -100},
        {"saving target", 1, 1, 100},
        {"unsigned budget", 0, 0, 100},
        {"unsigned saving target", 1, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is stored for this budget, so GetStrings finds no texts or filters and the
        // periods are the only result.
        FakeStore store;
        TBudget b;
        b.amount = 100;
        b.interval = kBudgetIntervalMonth;
        b.countsIncome = c.countsIncome;
        b.countsExpenses = c.countsExpenses;
        b.GetStrings(store);
        ASSERT_EQ(b.history.size(), 30u);
        ASSERT_EQ(b.forecast.size(), 30u);
        for (const auto* list : {&b.history, &b.forecast}) {
            for (const TBudget::TBudgetHistory& p : *list) {
                EXPECT_EQ(p.target, c.target);
                EXPECT_EQ(p.actual, 0.0);
                EXPECT_EQ(p.remainder, 0.0);
                EXPECT_TRUE(p.inRange);
                EXPECT_TRUE(p.transactions.empty());
            }
        }
        // History ends with the period that holds today and the forecast begins with it, so
        // February 2024 is in both lists.
        EXPECT_EQ(b.history.back().firstDay, Ymd(2024, 2, 1));
        EXPECT_EQ(b.history.back().lastDay, Ymd(2024, 2, 29));
        EXPECT_EQ(b.forecast.front().firstDay, Ymd(2024, 2, 1));
        // Thirty months ending with February 2024 reach back to September 2021: 4 in 2021, 12 in
        // 2022, 12 in 2023 and 2 in 2024. Thirty starting with February 2024 run to July 2026: 11,
        // 12 and 7.
        EXPECT_EQ(b.coveredFrom, Ymd(2021, 9, 1));
        EXPECT_EQ(b.coveredTo, Ymd(2026, 7, 31));
    }
}

TEST_F(BudgetKinds, GetPeriodUsesTheBudgetsOwnSettings) {
    TBudget b;
    b.interval = kBudgetIntervalWeek;
    // 0 stands for Monday, so the week around Wednesday the 14th runs from Monday the 12th to
    // Sunday the 18th.
    b.firstDayOfWeek = 0;
    ADate first, last;
    b.GetPeriod(Ymd(2024, 2, 14), first, last); // a Wednesday
    EXPECT_EQ(first, Ymd(2024, 2, 12));
    EXPECT_EQ(last, Ymd(2024, 2, 18));

    b.interval = kBudgetIntervalNone;
    b.hasStartDate = 1;
    b.startDate = Ymd(2024, 1, 10);
    // Without an interval there is a single period and the date asked for, here in 2030, does not
    // move it. It starts at the set start date. With hasEndDate unset it ends today, not at the
    // default endDate, which is today's count plus 30.
    b.GetPeriod(Ymd(2030, 1, 1), first, last);
    EXPECT_EQ(first, Ymd(2024, 1, 10));
    EXPECT_EQ(last, today);
}

} // namespace
} // namespace tavix
