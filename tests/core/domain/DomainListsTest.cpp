// Typed lists and lookups, the currency pickers' order, and the header text slots.
#include "DomainFixture.h"
#include "PlainUserBase.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tavix::testing {
namespace {

// Checks what the store hands to lists, pickers and forms: entries of one kind, single fields by
// id, the first day with a transaction, currencies in picker order and the named text slots. The
// list and slot tests start from a fixture that already holds accounts, categories and users,
// while the currency tests start from a bare store. Visibility is checked by logging in as one
// user, asking, then logging in as another and asking the same store again.
class DomainListsTest : public DomainFixture {};

TEST_F(DomainListsTest, ListsCopiesOfOneKindWithTextsOnlyWhenAsked) {
    std::vector<TAccount> accounts(5); // old contents are replaced
    db.GetAccounts(accounts, false);
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].header.id, cash);
    // The flag was false, so the name stays empty although the account has one; the second call
    // fills it in.
    EXPECT_TRUE(accounts[0].name.empty());

    db.GetAccounts(accounts, true);
    EXPECT_EQ(accounts[0].name, u"Cash");
    EXPECT_EQ(accounts[2].name, u"Card");

    TTransaction with = Expense(0, cash, 5);
    with.description = u"Bread";
    Add(with);
    std::vector<TTransaction> transactions;
    db.GetTransactions(transactions, true);
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0].description, u"Bread");
}

TEST_F(DomainListsTest, ListsLeaveOutWhatIsHiddenFromTheUserButLookupsDoNot) {
    auto hidden = std::make_unique<TAccount>();
    hidden->currencyId = usd;
    hidden->icon = 7;
    // The mark closes the account to ann but not to bob, so four accounts are stored and ann's
    // list holds three.
    hidden->SetAccess(0, 1, bob);
    const uint64_t bobsAccount = db.AddEntry(hidden, NewEntryId());

    LogIn(ann);
    std::vector<TAccount> accounts;
    db.GetAccounts(accounts, false);
    EXPECT_EQ(accounts.size(), 3u);
    TIdSet ids;
    db.GetAccountIds(ids);
    EXPECT_EQ(ids, (TIdSet{cash, bank, card}));
    // Still logged in as ann: a lookup by id answers for an account her lists leave out.
    EXPECT_EQ(db.GetAccountCurrency(bobsAccount), usd);
    EXPECT_EQ(db.GetAccountIcon(bobsAccount), 7);

    LogIn(bob);
    db.GetAccountIds(ids);
    EXPECT_EQ(ids.count(bobsAccount), 1u);
}

TEST_F(DomainListsTest, FieldLookupsAnswerZeroForMissingIdsAndOtherKinds) {
    EXPECT_EQ(db.GetAccountCurrency(card), usd);
    // No id, an id that names nothing, and the id of a category, which exists but is not an
    // account.
    for (uint64_t id : {uint64_t{0}, uint64_t{12345}, food}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(db.GetAccountCurrency(id), 0u);
        EXPECT_EQ(db.GetAccountIcon(id), 0);
    }
    EXPECT_EQ(db.GetCategoryIcon(cash), 0);
    EXPECT_EQ(db.GetCategoryIcon(0), 0);
}

TEST_F(DomainListsTest, FirstTransactionDateIsTheEarlierOfTodayAndTheFirstVisibleOne) {
    // With no transaction stored the answer is today, Day(0). The one added next, on Day(5), lies
    // later and does not change it.
    EXPECT_EQ(db.GetFirstTransactionDate(), Day(0));
    Add(Expense(5, cash, 1));
    EXPECT_EQ(db.GetFirstTransactionDate(), Day(0));
    Add(Expense(-365, bank, 1));
    Add(Expense(-30, cash, 1));
    EXPECT_EQ(db.GetFirstTransactionDate(), Day(-365));
}

// The plain user's first day is that of the first transaction the queries show him: one hidden
// from him by its account, the account's group or a reference does not move it, one he may only
// read does, and so does a transfer that leaves a hidden account for one he sees.
TEST_F(DomainListsTest, FirstTransactionDateOfAPlainUserLeavesOutWhatTheQueriesLeaveOut) {
    const TPlainUserBase base = AddPlainUserBase(db, eur, Day(-1));
    const uint64_t transfer = Add(Movement(-1, base.hiddenAccount, base.openAccount, 1));
    std::vector<std::pair<std::string, uint64_t>> early{{"transfer out of a hidden account", transfer}};
    for (const TClosedCase& closed : base.closed)
        early.emplace_back(closed.name, closed.transaction);
    const std::vector<uint64_t> hiddenIds = base.HiddenTransactions();
    for (const auto& [name, id] : early) {
        SCOPED_TRACE(name);
        // The date is written straight into the stored entry, so no edit step is involved and the
        // answer must come from the entry as it now stands.
        auto& transaction = static_cast<TTransaction&>(*db.FindEntry(id, kTableTransactions));
        transaction.date = Day(-200);
        const bool hidden = std::ranges::find(hiddenIds, id) != hiddenIds.end();
        ASSERT_TRUE(LogInPlainUser(db, base));
        // Only this transaction lies on Day(-200). If it is hidden from the plain user, his first
        // day falls back to Day(-1), where the others are.
        EXPECT_EQ(db.GetFirstTransactionDate(), hidden ? Day(-1) : Day(-200));
        LogIn(0);
        // User 0 is shown every transaction, so the early one counts for him whether or not it is
        // hidden from the plain user.
        EXPECT_EQ(db.GetFirstTransactionDate(), Day(-200));
        // Put back before the next round, or this transaction would still be the earliest there
        // and hide the effect of the next one.
        transaction.date = Day(-1);
    }
}

// Has a store of its own with no currencies in it, so a test sees just those it adds and can also
// check the empty case.
class DomainCurrencyOrderTest : public ::testing::Test {
protected:
    void Add(const char16_t* name, uint8_t shown) {
        auto currency = std::make_unique<TCurrency>();
        currency->name = name;
        currency->shown = shown;
        EXPECT_NE(db.AddEntry(currency, NewEntryId()), 0u);
    }
    std::vector<std::u16string> Names(bool all) {
        std::vector<TCurrency> sorted;
        db.GetCurrenciesSorted(sorted, all);
        std::vector<std::u16string> names;
        for (const TCurrency& currency : sorted)
            names.push_back(currency.name);
        return names;
    }
    TTavixDB db;
};

TEST_F(DomainCurrencyOrderTest, ShownFirstThenByCodeUnits) {
    Add(u"Euro", 1);
    Add(u"Dollar", 0);
    Add(u"Dinar", 1);
    Add(u"rupee", 1);
    Add(u"Rand", 1);
    Add(u"Ran", 1);
    using Names_ = std::vector<std::u16string>;
    // Dollar would come between Dinar and Euro by name, but it is not shown and goes last. Ran is
    // a prefix of Rand and precedes it; rupee follows both because a small r has a higher code
    // unit than a capital R.
    EXPECT_EQ(Names(true), (Names_{u"Dinar", u"Euro", u"Ran", u"Rand", u"rupee", u"Dollar"}));
    EXPECT_EQ(Names(false), (Names_{u"Dinar", u"Euro", u"Ran", u"Rand", u"rupee"}));
}

TEST_F(DomainCurrencyOrderTest, NoCurrencyGivesTheNonePlaceholder) {
    std::vector<TCurrency> sorted;
    db.GetCurrenciesSorted(sorted, false);
    ASSERT_EQ(sorted.size(), 1u);
    EXPECT_EQ(sorted[0].header.id, 0u);
    EXPECT_EQ(sorted[0].name, u"<none>");

    Add(u"Hidden", 0); // shown currencies only, and there is none
    // The placeholder depends on what the list would hold, not on what is stored: one currency
    // exists here, but none is shown.
    EXPECT_EQ(Names(false), std::vector<std::u16string>{u"<none>"});
}

class DomainHeaderTextsTest : public DomainFixture {};

TEST_F(DomainHeaderTextsTest, CustomFieldNamesLiveInTheSlotsAndLeaveNothingToUndo) {
    EXPECT_EQ(db.GetText(0), u"");
    EXPECT_EQ(db.GetText(987654321), u"");
    EXPECT_EQ(db.GetCustomFieldName(3), u"");

    // Gives Undo a step to take back; the names set below must not become part of it.
    const uint64_t expense = Add(Expense(0, cash, 5));
    db.textSlots[1].stamp = NewStamp() + 1000000; // ahead of the clock
    const uint64_t ahead = db.textSlots[1].stamp;
    db.SetCustomFieldName(1, u"Checked");
    EXPECT_EQ(db.GetCustomFieldName(1), u"Checked");
    EXPECT_EQ(db.GetText(db.textSlots[1].textId), u"Checked");
    // The new stamp must be higher than the old one even when the clock is behind it, so it is the
    // old stamp plus one. Slot 0 below takes the other path, where the clock's stamp is high
    // enough.
    EXPECT_EQ(db.textSlots[1].stamp, ahead + 1);

    const uint64_t before = NewStamp();
    db.SetCustomFieldName(0, u"Receipt");
    EXPECT_GE(db.textSlots[0].stamp, before);

    // Undo takes back the step opened before, not the names.
    db.Undo();
    EXPECT_EQ(db.FindEntry(expense, kTableTransactions), nullptr);
    EXPECT_EQ(db.GetCustomFieldName(1), u"Checked");
    EXPECT_EQ(db.GetCustomFieldName(0), u"Receipt");
}

// Every user reads the same names, so another user may not change them for all; nor the hint
// the administrator's password prompt shows.
TEST_F(DomainHeaderTextsTest, OnlyTheAdministratorNamesTheFieldsAndTheHint) {
    db.SetCustomFieldName(0, u"Receipt");
    db.SetCustomFieldName(4, u"The cat");
    const auto slots = db.textSlots;
    db.currentUser = 42;
    // Slots 0 and 4 already have a name and 1 and 2 have none, so both overwriting and first
    // naming are refused.
    for (int slot : {0, 1, 2, 4}) {
        SCOPED_TRACE(slot);
        db.SetCustomFieldName(slot, u"Mine");
        EXPECT_EQ(db.textSlots[slot].textId, slots[slot].textId);
        EXPECT_EQ(db.textSlots[slot].stamp, slots[slot].stamp) << "a merge would prefer a newer stamp";
    }
    // Read while user 42 is still logged in: the names stay readable to him though he may not set
    // them.
    EXPECT_EQ(db.GetCustomFieldName(0), u"Receipt");
    EXPECT_EQ(db.GetCustomFieldName(4), u"The cat");
    db.currentUser = 0;
    db.SetCustomFieldName(0, u"Voucher");
    EXPECT_EQ(db.GetCustomFieldName(0), u"Voucher");
}

// Valid slots run from 0 to 4. The two tried here lie just past each end, and reading them gives
// an empty name.
TEST_F(DomainHeaderTextsTest, SlotsOutsideTheFiveAreIgnored) {
    db.SetCustomFieldName(5, u"x");
    db.SetCustomFieldName(-1, u"x");
    EXPECT_EQ(db.GetCustomFieldName(5), u"");
    EXPECT_EQ(db.GetCustomFieldName(-1), u"");
}

} // namespace
} // namespace tavix::testing
