// Old entry records of every kind but transactions: a small file of each kind, converted and opened,
// gives the entries field by field.
#include "LegacyFixtures.h"

namespace tavix::testing {
namespace {

// Checks how old entries and their ids arrive in the new store. One test pairs a writer of old
// records with a check of the resulting entries for each kind; the others look closely at id
// mapping, first on the mapper alone and then through category parents in a converted file.
class LegacyRecordsTest : public LegacyKindsTest {};

TEST_F(LegacyRecordsTest, EachKindConvertsAndOpens) {
    ExpectEachKindConvertsAndOpens({
        {"categories 102 and 112", AddCategories, ExpectCategories},
        {"currencies 105 and 110", AddCurrencies, ExpectCurrencies},
        {"exchange rates 104", WithCurrencies<AddExRates>, ExpectExRates},
        {"accounts 107 and 115", WithCurrencies<AddAccounts>, ExpectAccounts},
        {"account groups 116", AddAccGroups, ExpectAccGroups},
        {"budgets 108 and 113", WithCurrencies<AddBudgets>, ExpectBudgets},
        {"budget filters 109", AddBudgetFilters, ExpectBudgetFilters},
        {"loans 111", WithCurrencies<AddLoans>, ExpectLoans},
        {"events 114", AddEvents, ExpectEvents},
    });
}

// Ids from 100 up are shifted by the entry base, so 100 becomes 1,001,334 while 99 stays. The
// largest old id gives 4,295,968,529, which no longer fits 32 bits. Old 3 and 4 both end at 4.
TEST_F(LegacyRecordsTest, FixedIdsBelow100KeepTheirPlace) {
    const legacy::TLegacyIds ids(kEntryBase, kTextBase);
    struct Case {
        uint64_t oldId;
        uint64_t entryId;
    };
    // 1 to 3 were the roots of income, expenses and all categories; 2 to 4 are now.
    const Case cases[] = {{0, 0},
                          {1, 2},
                          {2, 3},
                          {3, 4},
                          {4, 4},
                          {5, 5},
                          {11, 11},
                          {99, 99},
                          {100, 100 + kEntryBase},
                          {0xFFFFFFFF, 0xFFFFFFFFull + kEntryBase}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldId);
        EXPECT_EQ(ids.MapOldId(c.oldId, false), c.entryId);
        EXPECT_EQ(ids.MapOldId(c.oldId, true), c.entryId) << "no currency was matched";
    }
    // Text ids have no fixed range: 1 is already shifted, to 3,000,568, and only 0 keeps its
    // meaning of no text.
    EXPECT_EQ(ids.MapOldIdSecond(0), 0u);
    EXPECT_EQ(ids.MapOldIdSecond(1), 1 + kTextBase);
}

TEST_F(LegacyRecordsTest, CategoryParentsBecomeTheNewRoots) {
    struct Case {
        uint32_t oldParent;
        uint64_t parent;
    };
    const Case cases[] = {{1, 2}, {2, 3}, {3, 4}, {5, 5}, {6, 6}, {7, 7}, {11, 11}, {100, EntryIdOf(100)}};
    LegacyFileBuilder builder;
    uint32_t id = 200;
    // The parent id sits at offset 8 of the body. Parent 100 has no record in this file and is
    // shifted all the same.
    for (const Case& c : cases)
        builder.Record(102, id++, LegacyBody(16).U32(8, c.oldParent));
    const auto converted = ConvertInMemory(builder.Build());
    ASSERT_TRUE(converted);
    TTavixDB db;
    LoadConverted(*converted, db);
    id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldParent);
        const auto* category = Stored<TCategory>(db, EntryIdOf(id++));
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->parentId, c.parent);
    }
}

} // namespace
} // namespace tavix::testing
