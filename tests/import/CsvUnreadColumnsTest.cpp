#include <gtest/gtest.h>

#include "CsvUnreadColumns.h"
#include "ImportTestSupport.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// A German bank's statement: a header block, the titles, then date; text; amount; mark; currency.
constexpr std::u16string_view kStatement =
    u"Kontonummer;123456\r\nZeitraum;01.02.2026 - 28.02.2026\r\n\r\n"
    u"Buchungstag;Verwendungszweck;Umsatz;Soll/Haben;W\u00E4hrung\r\n"
    u"01.02.2026;Miete;1.250,00;S;EUR\r\n02.02.2026;Gehalt;3.456,78;H;EUR\r\n"
    u"03.02.2026;B\u00E4ckerei;4,35;S;EUR\r\n04.02.2026;Hotel;120,00;S;USD\r\n";

const std::vector<int32_t> kRoles = {kRoleDate, kRoleDescription, kRoleAmount, kRoleNone, kRoleNone};

CsvRows CutAtSemicolons(std::u16string_view text) {
    CsvRows rows;
    uint32_t fields = 0;
    EXPECT_TRUE(CutCsvRows(text, u';', rows, fields));
    return rows;
}

} // namespace

TEST(CsvUnreadColumnsTest, SignAndCurrencyColumnsNoRoleReads) {
    const CsvRows rows = CutAtSemicolons(kStatement);
    struct Case {
        const char* name;
        std::vector<int32_t> roles;
        uint32_t firstRow;
        char16_t decimal;
        std::u16string_view account;
        std::size_t sign;
        std::size_t debitsIn;
        std::size_t currency;
        std::size_t otherRows;
        std::vector<std::u16string> others;
    };
    constexpr std::size_t kNone = TCsvUnreadColumns::kNone;
    const Case cases[] = {
        // The header block and the titles read no amount, so they count for nothing.
        {"from the first row", kRoles, 1, u',', u"EUR", 3, 3, 4, 1, {u"USD"}},
        {"below the titles", kRoles, 4, u',', u"eur", 3, 3, 4, 1, {u"USD"}},
        {"from the fourth line on", kRoles, 6, u',', u"EUR", 3, 2, 4, 1, {u"USD"}},
        {"a dollar account", kRoles, 1, u',', u"USD", 3, 3, 4, 3, {u"EUR"}},
        {"an account of no known currency", kRoles, 1, u',', u"", 3, 3, kNone, 0, {}},
        {"no amount reads", kRoles, 1, u'.', u"EUR", kNone, 0, kNone, 0, {}},
        {"no number column",
         {kRoleDate, kRoleDescription, kRoleNone},
         1,
         u',',
         u"EUR",
         kNone,
         0,
         kNone,
         0,
         {}},
        // A role reads the column, whatever it holds; an unknown role number reads nothing.
        {"marks read as notes",
         {kRoleDate, kRoleDescription, kRoleAmount, kRoleNotes, kRoleNotes},
         1,
         u',',
         u"USD",
         kNone,
         0,
         kNone,
         0,
         {}},
        {"unknown role",
         {kRoleDate, kRoleDescription, kRoleAmount, 99},
         1,
         u',',
         u"EUR",
         3,
         3,
         4,
         1,
         {u"USD"}},
        {"roles for fewer columns",
         {kRoleDate, kRoleDescription, kRoleAmount},
         1,
         u',',
         u"EUR",
         3,
         3,
         4,
         1,
         {u"USD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCsvUnreadColumns found = FindUnreadCsvColumns(rows, c.roles, c.firstRow, c.decimal, c.account);
        EXPECT_EQ(found.signColumn, c.sign);
        EXPECT_EQ(found.debitsReadAsMoneyIn, c.debitsIn);
        EXPECT_EQ(found.currencyColumn, c.currency);
        EXPECT_EQ(found.otherCurrencyRows, c.otherRows);
        EXPECT_EQ(found.otherCurrencies, c.others);
    }
}

TEST(CsvUnreadColumnsTest, OnlyColumnsThatChangeWhatTheAmountsMean) {
    struct Case {
        const char* name;
        std::u16string_view text;
        bool sign;
        bool currency;
    };
    const Case cases[] = {
        {"signed amounts beside their marks", u"1;-5;S;EUR\n2;7;H;EUR\n", false, false},
        {"credits only", u"1;5;H\n2;7;Haben\n", false, false},
        {"marks in words and cases", u"1;5;soll;EUR\n2;7;Haben;EUR\n3;8;dr;EUR\n4;9;Cr;EUR\n", true, false},
        {"Dutch marks", u"1;12.50;Af;EUR\n2;7;Bij;EUR\n", true, false},
        {"French marks", u"1;5;D\u00E9bit\n2;7;CR\u00C9DIT\n", true, false},
        {"a mark column with other words", u"1;5;S\n2;7;Storno\n", false, false},
        {"empty cells beside marks", u"1;5;\n2;7;S\n", true, false},
        {"a column of words", u"1;5;ABCD\n2;7;XYZ\n", false, false},
        {"a column of the kinds of the lines", u"1;5;DEB\n2;7;BGC\n3;2;FPO\n", false, false},
        {"a code in another column than the currency", u"1;5;USD;Hotel\n", false, true},
        {"the account's currency only", u"1;5;EUR\n2;7;eur\n", false, false},
        {"a code beside the amount", u"1;12.50 USD\n2;EUR 7.00\n", false, true},
        {"the account's code beside the amount", u"1;12.50 EUR\n2;EUR7\n", false, false},
        {"a word beside the amount", u"1;12.50 USDX\n", false, false},
        // A sign that stands for one currency names it as its code does.
        {"a pound sign beside the amount", u"1;-\u00A312.50\n2;(\u00A37.00)\n", false, true},
        {"a pound sign after an en dash for the minus", u"1;\u2013\u00A312.50\n", false, true},
        {"a zloty sign after the amount", u"1;-12.50 z\u0142\n", false, true},
        {"the account's euro sign", u"1;\u20AC -12.50\n2;-7.00 \u20AC\n3;-\u20AC3.00\n", false, false},
        {"a dollar or yen sign names no one currency", u"1;$12.50\n2;-\u00A57\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = CutAtSemicolons(c.text);
        const TCsvUnreadColumns found =
            FindUnreadCsvColumns(rows, {kRoleNone, kRoleAmount, kRoleNone, kRoleNone}, 1, u'.', u"EUR");
        EXPECT_EQ(found.signColumn != TCsvUnreadColumns::kNone, c.sign);
        EXPECT_EQ(found.currencyColumn != TCsvUnreadColumns::kNone, c.currency);
    }
}

TEST(CsvUnreadColumnsTest, TheDateColumnTellsTheOrderOfDayAndMonth) {
    const CsvRows rows =
        CutAtSemicolons(u"Date;Text;Date\n03/15/2026;b;01.04.2026\n03/04/2026;a;15.03.2026\n");
    struct Case {
        const char* name;
        std::vector<int32_t> roles;
        uint32_t firstRow;
        std::u16string_view pattern;
        std::optional<std::u16string> suggested;
    };
    const Case cases[] = {
        {"month first", {kRoleDate, kRoleDescription}, 1, u"dd/MM/yy", u"MM/dd/yy"},
        {"the pattern fits", {kRoleDate, kRoleDescription}, 2, u"MM/dd/yyyy", std::nullopt},
        {"the row that tells is skipped", {kRoleDate, kRoleDescription}, 3, u"dd/MM/yy", std::nullopt},
        {"the rightmost date column is read",
         {kRoleDate, kRoleDescription, kRoleDate},
         1,
         u"MM.dd.yyyy",
         u"dd.MM.yyyy"},
        {"no date column", {kRoleNone, kRoleDescription, kRoleNone}, 1, u"dd/MM/yy", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvDatePatternForOrder(rows, c.roles, c.firstRow, c.pattern), c.suggested);
    }
}

// A balance line books nothing: its mark and its currency count for nothing in what the note says
// of the rows that are booked.
TEST(CsvUnreadColumnsTest, BalanceLinesCountForNothing) {
    const CsvRows rows = CutAtSemicolons(u"01.12.2026;Anfangssaldo;500,00;S;USD\n"
                                         u"02.12.2026;Hotel New York;120,00;S;USD\n"
                                         u"03.12.2026;Refund;20,00;H;USD\n"
                                         u"16.12.2026;Endsaldo;600,00;S;USD\n");
    const std::vector<bool> never =
        CsvRowsNeverBooked(rows, kRoles, 1, u"dd.MM.yyyy", u',', Settings::TFormatSettings{}, Today());
    EXPECT_EQ(never, (std::vector<bool>{true, false, false, true}));
    const TCsvUnreadColumns found = FindUnreadCsvColumns(rows, kRoles, 1, u',', u"EUR", never);
    EXPECT_EQ(found.signColumn, 3u);
    EXPECT_EQ(found.debitsReadAsMoneyIn, 1u);
    EXPECT_EQ(found.currencyColumn, 4u);
    EXPECT_EQ(found.otherCurrencyRows, 2u);
}

// A column of "-" and "+" marks like "S" and "H" do, but a lone "-" is only an empty cell; once
// the column is read as the marks, nothing is left unread.
TEST(CsvUnreadColumnsTest, SignsInAColumnOfTheirOwnAndTheColumnThatReadsThem) {
    struct Case {
        const char* name;
        std::u16string_view text;
        int32_t markRole;
        bool sign;
    };
    const Case cases[] = {
        {"minus and plus", u"1;5;-\n2;7;+\n", kRoleNone, true},
        {"the minus sign and plus", u"1;5;\u2212\n2;7;+\n", kRoleNone, true},
        {"a dash for nothing", u"1;5;-\n2;7;-\n", kRoleNone, false},
        {"minus and plus read as the marks", u"1;5;-\n2;7;+\n", kRoleDebitCreditMark, false},
        {"S and H read as the marks", u"1;5;S\n2;7;H\n", kRoleDebitCreditMark, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = CutAtSemicolons(c.text);
        const TCsvUnreadColumns found =
            FindUnreadCsvColumns(rows, {kRoleNone, kRoleAmount, c.markRole}, 1, u'.', u"EUR");
        EXPECT_EQ(found.signColumn != TCsvUnreadColumns::kNone, c.sign);
    }
}

// The dash a bank of "S" and "H" marks writes for no mark is no debit in what the note counts.
TEST(CsvUnreadColumnsTest, DashesBesideWordMarksAreNoDebits) {
    const CsvRows rows = CutAtSemicolons(u"1;5;S\n2;7;H\n3;9;-\n4;2;-\n");
    const TCsvUnreadColumns found =
        FindUnreadCsvColumns(rows, {kRoleNone, kRoleAmount, kRoleNone}, 1, u'.', u"EUR");
    EXPECT_EQ(found.signColumn, 2u);
    EXPECT_EQ(found.debitsReadAsMoneyIn, 1u);
}

// An export of several accounts names each line's account: where some keep another currency, the
// amounts would be taken unconverted into the one account; set to Account, the column is read.
TEST(CsvUnreadColumnsTest, AColumnOfAccountsInOtherCurrencies) {
    const AccountCurrencyOfName currencyOf = [](std::u16string_view name) -> std::optional<std::u16string> {
        if (name == u"Checking") return u"EUR";
        if (name == u"Travel") return u"usd";
        if (name == u"Old") return u"";
        return std::nullopt;
    };
    struct Case {
        const char* name;
        std::u16string_view text;
        int32_t accountRole;
        std::size_t rows;
        std::vector<std::u16string> codes;
    };
    constexpr std::size_t kNone = TCsvUnreadColumns::kNone;
    const Case cases[] = {
        {"two currencies", u"1;Checking;-5\n2;Travel;-7\n3;Travel;2\n", kRoleNone, 2, {u"USD"}},
        {"the account's currency only", u"1;Checking;-5\n2;Checking;7\n", kRoleNone, kNone, {}},
        {"an account of no known currency", u"1;Checking;-5\n2;Old;7\n", kRoleNone, kNone, {}},
        {"a name of no account", u"1;Checking;-5\n2;Travel;7\n3;Shop;1\n", kRoleNone, kNone, {}},
        {"read as the account", u"1;Checking;-5\n2;Travel;-7\n", kRoleAccount, kNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = CutAtSemicolons(c.text);
        const TCsvUnreadColumns found = FindUnreadCsvColumns(rows, {kRoleDate, c.accountRole, kRoleAmount}, 1,
                                                             u'.', u"EUR", {}, currencyOf);
        EXPECT_EQ(found.accountColumn, c.rows == kNone ? kNone : 1u);
        EXPECT_EQ(found.otherAccountRows, c.rows == kNone ? 0u : c.rows);
        EXPECT_EQ(found.otherAccountCurrencies, c.codes);
    }
    // Without the accounts nothing is looked for.
    const CsvRows rows = CutAtSemicolons(u"1;Travel;-7\n");
    EXPECT_EQ(FindUnreadCsvColumns(rows, {kRoleDate, kRoleNone, kRoleAmount}, 1, u'.', u"EUR").accountColumn,
              kNone);
}
