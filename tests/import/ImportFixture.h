/*
 * Builds a fresh in-memory set of entries before each test and offers helpers to add more and read
 * them back. SetUp works in order of dependence: the user and the currencies come first, because
 * their ids go into the hidden category and the accounts added after them. The ids are kept in
 * members that tests pass on to the code they try. TearDown releases the fixed day, which is set
 * outside the fixture and would otherwise outlast the test.
 */
#pragma once
// A small data base for the import's conversion and path tests: accounts A and B in euros and C
// in dollars (one euro buys 1.1 dollars), a category Food, a hidden category of another user, and
// a payee Shop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "EntryIds.h"
#include "TavixDB.h"

namespace importtest {

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tavix::SetFixedToday(tavix::ADate{20522}); // 2026-03-10
        db.BeginUndoStep(tavix::kUndoAdd);
        other = AddUser(u"Other");
        eur = AddCurrency(u"Euro");
        usd = AddCurrency(u"US Dollar");
        // With this rate 100 in account A corresponds to 110 in account C. A failure here is
        // recorded, but the setup carries on.
        EXPECT_TRUE(db.SetExRate(eur, usd, 1.1));
        a = AddAccount(u"A", eur);
        b = AddAccount(u"B", eur);
        c = AddAccount(u"C", usd);
        food = AddCategory(tavix::kRootExpense, u"food");
        hidden = AddCategory(tavix::kRootExpense, u"Hidden", other, 1);
        shop = AddCategory(tavix::kRootPayees, u"Shop");
    }
    void TearDown() override { tavix::ReleaseFixedToday(); }

    uint64_t AddUser(const char16_t* name) {
        auto user = std::make_unique<tavix::TUser>();
        user->name = name;
        return db.AddEntry(user, tavix::NewEntryId());
    }
    uint64_t AddCurrency(const char16_t* name) { return AddCurrencyTo(db, name); }
    // Takes the data base as a parameter so that a currency can also be put into one other than
    // the fixture's own; the id returned belongs to that data base.
    static uint64_t AddCurrencyTo(tavix::TTavixDB& to, const char16_t* name) {
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = name;
        currency->shown = 1;
        return to.AddEntry(currency, tavix::NewEntryId());
    }
    uint64_t AddAccount(const char16_t* name, uint64_t currency) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = name;
        account->currencyId = currency;
        return db.AddEntry(account, tavix::NewEntryId());
    }
    // By default the category has owner 0 and is not hidden.
    uint64_t AddCategory(uint64_t parent, const char16_t* name, uint64_t owner = 0, uint8_t hiddenFlag = 0) {
        auto category = std::make_unique<tavix::TCategory>();
        category->parentId = parent;
        category->name = name;
        category->SetAccess(0, hiddenFlag, owner);
        return db.AddEntry(category, tavix::NewEntryId());
    }
    // A transaction on `day` out of `source` and into `target` (0: none), not yet stored.
    static tavix::TTransaction MakeTransaction(int day, uint64_t source, uint64_t target, double out,
                                               double in, uint64_t category, uint64_t payee,
                                               std::u16string description, uint8_t status) {
        // Both amounts are taken as given and nothing is converted: a transfer of 100 from A to C
        // needs `out` 100 and `in` 110 to agree with the rate.
        tavix::TTransaction t;
        t.date = tavix::ADate{day};
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = out;
        t.amountIn = in;
        t.category = category;
        t.payee = payee;
        t.description = std::move(description);
        t.status = status;
        return t;
    }
    const tavix::TCategory* Category(uint64_t id) const {
        // The cast gives null when the id belongs to an entry that is not a category.
        return dynamic_cast<const tavix::TCategory*>(db.FindEntry(id, tavix::kTableGeneral));
    }
    // Stored entries keep their texts in the store's text table.
    std::u16string Name(uint64_t id) {
        const tavix::TCategory* stored = Category(id);
        if (!stored) return u"<none>";
        // The texts are loaded into a copy, so the stored entry stays as it is.
        tavix::TCategory copy = *stored;
        copy.GetStrings(db);
        return copy.name;
    }
    std::size_t CategoryCount() {
        // Lists under the data base's current user, so compare only counts taken under the same
        // one.
        std::vector<tavix::TBaseEntry*> entries;
        db.ListEntries(tavix::kTypeCategory, tavix::kTableGeneral, entries);
        return entries.size();
    }
    std::vector<tavix::TAccount> Accounts() {
        std::vector<tavix::TAccount> accounts;
        db.GetAccounts(accounts, true);
        return accounts;
    }

    tavix::TTavixDB db;
    uint64_t other = 0, eur = 0, usd = 0, a = 0, b = 0, c = 0, food = 0, hidden = 0, shop = 0;
};

} // namespace importtest
