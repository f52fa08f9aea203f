/*
 * Feeds short QIF texts to ParseQifText and checks what comes back in a QifContent: transaction
 * records, category paths and counts of the records left out by section. The tests go through
 * Read, which starts from an empty QifContent, so results from one text don't mix with those of
 * another. Where many inputs share the same checks, a test walks a table of cases and names the
 * current row with SCOPED_TRACE. The size of the record list is asserted before records are picked
 * by index, so a wrong count stops the test instead of reading past the end.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "QifReader.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// The defaults are month-first dates and a decimal point, so a test passes a pattern or separator
// only when that is its subject. The pattern is taken by value because it is moved on into
// Options.
QifContent Read(std::string_view text, std::u16string pattern = u"MM/dd/yy", char16_t decimal = u'.') {
    QifContent content;
    ParseQifText(U(text), Options(std::move(pattern), decimal), content);
    return content;
}

} // namespace

// Fixes which line letter lands in which member for a record without splits. The M text goes to
// Name here and Comment stays empty; in a split transaction M goes to Comment, because Name then
// holds the E text of the split line.
TEST(QifReaderTest, WholeTransactionFields) {
    const QifContent content = Read("D01/15/03\nT-12.50\nPShop\nLFood:Groceries\nN101\nMBread\nCX\n^\n");
    ASSERT_EQ(content.records.size(), 1u);
    const ImportTransactionInfo& r = content.records[0];
    // Kind is 0 for a negative amount and 1 for a positive one; an account in brackets gives 2
    // whatever the sign, as the rows of FieldTable show.
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.Amount, -12.5);
    // The two-digit year 03 is read as 2003.
    EXPECT_EQ(r.Date, DateTime(2003, 1, 15));
    EXPECT_EQ(r.Payee, u"Shop");
    EXPECT_EQ(r.Category, u"Food:Groceries");
    EXPECT_EQ(r.CheckNumber, u"101");
    EXPECT_EQ(r.Name, u"Bread");
    EXPECT_EQ(r.Comment, u"");
    // Group 0 marks a record that is not part of a split; numbered groups start at 1.
    EXPECT_EQ(r.SplitGroup, 0u);
    EXPECT_EQ(r.Status, 2);
    EXPECT_FALSE(r.DateUnreadable);
}

// One row per rule of the field parser. The expectations are plain char strings so that the rows
// stay short, and the record's strings go through S before they are compared.
TEST(QifReaderTest, FieldTable) {
    struct Case {
        const char* name;
        const char* text;
        // Expected number of records. When it is 0, the expectations after it are placeholders and
        // are not checked.
        std::size_t records;
        uint8_t kind;
        double amount;
        const char* account;
        const char* category;
        const char* payee;
        // Compared with the record's Name, which is where the memo of an unsplit transaction is
        // stored.
        const char* memo;
        uint8_t status;
    };
    // Order matters in the opening balance rows. Once P has named the opening balance, a later
    // L[Checking] is not taken as a transfer, so Kind is 1 and Account is empty; if L comes first,
    // it has already made the record a transfer and stays. In both, Name holds the marker
    // <OPENING_BALANCE> until an M line with text replaces it. Text without a header is read as
    // transactions, yet a header with a blank before its type gives no records at all.
    const Case cases[] = {
        {"apostrophe date, thousands", "D1/15'03\nT1,234.56\n^", 1, 1, 1234.56, "", "", "", "", 0},
        {"transfer", "T-5\nL[Savings]\n^", 1, 2, -5, "Savings", "", "", "", 0},
        {"opening balance", "POpening Balance\nT100.00\nL[Checking]\n^", 1, 1, 100, "", "", "",
         "<OPENING_BALANCE>", 0},
        {"transfer named before the opening balance", "L[Checking]\nPOpening Balance\nT100\n^", 1, 2, 100,
         "Checking", "", "", "<OPENING_BALANCE>", 0},
        {"memo replaces the marker", "POpening Balance\nMfirst\nT1\n^", 1, 1, 1, "", "", "", "first", 0},
        {"no status line is uncleared", "T1\n^", 1, 1, 1, "", "", "", "", 0},
        {"blank status is uncleared", "C\nT1\n^", 1, 1, 1, "", "", "", "", 0},
        {"status CX", "CX\nT1\n^", 1, 1, 1, "", "", "", "", 2},
        {"status C*", "C*\nT1\n^", 1, 1, 1, "", "", "", "", 1},
        {"status Cc", "Cc\nT1\n^", 1, 1, 1, "", "", "", "", 1},
        {"status CR", "CR\nT1\n^", 1, 1, 1, "", "", "", "", 2},
        {"status other", "C?\nT1\n^", 1, 1, 1, "", "", "", "", 0},
        {"code alone changes nothing", "PShop\nP\nM\nT-1\n^", 1, 0, -1, "", "", "Shop", "", 0},
        {"lower-case code ignored", "d01/01/03\nt5\nT2\n^", 1, 1, 2, "", "", "", "", 0},
        {"a file cut short keeps its last record", "T1\nPShop", 1, 1, 1, "", "", "Shop", "", 0},
        {"the last record before a later header is kept", "T-4\nCX\n!Type:Cat\nNFood", 1, 0, -4, "", "", "",
         "", 2},
        {"empty record is none", "^\n^^\nT3\n^^", 1, 1, 3, "", "", "", "", 0},
        {"blank-led header is ignored", "!Type: Bank\nT1\n^", 0, 0, 0, "", "", "", "", 0},
        {"lower-case header selects transactions", "!type:bank\nT1\n^", 1, 1, 1, "", "", "", "", 0},
        {"other assets are a bank section", "!Type:Oth A\nT250000\nC*\n^", 1, 1, 250000, "", "", "", "", 1},
        {"other liabilities are a bank section", "!Type:Oth L\nT-900\nL[Checking]\n^", 1, 2, -900, "Checking",
         "", "", "", 0},
        {"account list lines change nothing", "!Account\nNChecking\nTBank\nD1/1/03\n^\n!Type:Bank\nT7\n^", 1,
         1, 7, "", "", "", "", 0},
        // A class follows the category or transfer account after "/": it names neither.
        {"category with a class", "T-9\nLHome:Power/Private\n^", 1, 0, -9, "", "Home:Power", "", "", 0},
        {"category with a class path", "T-9\nLHome/Private:Flat\n^", 1, 0, -9, "", "Home", "", "", 0},
        {"class alone", "T-9\nL/Private\n^", 1, 0, -9, "", "", "", "", 0},
        {"transfer with a class", "T-5\nL[Savings]/Private\n^", 1, 2, -5, "Savings", "", "", "", 0},
        {"transfer account holding a slash", "T-5\nL[Savings 1/2]\n^", 1, 2, -5, "Savings 1/2", "", "", "",
         0},
        // The account's name runs to the bracket that closes the value or stands before the class.
        {"transfer account holding brackets", "T-5\nL[[Savings] Kids]\n^", 1, 2, -5, "[Savings] Kids", "", "",
         "", 0},
        {"transfer account ending in a bracket", "T-5\nL[Depot [2]]\n^", 1, 2, -5, "Depot [2]", "", "", "",
         0},
        {"bracketed account with a class", "T-5\nL[Depot [2]]/Private\n^", 1, 2, -5, "Depot [2]", "", "", "",
         0},
        {"bracket and slash inside the account", "T-5\nL[A]/B]\n^", 1, 2, -5, "A]/B", "", "", "", 0},
        {"text after the closing bracket", "T-5\nL[Savings] x\n^", 1, 2, -5, "Savings", "", "", "", 0},
        {"unclosed account", "T-5\nL[Savings\n^", 1, 2, -5, "Savings", "", "", "", 0},
        // A slash of the category's own name is written "\/"; other backslashes go to the path.
        {"category holding a slash", "T-9\nLCar\\/Fuel/Private\n^", 1, 0, -9, "", "Car/Fuel", "", "", 0},
        {"backslash before the class", "T-9\nLA\\\\/Private\n^", 1, 0, -9, "", "A\\\\", "", "", 0},
        {"category beginning with a bracket", "T-9\nL\\[2025] Urlaub/Private\n^", 1, 0, -9, "",
         "[2025] Urlaub", "", "", 0},
        {"escaped path separator stays", "T-9\nLTax\\: 2026:Fees\n^", 1, 0, -9, "", "Tax\\: 2026:Fees", "",
         "", 0},
        {"investment records are no bank transactions", "!Type:Invst\nNBuy\nYACME\nQ10\nT-50\n^", 0, 0, 0, "",
         "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QifContent content = Read(c.text);
        ASSERT_EQ(content.records.size(), c.records);
        // Calling back() on an empty list is undefined, so rows that expect no records end here.
        if (c.records == 0) continue;
        // The fields of the last record are checked. Each row that yields records yields exactly
        // one, so this is also the first.
        const ImportTransactionInfo& r = content.records.back();
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_DOUBLE_EQ(r.Amount, c.amount);
        EXPECT_EQ(S(r.Account), c.account);
        EXPECT_EQ(S(r.Category), c.category);
        EXPECT_EQ(S(r.Payee), c.payee);
        EXPECT_EQ(S(r.Name), c.memo);
        EXPECT_EQ(r.Status, c.status);
    }
}

// Covers the decimal comma first, then the split of sections into those that give records and
// those that are merely counted.
TEST(QifReaderTest, DecimalCommaAndLeftOutSections) {
    // A point after the decimal comma is no amount: it no longer reads as 1.23456.
    EXPECT_DOUBLE_EQ(Read("T1.234,56\n^", u"MM/dd/yy", u',').records.at(0).Amount, 1234.56);
    EXPECT_DOUBLE_EQ(Read("T1,234.56\n^", u"MM/dd/yy", u',').records.at(0).Amount, 0);
    // Buys and sells are counted per section, never read as bank transactions; a record open when
    // the section changes still closes in its own section.
    const QifContent content = Read("!Type:Invst\nNBuy\nT1\n^\n^\nNSell\n^\n!Type:Bank\nT5\n^\n"
                                    "!Type:Oth L\nT2\n^\n!Type:Invst\nT3\n^\n!Type:Cat\nNFood\n^");
    // Only T5 from Bank and T2 from Oth L become records. The amounts 1 and 3 of the Invst
    // sections must not turn up here.
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(content.records[0].Amount, 5);
    EXPECT_EQ(content.records[1].Amount, 2);
    EXPECT_EQ(content.records[1].AccountType, u"Oth L");
    // Both Invst sections share one entry, and the Cat section gets none since its lines are
    // categories, not transactions left out.
    ASSERT_EQ(content.leftOut.size(), 1u);
    EXPECT_EQ(content.leftOut[0].section, u"Invst");
    // The count is the Buy and the Sell of the first section plus the T3 record of the second. The
    // lone "^" after the Buy closes an empty record and is not counted.
    EXPECT_EQ(content.leftOut[0].records, 3u);
}

// A value that holds no number is no amount: the record says so, and its 0 is never taken for one.
TEST(QifReaderTest, AmountsWithoutDigitsAreMarkedUnreadable) {
    // The split rows show how far an unreadable value reaches. In "$oops" beside "$-3" only the
    // first part is marked, and no part is added for the rest of -10, since the sum of the parts
    // is not known. With TNaN, "%50" has no total to be a share of, so that part is unreadable
    // too.
    const struct {
        const char* text;
        // The length of the list is also the expected number of records, so a row must hold one
        // flag for every part that comes out.
        std::vector<bool> unreadable; // per record
    } cases[] = {
        {"T0.00\n^", {false}},
        {"T-12.50\n^", {false}},
        {"TNaN\n^", {true}},
        {"Tinf\n^", {true}},
        {"T-abc\n^", {true}},
        {"T-10\nSFood\n$oops\nSCar\n$-3\n^", {true, false}},
        {"TNaN\nSFood\n%50\n^", {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QifContent content = Read(c.text);
        ASSERT_EQ(content.records.size(), c.unreadable.size());
        for (std::size_t i = 0; i < c.unreadable.size(); ++i) {
            EXPECT_EQ(content.records[i].AmountUnreadable, c.unreadable[i]) << i;
            if (c.unreadable[i]) {
                EXPECT_EQ(content.records[i].Amount, 0);
            }
        }
    }
}

// The total stands in T, and again in U to more places; a program that writes U alone still gives
// its amount, and a transaction with neither is shown as one without an amount, never booked as 0.
TEST(QifReaderTest, TheTotalIsTakenFromTOrElseFromU) {
    // T wins over U whichever comes first, so the parser can't simply keep the later line. Between
    // two U lines the later one counts: U-9.00 then U-10.00 gives -10. T0.00 is a readable amount
    // of 0, unlike the rows with no total or with "Uabc".
    const struct {
        const char* text;
        double amount;
        bool unreadable;
    } cases[] = {
        {"D12/16/26\nT-12.50\nU-12.50\n^", -12.5, false},
        {"D12/16/26\nU-1,234.56\nPShop\n^", -1234.56, false},
        {"D12/16/26\nT-12.50\nU-99.00\n^", -12.5, false},
        {"D12/16/26\nU-99.00\nT-12.50\n^", -12.5, false},
        {"D12/16/26\nU-9.00\nU-10.00\n^", -10, false},
        {"D12/16/26\nUabc\n^", 0, true},
        {"D12/16/26\nPShop\nMno amount\n^", 0, true},
        {"D12/16/26\nT0.00\nPShop\n^", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QifContent content = Read(c.text);
        ASSERT_EQ(content.records.size(), 1u);
        EXPECT_DOUBLE_EQ(content.records[0].Amount, c.amount);
        // Amount is 0 both for T0.00 and for a missing total, so only this flag tells the two
        // apart.
        EXPECT_EQ(content.records[0].AmountUnreadable, c.unreadable);
    }
}

// Three transactions in one text: a split with a rest, a plain one, and a split by percentage.
// Fields given once for the transaction are copied to its parts, while category, account, name and
// amount belong to the part.
TEST(QifReaderTest, SplitTransactionsGiveOneRecordPerSplitLine) {
    const QifContent content = Read("D02/01/20\nT-100\nPMarket\nN7\nMweekly\nLIgnored\n"
                                    "SFood\nEBread\n$-40\nSCar\n$-60\nS[Savings]\n$10\n%5\n^\n"
                                    "T5\n^\n"
                                    "T-200\nSRent\n%25\n^\n");
    // The first transaction gives three split lines and a part for the rest, the second gives one
    // record, and the third gives one split line and a rest: 4 + 1 + 2 = 7.
    ASSERT_EQ(content.records.size(), 7u);
    const auto& food = content.records[0];
    const auto& car = content.records[1];
    const auto& savings = content.records[2];
    EXPECT_EQ(food.SplitGroup, 1u);
    EXPECT_EQ(car.SplitGroup, 1u);
    EXPECT_EQ(savings.SplitGroup, 1u);
    // The category comes from the S line. The transaction's own "LIgnored" shows up in none of its
    // parts.
    EXPECT_EQ(food.Category, u"Food");
    EXPECT_EQ(food.Name, u"Bread");
    EXPECT_EQ(food.Amount, -40);
    EXPECT_EQ(food.Kind, 0);
    EXPECT_EQ(car.Category, u"Car");
    // The Car line has no E line, and the "Bread" of the part before it must not carry over.
    EXPECT_EQ(car.Name, u"");
    EXPECT_EQ(car.Amount, -60);
    for (const auto* split : {&food, &car, &savings}) {
        EXPECT_EQ(split->Payee, u"Market");
        EXPECT_EQ(split->CheckNumber, u"7");
        EXPECT_EQ(split->Comment, u"weekly");
        EXPECT_EQ(split->Date, DateTime(2020, 2, 1));
    }
    // A bracketed name on an S line makes that part a transfer, just as it does on an L line, and
    // leaves its category empty.
    EXPECT_EQ(savings.Kind, 2);
    EXPECT_EQ(savings.Account, u"Savings");
    EXPECT_EQ(savings.Category, u"");
    EXPECT_DOUBLE_EQ(savings.Amount, -5); // % after $ decides: 5 % of -100
    // The parts add up to -105 of the total -100: the rest is a part without category.
    EXPECT_EQ(content.records[3].SplitGroup, 1u);
    // The rest is total minus parts: -100 - (-40 - 60 - 5) = 5. Its sign can differ from the
    // total's when the parts overshoot.
    EXPECT_DOUBLE_EQ(content.records[3].Amount, 5);
    EXPECT_EQ(content.records[3].Category, u"");
    EXPECT_EQ(content.records[3].Account, u"");
    EXPECT_EQ(content.records[3].Comment, u"weekly");
    // The plain record between the two splits has group 0 and uses up no number, so the next split
    // is group 2.
    EXPECT_EQ(content.records[4].SplitGroup, 0u);
    EXPECT_EQ(content.records[5].SplitGroup, 2u); // the counter runs through the file
    // 25 % of -200 is -50, which leaves -150 for the part that follows.
    EXPECT_DOUBLE_EQ(content.records[5].Amount, -50);
    EXPECT_DOUBLE_EQ(content.records[6].Amount, -150);
    EXPECT_EQ(content.records[6].SplitGroup, 2u);
}

// Whatever the parts say, the transaction's total is what the account gained or lost.
TEST(QifReaderTest, SplitLinesDropTheClassOfTheirCategoryOrAccount) {
    const QifContent content = Read("T-30\nSFood:Fresh/Private\n$-20\nS[Savings]/Private\n$-10\n^\n");
    // The parts -20 and -10 meet the total of -30, so there is no third record for a rest.
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(content.records[0].Category, u"Food:Fresh");
    EXPECT_EQ(content.records[0].Kind, 0);
    EXPECT_EQ(content.records[1].Account, u"Savings");
    EXPECT_EQ(content.records[1].Kind, 2);
}

TEST(QifReaderTest, SplitPartsThatMissTheTotalGetAPartForTheRest) {
    // The rest is the total minus the sum of the parts, and it comes last: -10 - (-4 - 3) = -3,
    // and 5 - (-4) = 9. In doubles -0.1 - 0.2 is slightly below -0.3, so an exact comparison would
    // add a part of about 5.6e-17; the parser has to allow for rounding. Without a readable total
    // there is nothing to compare with, and the parts stand as they are.
    const struct {
        const char* text;
        std::vector<double> parts;
    } cases[] = {
        {"T-10\nSFood\n$-4\nSCar\n$-3\n^", {-4, -3, -3}},
        {"T-10\nSFood\n$-4\nSCar\n$-6\n^", {-4, -6}},
        {"T-0.3\nSFood\n$-0.1\nSCar\n$-0.2\n^", {-0.1, -0.2}}, // no rest from rounding
        {"T5\nSFood\n$-4\n^", {-4, 9}},
        {"SFood\n$-4\nSCar\n$-3\n^", {-4, -3}}, // no total line: nothing to keep
        {"TNaN\nSFood\n$-4\n^", {-4}},          // an unreadable total is no total
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QifContent content = Read(c.text);
        ASSERT_EQ(content.records.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_DOUBLE_EQ(content.records[i].Amount, c.parts[i]) << i;
            // A transaction with a single split line gets a group number too, as the TNaN row
            // shows.
            EXPECT_EQ(content.records[i].SplitGroup, 1u);
        }
        // Only the first row expects three parts, and its third is the rest, which has no
        // category.
        if (c.parts.size() == 3) {
            EXPECT_EQ(content.records[2].Category, u"");
        }
    }
}

// Quicken writes a blank row of a split as an "S" line without a category and "$0.00": the row
// books nothing, and the rows around it keep their own categories and amounts.
TEST(QifReaderTest, ABlankRowOfASplitBooksNothingAndTakesNoCategory) {
    struct Part {
        const char16_t* category;
        double amount;
    };
    // In the row "at the end" the part without a category is not the blank line itself. It is the
    // rest, -100 - (-60) = -40, and would be there without the blank line as well.
    const struct {
        const char* name;
        const char* text;
        std::vector<Part> parts; // empty: one whole transaction of the total
    } cases[] = {
        {"between two rows",
         "T-100\nSFood\n$-60\nS\n$0.00\nSHome\n$-40\n^",
         {{u"Food", -60}, {u"Home", -40}}},
        {"before the first row",
         "T-100\nS\n$0.00\nSFood\n$-60\nSHome\n$-40\n^",
         {{u"Food", -60}, {u"Home", -40}}},
        {"at the end, with the rest of the total",
         "T-100\nSFood\n$-60\nS\n$0.00\n^",
         {{u"Food", -60}, {u"", -40}}},
        {"a row of 0 with a category is kept",
         "T-10\nSFood\n$-10\nSHome\n$0.00\n^",
         {{u"Food", -10}, {u"Home", 0}}},
        {"only blank rows", "T-10\nLCar\nS\n$0.00\n^", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QifContent content = Read(c.text);
        // With nothing but blank rows the transaction counts as unsplit: group 0, the total from T
        // and the category from L. The -10 and "Car" below belong to the one row with an empty
        // list, so another such row must use the same values or bring its own.
        if (c.parts.empty()) {
            ASSERT_EQ(content.records.size(), 1u);
            EXPECT_EQ(content.records[0].SplitGroup, 0u);
            EXPECT_DOUBLE_EQ(content.records[0].Amount, -10);
            EXPECT_EQ(content.records[0].Category, u"Car");
            continue;
        }
        ASSERT_EQ(content.records.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(content.records[i].Category, c.parts[i].category) << i;
            EXPECT_DOUBLE_EQ(content.records[i].Amount, c.parts[i].amount) << i;
            EXPECT_EQ(content.records[i].SplitGroup, 1u);
        }
    }
}

// The five records are the one of 03/04/21, the bare T2, the split parts A and B, and the one with
// an unreadable date. The bare T2 shows what a "^" must clear: date, check number and status.
TEST(QifReaderTest, StateResetsBetweenRecordsAndSplitDatesAreTheTransactions) {
    const QifContent content =
        Read("D03/04/21\nN55\nCX\nT1\n^\nT2\n^\nD03/05/21\nSA\nD01/01/21\n$1\nSB\n$1\n^\n"
             "Dgarbage\nT4\n^\n");
    ASSERT_EQ(content.records.size(), 5u);
    // A record without a D line gets today's date, not the date of the record before it.
    EXPECT_EQ(content.records[1].Date, ExportUtils::DateTimeOfDay(Today()));
    EXPECT_EQ(content.records[1].CheckNumber, u"");
    EXPECT_EQ(content.records[0].Status, 2);
    EXPECT_EQ(content.records[1].Status, 0) << "no status line is uncleared";
    // The "D01/01/21" inside the split changes neither the part it stands in nor the one after it.
    // Both keep 03/05/21 from the head of the transaction.
    EXPECT_EQ(content.records[2].Date, DateTime(2021, 3, 5));
    EXPECT_EQ(content.records[3].Date, DateTime(2021, 3, 5));
    // "Dgarbage" is there but can't be read, so it sets the flag.
    EXPECT_TRUE(content.records[4].DateUnreadable);
    EXPECT_FALSE(content.records[3].DateUnreadable);
}

TEST(QifReaderTest, CategoryListNamesPathsAndAddsNoRecord) {
    const QifContent content =
        Read("!Type:Cat\nNAuto:Fuel\nE\n^\nN  Home \nI\n^\nDno name\n^\n!Type:Bank\nT1\n^");
    EXPECT_EQ(content.categoryPaths, (std::vector<std::u16string>{u"Auto:Fuel", u"Home"}));
    EXPECT_EQ(content.records.size(), 1u);
}

TEST(QifReaderTest, SectionsAndAccountsTagTheRecords) {
    const QifContent content = Read("T1\n^\n!Account\nNChecking\nTBank\n^\n!Type:Bank "
                                    "\nT2\n^\n!Type:Memorized\nT3\n^\n!Type:Oth A\nT4\n^");
    ASSERT_EQ(content.records.size(), 3u);
    // Transactions before the first header are kept, with an empty account type.
    EXPECT_EQ(content.records[0].AccountType, u"");
    // The header is written "!Type:Bank " with a trailing blank, which is dropped both for
    // recognising the section and for the stored name.
    EXPECT_EQ(content.records[1].AccountType, u"Bank");
    EXPECT_EQ(content.records[1].StatementAccount, u"Checking");
    EXPECT_EQ(content.records[2].AccountType, u"Oth A");
    // The T3 of the Memorized section is neither a record nor counted as left out, unlike records
    // of an Invst section.
    EXPECT_EQ(content.LeftOutCount(), 0u);
}

// A household's export of two accounts, each block led by its "!Account" entry; a record whose "^"
// the writer left out before the next header keeps its own account, date and amount.
TEST(QifReaderTest, AccountBlocksKeepTheirRecordsWhenAClosingMarkIsMissing) {
    // The list at the top names both accounts and ends with Kreditkarte, so the first block must
    // switch back to Girokonto through its own "!Account" entry. The Supermarket split and the
    // Bookshop record lack their "^" and are closed by the next header. That has to happen before
    // the header's section takes effect; otherwise the split would get Kreditkarte as its account,
    // or the T50.00 of the buy would replace -99.
    const QifContent content = Read("!Option:AutoSwitch\n!Account\nNGirokonto\nTBank\n^\nNKreditkarte\n"
                                    "TCCard\n^\n!Clear:AutoSwitch\n"
                                    "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                                    "D12/16'26\nT-1,234.56\nPStadtwerke\nLUtilities:Power\n^\n"
                                    "D12/17'26\nT-60.00\nPSupermarket\nSGroceries\nEFood\n$-40.00\n"
                                    "SHousehold\n$-20.00\n"
                                    "!Account\nNKreditkarte\nTCCard\n^\n!Type:CCard\n"
                                    "D12/18'26\nT-12.50\nPCafe\n^\n"
                                    "D12/19'26\nT-99.00\nPBookshop\n"
                                    "!Type:Invst\nD12/19'26\nNBuy\nYACME\nQ5\nT50.00\n");
    struct Expected {
        const char16_t* account;
        double date;
        double amount;
        uint64_t splitGroup;
        const char16_t* payee;
    };
    const Expected expected[] = {
        {u"Girokonto", DateTime(2026, 12, 16), -1234.56, 0, u"Stadtwerke"},
        {u"Girokonto", DateTime(2026, 12, 17), -40, 1, u"Supermarket"},
        {u"Girokonto", DateTime(2026, 12, 17), -20, 1, u"Supermarket"},
        {u"Kreditkarte", DateTime(2026, 12, 18), -12.5, 0, u"Cafe"},
        {u"Kreditkarte", DateTime(2026, 12, 19), -99, 0, u"Bookshop"},
    };
    // Stadtwerke, two parts of the Supermarket split, Cafe and Bookshop make five. The parts -40
    // and -20 meet the total of -60, so no rest is added even though the record was closed by a
    // header.
    ASSERT_EQ(content.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ImportTransactionInfo& r = content.records[i];
        EXPECT_EQ(r.StatementAccount, expected[i].account);
        EXPECT_EQ(r.Date, expected[i].date);
        EXPECT_FALSE(r.DateUnreadable);
        EXPECT_DOUBLE_EQ(r.Amount, expected[i].amount);
        EXPECT_EQ(r.SplitGroup, expected[i].splitGroup);
        EXPECT_EQ(r.Payee, expected[i].payee);
    }
    EXPECT_EQ(content.records[1].Name, u"Food");
    EXPECT_EQ(content.records[2].Category, u"Household");
    // The buy is counted though its "^" is missing at the end of the file.
    ASSERT_EQ(content.leftOut.size(), 1u);
    EXPECT_EQ(content.leftOut[0].records, 1u);
}

// A year cut short to three digits is no date: the line is marked unreadable, not booked in 202.
TEST(QifReaderTest, AYearOfThreeDigitsIsUnreadable) {
    // The second record uses the same pattern with a full year, which shows that the first fails
    // because of its year and not because of the day-first order.
    const QifContent content =
        Read("!Type:Bank\nD16.12.202\nT-1,00\n^\nD16.12.2026\nT2,00\n^\n", u"dd.MM.yyyy", u',');
    // The record with the unreadable date is still returned, so the caller can show it instead of
    // losing the line.
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_TRUE(content.records[0].DateUnreadable);
    EXPECT_FALSE(content.records[1].DateUnreadable);
    EXPECT_EQ(content.records[1].Date, DateTime(2026, 12, 16));
}

// German exports write the day first and the decimal comma.
TEST(QifReaderTest, DayFirstDatesAndDecimalComma) {
    // The second date has a two-digit year although the pattern says yyyy, and it is still read as
    // 2026. Only the three-digit year of the test above is refused.
    const QifContent content = Read(
        "!Type:Bank\nD16.12.2026\nT-1.234,56\nPMiete\n^\nD17.12.26\nT1.234,56\n^\n", u"dd.MM.yyyy", u',');
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(content.records[0].Date, DateTime(2026, 12, 16));
    EXPECT_DOUBLE_EQ(content.records[0].Amount, -1234.56);
    EXPECT_EQ(content.records[1].Date, DateTime(2026, 12, 17));
    EXPECT_DOUBLE_EQ(content.records[1].Amount, 1234.56);
    EXPECT_FALSE(content.records[1].DateUnreadable || content.records[1].AmountUnreadable);
}
