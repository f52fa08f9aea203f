// Reconciling an account: the balance a statement should show, and marking what it shows.
#include "DomainFixture.h"
#include "PlainUserBase.h"
#include "Reconciliation.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

// Checks reconciling an account against a statement: the balance to compare, how many entries are
// due, the marking itself, the user's rights and the tolerated difference. The marking tests build
// entries through the fixture, call DropUndoStep, run ReconcileAccount for an account and a last
// day, and then read the stored statuses back. Marking turns cleared entries into reconciled ones,
// which brings CountToReconcile down but leaves ClearedBalance alone, because both statuses count
// in it. Tests about rights log the other user in only after the entries are in place.
class DomainReconciliationTest : public DomainFixture {
protected:
    // Reads the stored entry at each call, so an id kept from Add can be checked again after
    // ReconcileAccount or Undo has changed its status.
    uint8_t StatusOf(uint64_t id) const { return Stored(id).status; }
};

TEST_F(DomainReconciliationTest, ClearedBalanceCountsWhatTheBankHasSeenUpToTheDay) {
    Add(Expense(-5, cash, 10));                          // cleared
    Add(Income(-4, cash, 25, kTransactionReconciled));   // reconciled earlier
    Add(Movement(-3, bank, cash, 40));                   // transfer in
    Add(Movement(-2, cash, bank, 7));                    // transfer out
    Add(Expense(-1, cash, 1000, kTransactionUncleared)); // the bank has not seen it
    Add(Expense(+1, cash, 500));                         // after the statement's day
    Add(Expense(-1, bank, 300));                         // another account
    db.DropUndoStep();

    struct Case {
        const char* name;
        int day;
        double balance;
    };
    // Each row takes in the entries dated up to and including its day, starting from the initial
    // 100: 100 - 10 = 90, 90 + 25 = 115, 115 + 40 - 7 = 148. On day -1 the uncleared 1000 and the
    // 300 from bank add nothing, and day 1 gives 148 - 500 = -352.
    const Case cases[] = {
        {"before everything: the initial balance", -10, 100},
        {"the first expense", -5, 90},
        {"with the reconciled income", -4, 115},
        {"both sides of transfers", -2, 148},
        {"uncleared entries are left out", -1, 148},
        {"a later statement takes the later entry", 1, -352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ClearedBalance(db, cash, Day(c.day)), c.balance);
    }
    EXPECT_DOUBLE_EQ(ClearedBalance(db, 987654, Day(0)), 0) << "no such account";
}

TEST_F(DomainReconciliationTest, ReconcilingMarksTheClearedEntriesUpToTheDayAsOneUndoStep) {
    const uint64_t early = Add(Expense(-5, cash, 10));
    const uint64_t transfer = Add(Movement(-3, bank, cash, 40));
    const uint64_t uncleared = Add(Expense(-2, cash, 3, kTransactionUncleared));
    const uint64_t later = Add(Expense(+2, cash, 4));
    const uint64_t other = Add(Expense(-2, bank, 5));
    TTransaction described = Expense(-1, cash, 6);
    described.description = u"Kept text";
    described.tags = {work};
    const uint64_t withTexts = Add(described);
    db.DropUndoStep();
    // Taken before reconciling, so that the last check can tell whether a single Undo leads back
    // to exactly this point.
    const int32_t undoBefore = db.GetUndoKind();

    // early, transfer and withTexts qualify. Each of the others fails on one condition alone:
    // uncleared by its status, later by its date, other by its account.
    EXPECT_EQ(CountToReconcile(db, cash, Day(0)), 3);
    EXPECT_EQ(ReconcileAccount(db, cash, Day(0)).marked, 3);
    for (const uint64_t id : {early, transfer, withTexts})
        EXPECT_EQ(StatusOf(id), kTransactionReconciled) << id;
    EXPECT_EQ(StatusOf(uncleared), kTransactionUncleared);
    EXPECT_EQ(StatusOf(later), kTransactionCleared);
    EXPECT_EQ(StatusOf(other), kTransactionCleared);
    // Marking stores the entry again with a new status, and its description and tags must come
    // through that. GetStrings has to run on the copy before the texts are compared.
    TTransaction kept = Stored(withTexts);
    kept.GetStrings(db);
    EXPECT_EQ(kept.description, u"Kept text");
    EXPECT_EQ(kept.tags, std::vector<uint64_t>{work});
    EXPECT_EQ(db.GetUndoKind(), kUndoReconciliation);
    EXPECT_EQ(CountToReconcile(db, cash, Day(0)), 0);
    EXPECT_EQ(ReconcileAccount(db, cash, Day(0)).marked, 0) << "nothing left to mark";
    EXPECT_EQ(db.GetUndoKind(), kUndoReconciliation) << "and no empty step for it";

    // One Undo must clear all three marks. A step per entry would leave two of them reconciled,
    // and an empty step from the second call would be the one taken back here, leaving all three
    // reconciled.
    db.Undo();
    for (const uint64_t id : {early, transfer, withTexts})
        EXPECT_EQ(StatusOf(id), kTransactionCleared) << id;
    EXPECT_EQ(db.GetUndoKind(), undoBefore);
}

TEST_F(DomainReconciliationTest, ASplitPartTakesItsWholeSplitAlong) {
    TSplit split;
    split.date = Day(-1);
    split.status = kTransactionCleared;
    TTransaction inCash = Expense(-1, cash, 5);
    TTransaction inBank = Expense(-1, bank, 7);
    split.parts = {inCash, inBank};
    ASSERT_TRUE(db.AddSplit(split));
    db.DropUndoStep();

    // marked counts only parts in the account being reconciled. The bank part is marked along with
    // its split but not counted, hence 1 here although two parts change below.
    EXPECT_EQ(ReconcileAccount(db, cash, Day(0)).marked, 1) << "one of the account's own";
    std::vector<TTransaction> all;
    db.GetTransactions(all, false);
    int parts = 0;
    for (const TTransaction& t : all)
        if (t.splitId != 0) {
            ++parts;
            EXPECT_EQ(t.status, kTransactionReconciled);
            // The split entry has a status of its own, apart from its parts. With every part
            // reconciled it must follow them.
            EXPECT_EQ(static_cast<const TSplit&>(*db.FindEntry(t.splitId, kTableGeneral)).status,
                      kTransactionReconciled);
        }
    EXPECT_EQ(parts, 2);
}

// A part the user marked uncleared in the editor has not been on a statement: reconciling its
// split's other part leaves it uncleared, so the cleared balance just agreed with the statement
// stays as it was shown.
TEST_F(DomainReconciliationTest, AnUnclearedPartOfTheSplitStaysUncleared) {
    TSplit split;
    split.date = Day(-1);
    split.status = kTransactionCleared;
    split.parts = {Expense(-1, cash, 5), Expense(-1, cash, 7), Expense(-1, bank, 11)};
    ASSERT_TRUE(db.AddSplit(split));
    std::vector<TTransaction> all;
    db.GetTransactions(all, false);
    uint64_t cleared = 0;
    std::vector<uint64_t> uncleared;
    // The loop runs over copies, so storing changed parts inside it does not disturb the
    // iteration. The parts get their ids when the split is added, so they are recognised here by
    // amount: 5 is the part that stays cleared, 7 and 11 become uncleared.
    for (const TTransaction& t : all) {
        if (t.splitId == 0) continue;
        if (t.amountOut == 5) {
            cleared = t.header.id;
            continue;
        }
        uncleared.push_back(t.header.id);
        ASSERT_TRUE(StoreChanged<TTransaction>(db, t.header.id, kTableTransactions, [](TTransaction& part) {
            part.status = kTransactionUncleared;
        }));
    }
    ASSERT_EQ(uncleared.size(), 2u);
    db.DropUndoStep();
    // From the initial 100 only the cleared 5 is taken, so this is 95. If reconciling also marked
    // the uncleared 7 in the same account, the balance would fall to 88 and no longer match the
    // statement.
    const double statement = ClearedBalance(db, cash, Day(0));
    // The bank part of 11 is uncleared too, so the other account's balance must not move either.
    const double bankBefore = ClearedBalance(db, bank, Day(0));
    ASSERT_EQ(CountToReconcile(db, cash, Day(0)), 1);

    EXPECT_EQ(ReconcileAccount(db, cash, Day(0)).marked, 1);
    EXPECT_EQ(StatusOf(cleared), kTransactionReconciled);
    for (const uint64_t id : uncleared)
        EXPECT_EQ(StatusOf(id), kTransactionUncleared) << id;
    EXPECT_DOUBLE_EQ(ClearedBalance(db, cash, Day(0)), statement);
    EXPECT_DOUBLE_EQ(ClearedBalance(db, bank, Day(0)), bankBefore);
    EXPECT_EQ(static_cast<const TSplit&>(*db.FindEntry(Stored(cleared).splitId, kTableGeneral)).status,
              kTransactionCleared)
        << "not every part is reconciled";
}

TEST_F(DomainReconciliationTest, ASplitWithAPartHiddenFromTheUserStaysWhole) {
    TSplit split;
    split.date = Day(-1);
    split.status = kTransactionCleared;
    TTransaction seen = Expense(-1, cash, 5);
    TTransaction unseen = Expense(-1, bank, 7);
    // Ann may change the cash part taken by itself, but the split can only be marked as a whole,
    // and one of its parts is out of her sight.
    unseen.category = secretChild; // hidden from Ann through its parent
    split.parts = {seen, unseen};
    ASSERT_TRUE(db.AddSplit(split));
    db.DropUndoStep();

    LogIn(ann);
    const TReconcileResult result = ReconcileAccount(db, cash, Day(0));
    EXPECT_EQ(result.marked, 0);
    // Only the cash part is reported as left alone. The bank part belongs to another account and
    // does not add to the number.
    EXPECT_EQ(result.leftAlone, 1);
    // Back to user 0 for the check, so that Ann's restrictions do not limit which parts the
    // listing returns.
    LogIn(0);
    std::vector<TTransaction> all;
    db.GetTransactions(all, false);
    for (const TTransaction& t : all) {
        if (t.splitId != 0) {
            EXPECT_EQ(t.status, kTransactionCleared) << t.amountOut;
        }
    }
}

TEST_F(DomainReconciliationTest, EntriesTheUserMayNotChangeStay) {
    const uint64_t bobs = [&] {
        TTransaction t = Expense(-1, cash, 5);
        // Access is set before the entry is added. Ann still sees the entry, as leftAlone counts
        // it below, but she may not change it.
        t.SetAccess(1, 0, bob);
        return Add(t);
    }();
    const uint64_t mine = Add(Expense(-1, cash, 6));
    db.DropUndoStep();
    LogIn(ann);
    const TReconcileResult result = ReconcileAccount(db, cash, Day(0));
    EXPECT_EQ(result.marked, 1);
    EXPECT_EQ(result.leftAlone, 1);
    EXPECT_EQ(StatusOf(bobs), kTransactionCleared);
    EXPECT_EQ(StatusOf(mine), kTransactionReconciled);
}

TEST_F(DomainReconciliationTest, TheStatementDayIsTheLastDayMarked) {
    struct Case {
        const char* name;
        int day; // from the statement's day
        uint8_t status;
    };
    const Case cases[] = {
        {"dated on the statement's day", 0, kTransactionReconciled},
        {"dated the next day", 1, kTransactionCleared},
    };
    // Filled in the order of cases, so ids[i] belongs to cases[i]. Both entries exist before the
    // single ReconcileAccount call, which has to tell them apart by date.
    std::vector<uint64_t> ids;
    for (const Case& c : cases)
        ids.push_back(Add(Expense(-3 + c.day, cash, 10)));
    db.DropUndoStep();
    // The entry dated on the day itself counts: 100 - 10 = 90. Including the next day's entry as
    // well would give 80.
    EXPECT_DOUBLE_EQ(ClearedBalance(db, cash, Day(-3)), 90);
    EXPECT_EQ(CountToReconcile(db, cash, Day(-3)), 1);
    EXPECT_EQ(ReconcileAccount(db, cash, Day(-3)).marked, 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(StatusOf(ids[i]), cases[i].status);
    }
}

TEST_F(DomainReconciliationTest, TheStatementAgreesWithinHalfTheCurrencysLastDecimal) {
    // Gives each account a currency of its own, so the number of decimals is the only thing that
    // differs between them. The accounts share a name and are told apart by id.
    const auto accountIn = [&](uint8_t decimals) {
        auto currency = std::make_unique<TCurrency>();
        currency->decimals = decimals;
        return AddAccount(u"Account", db.AddEntry(currency, NewEntryId()), 0);
    };
    const uint64_t cents = accountIn(2), whole = accountIn(0), mills = accountIn(3);
    struct Case {
        const char* name;
        uint64_t account;
        double difference;
        bool agrees;
    };
    // The limit is half of the last decimal: 0.005 for cents, 0.5 for whole units, 0.0005 for
    // mills. So 0.0049 agrees and 0.01 does not, while 0.001 already fails with three decimals.
    // The sign plays no part, and an unknown account is judged with two decimals.
    const Case cases[] = {
        {"rounding of cents", cents, 0.0049, true},  {"one cent", cents, 0.01, false},
        {"one cent short", cents, -0.01, false},     {"below a whole unit's half", whole, 0.4, true},
        {"a whole unit", whole, 1, false},           {"one mill", mills, 0.001, false},
        {"rounding of mills", mills, -0.0004, true}, {"no such account: as cents", 987654, 0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatementAgrees(db, c.account, c.difference), c.agrees);
    }
}

// A plain user reconciles what his register shows: hidden entries count nowhere, read-only ones
// count but stay cleared, and accounts closed to him are not his to reconcile.
TEST_F(DomainReconciliationTest, APlainUserReconcilesWhatHeSeesAndMarksWhatHeMayChange) {
    const TPlainUserBase base = AddPlainUserBase(db, eur, Day(-1));
    db.DropUndoStep();
    double adminBalance = base.openAmount + base.hisAmount;
    double seenBalance = adminBalance;
    // Starts with the two entries the user may change, openAmount and hisAmount. The loop adds the
    // read-only ones he can see.
    int seenCount = 2;
    int readOnlyCount = 0;
    for (const TClosedCase& closed : base.closed) {
        if (closed.account != base.openAccount) continue;
        adminBalance += closed.amount;
        // Hidden entries go into the administrator's balance only. They must be skipped after that
        // sum and before the user's own totals.
        if (closed.hidden) continue;
        seenBalance += closed.amount;
        ++seenCount;
        ++readOnlyCount;
    }
    // Checked before the log-in, because the same call returns a different balance once the plain
    // user is logged in.
    EXPECT_DOUBLE_EQ(ClearedBalance(db, base.openAccount, Day(0)), adminBalance);

    ASSERT_TRUE(LogInPlainUser(db, base));
    EXPECT_DOUBLE_EQ(ClearedBalance(db, base.openAccount, Day(0)), seenBalance);
    EXPECT_EQ(CountToReconcile(db, base.openAccount, Day(0)), seenCount);
    // ReconcileAccount refuses these accounts by itself and marks nothing, even when the caller
    // has not asked MayReconcileAccount first.
    for (const uint64_t account :
         {base.readOnlyAccount, base.hiddenAccount, base.inReadOnlyGroup, base.inHiddenGroup}) {
        EXPECT_FALSE(MayReconcileAccount(db, account)) << account;
        EXPECT_EQ(ReconcileAccount(db, account, Day(0)).marked, 0) << account;
    }
    EXPECT_TRUE(MayReconcileAccount(db, base.hisAccount));

    const TReconcileResult result = ReconcileAccount(db, base.openAccount, Day(0));
    EXPECT_EQ(result.marked, 2);
    // Hidden entries are not reported as left alone, so the result does not tell the user that
    // they exist.
    EXPECT_EQ(result.leftAlone, readOnlyCount);
    for (const uint64_t id : base.ChangeableTransactions())
        EXPECT_EQ(StatusOf(id), kTransactionReconciled);
    for (const TClosedCase& closed : base.closed) {
        SCOPED_TRACE(std::string(closed.name) + (closed.hidden ? ", hidden" : ", read-only"));
        EXPECT_EQ(StatusOf(closed.transaction), kTransactionCleared);
    }
}

} // namespace
} // namespace tavix::testing
