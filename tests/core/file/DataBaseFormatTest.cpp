// Amounts in the user's number format with each currency's decimals and symbol, names by id, and
// the slots the data-base object passes on.
#include "DataBaseTestKit.h"

namespace tavix::testing {
namespace {

// Checks how stored amounts and ids turn into text, and how entries added through the base class
// reference are found again. Each test starts from a freshly opened data base, which already holds
// a US dollar currency and one account, and adds what else it needs. The ids that AddEntry returns
// then go into the formatting and name calls, whose results are compared as exact strings. Ids
// that are zero, unknown or of another kind must give a plain fallback, not a failure.
class DataBaseFormatTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
    }

    // Returns the id that the tests pass on as the currency. With after set to 1 the symbol
    // follows the number exactly as given, so the gap in " kr" has to be part of the symbol.
    uint64_t AddCurrency(const std::u16string& symbol, uint8_t decimals, uint8_t after) {
        auto currency = std::make_unique<TCurrency>();
        currency->symbol = symbol;
        currency->decimals = decimals;
        currency->symbolAfter = after;
        return db.AddEntry(currency, NewEntryId());
    }

    TDataBase db;
};

TEST_F(DataBaseFormatTest, AmountTakesTheCurrencysDecimalsAndSymbolSide) {
    const uint64_t yen = AddCurrency(u"¥", 0, 0);
    const uint64_t krone = AddCurrency(u" kr", 2, 1);
    const uint64_t fine = AddCurrency(u"g", 5, 1);
    const uint64_t tooFine = AddCurrency(u"$", 9, 0); // a damaged file; five is the most shown
    auto category = std::make_unique<TCategory>();
    category->name = u"Not a currency";
    // This id finds an entry, but no currency, so formatting must fall back to two decimals
    // without a symbol, as for an unknown id.
    const uint64_t notCurrency = db.AddEntry(category, NewEntryId());
    struct Case {
        const char* name;
        double amount;
        uint64_t currency;
        std::u16string plain;
        std::u16string withSymbol;
    };
    // 1234.5 lies exactly on the half, so 1,235 demands rounding up; half to even would give
    // 1,234. A symbol in front stays before the minus sign: USD-1,234.50.
    const Case cases[] = {
        {"built-in, symbol before", 1234.5, kUsDollarId, u"1,234.50", u"USD1,234.50"},
        {"negative", -1234.5, kUsDollarId, u"-1,234.50", u"USD-1,234.50"},
        {"no decimals", 1234.5, yen, u"1,235", u"¥1,235"},
        {"symbol after", 7, krone, u"7.00", u"7.00 kr"},
        {"five decimals", 0.123456, fine, u"0.12346", u"0.12346g"},
        {"decimals beyond five", 1, tooFine, u"1.00000", u"$1.00000"},
        {"unknown currency", 1234.5, 31337, u"1,234.50", u"1,234.50"},
        {"no currency", 3, 0, u"3.00", u"3.00"},
        {"an entry of another kind", 3, notCurrency, u"3.00", u"3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.FormatAmount(c.amount, c.currency, false), c.plain);
        EXPECT_EQ(db.FormatAmount(c.amount, c.currency, true), c.withSymbol);
    }
}

TEST_F(DataBaseFormatTest, AccountAmountIsInTheAccountsCurrency) {
    auto account = std::make_unique<TAccount>();
    account->name = u"Yen savings";
    account->currencyId = AddCurrency(u"¥", 0, 0);
    const uint64_t savings = db.AddEntry(account, NewEntryId());
    // The account leads to its currency and that to the decimals: 1500 has none in yen and two in
    // dollars. An unknown account gives two decimals and no symbol.
    EXPECT_EQ(db.FormatAccountAmount(1500, savings, true), u"¥1,500");
    EXPECT_EQ(db.FormatAccountAmount(1500, db.defaultAccount, true), u"USD1,500.00");
    EXPECT_EQ(db.FormatAccountAmount(1500, 31337, true), u"1,500.00");
}

TEST_F(DataBaseFormatTest, NamesByIdOfAccountsAndCategoriesOfEveryKind) {
    auto addCategory = [&](uint64_t root, const char16_t* name) {
        auto category = std::make_unique<TCategory>();
        category->parentId = root;
        category->name = name;
        return db.AddEntry(category, NewEntryId());
    };
    const uint64_t food = addCategory(kRootExpense, u"Food");
    const uint64_t tag = addCategory(kRootTags, u"Holiday");
    EXPECT_EQ(db.GetAccountName(db.defaultAccount), u"Main");
    EXPECT_EQ(db.GetAccountName(0), u"");
    EXPECT_EQ(db.GetAccountName(food), u"") << "a category is no account";
    // Expense categories and tags hang under different roots, yet one lookup must find both.
    EXPECT_EQ(db.GetCategoryName(food), u"Food");
    EXPECT_EQ(db.GetCategoryName(tag), u"Holiday");
    EXPECT_EQ(db.GetCategoryName(db.defaultAccount), u"");
    EXPECT_EQ(db.GetCategoryName(0), u"");
}

TEST_F(DataBaseFormatTest, PassedOnSlotsBehaveAsTheDomainDataBase) {
    TTransaction transaction;
    transaction.sourceAccount = db.defaultAccount;
    transaction.amountOut = 20;
    TDataBase& asFile = db;
    TTavixDB& asDomain = db;
    const uint64_t id = asDomain.AddTransaction(transaction); // through the virtual slot
    EXPECT_NE(id, 0u);
    TScheduledTransaction schedule;
    schedule.sourceAccount = db.defaultAccount;
    schedule.recurrence.kind = TRecurrence::kMonthly;
    schedule.recurrence.number = 1;
    EXPECT_NE(asFile.AddScheduledTransaction(schedule), 0u);

    std::vector<TAccount> accounts;
    ASSERT_TRUE(asDomain.QueryAccounts(accounts, 0, true, ADate::Today()));
    ASSERT_EQ(accounts.size(), 1u);
    // The balance is 0 - 20 = -20, and the schedule added above must not show up as a second row
    // for today.
    EXPECT_DOUBLE_EQ(accounts[0].balance, -20);
    std::vector<TTransaction> rows;
    EXPECT_EQ(asDomain.QueryTransactions(rows, kUsDollarId,
                                         {.firstDay = ADate::Today(), .lastDay = ADate::Today()}),
              1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].header.id, id);
}

} // namespace
} // namespace tavix::testing
