// Real statements from public test suites (tests/import/data, sources in its README): every file
// is read without a crash, and the figures known for a file are reproduced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "CsvReader.h"
#include "ImportTestSupport.h"
#include "OfxReader.h"
#include "QifReader.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// Root of the sample files, set by a macro at compile time. The subdirectories ofx, qif and csv
// hold the samples of each format.
const std::filesystem::path kData = VERODAVO_STATEMENT_DATA;

// Totals of one parsed file, in a form that can be compared with known figures. The two days stay
// 0 when no record has a readable date.
struct Figures {
    std::size_t transactions = 0;
    std::size_t splitLines = 0;
    double sum = 0;
    DayCount earliest = 0;
    DayCount latest = 0;
    std::size_t unreadableDates = 0;
};

// A split transaction counts once however many split lines it has.
Figures Summarize(const ImportRecords& records) {
    Figures figures;
    // Split groups already met. A group of 0 marks a record that is not part of a split; insert
    // tells whether a group is new, so three records of one group give 1 transaction and 3 split
    // lines.
    std::set<uint64_t> groups;
    bool first = true;
    for (const ImportTransactionInfo& r : records) {
        if (r.SplitGroup == 0)
            ++figures.transactions;
        else if (groups.insert(r.SplitGroup).second)
            ++figures.transactions, ++figures.splitLines;
        else
            ++figures.splitLines;
        // Added before the date is looked at, so a record with an unreadable date still counts in
        // the sum and in the transactions and is missing only from the range of days.
        figures.sum += r.Amount;
        if (r.DateUnreadable) {
            ++figures.unreadableDates;
            continue;
        }
        const DayCount day = DayOfDateTime(r.Date);
        // The first readable day is taken as it is; compared with the initial 0, the minimum would
        // stay at 0 for any later day.
        figures.earliest = first ? day : std::min(figures.earliest, day);
        figures.latest = first ? day : std::max(figures.latest, day);
        first = false;
    }
    return figures;
}

// Returns copies of the records whose account type is among those given, in their former order, so
// that a split keeps its lines together.
ImportRecords OfType(const ImportRecords& records, std::initializer_list<std::u16string_view> types) {
    ImportRecords kept;
    for (const ImportTransactionInfo& r : records)
        if (std::find(types.begin(), types.end(), r.AccountType) != types.end()) kept.push_back(r);
    return kept;
}

// Compares the totals with a tolerance for the sum, because cents have no exact binary form and
// adding them gathers small errors.
void ExpectFigures(const Figures& figures, std::size_t transactions, std::size_t splitLines, double sum,
                   DayCount earliest, DayCount latest) {
    EXPECT_EQ(figures.transactions, transactions);
    EXPECT_EQ(figures.splitLines, splitLines);
    EXPECT_NEAR(figures.sum, sum, 1e-6);
    // Without transactions there are no days to compare, which is why the cases of empty
    // statements can give 0 for both.
    if (transactions > 0) {
        EXPECT_EQ(figures.unreadableDates, 0u);
        EXPECT_EQ(figures.earliest, earliest);
        EXPECT_EQ(figures.latest, latest);
    }
}

} // namespace

// Parses each sample with the decimal sign it uses and compares the totals. Several files hold no
// transactions and must still give Ok: an empty statement is not an error.
TEST(StatementFilesTest, OfxFiguresOfTheKnownFiles) {
    struct Case {
        const char* file;
        char16_t decimal;
        std::size_t transactions;
        double sum;
        DayCount earliest;
        DayCount latest;
    };
    // Only the euro sample is read with a decimal comma. The range of days is inclusive, so a file
    // with one transaction has the same day twice.
    const Case cases[] = {
        {"ofxparse/bank_medium.ofx", u'.', 3, -345.27, Ymd(2009, 4, 1), Ymd(2009, 4, 3)},
        {"ofxparse/multiple_accounts2.ofx", u'.', 0, 0, 0, 0},
        {"ofxparse/anzcc.ofx", u'.', 1, -5.50, Ymd(2017, 5, 8), Ymd(2017, 5, 8)},
        {"ofxparse/suncorp.ofx", u'.', 1, -16.85, Ymd(2013, 12, 15), Ymd(2013, 12, 15)},
        {"ofxparse/ofx-v102-empty-tags.ofx", u'.', 1, 12.34, Ymd(2018, 5, 7), Ymd(2018, 5, 7)},
        {"ofxparse/fail_nice/empty_balance.ofx", u'.', 1, 120.00, Ymd(2011, 3, 8), Ymd(2011, 3, 8)},
        {"ofxparse/vanguard.ofx", u'.', 0, 0, 0, 0},
        {"ofxparse/fidelity-savings.ofx", u'.', 0, 0, 0, 0},
        {"ofxparse/chase_cc.qfx", u'.', 1, -10.00, Ymd(2020, 1, 1), Ymd(2020, 1, 1)},
        {"libofx/bank_statement_sgml_v160.sgml", u'.', 2, -500.00, Ymd(1996, 10, 4), Ymd(1996, 10, 20)},
        {"libofx/bank_statement_xml_v201.xml", u'.', 2, -500.00, Ymd(1999, 10, 4), Ymd(1999, 10, 20)},
        {"libofx/ofx-2.1.1-sect-16.5.3.2.ofx", u'.', 3, 247.00, Ymd(2005, 8, 11), Ymd(2005, 8, 24)},
        {"libofx/ofx-2.1.1-sect-16.5.4.2.ofx", u'.', 1, -80.32, Ymd(2005, 8, 24), Ymd(2005, 8, 24)},
        {"ofxtools/stmtrs_euro.ofx", u',', 2, -500.00, Ymd(2005, 10, 4), Ymd(2005, 10, 20)},
        {"ofxtools/br_nubank_cc.ofx", u'.', 6, -1280.91, Ymd(2024, 3, 22), Ymd(2024, 3, 23)},
        {"gnucash/cibc_checking.qfx", u'.', 7, -54.40, Ymd(2001, 3, 12), Ymd(2001, 4, 9)},
        {"gnucash/cibc_visa.qfx", u'.', 15, -189.44, Ymd(2001, 1, 2), Ymd(2001, 4, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OfxContent content;
        ASSERT_EQ(ParseOfxFile(kData / "ofx" / c.file, Options(u"", c.decimal), content),
                  StatementResult::Ok);
        // None of these records may belong to a split group, hence the 0 split lines.
        ExpectFigures(Summarize(content.records), c.transactions, 0, c.sum, c.earliest, c.latest);
    }
}

TEST(StatementFilesTest, OfxDetailsOfTheKnownFiles) {
    // One object is used for three files in turn. The count of 3 asserted for the last one holds
    // only because each parse replaces the records of the one before.
    OfxContent content;
    ASSERT_EQ(ParseOfxFile(kData / "ofx/ofxparse/bank_medium.ofx", Options(), content), StatementResult::Ok);
    // at() throws on an empty list, so a file that gave no records fails the test instead of
    // reading past the end.
    EXPECT_EQ(S(content.records.at(0).Name), "MCDONALD'S #112");
    EXPECT_DOUBLE_EQ(content.records.at(0).Amount, -6.60);

    ASSERT_EQ(ParseOfxFile(kData / "ofx/ofxparse/suncorp.ofx", Options(), content), StatementResult::Ok);
    EXPECT_EQ(S(content.records.at(0).Name), "EFTPOS WDL HANDYWAY ALDI STORE");

    ASSERT_EQ(ParseOfxFile(kData / "ofx/libofx/ofx-2.1.1-sect-16.5.3.2.ofx", Options(), content),
              StatementResult::Ok);
    // One file can carry statements of several accounts. The first record is from a bank account
    // and the second from a card, and they must differ in StatementAccount too, or their
    // transactions would end up in one account.
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(content.records[0].AccountType, u"Bank");
    EXPECT_EQ(content.records[1].AccountType, u"CCard");
    EXPECT_NE(content.records[0].StatementAccount, content.records[1].StatementAccount);
}

// Three outcomes are told apart: a response that reports an error, whose code is passed on, a file
// that is no statement, and one that is read but holds nothing to import. In none of them may a
// record be delivered.
TEST(StatementFilesTest, BrokenOfxFilesAreRejectedOrImportNothing) {
    struct Case {
        const char* file;
        StatementResult result;
        // Stays 0 unless the file itself reports an error.
        int64_t statusCode;
    };
    const Case cases[] = {
        {"ofxparse/error_message.ofx", StatementResult::ErrorResponse, 2000},
        {"ofxparse/signon_fail.ofx", StatementResult::ErrorResponse, 15500},
        {"libofx/failing-ofx-file1.xml", StatementResult::NotStatement, 0},
        {"libofx/heap-buffer-overflow-2.ofx", StatementResult::NotStatement, 0},
        {"libofx/null-ptr-deref-1.ofx", StatementResult::Ok, 0}, // an OFX element, then nothing usable
        {"libofx/use-after-free.ofx", StatementResult::NotStatement, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OfxContent content;
        EXPECT_EQ(ParseOfxFile(kData / "ofx" / c.file, Options(), content), c.result);
        EXPECT_TRUE(content.records.empty());
        EXPECT_EQ(content.statusCode, c.statusCode);
    }
    // Transactions whose dates cannot be read are delivered marked, so none is imported unasked.
    for (const auto* file : {"ofxparse/fail_nice/date_missing.ofx", "ofxparse/fail_nice/decimal_error.ofx"}) {
        SCOPED_TRACE(file);
        OfxContent content;
        ASSERT_EQ(ParseOfxFile(kData / "ofx" / file, Options(), content), StatementResult::Ok);
        // Needed because the loop below would pass without checking anything if the list were
        // empty.
        EXPECT_FALSE(content.records.empty());
        for (const ImportTransactionInfo& r : content.records)
            EXPECT_TRUE(r.DateUnreadable);
    }
}

// Parses each sample with its own date pattern and compares bank, cash, card and other accounts
// with the known totals; investment records are checked by their number alone.
TEST(StatementFilesTest, QifFiguresOfTheKnownFiles) {
    struct Case {
        const char* file;
        const char16_t* pattern;
        std::size_t transactions;
        std::size_t splitLines;
        double sum;
        DayCount earliest;
        DayCount latest;
        std::size_t investmentRecords; // Invst sections, not counted above
    };
    // In test_split.qif one transaction of -10.00 is divided into two lines: it counts as 1 and 2,
    // and the amounts of the lines add up to the whole. A transaction without a split adds no
    // split line, so 4 transactions with 0 lines is equally consistent.
    const Case cases[] = {
        {"gnucash/abc.qif", u"MM/dd/yy", 7, 0, 1711.00, Ymd(1997, 6, 17), Ymd(1997, 11, 12), 0},
        {"gnucash/canada.qif", u"MM/dd/yy", 5, 8, 1873.66, Ymd(2000, 6, 1), Ymd(2000, 8, 31), 1},
        {"gnucash/divx.qif", u"MM/dd/yy", 4, 8, 2139.71, Ymd(1995, 6, 22), Ymd(2000, 3, 29), 3},
        {"gnucash/cbb-export.qif", u"MM/dd/yy", 9, 4, -507.59, Ymd(1997, 6, 23), Ymd(1997, 11, 24), 0},
        {"gnucash/date-formats/iso-multi-prices-day31.qif", u"MM/dd/yyyy", 4, 0, 100.00, Ymd(2022, 12, 31),
         Ymd(2023, 12, 11), 0},
        {"gnucash/date-formats/inconsistent-per-record-formats.qif", u"MM/dd/yyyy", 2, 0, 30.00,
         Ymd(2024, 1, 25), Ymd(2024, 1, 25), 0},
        {"kmymoney/bug-337405.qif", u"dd/MM/yyyy", 1, 0, 100.00, Ymd(2025, 12, 30), Ymd(2025, 12, 30), 0},
        {"quiffen/test.qif", u"MM/dd/yyyy", 6, 8, -35.50, Ymd(2020, 2, 10), Ymd(2020, 2, 14), 1},
        {"quiffen/test_split.qif", u"MM/dd/yy", 1, 2, -10.00, Ymd(2000, 1, 1), Ymd(2000, 1, 1), 0},
        {"quiffen/test_category_override.qif", u"dd/MM/yyyy", 4, 0, 2077.44, Ymd(2017, 12, 22),
         Ymd(2018, 1, 2), 0},
        {"quiffen/test_transaction_before_account_definition_1.qif", u"dd/MM/yyyy", 2, 0, -197.96,
         Ymd(2022, 9, 8), Ymd(2022, 9, 23), 0},
        {"qifparse/file.qif", u"dd/MM/yyyy", 3, 2, -23.50, Ymd(2013, 10, 11), Ymd(2013, 10, 23), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QifContent content;
        ASSERT_EQ(ParseQifFile(kData / "qif" / c.file, Options(c.pattern), content), StatementResult::Ok);
        const std::initializer_list<std::u16string_view> bankTypes = {u"Bank", u"Cash", u"CCard", u"Oth A",
                                                                      u"Oth L"};
        ExpectFigures(Summarize(OfType(content.records, bankTypes)), c.transactions, c.splitLines, c.sum,
                      c.earliest, c.latest);
        // Filtering must remove nothing, which shows that investment records are not delivered at
        // all; the next check finds them in the count of those left out.
        EXPECT_EQ(content.records.size(), OfType(content.records, bankTypes).size());
        EXPECT_EQ(content.LeftOutCount(), c.investmentRecords);
    }
}

TEST(StatementFilesTest, QifDetailsOfTheKnownFiles) {
    // Shared by the three files below; each parse starts the records anew, as the exact count of 2
    // after the seven of the first file shows.
    QifContent content;
    ASSERT_EQ(ParseQifFile(kData / "qif/gnucash/web.qif", Options(), content), StatementResult::Ok);
    const Figures web = Summarize(content.records);
    // The seven transactions are delivered and summed although none of their dates can be read.
    EXPECT_EQ(web.transactions, 7u);
    EXPECT_NEAR(web.sum, -499.95, 1e-6);
    EXPECT_EQ(web.unreadableDates, 7u); // "03/25/099Share Withdrawal" is no date

    ASSERT_EQ(ParseQifFile(kData / "qif/quiffen/test_split.qif", Options(), content), StatementResult::Ok);
    // The two lines of the split are two records; the account is checked on the first and the
    // category on the second.
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(content.records[0].Account, u"An Account");
    EXPECT_EQ(content.records[0].Kind, 2);
    EXPECT_EQ(content.records[1].Category, u"A Category");

    ASSERT_EQ(ParseQifFile(kData / "qif/gnucash/canada.qif", Options(), content), StatementResult::Ok);
    EXPECT_EQ(content.categoryPaths.size(), 111u);
    std::size_t openingBalances = 0;
    // Each comparison gives true or false and adds 1 or 0, so this counts the records that bear
    // the opening balance marker as their name.
    for (const ImportTransactionInfo& r : content.records)
        openingBalances += r.Name == kOpeningBalanceMarker;
    EXPECT_GE(openingBalances, 1u);
}

// Reads a file into rows first and then turns the rows into records by the roles of the columns,
// the same two steps for both layouts: separate debit and credit columns, or a single amount.
TEST(StatementFilesTest, CsvFiguresOfTheKnownFiles) {
    struct Case {
        const char* file;
        // One role for each column, from the left: in the fund sample the second column is the
        // date and the eleventh the amount. Columns with kRoleNone are passed over.
        std::vector<int32_t> roles;
        // The samples begin with lines that are no transactions, so the first row to be converted
        // is given for each file.
        uint32_t firstRow;
        const char16_t* pattern;
        std::size_t transactions;
        double sum;
        DayCount earliest;
        DayCount latest;
    };
    const Case cases[] = {
        {"kmymoney/SampleBankAccount.csv",
         {kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit, kRoleNone},
         5,
         u"dd MMM yyyy",
         4,
         -865.27,
         Ymd(2009, 11, 4),
         Ymd(2009, 11, 12)},
        {"kmymoney/SampleIncFund.csv",
         {kRoleNone, kRoleDate, kRoleNotes, kRoleNone, kRoleNone, kRoleNone, kRoleNone, kRoleDescription,
          kRoleQuantity, kRolePrice, kRoleAmount},
         7,
         u"dd/MM/yy",
         3,
         101.59,
         Ymd(2005, 7, 25),
         Ymd(2009, 12, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CsvRows rows;
        uint32_t fields = 0;
        ASSERT_EQ(ReadCsvFile(kData / "csv" / c.file, u',', kEncodingAuto, "windows-1252", rows, fields),
                  StatementResult::Ok);
        ImportRecords records;
        ASSERT_TRUE(ParseCsvRows(rows, c.roles, c.firstRow, c.pattern, u'.', records,
                                 Settings::TFormatSettings{}, Today()));
        // Debit and credit columns: money out is the debit.
        for (ImportTransactionInfo& r : records)
            if (!r.HasAmount) r.Amount = r.Credit - std::fabs(r.Debit);
        // Summarize adds up Amount alone, so the loop above has to fill it first. A debit of 12
        // without a credit becomes -12 whether the file wrote it as 12 or -12, because fabs drops
        // its sign.
        ExpectFigures(Summarize(records), c.transactions, 0, c.sum, c.earliest, c.latest);
    }
}

TEST(StatementFilesTest, EveryFileIsReadByEveryReaderWithoutHarm) {
    // Each reader must survive every file, its own format or not.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData)) {
        // Directories and the README are no samples and are passed over.
        if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
        SCOPED_TRACE(entry.path().string());
        // New objects for every file, so that nothing left from one file can hide or cause a
        // failure in the next.
        OfxContent ofx;
        QifContent qif;
        CsvRows rows;
        uint32_t fields = 0;
        ImportRecords records;
        (void)ParseOfxFile(entry.path(), Options(), ofx);
        (void)ParseQifFile(entry.path(), Options(), qif);
        // The other readers may refuse a foreign file, and their results are ignored. Splitting
        // into rows has to succeed for every file, as any text can be taken as CSV; the parser
        // then gets rows that seldom fit the roles.
        ASSERT_EQ(ReadCsvFile(entry.path(), u',', kEncodingAuto, "windows-1252", rows, fields),
                  StatementResult::Ok);
        (void)ParseCsvRows(rows, {kRoleDate, kRoleAmount, kRoleDescription}, 1, u"MM/dd/yy", u'.', records,
                           Settings::TFormatSettings{}, Today());
        // A single infinite or undefined amount would spoil every sum it enters, so damaged
        // numbers must not come out of the OFX reader as such.
        for (const ImportTransactionInfo& r : ofx.records)
            EXPECT_TRUE(std::isfinite(r.Amount) && std::isfinite(r.Date));
    }
}
