// Statements in the shapes banks write them: each booking read once, to the cent, on its day.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "CsvReader.h"
#include "FileFolderTest.h"
#include "ImportTestSupport.h"
#include "StatementSummary.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// One expected line: the amount carries its sign, negative for money out, and the name is UTF-8.
struct Booking {
    DayCount day;
    double amount;
    const char* name;
};

// Compares by position, so the order of the file's lines counts too. The size is asserted first
// because the loop indexes `records` by the length of `expected`; a failed assert leaves only this
// helper, not the test that called it.
void ExpectBookings(const ImportRecords& records, const std::vector<Booking>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ImportTransactionInfo& r = records[i];
        EXPECT_FALSE(r.DateUnreadable);
        EXPECT_FALSE(r.AmountUnreadable);
        // Only the day is compared; a time of day in the record plays no part.
        EXPECT_EQ(DayOfDateTime(r.Date), expected[i].day);
        EXPECT_DOUBLE_EQ(r.Amount, expected[i].amount);
        EXPECT_EQ(S(r.Name), expected[i].name);
    }
}

// `roles` names the columns from left to right. Rows are counted from 1, so the default `firstRow`
// of 2 skips a single title row. A failed parse is reported without stopping, as an ASSERT cannot
// be used in a function that returns a value; callers therefore check the number of records before
// they index them.
ImportRecords CsvRecords(const CsvRows& rows, const std::vector<int32_t>& roles, std::u16string_view pattern,
                         char16_t decimal, uint32_t firstRow = 2) {
    ImportRecords records;
    EXPECT_TRUE(ParseCsvRows(rows, roles, firstRow, pattern, decimal, records, {}, Today()));
    return records;
}

class BankCsvFileTest : public FileFolderTest {
protected:
    BankCsvFileTest() : FileFolderTest("verodavo_bank_") {}
};

// The text as UTF-16 little-endian bytes behind its byte-order mark.
std::string SpreadsheetUnicodeText(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    // Low byte first: "B" (U+0042) becomes 42 00 and "ä" (U+00E4) becomes E4 00. The zero bytes
    // are pushed one by one into a std::string, which keeps them, where a C string would end at
    // the first.
    for (const char16_t c : U(utf8)) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

} // namespace

TEST_F(BankCsvFileTest, SpreadsheetUnicodeTextIsTabSeparatedUtf16WithAMark) {
    // As a spreadsheet saves "Unicode text": tabs, CR LF, quotes only around a cell with a tab, a
    // quote or a line break.
    const auto path =
        Write("unicode.txt", SpreadsheetUnicodeText("Buchungstag\tVerwendungszweck\tBetrag\r\n"
                                                    "17.12.2026\tB\u00e4ckerei \"Kr\u00fcmel\"\t-1.234,56\r\n"
                                                    "18.12.2026\t\"Gehalt\tDezember\"\t2.500,00\r\n"
                                                    "19.12.2026\tMiete\t-850,00\r\n"));
    TCsvMarks marks;
    // The fallback encoding is windows-1252, yet the file is UTF-16: the marks and the umlauts
    // below come out right only if the byte-order mark decides.
    ASSERT_EQ(SuggestCsvMarks(path, kEncodingAuto, "windows-1252", marks), StatementResult::Ok);
    EXPECT_EQ(marks.separator, u'\t');
    EXPECT_EQ(marks.decimal, u',');
    CsvRows rows;
    uint32_t fields = 0;
    ASSERT_EQ(ReadCsvFile(path, u'\t', kEncodingAuto, "windows-1252", rows, fields), StatementResult::Ok);
    // Still three: the tab inside the quoted "Gehalt\tDezember" does not start a fourth cell.
    EXPECT_EQ(fields, 3u);
    // With the comma as decimal mark the point only groups thousands, so "-1.234,56" is -1234.56.
    // The quotes around "Krümel" stay in the name, because that cell does not begin with one.
    ExpectBookings(CsvRecords(rows, {kRoleDate, kRoleDescription, kRoleAmount}, u"dd.MM.yyyy", u','),
                   {{Ymd(2026, 12, 17), -1234.56, "Bäckerei \"Krümel\""},
                    {Ymd(2026, 12, 18), 2500, "Gehalt\tDezember"},
                    {Ymd(2026, 12, 19), -850, "Miete"}});
}

TEST(BankCsvTest, DatesAsBanksWriteThem) {
    struct Case {
        const char* cell;
        const char16_t* pattern;
    };
    // Each cell means 17 December 2026. The pattern often does not fit the cell on purpose: an ISO
    // date or a month name leaves no doubt about day and month, so it is read under a day-first or
    // month-first pattern alike, and "yyyy" also takes the two-digit 26.
    const Case cases[] = {
        {"17.12.26", u"dd.MM.yy"},
        {"17.12.26", u"dd.MM.yyyy"},
        {"2026-12-17T00:00:00", u"yyyy-MM-dd"},
        {"2026-12-17T00:00:00", u"dd.MM.yyyy"},
        {"2026-12-17 00:00:00", u"dd/MM/yyyy"},
        {"2026-12-17T23:59:59Z", u"MM/dd/yyyy"},
        {"17-Dec-2026", u"dd/MM/yyyy"},
        {"Dec 17, 2026", u"MM/dd/yyyy"},
        {"17 Dec 2026", u"dd.MM.yyyy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The time is dropped and the zone moves nothing: 23:59:59Z stays on the 17th.
        EXPECT_EQ(ReadStatementDate(U(c.cell), c.pattern, {}, Today()), Ymd(2026, 12, 17));
    }
    // Quoted, the comma of "Dec 17, 2026" stays inside its cell.
    CsvRows rows;
    uint32_t fields = 0;
    ASSERT_TRUE(CutCsvRows(U("Date,Description,Amount\r\n\"Dec 17, 2026\",\"Coffee, large\",-3.50\r\n"), u',',
                           rows, fields));
    ExpectBookings(CsvRecords(rows, {kRoleDate, kRoleDescription, kRoleAmount}, u"MM/dd/yyyy", u'.'),
                   {{Ymd(2026, 12, 17), -3.5, "Coffee, large"}});
}

// Banks that write every amount without its sign and the sign in a column of its own.
TEST(BankCsvTest, AMarkColumnGivesTheAmountsTheirSign) {
    // `expected` is checked even when `unreadable` is set: a flagged line still carries an amount.
    struct Case {
        const char* name;
        const char16_t* amount;
        const char16_t* mark;
        double expected;
        bool unreadable;
    };
    // A known mark decides the sign, and a sign or word in the amount cell can only agree or
    // clash. "-12,30" with "H" becomes +12.3 and is flagged; "-12,30" with "S" stays -12.3 and is
    // not turned a second time. An empty mark leaves the amount as the cell has it, while an
    // unknown one such as "X" does the same but flags the line.
    const Case cases[] = {
        {"Soll", u"1.234,56", u"S", -1234.56, false},
        {"Haben", u"2.500,00", u"H", 2500, false},
        {"words in any case", u"12,30", u" soll ", -12.3, false},
        {"minus", u"12,30", u"-", -12.3, false},
        {"plus", u"12,30", u"+", 12.3, false},
        {"a signed amount that agrees", u"-12,30", u"S", -12.3, false},
        {"a minus after the digits that agrees", u"12,30-", u"Debit", -12.3, false},
        {"a signed amount against its credit mark", u"-12,30", u"H", 12.3, true},
        {"a plus against its debit mark", u"+12,30", u"S", -12.3, true},
        {"a credit mark in the cell against a debit column", u"12,30 H", u"S", -12.3, true},
        {"a credit word in the cell against a debit column", u"12,30 Haben", u"S", -12.3, true},
        {"a debit word in the cell that agrees", u"12,30 Soll", u"S", -12.3, false},
        {"a typographic minus that agrees", u"\u221212,30", u"S", -12.3, false},
        {"an en dash that agrees", u"\u201312,30", u"S", -12.3, false},
        {"no mark", u"12,30", u"", 12.3, false},
        {"neither mark", u"12,30", u"X", 12.3, true},
        {"zero", u"0,00", u"S", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows{{u"Datum", u"Text", u"Betrag", u"S/H"},
                           {u"17.12.2026", u"Miete", c.amount, c.mark}};
        ImportRecords records = CsvRecords(
            rows, {kRoleDate, kRoleDescription, kRoleAmount, kRoleDebitCreditMark}, u"dd.MM.yyyy", u',');
        ASSERT_EQ(records.size(), 1u);
        EXPECT_DOUBLE_EQ(records[0].Amount, c.expected);
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign bit is looked at separately:
        // simply negating the 0 marked "S" would give -0.0.
        EXPECT_FALSE(std::signbit(records[0].Amount) && c.expected == 0) << "no minus zero";
        EXPECT_EQ(records[0].AmountUnreadable, c.unreadable);
    }
}

// Beside debit and credit columns the mark says what they say already: it turns neither, and a
// mark against them is a line that cannot be booked as it stands.
TEST(BankCsvTest, AMarkBesideDebitAndCreditColumnsMustAgreeWithThem) {
    struct Case {
        const char* name;
        const char16_t* debit;
        const char16_t* credit;
        const char16_t* mark;
        double expected;
        bool unreadable;
    };
    // The column alone sets the sign: 12,30 under Soll is -12.3 even when marked "H", and the
    // clash only sets the flag. A minus in the debit cell does not turn the amount back to plus.
    // In the last case both cells amount to nothing, so the "H" has nothing to contradict and the
    // line is not flagged.
    const Case cases[] = {
        {"a debit marked Soll", u"1.234,56", u"", u"S", -1234.56, false},
        {"a credit marked Haben", u"", u"12,30", u"H", 12.3, false},
        {"a debit marked Haben", u"12,30", u"", u"H", -12.3, true},
        {"a credit marked Soll", u"", u"12,30", u"S", 12.3, true},
        {"a credit beside a nil debit", u"0,00", u"12,30", u"H", 12.3, false},
        {"a debit with its minus", u"-12,30", u"", u"Soll", -12.3, false},
        {"a minus for the debit", u"12,30", u"", u"-", -12.3, false},
        {"a plus for the debit", u"12,30", u"", u"+", -12.3, true},
        {"no mark", u"12,30", u"", u"", -12.3, false},
        {"nothing to say", u"0,00", u"", u"H", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows{{u"Buchungstag", u"Text", u"Soll", u"Haben", u"S/H"},
                           {u"17.12.2026", u"Miete", c.debit, c.credit, c.mark}};
        const ImportRecords records =
            CsvRecords(rows, {kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit, kRoleDebitCreditMark},
                       u"dd.MM.yyyy", u',');
        ASSERT_EQ(records.size(), 1u);
        // The signed amount is asked for here, as the sign comes from which column is filled.
        EXPECT_DOUBLE_EQ(SignedAmountOf(records[0]), c.expected);
        EXPECT_EQ(records[0].AmountUnreadable, c.unreadable);
    }
}

// Banks that mark with "S" and "H" write a dash where they leave the mark out: there it is no
// debit but no mark at all, and the line waits for the user as a line of neither mark does. In a
// column of signs alone the dash stays the debit's mark; a plus is a credit in either.
TEST(BankCsvTest, ADashInAColumnOfWordMarksIsNoDebit) {
    struct Case {
        const char* name;
        const char16_t* otherMark;
        const char16_t* dash;
        double expected;
        bool unreadable;
    };
    // The same dash gives two results, depending on the mark in the other line: beside "H" the
    // 12,30 stays positive and is flagged, beside "+" it becomes -12.3 and is not. Blanks around
    // the dash make no difference.
    const Case cases[] = {
        {"beside S and H", u"H", u"-", 12.3, true},
        {"beside Soll and Haben", u"Soll", u" - ", 12.3, true},
        {"a plus beside S and H is still a credit", u"S", u"+", 12.3, false},
        {"beside plus signs", u"+", u"-", -12.3, false},
        {"the minus sign beside plus signs", u"+", u"\u2212", -12.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two bookings are needed, since one line alone cannot show what kind of marks its column
        // holds. The dash stands in the second.
        const CsvRows rows{{u"Buchungstag", u"Text", u"Betrag", u"S/H"},
                           {u"16.12.2026", u"Gehalt", u"2.500,00", c.otherMark},
                           {u"17.12.2026", u"Miete", u"12,30", c.dash}};
        const ImportRecords records = CsvRecords(
            rows, {kRoleDate, kRoleDescription, kRoleAmount, kRoleDebitCreditMark}, u"dd.MM.yyyy", u',');
        ASSERT_EQ(records.size(), 2u);
        // The line with the clear mark must stay bookable, whatever becomes of the dash after it.
        EXPECT_FALSE(records[0].AmountUnreadable);
        EXPECT_DOUBLE_EQ(records[1].Amount, c.expected);
        EXPECT_EQ(records[1].AmountUnreadable, c.unreadable);
    }
}
