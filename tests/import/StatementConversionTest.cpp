/*
 * Checks how parsed CSV, QIF and OFX records become import candidates: which account lands on
 * which side, what amount each side gets, and which candidates start unchecked. The conversion
 * tests fill an ImportTransactionInfo by hand, convert it against the fixture's data base and
 * compare the resulting transaction and its flags. Names with no entry yet get a provisional id
 * from a TPendingPaths; Commit and then Apply turn those into real entries. The transfer cases
 * rest on a rate of 1.1, so 100 in A or B is 110 in C. The last test covers the separate question
 * of whether a statement's currency fits the chosen account.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ImportFixture.h"
#include "ImportTestSupport.h"
#include "StatementConversion.h"
#include "StatementSummary.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// Sets the flag together with the figure, as the CSV cases also do for debit, credit, price and
// quantity. It returns a whole new record, so a case must assign it first and fill the other
// fields afterwards, or they are lost.
ImportTransactionInfo WithAmount(double amount) {
    ImportTransactionInfo r;
    r.HasAmount = true;
    r.Amount = amount;
    return r;
}

} // namespace

class CsvCandidatesTest : public ImportFixture {
protected:
    // Converts with A as the default account. The pending paths end with this call, so a test that
    // wants to commit new categories must hold its own TPendingPaths instead, as the test of the
    // confirmed import does.
    std::vector<TImportCandidate> Build(const ImportRecords& records) {
        TPendingPaths paths(db);
        std::vector<TImportCandidate> candidates;
        BuildCsvCandidates(records, a, TAccountNames(Accounts()), db, paths, candidates);
        return candidates;
    }
};

TEST_F(CsvCandidatesTest, AccountsAndAmounts) {
    struct Case {
        const char* name;
        std::function<void(ImportTransactionInfo&)> fill;
        char source; // 'A', 'B', 'C' or '-' for none
        char target;
        // Expected amounts per side. A side without an account expects 0, and a quantity that the
        // record neither gives nor implies is 1.
        double out;
        double in;
        double quantity;
    };
    // The sign of a lone amount picks the side: -25.5 leaves A as 25.5 out. With two accounts the
    // sign tells which side the figure belongs to: -100 is what left B, so C gets 100 * 1.1 = 110,
    // while +110 is what reached C, so B gave 110 / 1.1 = 100. Price and quantity complete each
    // other: 2.5 * 4 = 10 in, and 20 out at a price of 4 is a quantity of 5. A quantity of -2 is
    // stored as 2 and flips the amount instead, hence -20 out.
    const Case cases[] = {
        {"amount below zero", [](auto& r) { r = WithAmount(-25.5); }, 'A', '-', 25.5, 0, 1},
        {"amount of zero or more", [](auto& r) { r = WithAmount(100); }, '-', 'A', 0, 100, 1},
        {"debit", [](auto& r) { r.HasDebit = true, r.Debit = 30; }, 'A', '-', 30, 0, 1},
        {"negative debit is money out all the same", [](auto& r) { r.HasDebit = true, r.Debit = -30; }, 'A',
         '-', 30, 0, 1},
        {"credit", [](auto& r) { r.HasCredit = true, r.Credit = 40; }, '-', 'A', 0, 40, 1},
        {"debit wins over credit",
         [](auto& r) { r.HasDebit = r.HasCredit = true, r.Debit = 30, r.Credit = 40; }, 'A', '-', 30, 0, 1},
        {"zero debit beside a credit is the unused column",
         [](auto& r) { r.HasDebit = r.HasCredit = true, r.Debit = 0, r.Credit = 40; }, '-', 'A', 0, 40, 1},
        {"transfer out of B converted into C",
         [](auto& r) { r = WithAmount(-100), r.WithdrawAccount = u"B", r.TargetAccount = u"c"; }, 'B', 'C',
         100, 110, 1},
        {"transfer into C converted out of B",
         [](auto& r) { r = WithAmount(110), r.WithdrawAccount = u"B", r.TargetAccount = u"C"; }, 'B', 'C',
         100, 110, 1},
        {"transfer with debit and credit is not converted",
         [](auto& r) {
             r.WithdrawAccount = u"B", r.TargetAccount = u"C";
             // 109 rather than 110 on purpose: at the rate of 1.1 a converted amount would be 110,
             // so the case fails if the rate overrides the file's own figure.
             r.HasDebit = r.HasCredit = true, r.Debit = 100, r.Credit = 109;
         },
         'B', 'C', 100, 109, 1},
        {"account cell names both sides", [](auto& r) { r = WithAmount(-100), r.Account = u"B:C"; }, 'B', 'C',
         100, 110, 1},
        {"unknown side of an account pair is the default",
         [](auto& r) { r = WithAmount(-5), r.Account = u"B:X"; }, 'B', 'A', 5, 5, 1},
        {"price times quantity",
         [](auto& r) { r.HasPrice = r.HasQuantity = true, r.Price = 2.5, r.Quantity = 4; }, '-', 'A', 0, 10,
         4},
        {"quantity from the price", [](auto& r) { r = WithAmount(-20), r.HasPrice = true, r.Price = 4; }, 'A',
         '-', 20, 0, 5},
        {"negative quantity turns the amount",
         [](auto& r) { r = WithAmount(-20), r.HasQuantity = true, r.Quantity = -2; }, 'A', '-', -20, 0, 2},
        {"same account on both sides",
         [](auto& r) { r = WithAmount(-7), r.WithdrawAccount = u"A", r.TargetAccount = u"a"; }, 'A', 'A', 7,
         7, 1},
        {"withdraw account alone keeps the sign",
         [](auto& r) { r = WithAmount(-3), r.WithdrawAccount = u"B"; }, 'B', '-', -3, 0, 1},
        {"withdraw account alone takes the amount out",
         [](auto& r) { r = WithAmount(3), r.WithdrawAccount = u"B"; }, 'B', '-', 3, 0, 1},
        {"withdraw account with a debit",
         [](auto& r) { r.HasDebit = true, r.Debit = -8, r.WithdrawAccount = u"B"; }, 'B', '-', 8, 0, 1},
        {"target account alone keeps the sign", [](auto& r) { r = WithAmount(-4), r.TargetAccount = u"B"; },
         '-', 'B', 0, -4, 1},
        {"target account with a credit",
         [](auto& r) { r.HasCredit = true, r.Credit = 9, r.TargetAccount = u"B"; }, '-', 'B', 0, 9, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ImportTransactionInfo record;
        row.fill(record);
        // One record per call, because an account cell in one row changes the default for the rows
        // after it and would leak from case to case.
        const auto candidates = Build({record});
        ASSERT_EQ(candidates.size(), 1u);
        const tavix::TTransaction& t = candidates[0].transaction;
        // A '-' becomes 0, the id a transaction holds for a side without an account.
        const auto account = [&](char name) {
            return name == 'A' ? a : name == 'B' ? b : name == 'C' ? c : uint64_t{0};
        };
        EXPECT_EQ(t.sourceAccount, account(row.source));
        EXPECT_EQ(t.targetAccount, account(row.target));
        EXPECT_NEAR(t.amountOut, row.out, 1e-9);
        EXPECT_NEAR(t.amountIn, row.in, 1e-9);
        EXPECT_NEAR(t.quantity, row.quantity, 1e-9);
        EXPECT_TRUE(candidates[0].selected);
        // A line booked into one account is summed and held against its balance as it is booked.
        if ((row.source == '-') != (row.target == '-')) {
            // For example, a debit of 30 has 0 in and 30 out, so the signed amount must be -30.
            // Transfers are left out because both of their sides carry an amount.
            EXPECT_NEAR(SignedAmountOf(record), t.amountIn - t.amountOut, 1e-9);
        }
    }
}

TEST_F(CsvCandidatesTest, AccountCellMovesTheDefaultAndUnreadableDatesOrAmountsStayUnchecked) {
    // Seven equal rows of -1, each then given at most one peculiarity, so a failing index points
    // to its cause. Their order matters for rows 0 to 3, where the default account carries over.
    ImportRecords records(7, WithAmount(-1));
    records[5].FieldsShifted = true;
    records[6].DateMissing = true;
    records[4].AmountUnreadable = true;
    // The flag has to decide here: HasAmount is still true, so the 0 alone would look like a
    // genuine amount.
    records[4].Amount = 0;
    records[1].Account = u"B";
    records[2].Account = u"nowhere";
    records[3].DateUnreadable = true;
    records[0].Name = u"first";
    records[0].Date = DateTime(2026, 2, 3);
    records[0].Status = 1;
    const auto candidates = Build(records);
    ASSERT_EQ(candidates.size(), 7u);
    EXPECT_EQ(candidates[0].transaction.sourceAccount, a);
    EXPECT_EQ(candidates[1].transaction.sourceAccount, b);
    // Row 1 names B and makes it the default. Row 2 names an account that does not exist, which
    // leaves the default at B, and row 3 has no account cell and still gets B.
    EXPECT_EQ(candidates[2].transaction.sourceAccount, b);
    EXPECT_EQ(candidates[3].transaction.sourceAccount, b);
    EXPECT_EQ(candidates[0].transaction.description, u"first");
    EXPECT_EQ(candidates[0].transaction.date.count, Ymd(2026, 2, 3));
    EXPECT_TRUE(candidates[2].selected);
    EXPECT_FALSE(candidates[3].selected);
    EXPECT_TRUE(candidates[3].dateUnreadable);
    EXPECT_FALSE(candidates[4].selected); // never an import of 0.00
    EXPECT_TRUE(candidates[4].amountUnreadable);
    EXPECT_FALSE(candidates[5].selected); // its amount may be another column's cell
    EXPECT_TRUE(candidates[5].fieldsShifted);
    EXPECT_FALSE(candidates[6].selected); // a footer's balance is no transaction
    EXPECT_TRUE(candidates[6].dateMissing);
}

// One account column and the only figure in the column of the other side: no 0 is booked
// checked in its place; the figure on its own side, or beside it a 0, is booked as before.
TEST_F(CsvCandidatesTest, AFigureOnlyOnTheOtherSideOfTheOneAccountIsLeftUnchecked) {
    struct Case {
        const char* name;
        std::function<void(ImportTransactionInfo&)> fill;
        bool selected;
    };
    const Case cases[] = {
        {"a credit beside a withdraw account",
         [](auto& r) { r.WithdrawAccount = u"B", r.HasCredit = true, r.Credit = 40; }, false},
        {"a credit beside a withdraw account and an empty-valued debit",
         [](auto& r) {
             // A debit of 0 does not count as a figure for the withdraw side, so the 40 is still
             // only on the other side and the row stays unchecked.
             r.WithdrawAccount = u"B", r.HasDebit = r.HasCredit = true, r.Debit = 0, r.Credit = 40;
         },
         false},
        {"a debit beside a target account",
         [](auto& r) { r.TargetAccount = u"C", r.HasDebit = true, r.Debit = 30; }, false},
        {"a debit beside a withdraw account",
         [](auto& r) { r.WithdrawAccount = u"B", r.HasDebit = true, r.Debit = 30; }, true},
        {"a credit beside a target account",
         [](auto& r) { r.TargetAccount = u"C", r.HasCredit = true, r.Credit = 40; }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ImportTransactionInfo record;
        row.fill(record);
        const auto candidates = Build({record});
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].selected, row.selected);
        // The flag must be the exact opposite of the check mark: a row left unchecked here has to
        // carry its reason, and a booked one must not.
        EXPECT_EQ(candidates[0].amountUnreadable, !row.selected);
    }
}

TEST_F(CsvCandidatesTest, PathsAreCreatedOnlyWhenTheImportIsConfirmed) {
    ImportTransactionInfo record = WithAmount(-1);
    record.Category = u"Food:Groceries";
    record.FamilyMember = u"Me";
    const std::size_t before = CategoryCount();
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates;
    // The same record twice: both rows must get the same provisional category id, so that
    // confirming creates Groceries once and not once per row.
    BuildCsvCandidates({record, record}, a, TAccountNames(Accounts()), db, paths, candidates);
    EXPECT_EQ(CategoryCount(), before); // a cancelled preview leaves nothing behind
    EXPECT_EQ(candidates[0].transaction.category, candidates[1].transaction.category);

    // Commit comes first because it creates the entries; Apply then replaces the provisional ids
    // in one transaction with the real ones. It works per transaction, so each candidate to be
    // stored needs its own call.
    paths.Commit();
    paths.Apply(candidates[0].transaction);
    // The expense category food is also a child of the transaction categories' root, so only
    // Groceries and the family member are new.
    EXPECT_EQ(CategoryCount(), before + 2);
    EXPECT_EQ(Name(candidates[0].transaction.category), u"Groceries");
    // The path says Food and the QIF tests say food, yet both reach this one entry, so names are
    // matched without regard to case.
    EXPECT_EQ(Category(candidates[0].transaction.category)->parentId, food);
    EXPECT_EQ(Name(candidates[0].transaction.familyMember), u"Me");
}

class QifCandidatesTest : public ImportFixture {
protected:
    // Converts one record for account A. The result is empty when the record is to be skipped, so
    // the tests that use -> directly rely on records that are kept.
    std::optional<TImportCandidate> Convert(const ImportTransactionInfo& record,
                                            const TQifChoices& choices = {}) {
        return ConvertQifRecord(record, a, choices, TAccountNames(Accounts()), db, paths);
    }
    // Kind 0 is used for money out, 1 for money in and 2 for a transfer, where the sign of the
    // amount gives the direction seen from the statement's account. The texts are the same in
    // every record, so a test can tell by the value where each one ended up.
    ImportTransactionInfo Record(uint8_t kind, double amount, std::u16string account = u"") {
        ImportTransactionInfo r;
        r.Kind = kind;
        r.Amount = amount;
        r.Account = std::move(account);
        r.Name = u"memo";
        r.Payee = u"Shop";
        r.CheckNumber = u"17";
        r.Category = u"food";
        return r;
    }
    // A member, so that all conversions of one test share the same provisional ids. It is built
    // before SetUp runs, which works because db belongs to the base class and already exists.
    TPendingPaths paths{db};
};

TEST_F(QifCandidatesTest, DirectionsAndRates) {
    const auto expense = Convert(Record(0, -25));
    EXPECT_EQ(expense->transaction.sourceAccount, a);
    EXPECT_EQ(expense->transaction.targetAccount, 0u);
    EXPECT_EQ(expense->transaction.amountOut, 25);
    EXPECT_EQ(expense->transaction.category, food); // under the expense root

    const auto income = Convert(Record(1, 25));
    EXPECT_EQ(income->transaction.targetAccount, a);
    EXPECT_EQ(income->transaction.amountIn, 25);
    EXPECT_TRUE(TPendingPaths::IsStandIn(income->transaction.category)); // food is no income category

    // Negative, so the money leaves A: 100 is A's side and C's side is derived as 100 * 1.1 = 110.
    const auto out = Convert(Record(2, -100, u"c"));
    EXPECT_EQ(out->transaction.sourceAccount, a);
    EXPECT_EQ(out->transaction.targetAccount, c);
    EXPECT_NEAR(out->transaction.amountOut, 100, 1e-9);
    EXPECT_NEAR(out->transaction.amountIn, 110, 1e-9);

    // Positive, so A receives. The figure still belongs to A and stays 100; C's side is converted
    // to 110 dollars.
    const auto in = Convert(Record(2, 100, u"C"));
    EXPECT_EQ(in->transaction.sourceAccount, c);
    EXPECT_EQ(in->transaction.targetAccount, a);
    EXPECT_NEAR(in->transaction.amountOut, 110, 1e-9);
    EXPECT_NEAR(in->transaction.amountIn, 100, 1e-9);

    // An account that is not there, or a name with a trailing blank, leaves the other side empty.
    const auto unknown = Convert(Record(2, -5, u"C "));
    EXPECT_EQ(unknown->transaction.targetAccount, 0u);
    // With no second account there is no currency to convert to, so the 5 is carried over
    // unchanged.
    EXPECT_EQ(unknown->transaction.amountIn, 5);
}

TEST_F(QifCandidatesTest, ChoicesOpeningBalanceAndSplits) {
    TQifChoices choices;
    choices.checkNumber = kChoiceDescription;
    choices.payee = kChoiceDescription;
    // Both texts are sent to the description: the payee wins over the check number 17, and either
    // replaces the memo.
    EXPECT_EQ(Convert(Record(0, -1), choices)->transaction.description, u"Shop");
    choices.checkNumber = kChoiceCustomText1;
    choices.payee = kChoiceCustomText2;
    const auto texts = Convert(Record(0, -1), choices);
    EXPECT_EQ(texts->transaction.customText1, u"17");
    EXPECT_EQ(texts->transaction.customText2, u"Shop");
    EXPECT_EQ(texts->transaction.description, u"memo");
    // A payee sent to a text field must not also become a payee entry.
    EXPECT_EQ(texts->transaction.payee, 0u);

    ImportTransactionInfo branch = Record(0, -1);
    branch.Payee = u"shop:Branch";
    const auto payee = Convert(branch);
    // The colon makes a path of two levels. Shop exists but Branch below it does not, so the id is
    // provisional, while plain Shop finds the existing entry.
    EXPECT_TRUE(TPendingPaths::IsStandIn(payee->transaction.payee));
    EXPECT_EQ(Convert(Record(0, -1))->transaction.payee, shop);

    ImportTransactionInfo opening = Record(0, -50);
    opening.Name = std::u16string(kOpeningBalanceMarker);
    choices.skipOpeningBalance = true;
    EXPECT_FALSE(Convert(opening, choices).has_value());
    choices.skipOpeningBalance = false;
    choices.openingBalanceText = u"Anfangssaldo";
    EXPECT_EQ(Convert(opening, choices)->transaction.description, u"Anfangssaldo");
    // The leading blank makes the name differ from the marker. Only an exact match is replaced, so
    // this text stays as it is.
    opening.Name = u" <OPENING_BALANCE>";
    EXPECT_EQ(Convert(opening, choices)->transaction.description, u" <OPENING_BALANCE>");

    ImportTransactionInfo part1 = Record(0, -60), part2 = Record(1, 10);
    // Parts of one split may run in opposite directions: 60 leaves A and 10 comes in. Both keep
    // the group number as their split id, which is what holds them together.
    part1.SplitGroup = part2.SplitGroup = 3;
    const auto first = Convert(part1), second = Convert(part2);
    EXPECT_EQ(first->transaction.splitId, 3u);
    EXPECT_EQ(second->transaction.splitId, 3u);
    EXPECT_EQ(first->transaction.sourceAccount, a);
    EXPECT_EQ(second->transaction.targetAccount, a);
}

class OfxCandidatesTest : public ImportFixture {};

TEST_F(OfxCandidatesTest, DirectionAndChosenFields) {
    TPendingPaths paths(db);
    ImportTransactionInfo r;
    r.Kind = 0;
    r.Amount = -12.5;
    r.Name = u"Shop";
    r.Comment = u"note";
    r.TransactionId = u"FIT1";
    r.CheckNumber = u"1001";
    r.DateUnreadable = true;
    // The first choice places the transaction id and the second the check number.
    const TImportCandidate expense = ConvertOfxRecord(r, b, kChoiceCustomText1, kChoiceCustomText2, paths);
    EXPECT_EQ(expense.transaction.sourceAccount, b);
    EXPECT_EQ(expense.transaction.amountOut, 12.5);
    EXPECT_EQ(expense.transaction.customText1, u"FIT1");
    EXPECT_EQ(expense.transaction.customText2, u"1001");
    EXPECT_EQ(expense.transaction.category, 0u);
    EXPECT_FALSE(expense.selected);

    r.Kind = 1;
    // The record is reused, so its texts and ids carry over. An amount of 0 that was read properly
    // stays checked, unlike an unreadable one.
    r.Amount = 0;
    r.DateUnreadable = false;
    const TImportCandidate income = ConvertOfxRecord(r, b, kChoiceNotes, kChoiceNotes, paths);
    EXPECT_EQ(income.transaction.targetAccount, b);
    EXPECT_EQ(income.transaction.comment, u"1001"); // the check number wins a shared field
    // bankId tells which field holds the bank's own id for comparison. It must be None once
    // another value has taken that field, or a check number would be compared as an id.
    EXPECT_EQ(expense.bankId, TCompared::CustomText1);
    EXPECT_EQ(income.bankId, TCompared::None) << "the field holds the check number, not the id";
    EXPECT_TRUE(income.selected);
    // The OFX conversion leaves no new category or payee waiting to be created.
    EXPECT_EQ(paths.PendingCount(), 0u);
}

TEST_F(OfxCandidatesTest, AStatementFitsOnlyAnAccountOfItsCurrency) {
    // Euro gets its code; the dollar of account C keeps none.
    auto* euro = dynamic_cast<tavix::TCurrency*>(db.FindEntry(eur, tavix::kTableGeneral));
    // The cast gives null if the entry is missing or is not a currency, so the test stops here
    // before the pointer is used.
    ASSERT_NE(euro, nullptr);
    euro->SetCode(u"EUR");
    const struct {
        const char* name;
        const char16_t* statement;
        uint64_t account;
        bool fits;
    } cases[] = {
        {"same code", u"EUR", a, true},
        {"same code in other case", u"eur", b, true},
        {"another currency", u"USD", a, false},
        {"the statement names none", u"", a, true},
        {"the account's currency has no code", u"USD", c, true},
    };
    // From here on c is the table row and hides the fixture's account C; the table above was
    // filled while c still meant the account.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only two known codes that differ refuse the account. If either side has no code there is
        // nothing to contradict, so the statement fits.
        EXPECT_EQ(StatementFitsAccount(c.statement, db, c.account), c.fits);
    }
}
