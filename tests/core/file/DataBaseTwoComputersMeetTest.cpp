// Two computers change what the other one changes or deletes meanwhile and meet again: a schedule's
// rule changed while its days pass on the other program, a rate or a category's place set on both, a tag
// deleted while the other copy's transactions carry it, an entry deleted while the other gives it a
// tag, a filter or a place, a currency deleted while the other keeps something in it. Whatever way
// they meet, both end with the same outcome, the later change in force, nothing entered twice and
// no link to an entry that is gone.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Account.h"
#include "Budget.h"
#include "Currency.h"
#include "DataBaseTestKit.h"
#include "Loan.h"
#include "ScheduledTransaction.h"
#include "StoredCopies.h"
#include "TaggedEntry.h"
#include "TwoComputers.h"
#include "User.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersMeetTest : public TwoComputersFromANewFileTest {
protected:
    void SetUp() override {
        TwoComputersFromANewFileTest::SetUp();
        start = ReadFileBytes(file);
    }

    // The tag links of the data base whose tag is gone, as "link of entry to tag".
    static std::vector<std::string> LinksToMissingTags(TDataBase& db) {
        std::vector<std::string> dangling;
        std::vector<TBaseEntry*> links;
        db.ListEntries(kTypeTag, kTableChildren, links);
        for (const TBaseEntry* entry : links) {
            const auto& link = static_cast<const TTag&>(*entry);
            if (db.FindEntry(link.tagId, kTableGeneral) == nullptr)
                dangling.push_back(std::to_string(link.header.id) + " of " + std::to_string(link.parentId) +
                                   " to " + std::to_string(link.tagId));
        }
        return dangling;
    }

    // As one step, a tag "Holiday" and a hotel bill of 500 from the default account carrying it if
    // `tagged`.
    struct THolidayHotel {
        uint64_t tag;
        uint64_t hotel;
    };
    static THolidayHotel AddHolidayHotel(TDataBase& db, bool tagged) {
        db.BeginUndoStep(kUndoAdd);
        const uint64_t holiday = AddCategory(db, kRootTags, u"Holiday");
        TTransaction hotel;
        hotel.sourceAccount = db.defaultAccount;
        hotel.amountOut = 500;
        hotel.description = u"Hotel";
        if (tagged) hotel.tags = {holiday};
        return {holiday, db.AddTransaction(hotel)};
    }

    // Each test round meets the computers in every way, each in a folder of its own; a fatal
    // failure ends the test as it would in a loop.
    void ForEachWay(const std::function<void(Way, const RoundFolder&)>& round) {
        for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile, Way::ConflictCopy}) {
            SCOPED_TRACE(WayName(way));
            round(way, NextRound());
            if (HasFatalFailure()) return;
        }
    }

    // In each round of ForEachWay, each of `cases` with a flag set and then clear: here and there
    // opened afresh in a folder named, as the trace, by the case's name and `whenSet` or
    // `whenClear`, then `meet` given the way, the case, the flag, the folder and the two programs.
    template <class Cases, class Meet>
    void ForEachWayCaseAndFlag(const Cases& cases, const char* whenSet, const char* whenClear,
                               const Meet& meet) {
        ForEachWay([&](Way way, const RoundFolder& round) {
            for (const auto& c : cases) {
                for (const bool flag : {true, false}) {
                    const std::string name = std::string(c.name) + (flag ? whenSet : whenClear);
                    SCOPED_TRACE(name);
                    const fs::path place = round.place / name;
                    TDataBase here, there;
                    ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
                    meet(way, c, flag, place, here, there);
                    if (HasFatalFailure()) return;
                }
            }
        });
    }
};

// The administrator changes a schedule's rule, or deletes the schedule, and saves while its days
// are still ahead; the days pass while the plain user's program has the same file open. His save
// takes the change in first and then enters the due days, under the rule as changed: none under
// the old rule beside them, and none of a deleted schedule.
TEST_F(DataBaseTwoComputersMeetTest, TheDueDaysOfASaveThatMergesFollowTheRuleItTakesIn) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    using TEntered = std::vector<std::pair<ADate, double>>;
    const struct {
        const char* name;
        std::function<bool(TDataBase&, uint64_t)> change;
        TEntered entered;
    } cases[] = {
        {"the amount raised",
         [](TDataBase& db, uint64_t schedule) {
             return StoreChanged<TScheduledTransaction>(db, schedule, kTableGeneral,
                                                        [](TScheduledTransaction& s) { s.amountIn = 750; });
         },
         {{ADate::FromYmd(2024, 1, 15), 750}, {ADate::FromYmd(2024, 2, 15), 750}}},
        {"the day moved to the 20th",
         [](TDataBase& db, uint64_t schedule) {
             return StoreChanged<TScheduledTransaction>(
                 db, schedule, kTableGeneral, [](TScheduledTransaction& s) { s.recurrence.number = 20; });
         },
         {{ADate::FromYmd(2024, 1, 20), 700}}},
        {"the schedule deleted",
         [](TDataBase& db, uint64_t schedule) { return db.DeleteEntry(kTableGeneral, schedule, true); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundFolder round = NextRound();
        SetFixedToday(ADate::FromYmd(2024, 1, 10));
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::OneFile, round.place, administrator, bob, &base));
        Later();
        administrator.BeginUndoStep(kUndoAdd);
        auto rent = std::make_unique<TScheduledTransaction>();
        rent->targetAccount = base.openAccount;
        rent->amountIn = 700;
        rent->recurrence.kind = TRecurrence::kMonthly;
        rent->recurrence.number = 15;
        rent->recurrence.startDate = ADate::FromYmd(2024, 1, 15);
        const uint64_t schedule = administrator.AddEntry(rent, NewEntryId());
        ASSERT_NE(schedule, 0u);
        ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(administrator, bob));
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(c.change(administrator, schedule));
        ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);

        // Five weeks on: the 15th of February and of March have passed.
        SetFixedToday(ADate::FromYmd(2024, 2, 17));
        Later();
        ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
        ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
        ASSERT_TRUE(bob.SetCurrentUser(0));
        for (TDataBase* program : {&administrator, &bob}) {
            SCOPED_TRACE(program == &bob ? "the user's program" : "the administrator's program");
            std::vector<TTransaction> transactions;
            program->GetTransactions(transactions, false);
            TEntered entered;
            for (const TTransaction& t : transactions)
                if (t.targetAccount == base.openAccount && (t.amountIn == 700 || t.amountIn == 750))
                    entered.emplace_back(t.date, t.amountIn);
            std::sort(entered.begin(), entered.end(),
                      [](const auto& a, const auto& b) { return a.first.count < b.first.count; });
            EXPECT_EQ(entered, c.entered);
            ExpectBalancesAddUp(*program);
        }
        SetFixedToday(ADate::FromYmd(2024, 1, 10));
    }
}

// Both computers set a value that had none, so each holds an entry of its own for it, and one of
// them sets it again later: the rate of a pair on one day, the place of a category in the tree.
// After they meet, both hold the value set last, whichever entry is the older, and one entry of it.
TEST_F(DataBaseTwoComputersMeetTest, TheValueSetLastIsInForceOnBoth) {
    struct TValueCase {
        const char* name;
        std::function<bool(TDataBase&, double)> set;
        std::function<double(TDataBase&)> read;
        std::function<size_t(TDataBase&)> entries;
    };
    uint64_t from = 0, to = 0, garden = 0;
    const TValueCase values[] = {
        {"the rate of a pair", [&](TDataBase& db, double rate) { return db.SetExRate(from, to, rate); },
         [&](TDataBase& db) {
             // The other way round, and on the day, the same rate.
             EXPECT_DOUBLE_EQ(static_cast<double>(db.GetExRateOn(to, from, ADate::Today())),
                              static_cast<double>(1 / db.GetExRate(from, to)));
             return static_cast<double>(db.GetExRate(from, to));
         },
         [](TDataBase& db) {
             std::vector<TExRate> rates;
             EXPECT_TRUE(db.GetExRates(rates, false));
             return rates.size();
         }},
        {"the place of a category",
         [&](TDataBase& db, double position) {
             db.SetSortOrder(garden, static_cast<uint32_t>(position), true);
             return true;
         },
         [&](TDataBase& db) {
             EXPECT_TRUE(db.SetCurrentUser(0)); // places are read afresh after a log-in
             uint32_t position = 0;
             bool expanded = false;
             db.GetSortOrder(garden, position, expanded);
             return static_cast<double>(position);
         },
         [](TDataBase& db) {
             std::vector<TSortOrder> orders;
             EXPECT_TRUE(db.GetSortOrders(orders, false));
             return orders.size();
         }},
    };
    const auto meet = [&](Way way, const TValueCase& value, bool lastHere, const fs::path& place,
                          TDataBase& here, TDataBase& there) {
        std::vector<TBaseEntry*> currencies;
        ASSERT_TRUE(here.ListEntries(kTypeCurrency, kTableGeneral, currencies));
        ASSERT_GE(currencies.size(), 2u);
        from = currencies[0]->header.id;
        to = currencies[1]->header.id;
        Later();
        here.BeginUndoStep(kUndoAdd);
        garden = AddCategory(here, kRootExpense, u"Garden");
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        ASSERT_NE(there.FindEntry(garden, kTableGeneral), nullptr);

        TDataBase& lastSetter = lastHere ? here : there;
        TDataBase& other = lastHere ? there : here;
        Later();
        lastSetter.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(value.set(lastSetter, 3));
        Later();
        other.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(value.set(other, 5)); // an entry of a higher id
        Later();
        lastSetter.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(value.set(lastSetter, 7));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        for (TDataBase* copy : {&here, &there}) {
            SCOPED_TRACE(copy == &here ? "here" : "there");
            EXPECT_DOUBLE_EQ(value.read(*copy), 7);
            EXPECT_EQ(value.entries(*copy), 1u);
        }
    };
    ForEachWayCaseAndFlag(values, ", set last here", ", set last there", meet);
}

// A tag is deleted on one computer while the other's transactions carry it. A transaction the
// other tags with it, or changes, after the deletion keeps it, as it keeps a deleted category it is
// filed under; one untouched since loses it with the deletion. Either way both copies end alike,
// every transaction is kept, and neither holds a link to a tag that is gone.
TEST_F(DataBaseTwoComputersMeetTest, ATagDeletedOnOneLeavesNoLinkToItOnEither) {
    enum class TThere { Untouched, Changed, TaggedAfter, NewTagged };
    const struct {
        const char* name;
        TThere there;
        bool taggedBefore; // the shared transaction carries the tag before the deletion
        bool tagStays;
    } cases[] = {
        {"carried before, untouched there", TThere::Untouched, true, false},
        {"carried before, changed there later", TThere::Changed, true, true},
        {"tagged there after the deletion", TThere::TaggedAfter, false, true},
        {"a new transaction tagged there", TThere::NewTagged, false, true},
    };
    const auto meet = [&](Way way, const auto& c, bool deleterFirst, const fs::path& place, TDataBase& here,
                          TDataBase& there) {
        Later();
        const THolidayHotel added = AddHolidayHotel(here, c.taggedBefore);
        const uint64_t holiday = added.tag, hotelId = added.hotel;
        ASSERT_NE(hotelId, 0u);
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        ASSERT_NE(there.FindEntry(holiday, kTableGeneral), nullptr);

        Later();
        here.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(here.DeleteCategory(holiday, false));
        Later();
        there.BeginUndoStep(kUndoEdit);
        double hotelAmount = 500;
        uint64_t newId = 0;
        switch (c.there) {
        case TThere::Untouched:
            break;
        case TThere::Changed:
            hotelAmount = 550;
            ASSERT_TRUE(StoreChanged<TTransaction>(there, hotelId, kTableTransactions,
                                                   [](TTransaction& t) { t.amountOut = 550; }));
            break;
        case TThere::TaggedAfter:
            ASSERT_TRUE(StoreChanged<TTransaction>(there, hotelId, kTableTransactions,
                                                   [&](TTransaction& t) { t.tags = {holiday}; }));
            break;
        case TThere::NewTagged: {
            TTransaction ferry;
            ferry.sourceAccount = there.defaultAccount;
            ferry.amountOut = 80;
            ferry.tags = {holiday};
            newId = there.AddTransaction(ferry);
            ASSERT_NE(newId, 0u);
            break;
        }
        }
        TDataBase& first = deleterFirst ? here : there;
        TDataBase& second = deleterFirst ? there : here;
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", first, second));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", first, second));
        for (TDataBase* copy : {&here, &there}) {
            SCOPED_TRACE(copy == &here ? "the deleting copy" : "the other copy");
            EXPECT_EQ(copy->FindEntry(holiday, kTableGeneral) != nullptr, c.tagStays);
            EXPECT_EQ(LinksToMissingTags(*copy), std::vector<std::string>{});
            const auto* kept =
                dynamic_cast<const TTransaction*>(copy->FindEntry(hotelId, kTableTransactions));
            ASSERT_NE(kept, nullptr);
            TTransaction loaded = *kept;
            loaded.GetStrings(*copy);
            EXPECT_EQ(loaded.amountOut, hotelAmount);
            EXPECT_EQ(loaded.description.Str(), u"Hotel");
            const bool carries = c.there == TThere::Changed || c.there == TThere::TaggedAfter;
            EXPECT_EQ(loaded.tags, carries ? std::vector<uint64_t>{holiday} : std::vector<uint64_t>{});
            if (newId != 0) {
                EXPECT_NE(copy->FindEntry(newId, kTableTransactions), nullptr);
            }
        }
        (void)here.Close(true);
        (void)there.Close(true);
    };
    ForEachWayCaseAndFlag(cases, ", the deleting one first", ", the other first", meet);
}

// One computer gives an entry another tag, a budget another filter or a category a place in its
// tree, and the other deletes the entry, before or after. The later of the two stands on both: a
// deletion after the change takes the new tag link, filter or place along, though the deleting copy
// never saw it; a change of the entry after the deletion brings it back with all of it. A place in
// the tree is no change of the category: it goes with the category whenever that was deleted.
TEST_F(DataBaseTwoComputersMeetTest, WhatOneGaveAnEntryTheOtherDeletedGoesWithIt) {
    const struct {
        const char* name;
        int32_t childKind;
        std::function<uint64_t(TDataBase&, uint64_t tag)> add; // gives the entry one child
        std::function<bool(TDataBase&, uint64_t entry, uint64_t tag)> addAnother;
        int table;
        bool changeKeepsEntry;                // the change is one of the entry itself
        std::vector<int> childrenAfterChange; // by their entry: 1 for the entry, 0 for any other
    } kinds[] = {
        {"a transaction's tag",
         kTypeTag,
         [](TDataBase& db, uint64_t tag) {
             TTransaction taxi;
             taxi.sourceAccount = db.defaultAccount;
             taxi.amountOut = 25;
             taxi.tags = {tag};
             return db.AddTransaction(taxi);
         },
         [](TDataBase& db, uint64_t entry, uint64_t tag) {
             return StoreChanged<TTransaction>(db, entry, kTableTransactions,
                                               [&](TTransaction& t) { t.tags.push_back(tag); });
         },
         kTableTransactions,
         true,
         {1, 1}},
        {"a budget's filter",
         kTypeBudgetFilter,
         [](TDataBase& db, uint64_t tag) { return AddCategoryBudget(db, u"Trips", 300, tag); },
         [](TDataBase& db, uint64_t entry, uint64_t tag) {
             return StoreChanged<TBudget>(db, entry, kTableGeneral, [&](TBudget& b) {
                 TBudgetFilter filter;
                 filter.kind = kBudgetFilterCategory;
                 filter.refId = tag;
                 b.filters.push_back(filter);
             });
         },
         kTableGeneral,
         true,
         {1, 1}},
        {"a category's place in its tree",
         kTypeSortOrder,
         [](TDataBase& db, uint64_t) { return AddCategory(db, kRootExpense, u"Garden"); },
         [](TDataBase& db, uint64_t entry, uint64_t) {
             db.SetSortOrder(entry, 3, false);
             return true;
         },
         kTableGeneral,
         false,
         {}},
    };
    const auto meet = [&](Way way, const auto& kind, bool deletedLast, const fs::path& place, TDataBase& here,
                          TDataBase& there) {
        Later();
        here.BeginUndoStep(kUndoAdd);
        const uint64_t city = AddCategory(here, kRootTags, u"City");
        const uint64_t work = AddCategory(here, kRootTags, u"Work");
        const uint64_t entry = kind.add(here, city);
        ASSERT_NE(entry, 0u);
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        const auto deleteIt = [&] {
            Later();
            here.BeginUndoStep(kUndoDelete);
            ASSERT_TRUE(here.DeleteEntry(kind.table, entry, true));
        };
        const auto change = [&] {
            Later();
            there.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(kind.addAnother(there, entry, work));
        };
        ASSERT_NO_FATAL_FAILURE(InOrder(deletedLast, change, deleteIt));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        for (TDataBase* copy : {&here, &there}) {
            SCOPED_TRACE(copy == &here ? "the deleting copy" : "the changing copy");
            EXPECT_EQ(copy->FindEntry(entry, kind.table) != nullptr, !deletedLast && kind.changeKeepsEntry);
            std::vector<TBaseEntry*> children;
            copy->ListEntries(kind.childKind, kTableChildren, children);
            std::vector<int> parents; // 1 for the entry, 0 for any other
            for (const TBaseEntry* child : children)
                parents.push_back(child->GetParentId() == entry ? 1 : 0);
            EXPECT_EQ(parents, deletedLast ? std::vector<int>{} : kind.childrenAfterChange);
        }
        (void)here.Close(true);
        (void)there.Close(true);
    };
    ForEachWayCaseAndFlag(kinds, ", deleted last", ", changed last", meet);
}

// One computer deletes a currency of its own while nothing is kept in it; the other opens an
// account, takes out a loan or plans a budget in it, before or after. The currency stays on both,
// with its name and symbol, as long as something is kept in it; unused, it goes.
TEST_F(DataBaseTwoComputersMeetTest, ACurrencyTheOtherKeepsSomethingInStays) {
    const struct {
        const char* name;
        int32_t kind; // what is kept in it; 0 nothing
    } uses[] = {{"nothing kept in it", 0},
                {"an account opened in it", kTypeAccount},
                {"an account group totalling in it", kTypeAccGroup},
                {"a loan taken out in it", kTypeLoan},
                {"a budget planned in it", kTypeBudget},
                {"a payment entered in it", kTypeTransaction},
                {"a payment planned in it", kTypeScheduledTransaction}};
    const auto keepIn = [](TDataBase& db, int32_t kind, uint64_t currency) -> uint64_t {
        std::unique_ptr<TBaseEntry> entry;
        if (kind == kTypeAccount) {
            auto coins = std::make_unique<TAccount>();
            coins->name = u"Coins";
            coins->currencyId = currency;
            coins->initialBalance = 10;
            entry = std::move(coins);
        } else if (kind == kTypeAccGroup) {
            auto group = std::make_unique<TAccGroup>();
            group->name = u"Coin purses";
            group->currencyId = currency;
            entry = std::move(group);
        } else if (kind == kTypeLoan) {
            auto loan = std::make_unique<TLoan>();
            loan->name = u"Coin loan";
            loan->currencyId = currency;
            loan->amount = 40;
            loan->date = ADate::FromYmd(2024, 1, 1);
            entry = std::move(loan);
        } else if (kind == kTypeTransaction || kind == kTypeScheduledTransaction) {
            // Paid from an account in another currency: the register shows the amount as entered.
            std::unique_ptr<TTransaction> payment;
            if (kind == kTypeTransaction)
                payment = std::make_unique<TTransaction>();
            else
                payment = std::make_unique<TScheduledTransaction>();
            payment->date = ADate::FromYmd(2024, 1, 1);
            payment->amountOut = 9;
            payment->secondCurrency = currency;
            payment->secondAmount = 3;
            entry = std::move(payment);
        } else {
            auto budget = std::make_unique<TBudget>();
            budget->name = u"Coin budget";
            budget->currencyId = currency;
            budget->amount = 5;
            entry = std::move(budget);
        }
        return db.AddEntry(entry, NewEntryId());
    };
    const auto meet = [&](Way way, const auto& use, bool deletedLast, const fs::path& place, TDataBase& here,
                          TDataBase& there) {
        Later();
        here.BeginUndoStep(kUndoAdd);
        auto gold = std::make_unique<TCurrency>();
        gold->name = u"Gold coin";
        gold->symbol = u"G";
        gold->SetCode(u"GLD");
        const uint64_t coin = here.AddEntry(gold, NewEntryId());
        ASSERT_NE(coin, 0u);
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        uint64_t user = 0;
        const auto deleteIt = [&] {
            Later();
            here.BeginUndoStep(kUndoDelete);
            ASSERT_TRUE(here.DeleteEntry(kTableGeneral, coin, true));
        };
        const auto keep = [&] {
            if (use.kind == 0) return;
            Later();
            there.BeginUndoStep(kUndoAdd);
            user = keepIn(there, use.kind, coin);
            ASSERT_NE(user, 0u);
        };
        ASSERT_NO_FATAL_FAILURE(InOrder(deletedLast, keep, deleteIt));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, place / "Stick.lgd", here, there));
        for (TDataBase* copy : {&here, &there}) {
            SCOPED_TRACE(copy == &here ? "the deleting copy" : "the other copy");
            const auto* kept = dynamic_cast<const TCurrency*>(copy->FindEntry(coin, kTableGeneral));
            if (use.kind == 0) {
                EXPECT_EQ(kept, nullptr);
                continue;
            }
            EXPECT_NE(
                copy->FindEntry(user, use.kind == kTypeTransaction ? kTableTransactions : kTableGeneral),
                nullptr);
            ASSERT_NE(kept, nullptr);
            TCurrency loaded = *kept;
            loaded.GetStrings(*copy);
            EXPECT_EQ(loaded.name, u"Gold coin");
            EXPECT_EQ(loaded.symbol, u"G");
        }
        (void)here.Close(true);
        (void)there.Close(true);
    };
    ForEachWayCaseAndFlag(uses, ", deleted last", ", deleted first", meet);
}

// What a merge lets go for the other copy's later change, a rate of the same day and the link to
// a tag the other deleted, comes back with the merge's Undo and goes again with its Redo.
TEST_F(DataBaseTwoComputersMeetTest, WhatAMergeLetsGoForTheOthersChangeComesBackWithItsUndo) {
    const RoundFolder round = NextRound();
    TDataBase here, there;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, round.place, here, there));
    std::vector<TBaseEntry*> currencies;
    ASSERT_TRUE(here.ListEntries(kTypeCurrency, kTableGeneral, currencies));
    ASSERT_GE(currencies.size(), 2u);
    const uint64_t from = currencies[0]->header.id, to = currencies[1]->header.id;
    Later();
    const THolidayHotel added = AddHolidayHotel(here, true);
    const uint64_t holiday = added.tag;
    ASSERT_NE(added.hotel, 0u);
    ASSERT_NO_FATAL_FAILURE(MeetBoth(Way::StickWithBase, round.stick, here, there));
    Later();
    here.BeginUndoStep(kUndoEdit);
    ASSERT_TRUE(here.SetExRate(from, to, 1.5));
    Later();
    there.BeginUndoStep(kUndoEdit);
    ASSERT_TRUE(there.SetExRate(from, to, 2.5));
    there.BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(there.DeleteCategory(holiday, false));
    ASSERT_EQ(there.MergeFile(round.stick, u"", false), DataBaseResult::Done);

    // The rates of the pair and the number of tag links.
    const auto state = [&] {
        std::vector<TExRate> rates;
        EXPECT_TRUE(here.GetExRates(rates, false));
        std::vector<double> values;
        for (const TExRate& rate : rates)
            values.push_back(rate.rate);
        std::vector<TBaseEntry*> links;
        here.ListEntries(kTypeTag, kTableChildren, links);
        return std::pair(values, links.size());
    };
    const auto before = state();
    EXPECT_EQ(before, std::pair(std::vector<double>{1.5}, size_t{1}));
    ASSERT_EQ(here.MergeFile(round.stick, u"", false), DataBaseResult::Done);
    const auto merged = state();
    EXPECT_EQ(merged, std::pair(std::vector<double>{2.5}, size_t{0}));
    here.Undo();
    EXPECT_EQ(state(), before);
    here.Redo();
    EXPECT_EQ(state(), merged);
}

} // namespace
} // namespace tavix::testing
