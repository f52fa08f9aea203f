/*
 * Builds the data base that the domain tests start from and replaces its scheduler with scripted
 * lists. SetUp fixes today first, then adds entries in order of dependence: users before what they
 * own, currencies before accounts, parents before the categories below them. The returned ids are
 * kept in members, through which tests name the entries. Movement, Expense and Income build
 * transactions relative to the fixed day without storing them; Add puts them in. ScriptedDB hands
 * out the occurrences a test has queued and notes each limit it was asked for, so a test can also
 * count the calls.
 */
#pragma once
// A small data base for the tests of the domain data base: two users besides the administrator,
// three accounts in two currencies, a category tree three deep, and one read-only and one hidden
// entry of another owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TavixDB.h"

namespace tavix::testing {

// The data base with the scheduling hooks fed from lists the test fills.
class ScriptedDB : public TTavixDB {
public:
    // The limit is noted even when nothing is due, which lets tests count calls. An occurrence on
    // the limit day itself is included, and the results are appended to what the caller's vector
    // already holds.
    void ProcessScheduledTransactions(ADate limit, std::vector<TTransaction>& occurrences) override {
        transactionLimits.push_back(limit);
        for (const TTransaction& occurrence : futureTransactions)
            if (occurrence.date <= limit) occurrences.push_back(occurrence);
    }
    // Works like the hook for transactions but notes its limits in a list of its own, so the two
    // kinds of walk can be counted apart.
    void ProcessScheduledEvents(ADate limit, std::vector<TEvent>& occurrences) override {
        eventLimits.push_back(limit);
        for (const TEvent& occurrence : futureEvents)
            if (occurrence.date <= limit) occurrences.push_back(occurrence);
    }

    // Both lists start empty, so nothing is due unless a test fills them. Occurrences are copied
    // out and stay queued, so the next call hands them out again.
    std::vector<TTransaction> futureTransactions;
    std::vector<TEvent> futureEvents;
    std::vector<ADate> transactionLimits;
    std::vector<ADate> eventLimits;
};

class DomainFixture : public ::testing::Test {
protected:
    static constexpr int32_t kToday = 19889; // 2024-06-15

    void SetUp() override {
        SetFixedToday(ADate{kToday});
        db.BeginUndoStep(kUndoAdd);

        ann = AddUser(u"Ann");
        bob = AddUser(u"Bob");
        eur = AddCurrency(u"Euro", 1);
        usd = AddCurrency(u"US Dollar", 1);
        EXPECT_TRUE(db.SetExRate(usd, eur, 0.5)); // one dollar is worth half a euro

        // Bob's group is read-only for everybody else; the card account sits in it.
        auto group = std::make_unique<TAccGroup>();
        group->name = u"Bob's cards";
        group->SetAccess(1, 0, bob);
        bobsGroup = db.AddEntry(group, NewEntryId());
        cash = AddAccount(u"Cash", eur, 100);
        bank = AddAccount(u"Bank", eur, 1000);
        card = AddAccount(u"Card", usd, 40, bobsGroup);

        food = AddCategory(kRootExpense, u"Food");
        groceries = AddCategory(food, u"Groceries");
        fruit = AddCategory(groceries, u"Fruit");
        salary = AddCategory(kRootIncome, u"Salary");
        gifts = AddCategory(kRootTransactions, u"Gifts");
        // Bob's hidden category, with a category of Ann's below it.
        secret = AddCategory(kRootExpense, u"Secret", bob, /*hidden=*/1);
        // The category is not hidden itself and belongs to Ann, yet its parent is hidden from her.
        // It serves to show that hiding reaches down the tree.
        secretChild = AddCategory(secret, u"Secret child", ann);
        shop = AddCategory(kRootPayees, u"Shop");
        market = AddCategory(kRootPayees, u"Market");
        me = AddCategory(kRootFamilyMembers, u"Me");
        house = AddCategory(kRootProjects, u"House");
        holiday = AddCategory(kRootTags, u"Holiday");
        beach = AddCategory(holiday, u"Beach");
        work = AddCategory(kRootTags, u"Work");
    }

    void TearDown() override { ReleaseFixedToday(); }

    static ADate Day(int offset) { return ADate{kToday + offset}; }

    // The sort orders cached for the user before have to go when the user changes. The rate and
    // balance caches are not touched here.
    void LogIn(uint64_t user) {
        db.currentUser = user;
        db.ClearSortOrderCache();
    }

    uint64_t AddUser(const char16_t* name) {
        auto user = std::make_unique<TUser>();
        user->name = name;
        return db.AddEntry(user, NewEntryId());
    }

    uint64_t AddCurrency(const char16_t* name, uint8_t shown) {
        auto currency = std::make_unique<TCurrency>();
        currency->name = name;
        currency->shown = shown;
        return db.AddEntry(currency, NewEntryId());
    }

    // Group 0 stands for no group.
    uint64_t AddAccount(const char16_t* name, uint64_t currency, double initial, uint64_t group = 0) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = currency;
        account->initialBalance = initial;
        account->groupId = group;
        return db.AddEntry(account, NewEntryId());
    }

    // The arguments run owner, hidden, read-only, whereas SetAccess takes read-only, hidden,
    // owner. The defaults give an entry that is open to everybody.
    uint64_t AddCategory(uint64_t parent, const char16_t* name, uint64_t owner = 0, uint8_t hidden = 0,
                         uint8_t readOnly = 0) {
        auto category = std::make_unique<TCategory>();
        category->parentId = parent;
        category->name = name;
        category->SetAccess(readOnly, hidden, owner);
        return db.AddEntry(category, NewEntryId());
    }

    // A transaction dated `offset` days from today; amounts go out of `source` and into `target`.
    static TTransaction Movement(int offset, uint64_t source, uint64_t target, double amount,
                                 uint8_t status = kTransactionCleared) {
        TTransaction transaction;
        transaction.date = Day(offset);
        transaction.sourceAccount = source;
        transaction.targetAccount = target;
        // An amount goes only to a side that has an account. An expense of 5 gets amountOut 5 and
        // amountIn 0, a transfer gets 5 on both sides, and with neither account both stay 0.
        transaction.amountOut = source ? amount : 0;
        transaction.amountIn = target ? amount : 0;
        transaction.status = status;
        return transaction;
    }
    static TTransaction Expense(int offset, uint64_t account, double amount,
                                uint8_t status = kTransactionCleared) {
        return Movement(offset, account, 0, amount, status);
    }
    static TTransaction Income(int offset, uint64_t account, double amount,
                               uint8_t status = kTransactionCleared) {
        return Movement(offset, 0, account, amount, status);
    }

    uint64_t Add(const TTransaction& transaction) { return db.AddTransaction(transaction); }

    // The id has to be that of a stored transaction, as the result is dereferenced and cast
    // without a check. The reference points into the data base and is not a copy.
    const TTransaction& Stored(uint64_t id) const {
        return static_cast<const TTransaction&>(*db.FindEntry(id, kTableTransactions));
    }
    // Categories are kept in the general table, not in that of the transactions; the id has to
    // name a category.
    const TCategory& StoredCategory(uint64_t id) const {
        return static_cast<const TCategory&>(*db.FindEntry(id, kTableGeneral));
    }

    ScriptedDB db;
    uint64_t ann = 0, bob = 0;
    uint64_t eur = 0, usd = 0;
    uint64_t bobsGroup = 0, cash = 0, bank = 0, card = 0;
    uint64_t food = 0, groceries = 0, fruit = 0, salary = 0, gifts = 0, secret = 0, secretChild = 0;
    uint64_t shop = 0, market = 0, me = 0, house = 0, holiday = 0, beach = 0, work = 0;
};

} // namespace tavix::testing
