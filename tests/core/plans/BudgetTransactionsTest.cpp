// The budget figures' transactions index answers exactly as the transactions query does: the same
// rows in the same order, with the same net amounts, running balances and tags to the last bit.
#include "BudgetTransactions.h"
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

class BudgetTransactionsTest : public DomainFixture {
protected:
    void SetUp() override {
        DomainFixture::SetUp();
        const double amounts[] = {0.1, 0.7, 1.0 / 3, 12.35, 99.99, 0.2, 7.77};
        for (int day = -40; day <= 12; ++day) {
            const double amount = amounts[(day + 40) % 7];
            TTransaction t = day % 3 == 0   ? Movement(day, cash, card, amount)
                             : day % 3 == 1 ? Expense(day, cash, amount)
                                            : Income(day, bank, amount);
            if (day % 3 == 0) t.amountIn = amount * 2.1;
            if (day % 4 == 0) t.category = fruit;
            if (day % 5 == 0) t.category = salary;
            if (day % 6 == 0) t.payee = shop;
            if (day % 7 == 0) t.tags = {beach};
            if (day % 8 == 0) t.favourite = 1;
            if (day % 9 == 0) t.status = kTransactionUncleared;
            if (day % 11 == 0) t.category = secretChild;
            Add(t);
            Add(Expense(day, bank, amount + 1)); // the same day, another id
        }
        TTransaction occurrence = Expense(6, cash, 4.4);
        occurrence.header.id = NewEntryId();
        occurrence.isOccurrence = 1;
        occurrence.category = fruit;
        occurrence.tags = {work};
        db.futureTransactions = {occurrence};
    }

    struct Case {
        const char* name;
        int from, to;
        TIdSet accounts{};
        TIdList categories{}, payees{}, tags{};
        bool favouriteOn = false, favouriteWanted = false;
        uint64_t currency = 0;
    };

    void Compare(BudgetTransactionIndex& index, const Case& c) {
        SCOPED_TRACE(c.name);
        const uint64_t currency = c.currency ? c.currency : eur;
        const TTransactionQuery query{.firstDay = Day(c.from),
                                      .lastDay = Day(c.to),
                                      .accounts = c.accounts,
                                      .categories = c.categories,
                                      .payees = c.payees,
                                      .tags = c.tags,
                                      .favouritesFilterOn = c.favouriteOn,
                                      .favouritesWanted = c.favouriteWanted,
                                      .skipTexts = true};
        std::vector<TTransaction> plain, fast;
        db.QueryTransactions(plain, currency, query);
        index.Query(fast, currency, query);
        ASSERT_EQ(fast.size(), plain.size());
        EXPECT_FALSE(plain.empty());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(fast[i].header.id, plain[i].header.id);
            EXPECT_EQ(fast[i].netAmount, plain[i].netAmount);
            EXPECT_EQ(fast[i].runningBalance, plain[i].runningBalance);
            EXPECT_EQ(fast[i].tags, plain[i].tags);
            EXPECT_EQ(fast[i].isOccurrence, plain[i].isOccurrence);
        }
    }

    // A new index over the store as it is now against the query, case by case.
    void CompareEveryCase() {
        BudgetTransactionIndex index(db, Day(12));
        for (const Case& c : Cases())
            Compare(index, c);
    }

    std::vector<Case> Cases() const {
        return {
            {"everything", -40, 12},
            {"a stretch in the middle", -20, -5},
            {"the same start again", -20, 3},
            {"given end first", 3, -20},
            {"one day", -9, -9},
            {"cash only", -30, 12, {cash}},
            {"the dollar card shown in dollars", -30, 12, {card, cash}, {}, {}, {}, false, false, usd},
            {"below food", -40, 12, {}, {food}},
            {"no category", -40, 12, {}, {0}},
            {"a payee", -25, 10, {cash}, {}, {shop}},
            {"a tag below a listed one", -40, 12, {}, {}, {}, {holiday}},
            {"the occurrence's tag", -40, 12, {}, {}, {}, {work}},
            {"favourites", -40, 12, {}, {}, {}, {}, true, true},
            {"no favourites", -40, 12, {bank}, {}, {}, {}, true, false},
        };
    }
};

TEST_F(BudgetTransactionsTest, AnswersAsTheQueryDoes) {
    CompareEveryCase();
}

TEST_F(BudgetTransactionsTest, AnswersAsTheQueryDoesForAUserWhoMissesHiddenRows) {
    LogIn(ann);
    CompareEveryCase();
}

// A later index starts from the buffers an earlier one left behind; whatever they held, it answers
// for the store as it is now, also when that store is no longer in date order.
TEST_F(BudgetTransactionsTest, AnswersAsTheQueryDoesAgainAfterTheStoreChanged) {
    CompareEveryCase();
    for (int day : {-35, 9, -21, 0}) { // new ids on old days, out of date order
        TTransaction t = Expense(day, cash, 3.3 + day);
        t.category = fruit;
        t.payee = shop;
        Add(t);
    }
    {
        BudgetTransactionIndex index(db, Day(12));
        BudgetTransactionIndex alongside(db, Day(12)); // while the first holds the kept buffers
        for (const Case& c : Cases()) {
            Compare(index, c);
            Compare(alongside, c);
        }
    }
    Add(Income(-40, cash, 1000)); // a smaller store than the buffers' last one is just as fine
    LogIn(ann);
    CompareEveryCase();
}

TEST_F(BudgetTransactionsTest, RunsTheSchedulingHookOnceUpToTheLimit) {
    BudgetTransactionIndex index(db, Day(12));
    std::vector<TTransaction> rows;
    index.Query(rows, eur, {.firstDay = Day(-40), .lastDay = Day(12), .skipTexts = true});
    index.Query(rows, eur, {.firstDay = Day(-5), .lastDay = Day(8), .accounts = {cash}, .skipTexts = true});
    EXPECT_EQ(db.transactionLimits, std::vector<ADate>{Day(12)});
}

} // namespace
} // namespace tavix::testing
