#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CsvReader.h"
#include "FileFolderTest.h"
#include "ImportTestSupport.h"
#include "IniDocument.h"
#include "OfxReader.h"
#include "QifReader.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

std::vector<std::vector<std::string>> Cut(std::string_view text, char16_t separator,
                                          uint32_t* fieldCount = nullptr) {
    CsvRows rows;
    uint32_t count = 0;
    CutCsvRows(U(text), separator, rows, count);
    if (fieldCount) *fieldCount = count;
    std::vector<std::vector<std::string>> result;
    for (const CsvRow& row : rows) {
        result.emplace_back();
        for (const std::u16string_view field : row)
            result.back().push_back(S(field));
    }
    return result;
}

using Rows = std::vector<std::vector<std::string>>;

} // namespace

TEST(CsvCutTest, QuotesSeparatorsAndLineBreaks) {
    struct Case {
        const char* name;
        const char* text;
        char16_t separator;
        Rows rows;
    };
    const Case cases[] = {
        {"separator inside quotes", "a;\"b;c\";d", u';', {{"a", "b;c", "d"}}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\",x", u',', {{"say \"hi\"", "x"}}},
        {"two quotes give an empty field, four give one quote", "\"\",\"\"\"\"", u',', {{"", "\""}}},
        {"doubled quotes and a separator inside one quoted field",
         "\"Cafe \"\"Bar\"\", Berlin\",-3.50",
         u',',
         {{"Cafe \"Bar\", Berlin", "-3.50"}}},
        {"text after the closing quote belongs to the field", "\"a\"b,c", u',', {{"ab", "c"}}},
        {"blanks before an opening quote", "1, \"x,y\"", u',', {{"1", "x,y"}}},
        {"trailing separator gives an empty last field", "a,b,", u',', {{"a", "b", ""}}},
        {"quoted field across lines",
         "1,\"first\nsecond\",3\n4,5,6",
         u',',
         {{"1", "first\r\nsecond", "3"}, {"4", "5", "6"}}},
        {"quoted field across a blank line", "\"a\n\nb\",c", u',', {{"a\r\n\r\nb", "c"}}},
        {"a quote never closed on the last line is a character", "x,\"open end", u',', {{"x", "\"open end"}}},
        {"a quote never closed leaves the lines after it rows of their own",
         "x,\"open\ny\nz",
         u',',
         {{"x", "\"open"}, {"y"}, {"z"}}},
        {"a lone quote at the line end opens a field over the break", "x,\"\ny\"", u',', {{"x", "\r\ny"}}},
        {"a field closed over lines before an unclosed quote stays one field",
         "\"a\nb\",1\nc,\"d\ne,f",
         u',',
         {{"a\r\nb", "1"}, {"c", "\"d"}, {"e", "f"}}},
        {"a quote inside an unquoted field is kept", "12\";x", u';', {{"12\"", "x"}}},
        {"blank lines give no rows", "\n\na\r\n\r\nb\r\r", u',', {{"a"}, {"b"}}},
        {"tab separator", "a\tb c\t", u'\t', {{"a", "b c", ""}}},
        {"a quote inside an unquoted field opens nothing", "ab\"c,d", u',', {{"ab\"c", "d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cut(c.text, c.separator), c.rows);
    }
}

TEST(CsvCutTest, AQuoteThatNeverClosesMarksItsRowAndSwallowsNothing) {
    // Once a stray quote on the first line took the whole file into one field.
    std::string text = "Date;Description;Amount\n01/02/2026;\"Shop;1.00\n";
    for (int i = 0; i < 1000; ++i)
        text += "02/02/2026;Line " + std::to_string(i) + ";2.00\n";
    CsvRows rows;
    uint32_t count = 0;
    ASSERT_TRUE(CutCsvRows(U(text), u';', rows, count));
    ASSERT_EQ(rows.size(), 1002u);
    EXPECT_EQ(rows.StrayQuoteRows(), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(rows[1].StrayQuote());
    EXPECT_FALSE(rows[2].StrayQuote());
    EXPECT_EQ(S(rows[1][1]), "\"Shop");
    EXPECT_EQ(S(rows[1001][1]), "Line 999");
    EXPECT_EQ(count, 3u);

    // Row by row, as the command-line reader cuts: the same rows, the same mark.
    const std::u16string wide = U(text);
    TLineCursor cursor(wide);
    std::vector<bool> marks;
    ASSERT_TRUE(CutCsvLines(
        cursor, u';', [&marks](const CsvRowView& row) { marks.push_back(row.StrayQuote()); }, count));
    ASSERT_EQ(marks.size(), 1002u);
    EXPECT_TRUE(marks[1]);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1);
}

TEST(CsvCutTest, FieldCountIsTheLongestRow) {
    uint32_t count = 9;
    Cut("a,b\nc,d,e,\nf", u',', &count);
    EXPECT_EQ(count, 4u);
    Cut("", u',', &count);
    EXPECT_EQ(count, 0u);
}

TEST(CsvCutTest, UnquoteTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"\"", ""}, {"\"plain\"", "plain"}, {"a\"\"b", "a\"b"}, {"end\"", "end"}, {"\"", ""}, {"x", "x"},
    };
    for (const auto& [field, expected] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(S(UnquoteCsvField(U(field))), expected);
    }
}

class CsvFileTest : public FileFolderTest {
protected:
    CsvFileTest() : FileFolderTest("verodavo_csv_") {}
};

TEST_F(CsvFileTest, EncodingsWithAndWithoutByteOrderMark) {
    // "Café;1" in each form; the system code page is windows-1252.
    const std::string utf8 = "Caf\xC3\xA9;1";
    const std::string codePage = "Caf\xE9;1";
    const std::string utf16Le("C\0a\0f\0\xE9\0;\0"
                              "1\0",
                              12);
    const std::string utf16Be("\0C\0a\0f\0\xE9\0;\0"
                              "1",
                              12);
    const std::string utf8Mark = "\xEF\xBB\xBF", utf16LeMark = "\xFF\xFE", utf16BeMark = "\xFE\xFF";
    struct Case {
        const char* name;
        std::string bytes;
        int32_t encoding;
    };
    const Case cases[] = {
        {"UTF-8 with mark, auto", utf8Mark + utf8, kEncodingAuto},
        {"valid UTF-8 without mark, auto", utf8, kEncodingAuto},
        {"not UTF-8, auto, is the code page", codePage, kEncodingAuto},
        {"UTF-16 LE without mark, auto", utf16Le, kEncodingAuto},
        {"UTF-16 BE without mark, auto", utf16Be, kEncodingAuto},
        {"UTF-8 without mark, chosen", utf8, kEncodingUtf8},
        {"UTF-8 mark skipped when chosen", utf8Mark + utf8, kEncodingUtf8},
        {"code page", codePage, kEncodingAnsi},
        {"UTF-16 LE with mark, auto", utf16LeMark + utf16Le, kEncodingAuto},
        {"UTF-16 BE with mark, auto", utf16BeMark + utf16Be, kEncodingAuto},
        {"UTF-16 LE without mark, chosen", utf16Le, kEncodingUtf16Le},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvRows rows;
        uint32_t count = 0;
        ASSERT_EQ(ReadCsvFile(Write("file.csv", c.bytes), u';', c.encoding, "windows-1252", rows, count),
                  StatementResult::Ok);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(S(rows[0][0]), "Café");
        EXPECT_EQ(S(rows[0][1]), "1");
        EXPECT_EQ(count, 2u);
    }
}

TEST_F(CsvFileTest, MissingFileAndUnknownCodePageLeaveTheRows) {
    CsvRows rows{{u"kept"}};
    uint32_t count = 7;
    EXPECT_EQ(ReadCsvFile(folder_ / "none.csv", u',', 0, "windows-1252", rows, count),
              StatementResult::FileNotFound);
    EXPECT_EQ(ReadCsvFile(Write("x.csv", "a"), u',', kEncodingAnsi, "no-such-code-page", rows, count),
              StatementResult::BadEncoding);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], u"kept");
    EXPECT_EQ(count, 0u);
}

TEST_F(CsvFileTest, OversizedStatementsAreRefusedBeforeReading) {
    // A sparse file: its size says too large without taking the disk space.
    const auto path = Write("huge.csv", "a,b\n");
    std::filesystem::resize_file(path, kMaxStatementBytes + 1);
    CsvRows rows;
    uint32_t count = 0;
    EXPECT_EQ(ReadCsvFile(path, u',', 0, "windows-1252", rows, count), StatementResult::TooLarge);
    QifContent qif;
    EXPECT_EQ(ParseQifFile(path, Options(), qif), StatementResult::TooLarge);
    OfxContent ofx;
    EXPECT_EQ(ParseOfxFile(path, Options(), ofx), StatementResult::TooLarge);
    EXPECT_EQ(ParseOfxFile(folder_ / "none.ofx", Options(), ofx), StatementResult::FileNotFound);
}

TEST_F(CsvFileTest, OpenedLinesOutliveTheFileAndFoldersAreRefused) {
    // The lines stay readable when the file's name is gone, an empty file gives no line, and a
    // folder is no statement file.
    const auto path = Write("inplace.csv", "a;1\r\nb;2\n");
    TStatementLines lines;
    ASSERT_EQ(OpenStatementLines(path, kEncodingAuto, "windows-1252", lines), StatementResult::Ok);
    std::filesystem::remove(path);
    std::vector<std::string> read;
    for (std::u16string_view line; lines.Next(line);)
        read.push_back(S(std::u16string(line)));
    EXPECT_EQ(read, (std::vector<std::string>{"a;1", "b;2"}));
    TStatementLines empty;
    ASSERT_EQ(OpenStatementLines(Write("empty.csv", ""), kEncodingAuto, "windows-1252", empty),
              StatementResult::Ok);
    std::u16string_view line;
    EXPECT_FALSE(empty.Next(line));
    TStatementLines folder;
    EXPECT_EQ(OpenStatementLines(folder_, kEncodingAuto, "windows-1252", folder),
              StatementResult::Unreadable);
}

TEST_F(CsvFileTest, ReadingReportsProgressAndStopsWhenToldAndMarksComeFromTheFile) {
    std::string text = "Datum;Text;Betrag\n";
    for (int i = 0; i < 40000; ++i)
        text += "01.02.2026;Zeile " + std::to_string(i) + ";-1.250,00\n";
    const auto path = Write("long.csv", text);
    CsvRows rows{{u"kept"}};
    uint32_t count = 0;
    std::vector<std::size_t> seen;
    const auto stop = [&seen](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        seen.push_back(done);
        return seen.size() < 2;
    };
    EXPECT_EQ(ReadCsvFile(path, u';', kEncodingAuto, "windows-1252", rows, count, stop),
              StatementResult::Cancelled);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(rows, (CsvRows{{u"kept"}})); // a stopped reading leaves the rows as they were
    EXPECT_EQ(count, 0u);
    std::size_t reports = 0;
    EXPECT_EQ(ReadCsvFile(path, u';', kEncodingAuto, "windows-1252", rows, count,
                          [&reports](std::size_t, std::size_t) { return ++reports > 0; }),
              StatementResult::Ok);
    EXPECT_GE(reports, 2u);
    EXPECT_EQ(rows.size(), 40001u);

    TCsvMarks marks;
    ASSERT_EQ(SuggestCsvMarks(path, kEncodingAuto, "windows-1252", marks), StatementResult::Ok);
    EXPECT_EQ(marks.separator, u';');
    EXPECT_EQ(marks.decimal, u',');
    EXPECT_EQ(SuggestCsvMarks(folder_ / "none.csv", kEncodingAuto, "windows-1252", marks),
              StatementResult::FileNotFound);
}

TEST_F(CsvFileTest, ALineOfTooManyFieldsIsRefused) {
    // A wrong separator or a damaged file: one line of separators must not become millions of fields.
    CsvRows rows{{u"kept"}};
    uint32_t count = 0;
    const std::string line(kMaxCsvFields, ';');
    EXPECT_EQ(ReadCsvFile(Write("wide.csv", "a;b\n" + line + "\n"), u';', 0, "windows-1252", rows, count),
              StatementResult::TooManyFields);
    EXPECT_EQ(rows, (CsvRows{{u"kept"}}));
    EXPECT_EQ(count, 0u);
    // The row is named as the rows are counted: a blank line is none, a quoted field over two
    // lines is one row.
    std::size_t wideRow = 0;
    EXPECT_EQ(ReadCsvFile(Write("wide.csv", "a;b\n\n\"x\ny\";c\n" + line + "\nd;e\n"), u';', 0,
                          "windows-1252", rows, count, {}, &wideRow),
              StatementResult::TooManyFields);
    EXPECT_EQ(wideRow, 3u);
    // One field fewer is still read.
    EXPECT_EQ(ReadCsvFile(Write("wide.csv", line.substr(1)), u';', 0, "windows-1252", rows, count),
              StatementResult::Ok);
    EXPECT_EQ(count, kMaxCsvFields);
}

TEST(StatementEncodingTest, DetectedWithoutAMark) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t chosen;
        int32_t encoding;
    };
    const Case cases[] = {
        {"XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OFX>", kEncodingAuto, kEncodingUtf8},
        {"OFX 1 header", "OFXHEADER:100\nENCODING:UTF-8\nCHARSET:NONE\n", kEncodingAuto, kEncodingUtf8},
        {"charset", "OFXHEADER:100\nCHARSET: utf8\n", kEncodingAuto, kEncodingUtf8},
        {"a code page declared, ASCII bytes", "ENCODING:USASCII\nCHARSET:1252\n<OFX>", kEncodingAuto,
         kEncodingAnsi},
        {"a code page declared, UTF-8 letters",
         "CHARSET:1252\n<NAME>A\xC2\xA6"
         "B",
         kEncodingAuto, kEncodingUtf8},
        {"bytes that are no UTF-8", "D1/1/20\nPM\xFCller\n^\n", kEncodingAuto, kEncodingAnsi},
        // A bank that declares UTF-8 and writes its code page: no letter reads as UTF-8, and
        // reading it so would lose every umlaut.
        {"UTF-8 declared, code page letters",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OFX><NAME>M\xFCller B\xE4"
         "ckerei",
         kEncodingAuto, kEncodingAnsi},
        {"UTF-8 declared in OFX 1, a code page letter", "OFXHEADER:100\nENCODING:UTF-8\n<NAME>M\xFCller",
         kEncodingAuto, kEncodingAnsi},
        {"UTF-8 declared, its letters UTF-8 but one broken",
         "ENCODING:UTF-8\n<NAME>M\xC3\xBCller\n<NAME>B\xE4"
         "cker",
         kEncodingAuto, kEncodingUtf8},
        {"UTF-8 declared, a letter cut by the end of the head", "ENCODING:UTF-8\n<NAME>M\xC3", kEncodingAuto,
         kEncodingUtf8},
        {"UTF-16 LE", std::string("!\0T\0y\0p\0e\0", 10), kEncodingAuto, kEncodingUtf16Le},
        {"UTF-16 BE", std::string("\0!\0T\0y\0p\0e", 10), kEncodingAuto, kEncodingUtf16Be},
        {"one stray zero byte is no UTF-16", std::string("OFXHEADER\0:100 DATA", 20), kEncodingAuto,
         kEncodingAnsi},
        {"a chosen encoding stands", "encoding=\"UTF-8\"", kEncodingAnsi, kEncodingAnsi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectStatementEncoding(c.bytes, c.chosen), c.encoding);
    }
}

TEST_F(CsvFileTest, QifAndOfxWithoutAMarkAreReadInTheirEncoding) {
    // A QIF file in UTF-16 without a mark once gave no record and no word.
    std::string qif;
    for (const char c : std::string("!Type:Bank\nD01/02/20\nT-5.00\nPM\xFCller\n^\n")) {
        qif.push_back(c);
        qif.push_back('\0');
    }
    QifContent content;
    ASSERT_EQ(ParseQifFile(Write("u16.qif", qif), Options(), content), StatementResult::Ok);
    ASSERT_EQ(content.records.size(), 1u);
    EXPECT_EQ(S(content.records[0].Payee), "Müller");

    OfxContent ofx;
    ASSERT_EQ(ParseOfxFile(Write("utf8.ofx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFX><STMTRS>"
                                             "<BANKTRANLIST><STMTTRN><TRNAMT>-1<NAME>Caf\xC3\xA9"
                                             "</STMTTRN></BANKTRANLIST></STMTRS></OFX>"),
                           Options(), ofx),
              StatementResult::Ok);
    ASSERT_EQ(ofx.records.size(), 1u);
    EXPECT_EQ(S(ofx.records[0].Name), "Café");
}

TEST_F(CsvFileTest, ProfileFromTheSettings) {
    const IniDocument settings =
        IniDocument::Parse("[CSVImportProfile_My bank]\nDelimiter=TAB\nDateFormat=dd.MM.yyyy\n"
                           "DecimalSeparator=,\nFirstRow=99999\nEncoding=4\n"
                           "ColType_0=2\nColType_1=0\nColType_2=3\nColType_4=1\n");
    const auto profile = ReadCsvProfile(settings, u"My bank");
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->separator, u'\t');
    EXPECT_EQ(profile->datePattern, u"dd.MM.yyyy");
    EXPECT_EQ(profile->decimal, u',');
    EXPECT_EQ(profile->firstRow, 10000u);
    EXPECT_EQ(profile->encoding, kEncodingUtf8);
    EXPECT_EQ(profile->roles, (std::vector<int32_t>{kRoleDate, kRoleDescription, kRoleAmount}));
    EXPECT_FALSE(ReadCsvProfile(settings, u"Other").has_value());
}

TEST(CsvProfileTest, TypedNamesAreEncodedInTheSectionName) {
    const std::pair<const char*, const char*> cases[] = {
        {"My bank", "CSVImportProfile_My bank"},
        {"a]\n[Main]", "CSVImportProfile_a%5D%0A%5BMain%5D"},
        {"50%", "CSVImportProfile_50%25"},
        {"Sparkasse Köln", "CSVImportProfile_Sparkasse K%C3%B6ln"},
    };
    for (const auto& [name, section] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CsvProfileSection(U(name)), section);
    }
    const IniDocument settings = IniDocument::Parse("[CSVImportProfile_a%5D%0A%5BMain%5D]\nColType_0=3\n");
    ASSERT_TRUE(ReadCsvProfile(settings, u"a]\n[Main]").has_value());
}

namespace {

ImportRecords Parse(const CsvRows& rows, const std::vector<int32_t>& roles, uint32_t firstRow = 1,
                    char16_t decimal = u'.', std::u16string_view pattern = u"dd/MM/yyyy") {
    ImportRecords records;
    EXPECT_TRUE(
        ParseCsvRows(rows, roles, firstRow, pattern, decimal, records, Settings::TFormatSettings{}, Today()));
    return records;
}

} // namespace

TEST(CsvRowsTest, RolesFillTheRecord) {
    const CsvRows rows{{u" Shop ", u"note", u"03/02/2026", u"-12.50", u"Food:Fruit", u"Me", u"-2", u"-3",
                        u"Cash", u"From", u"To", u"-7", u"8", u"extra"}};
    const std::vector<int32_t> roles{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const ImportRecords records = Parse(rows, roles);
    ASSERT_EQ(records.size(), 1u);
    const ImportTransactionInfo& r = records[0];
    EXPECT_EQ(r.Name, u"Shop");
    EXPECT_EQ(r.Comment, u"note");
    EXPECT_EQ(r.Date, DateTime(2026, 2, 3));
    EXPECT_TRUE(r.HasAmount && r.HasPrice && r.HasQuantity && r.HasDebit && r.HasCredit);
    EXPECT_EQ(r.Amount, -12.5);
    EXPECT_EQ(r.Category, u"Food:Fruit");
    EXPECT_EQ(r.FamilyMember, u"Me");
    EXPECT_EQ(r.Price, 2);     // always the absolute value
    EXPECT_EQ(r.Quantity, -3); // with the sign as read
    EXPECT_EQ(r.Account, u"Cash");
    EXPECT_EQ(r.WithdrawAccount, u"From");
    EXPECT_EQ(r.TargetAccount, u"To");
    EXPECT_EQ(r.Debit, -7);
    EXPECT_EQ(r.Credit, 8);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Kind, 0);
    EXPECT_FALSE(r.DateUnreadable);
}

TEST(CsvRowsTest, FirstRowRunningDateAndBlankRows) {
    const CsvRows rows{{u"Date", u"Amount"}, {u"01/02/2026", u"1"}, {u"", u"2"},
                       {u" ", u"\t"},        {u"bad date", u"3"},   {u"05/02/2026", u"(4.00)"}};
    const ImportRecords records = Parse(rows, {kRoleDate, kRoleAmount}, 2);
    ASSERT_EQ(records.size(), 4u); // the header is skipped, the blank row gives nothing
    EXPECT_EQ(records[0].Date, DateTime(2026, 2, 1));
    EXPECT_EQ(records[1].Date, DateTime(2026, 2, 1)); // no date cell: the row above's
    EXPECT_FALSE(records[1].DateUnreadable);
    EXPECT_TRUE(records[2].DateUnreadable); // marked, not dated today
    EXPECT_EQ(records[2].Date, DateTime(2026, 2, 1));
    EXPECT_EQ(records[3].Date, DateTime(2026, 2, 5));
    EXPECT_EQ(records[3].Amount, -4);

    // First row 0 or 1 takes every row; the header then reads as a record whose date is unreadable.
    for (uint32_t first : {0u, 1u}) {
        const ImportRecords all = Parse(rows, {kRoleDate, kRoleAmount}, first);
        ASSERT_EQ(all.size(), 5u);
        EXPECT_TRUE(all[0].DateUnreadable);
        EXPECT_TRUE(all[0].AmountUnreadable); // "Amount" is no number, not 0.00
        EXPECT_EQ(all[0].Amount, 0);
        EXPECT_EQ(all[0].Date, ExportUtils::DateTimeOfDay(Today()));
    }
}

// A year cut short to three digits is marked unreadable, as any other date that does not read,
// under either decimal mark; the line keeps the running date, not the year 202.
TEST(CsvRowsTest, AYearOfThreeDigitsIsUnreadable) {
    const struct {
        const char16_t* amount;
        char16_t decimal;
    } cases[] = {{u"1.50", u'.'}, {u"1,50", u','}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.decimal));
        const CsvRows rows{{u"15.12.2026", u"1"}, {u"16.12.202", c.amount}, {u"17.12.26", u"2"}};
        const ImportRecords records = Parse(rows, {kRoleDate, kRoleAmount}, 1, c.decimal, u"dd.MM.yyyy");
        ASSERT_EQ(records.size(), 3u);
        EXPECT_FALSE(records[0].DateUnreadable);
        EXPECT_TRUE(records[1].DateUnreadable);
        EXPECT_EQ(records[1].Date, DateTime(2026, 12, 15));
        EXPECT_DOUBLE_EQ(records[1].Amount, 1.5);
        EXPECT_FALSE(records[2].DateUnreadable);
        EXPECT_EQ(records[2].Date, DateTime(2026, 12, 17));
    }
}

TEST(CsvRowsTest, ExtraCellsAreNoContentAndNoRolesOrRowsFail) {
    const CsvRows rows{{u"", u"only beyond the roles"}, {u"x"}};
    const ImportRecords records = Parse(rows, {kRoleNone});
    EXPECT_EQ(records.size(), 1u); // a role of -1 still counts as content

    ImportRecords untouched(3);
    EXPECT_FALSE(ParseCsvRows({}, {0}, 1, u"", u'.', untouched, Settings::TFormatSettings{}, Today()));
    EXPECT_FALSE(ParseCsvRows(rows, {}, 1, u"", u'.', untouched, Settings::TFormatSettings{}, Today()));
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(CsvRowsTest, NumberCellsWithoutADigitMarkTheRecord) {
    const CsvRows rows{{u"1", u"n/a"}, {u"-", u"2"}, {u"0.00", u""}, {u"3", u"4"}};
    for (const int32_t role : {kRoleAmount, kRoleDebit, kRoleCredit, kRolePrice, kRoleQuantity}) {
        SCOPED_TRACE(role);
        const ImportRecords records = Parse(rows, {kRoleNotes, role});
        ASSERT_EQ(records.size(), 4u);
        EXPECT_TRUE(records[0].AmountUnreadable);
        EXPECT_TRUE(Parse(rows, {role, kRoleNotes})[1].AmountUnreadable);
        EXPECT_FALSE(Parse(rows, {role, kRoleNotes})[2].AmountUnreadable); // a real 0.00
        EXPECT_FALSE(records[3].AmountUnreadable);
    }
}

TEST(CsvRowsTest, RowsWithoutAnyAmountCellAreMarked) {
    // A memo carried on to a line of its own, and a footer with the balance in another column: a
    // balance line, which books nothing and so has no amount to miss.
    const CsvRows rows{{u"01/02/2026", u"Shop", u"-5.00", u"", u"", u""},
                       {u"", u"Ref 123456", u"", u"", u"", u""},
                       {u"02/02/2026", u"Refund", u"", u"5.00", u"", u""},
                       {u"", u"Closing balance", u"", u"", u"", u"1,234.56"},
                       {u"03/02/2026", u"Units", u"", u"", u"2.50", u""}};
    struct Case {
        const char* name;
        std::vector<int32_t> roles;
        std::vector<bool> unreadable;
    };
    const Case cases[] = {
        {"amount", {kRoleDate, kRoleDescription, kRoleAmount}, {false, true, true, false, true}},
        {"debit and credit",
         {kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit},
         {false, true, false, false, true}},
        {"price",
         {kRoleDate, kRoleDescription, kRoleNone, kRoleNone, kRolePrice},
         {true, true, true, false, false}},
        {"no amount column at all", {kRoleDate, kRoleDescription}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportRecords records = Parse(rows, c.roles);
        ASSERT_EQ(records.size(), c.unreadable.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].AmountUnreadable, c.unreadable[i]) << i;
    }
}

TEST(CsvRowsTest, ARowWithMoreFilledFieldsThanTheOthersIsMarked) {
    // "Ref; 12" written unquoted pushes the amount one column on: the amount column reads 12.
    const CsvRows rows{{u"Date", u"Text", u"Amount", u"Currency", u"Extra title"},
                       {u"01/02/2026", u"Shop", u"-5.00", u"EUR"},
                       {u"02/02/2026", u"Ref", u" 12", u"-7.50", u"EUR"},
                       {u"03/02/2026", u"Bakery", u"-2.00", u"EUR", u""},
                       {u"04/02/2026", u"Salary", u"100.00"},
                       {u"05/02/2026", u"Cafe", u"-3.00", u"EUR"}};
    const ImportRecords records = Parse(rows, {kRoleDate, kRoleDescription, kRoleAmount}, 2);
    ASSERT_EQ(records.size(), 5u);
    const bool shifted[] = {false, true, false, false, false};
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].FieldsShifted, shifted[i]) << i;
    EXPECT_EQ(records[1].Amount, 12);
}

TEST(CsvRowsTest, RowsWithoutADateOutsideTheDatedRowsAreMarked) {
    const CsvRows rows{{u"", u"Brought forward", u"5.00"},     {u"01/02/2026", u"Shop", u"-1.00"},
                       {u"", u"Same day", u"-2.00"},           {u"03/02/2026", u"Cafe", u"-3.00"},
                       {u"", u"Closing balance", u"1,234.56"}, {u" ", u"Sum", u"-6.00"}};
    const ImportRecords records = Parse(rows, {kRoleDate, kRoleDescription, kRoleAmount});
    ASSERT_EQ(records.size(), 6u);
    const bool missing[] = {true, false, false, false, true, true};
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].DateMissing, missing[i]) << i;
    EXPECT_EQ(records[2].Date, DateTime(2026, 2, 1)); // between dated rows: the row above's date

    // Below a dated balance line, as above one: no booking's day to take.
    const CsvRows balances{{u"01/02/2026", u"Opening balance", u"1,000.00"},
                           {u"", u"Account 123", u""},
                           {u"02/02/2026", u"Shop", u"-1.00"},
                           {u"", u"Closing balance", u"999.00"},
                           {u"28/02/2026", u"Balance as of 28/02/2026", u"999.00"}};
    const std::vector<bool> outside{false, true, false, true, false};
    const ImportRecords balanceRecords = Parse(balances, {kRoleDate, kRoleDescription, kRoleAmount});
    ASSERT_EQ(balanceRecords.size(), outside.size());
    for (std::size_t i = 0; i < outside.size(); ++i)
        EXPECT_EQ(balanceRecords[i].DateMissing, outside[i]) << "with balances " << i;

    // Without any dated row every row would be dated today.
    const CsvRows undated{{u"", u"a", u"1"}, {u"", u"b", u"2"}};
    for (const ImportTransactionInfo& record : Parse(undated, {kRoleDate, kRoleDescription, kRoleAmount}))
        EXPECT_TRUE(record.DateMissing);
}

// An opening or closing balance that the bank writes with a date and an amount above or below its
// bookings is marked; a real booking is never marked, whatever its text says or lacks.
TEST(CsvRowsTest, BalanceLinesAboveOrBelowTheBookingsAreMarked) {
    const std::vector<int32_t> dateTextAmount{kRoleDate, kRoleDescription, kRoleAmount};
    struct Reading {
        std::vector<int32_t> roles;
        char16_t decimal;
        std::u16string_view pattern;
    };
    struct Case {
        const char* name;
        CsvRows rows;
        Reading reading;
        std::vector<bool> balance;
    };
    const Case cases[] = {
        {"German, opening and closing balance",
         {{u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"02.12.2026", u"REWE Markt", u"Lastschrift", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"Gutschrift", u"2.500,00"},
          {u"31.12.2026", u"Kontostand", u"", u"1.234,56"}},
         {{kRoleDate, kRoleDescription, kRoleNotes, kRoleAmount}, u',', u"dd.MM.yyyy"},
         {true, false, false, true}},
        {"a value date, a currency, the balance named in a column of no role, then a line without words",
         {{u"16.12.2026", u"17.12.2026", u"Kartenzahlung", u"BÄCKEREI", u"-3,20", u"EUR"},
          {u"31.12.2026", u"31.12.2026", u"Saldo per 31.12.2026", u"", u"1.234,56", u"EUR"},
          {u"31.12.2026", u"", u"", u"", u"1.234,56", u"EUR"}},
         {{kRoleDate, kRoleNone, kRoleNone, kRoleDescription, kRoleAmount, kRoleNone}, u',', u"dd.MM.yyyy"},
         {false, true, true}},
        {"debit and credit columns, the account named on every line",
         {{u"Girokonto", u"15.12.2026", u"Miete", u"800,00", u""},
          {u"Girokonto", u"31.12.2026", u"Neuer Kontostand", u"", u"1.234,56"}},
         {{kRoleAccount, kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit}, u',', u"dd.MM.yyyy"},
         {false, true}},
        {"US, ending balance",
         {{u"12/16/2026", u"AMAZON MKTPLACE", u"-45.99"}, {u"12/31/2026", u"Ending Balance", u"1234.56"}},
         {dateTextAmount, u'.', u"MM/dd/yyyy"},
         {false, true}},
        {"Dutch and French balances",
         {{u"01-12-2026", u"Beginsaldo", u"100,00"},
          {u"16-12-2026", u"Albert Heijn", u"-12,50"},
          {u"31-12-2026", u"Solde au 31/12/2026", u"87,50"}},
         {dateTextAmount, u',', u"dd-MM-yyyy"},
         {true, false, true}},
        {"a balance named between bookings stays a booking",
         {{u"01.12.2026", u"Shop", u"-1,00"},
          {u"10.12.2026", u"Saldo", u"-5,00"},
          {u"11.12.2026", u"Cafe", u"-2,00"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {false, false, false}},
        {"bookings at the foot whose texts mention a balance or are a number",
         {{u"01.12.2026", u"Shop", u"-1,00"},
          {u"31.12.2026", u"Balance transfer", u"-500,00"},
          {u"31.12.2026", u"Übertrag auf Sparkonto", u"-100,00"},
          {u"31.12.2026", u"1234", u"-50,00"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {false, false, false, false}},
        {"booking texts in Cyrillic and Greek are words as much as Latin ones",
         {{u"01.12.2026", u"Пятёрочка", u"-1,00"},
          {u"02.12.2026", u"NETFLIX.COM", u"-9,99"},
          {u"03.12.2026", u"Ζαχαροπλαστείο", u"-4,50"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {false, false, false}},
        {"no line has words: none is a balance by its lack of them",
         {{u"01.12.2026", u"", u"-1,00"}, {u"02.12.2026", u"", u"-2,00"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {false, false}},
        {"the opening balance's figure only in the running balance column",
         {{u"01/12/2026", u"SALDO INICIAL", u"", u"1.200,00 \u20AC"},
          {u"14/12/2026", u"N\u00D3MINA", u"1.850,00 \u20AC", u"3.050,00 \u20AC"},
          {u"16/12/2026", u"COMPRA TARJETA", u"-12,50 \u20AC", u"3.037,50 \u20AC"},
          {u"31/12/2026", u"Saldo final", u"", u"3.037,50 \u20AC"}},
         {{kRoleDate, kRoleDescription, kRoleAmount, kRoleNone}, u',', u"dd/MM/yyyy"},
         {true, false, false, true}},
        {"a file of balances alone",
         {{u"31.12.2026", u"Kontostand", u"1.234,56"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {true}},
        {"the summary's text where the bookings have their date, and a balance without a date",
         {{u"01.12.2026", u"Miete", u"-800,00"},
          {u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"Kontostand am 16.12.2026", u"", u"1.234,56"},
          {u"", u"Endsaldo", u"1.234,56"}},
         {dateTextAmount, u',', u"dd.MM.yyyy"},
         {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportRecords records = Parse(c.rows, c.reading.roles, 1, c.reading.decimal, c.reading.pattern);
        ASSERT_EQ(records.size(), c.balance.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].BalanceLine, c.balance[i]) << i;
            EXPECT_FALSE(records[i].DateUnreadable || records[i].AmountUnreadable) << i;
        }
    }
}

// A line at the foot or head that sums the bookings is held back; it is never booked once its
// figure is the sum of the bookings above it (all of them, or those of one way, of the file or of
// its block), and a booking at a station called "TOTAL" stays one the user can check. Between the
// bookings only a line whose figure sums its block's is a sum.
TEST(CsvRowsTest, TotalLinesAreHeldBackAndNeverBookedWhenTheyAddUp) {
    const std::vector<int32_t> dateTextAmount{kRoleDate, kRoleDescription, kRoleAmount};
    const std::vector<int32_t> debitCredit{kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit};
    struct Line {
        bool held;  // BalanceLine: unchecked, marked
        bool never; // BalanceNamed: never booked
    };
    constexpr Line booking{false, false}, held{true, false}, never{true, true};
    struct Case {
        const char* name;
        CsvRows rows;
        std::vector<int32_t> roles;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"German sum of the bookings",
         {{u"02.12.2026", u"REWE Markt", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"16.12.2026", u"Miete", u"-800,00"},
          {u"16.12.2026", u"Summe", u"1.676,55"}},
         dateTextAmount,
         {booking, booking, booking, never}},
        {"sums of debits and credits in their own columns, the text where the date stands",
         {{u"02.12.2026", u"REWE Markt", u"23,45", u""},
          {u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"16.12.2026", u"Miete", u"800,00", u""},
          {u"Summe Soll/Haben", u"", u"823,45", u"2.500,00"}},
         debitCredit,
         {booking, booking, booking, never}},
        {"the sum of the debits alone, with its minus or without",
         {{u"02.12.2026", u"Carrefour", u"-23,45"},
          {u"15.12.2026", u"Salaire", u"2.500,00"},
          {u"16.12.2026", u"Loyer", u"-800,00"},
          {u"31.12.2026", u"Total des débits", u"-823,45"},
          {u"31.12.2026", u"Total des crédits", u"2.500,00"},
          {u"31.12.2026", u"TOTAL DEBITS", u"823,45"}},
         dateTextAmount,
         {booking, booking, booking, never, never, never}},
        {"US grand total",
         {{u"16.12.2026", u"AMAZON MKTPLACE", u"-45,99"},
          {u"16.12.2026", u"PAYROLL", u"2.500,00"},
          {u"16.12.2026", u"Grand Total:", u"2.454,01"}},
         dateTextAmount,
         {booking, booking, never}},
        {"a station's booking at the foot that sums nothing is only held back",
         {{u"02.12.2026", u"REWE Markt", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"16.12.2026", u"TOTAL", u"-45,00"}},
         dateTextAmount,
         {booking, booking, held}},
        {"a sum whose figure stands in a column of no role books nothing",
         {{u"02.12.2026", u"REWE Markt", u"-23,45", u"976,55"},
          {u"15.12.2026", u"Gehalt", u"2.500,00", u"3.476,55"},
          {u"16.12.2026", u"Summe", u"", u"2.476,55"}},
         {kRoleDate, kRoleDescription, kRoleAmount, kRoleNone},
         {booking, booking, never}},
        {"a bare TOTAL whose figure happens to be the sum is held back for the user, at the foot or between",
         {{u"02.12.2026", u"Shell", u"-20,00"},
          {u"02.12.2026", u"Aral", u"-25,00"},
          {u"03.12.2026", u"TOTAL", u"-45,00"},
          {u"04.12.2026", u"Gehalt", u"2.500,00"},
          {u"05.12.2026", u"Total:", u"2.455,00"}},
         dateTextAmount,
         {booking, booking, held, booking, held}},
        {"one booking above is no sum to tell a total by",
         {{u"02.12.2026", u"Shell", u"-45,00"}, {u"03.12.2026", u"TOTAL", u"-45,00"}},
         dateTextAmount,
         {booking, held}},
        {"each block's sum between the blocks and at the foot",
         {{u"02.12.2026", u"REWE Markt", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"16.12.2026", u"Summe", u"2.476,55"},
          {u"16.12.2026", u"Endsaldo", u"3.476,55"},
          {u"10.12.2026", u"Zinsen", u"1,25"},
          {u"11.12.2026", u"Gebühr", u"-3,00"},
          {u"16.12.2026", u"Summe", u"-1,75"},
          {u"16.12.2026", u"Endsaldo", u"4.998,25"}},
         dateTextAmount,
         {booking, booking, never, never, booking, booking, never, never}},
        {"texts that say more, and a total between bookings, stay bookings",
         {{u"02.12.2026", u"REWE Markt", u"-23,45"},
          {u"03.12.2026", u"Summe", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"16.12.2026", u"Summe Rechnung 4711", u"-2.476,55"},
          {u"16.12.2026", u"TOTAL 12345 PARIS", u"-2.476,55"}},
         dateTextAmount,
         {booking, booking, booking, booking, booking}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportRecords records = Parse(c.rows, c.roles, 1, u',', u"dd.MM.yyyy");
        ASSERT_EQ(records.size(), c.lines.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].BalanceLine, c.lines[i].held) << i;
            EXPECT_EQ(records[i].BalanceNamed, c.lines[i].never) << i;
            EXPECT_FALSE(records[i].AmountUnreadable) << i;
        }
    }
}

// A sum written between the bookings and the closing balance below them takes no booking out of
// the balance's block.
TEST(CsvRowsTest, ASumAboveTheClosingBalanceLeavesItsBlockWhole) {
    const CsvRows rows{{u"01.12.2026", u"Anfangssaldo", u"1.000,00"},
                       {u"02.12.2026", u"REWE Markt", u"-23,45"},
                       {u"15.12.2026", u"Gehalt", u"2.500,00"},
                       {u"16.12.2026", u"Summe", u"2.476,55"},
                       {u"16.12.2026", u"Endsaldo", u"3.476,55"}};
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleAmount};
    const auto closing =
        FindCsvClosingBalances(rows, roles, 1, u"dd.MM.yyyy", u',', Settings::TFormatSettings{}, Today());
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].bookings, 2u);
    EXPECT_NEAR(closing[0].booked, 2476.55, 1e-9);
    EXPECT_FALSE(BlockDisagreesWithItsBalances(closing[0]));
}

// The balance a statement closes with, wherever its summary line stands, and the line itself
// never offered as a booking. Figures as the bank writes them; days in the table as (y, m, d).
TEST(CsvRowsTest, TheClosingBalanceIsTheLatestBalanceTheStatementNames) {
    struct Reading {
        std::vector<int32_t> roles;
        uint32_t firstRow;
        std::u16string_view pattern;
    };
    struct Expected {
        bool found;
        int y, m, d;
        double amount;
        std::u16string_view account;
        std::size_t bookings; // the records not named a balance
    };
    struct Case {
        const char* name;
        CsvRows rows;
        Reading reading;
        Expected expected;
    };
    const std::vector<int32_t> german{kRoleDate, kRoleNone, kRoleDescription, kRoleAmount, kRoleNone};
    const Case cases[] = {
        {"a footer with its text in the date column, after a booking date and a value date",
         {{u"Buchungstag", u"Valuta", u"Text", u"Betrag", u"Währung"},
          {u"01.12.2026", u"02.12.2026", u"Miete", u"-800,00", u"EUR"},
          {u"15.12.2026", u"14.12.2026", u"Gehalt", u"2.500,00", u"EUR"},
          {u"Kontostand am 16.12.2026", u"", u"", u"1.234,56", u"EUR"}},
         {german, 2, u"dd.MM.yyyy"},
         {true, 2026, 12, 16, 1234.56, u"", 2}},
        {"the head above the first row, old and new balance without dates",
         {{u"Kontonummer:", u"DE12 5001 0517 0648 4898 90"},
          {u"Alter Kontostand", u"1.000,00 EUR"},
          {u"Neuer Kontostand", u"1.234,56 EUR"},
          {u"Buchungstag", u"Valuta", u"Text", u"Betrag", u"Währung"},
          {u"15.12.2026", u"15.12.2026", u"Gehalt", u"2.500,00", u"EUR"},
          {u"03.12.2026", u"03.12.2026", u"Miete", u"-800,00", u"EUR"}},
         {german, 5, u"dd.MM.yyyy"},
         {true, 2026, 12, 15, 1234.56, u"", 2}},
        {"newest first: the later of two balances named alike closes",
         {{u"16.12.2026", u"", u"Kontostand", u"1.234,56", u""},
          {u"15.12.2026", u"", u"Gehalt", u"2.500,00", u""},
          {u"01.12.2026", u"", u"Kontostand", u"-465,44", u""}},
         {german, 1, u"dd.MM.yyyy"},
         {true, 2026, 12, 16, 1234.56, u"", 1}},
        {"debit and credit columns, the account named, an available balance passed over",
         {{u"Girokonto", u"12/15/2026", u"Rent", u"800.00", u""},
          {u"Girokonto", u"12/16/2026", u"Closing balance", u"", u"1,234.56"},
          {u"Girokonto", u"12/16/2026", u"Available balance", u"", u"3,234.56"}},
         {{kRoleAccount, kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit}, 1, u"MM/dd/yyyy"},
         {true, 2026, 12, 16, 1234.56, u"Girokonto", 1}},
        {"an overdrawn balance in the debit column",
         {{u"12/15/2026", u"Rent", u"800.00", u""}, {u"12/16/2026", u"Ending balance", u"65.44", u""}},
         {{kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit}, 1, u"MM/dd/yyyy"},
         {true, 2026, 12, 16, -65.44, u"", 1}},
        {"the figure only in the running balance column",
         {{u"14/12/2026", u"NÓMINA", u"1.850,00 €", u"3.050,00 €"},
          {u"31/12/2026", u"Saldo final", u"", u"3.037,50 €"}},
         {{kRoleDate, kRoleDescription, kRoleAmount, kRoleNone}, 1, u"dd/MM/yyyy"},
         {true, 2026, 12, 31, 3037.5, u"", 1}},
        {"a balance between bookings is a booking, an opening balance no closing one",
         {{u"01.12.2026", u"", u"Anfangssaldo", u"1.000,00", u""},
          {u"02.12.2026", u"", u"Bäckerei", u"-3,20", u""},
          {u"10.12.2026", u"", u"Saldo", u"-5,00", u""},
          {u"11.12.2026", u"", u"Cafe", u"-2,00", u""}},
         {german, 1, u"dd.MM.yyyy"},
         {false, 0, 0, 0, 0, u"", 3}},
        {"a balance line without a figure",
         {{u"11.12.2026", u"", u"Cafe", u"-2,00", u""}, {u"", u"", u"Neuer Kontostand", u"", u"EUR"}},
         {german, 1, u"dd.MM.yyyy"},
         {false, 0, 0, 0, 0, u"", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading& r = c.reading;
        const Expected& e = c.expected;
        const char16_t decimal = r.pattern.starts_with(u"MM") ? u'.' : u',';
        const auto closing = FindCsvClosingBalances(c.rows, r.roles, r.firstRow, r.pattern, decimal,
                                                    Settings::TFormatSettings{}, Today());
        ASSERT_EQ(closing.size(), e.found ? 1u : 0u);
        if (!closing.empty()) {
            EXPECT_EQ(closing[0].day, Ymd(e.y, e.m, e.d));
            EXPECT_NEAR(closing[0].amount, e.amount, 1e-9);
            EXPECT_EQ(closing[0].account, e.account);
        }
        // Whatever else the file holds, a line that names the balance is never offered as a booking.
        ImportRecords records;
        ASSERT_TRUE(ParseCsvRows(c.rows, r.roles, r.firstRow, r.pattern, decimal, records,
                                 Settings::TFormatSettings{}, Today()));
        std::size_t bookings = 0;
        for (const ImportTransactionInfo& record : records) {
            bookings += !record.BalanceNamed;
            if (record.BalanceNamed) {
                EXPECT_TRUE(record.BalanceLine);
                EXPECT_FALSE(record.DateUnreadable || record.AmountUnreadable);
            }
        }
        EXPECT_EQ(bookings, e.bookings);
    }
}

// A statement of several accounts or periods, one block after the other: each block's opening and
// closing lines are never booked, and each account's latest closing balance is held against it.
TEST(CsvRowsTest, BlocksOfSeveralAccountsOrPeriodsGiveEachAccountItsClosingBalance) {
    struct Closing {
        std::u16string_view account;
        int y, m, d;
        double amount;
    };
    struct Case {
        const char* name;
        CsvRows rows;
        std::vector<int32_t> roles;
        std::vector<bool> neverBooked;
        std::vector<Closing> closing;
    };
    const Case cases[] = {
        {"two accounts, each block between its opening and closing balance",
         {{u"Girokonto", u"01.12.2026", u"Anfangssaldo", u"1.000,00"},
          {u"Girokonto", u"02.12.2026", u"REWE Markt", u"-23,45"},
          {u"Girokonto", u"15.12.2026", u"Gehalt", u"2.500,00"},
          {u"Girokonto", u"16.12.2026", u"Endsaldo", u"3.476,55"},
          {u"Sparkonto", u"01.12.2026", u"Anfangssaldo", u"5.000,00"},
          {u"Sparkonto", u"10.12.2026", u"Zinsen", u"1,25"},
          {u"Sparkonto", u"16.12.2026", u"Endsaldo", u"5.001,25"}},
         {kRoleAccount, kRoleDate, kRoleDescription, kRoleAmount},
         {true, false, false, true, true, false, true},
         {{u"Girokonto", 2026, 12, 16, 3476.55}, {u"Sparkonto", 2026, 12, 16, 5001.25}}},
        {"one account, two months, the balances undated",
         {{u"", u"Alter Kontostand", u"", u"500,00"},
          {u"01.11.2026", u"Miete", u"Dauerauftrag", u"-400,00"},
          {u"30.11.2026", u"Gehalt", u"", u"600,00"},
          {u"", u"Neuer Kontostand", u"", u"700,00"},
          {u"", u"Alter Kontostand", u"", u"700,00"},
          {u"01.12.2026", u"Miete", u"Dauerauftrag", u"-400,00"},
          {u"15.12.2026", u"Gehalt", u"", u"600,00"},
          {u"", u"Neuer Kontostand", u"", u"900,00"}},
         {kRoleDate, kRoleDescription, kRoleNotes, kRoleAmount},
         {true, false, false, true, true, false, false, true},
         {{u"", 2026, 11, 30, 700}, {u"", 2026, 12, 15, 900}}},
        {"newest first, each block's balance above its bookings",
         {{u"", u"Kontostand am 15.12.2026", u"", u"900,00"},
          {u"15.12.2026", u"Gehalt", u"", u"600,00"},
          {u"01.12.2026", u"Miete", u"", u"-400,00"},
          {u"", u"Neuer Kontostand", u"", u"700,00"},
          {u"30.11.2026", u"Gehalt", u"", u"600,00"}},
         {kRoleDate, kRoleDescription, kRoleNotes, kRoleAmount},
         {true, false, false, true, false},
         {{u"", 2026, 12, 15, 900}, {u"", 2026, 11, 30, 700}}},
        {"a bare balance word between bookings may be a booking's text",
         {{u"01.12.2026", u"Shop", u"", u"-1,00"},
          {u"10.12.2026", u"Kontostand", u"", u"-5,00"},
          {u"11.12.2026", u"Cafe", u"", u"-2,00"},
          {u"11.12.2026", u"Endsaldo", u"", u"92,00"}},
         {kRoleDate, kRoleDescription, kRoleNotes, kRoleAmount},
         {false, false, false, true},
         {{u"", 2026, 12, 11, 92}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings::TFormatSettings formats;
        EXPECT_EQ(CsvRowsNeverBooked(c.rows, c.roles, 1, u"dd.MM.yyyy", u',', formats, Today()),
                  c.neverBooked);
        const ImportRecords records = Parse(c.rows, c.roles, 1, u',', u"dd.MM.yyyy");
        ASSERT_EQ(records.size(), c.neverBooked.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].BalanceNamed, c.neverBooked[i]) << i;
            EXPECT_FALSE(records[i].DateUnreadable || records[i].AmountUnreadable) << i;
        }
        const auto closing =
            FindCsvClosingBalances(c.rows, c.roles, 1, u"dd.MM.yyyy", u',', formats, Today());
        ASSERT_EQ(closing.size(), c.closing.size());
        for (std::size_t i = 0; i < closing.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(closing[i].account, c.closing[i].account);
            EXPECT_EQ(closing[i].day, Ymd(c.closing[i].y, c.closing[i].m, c.closing[i].d));
            EXPECT_NEAR(closing[i].amount, c.closing[i].amount, 1e-9);
        }
    }
}

// Blocks without an account column all go to the account the user chose. Each block's closing
// balance is held against the bookings of its block, and against the account only where the blocks
// follow on from each other as periods of one account do.
TEST(CsvRowsTest, EachBlocksClosingBalanceIsCheckedAgainstItsOwnBookings) {
    struct Closing {
        int d, m;
        double amount;
        bool held;      // against the account's balance on its day
        bool disagrees; // its opening balance and bookings do not give it
    };
    struct Case {
        const char* name;
        CsvRows rows;
        std::vector<Closing> closing;
    };
    const CsvRow titles{u"Datum", u"Text", u"Notiz", u"Betrag"};
    const Case cases[] = {
        {"two accounts, the column titles between",
         {{u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"02.12.2026", u"REWE Markt", u"", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"16.12.2026", u"Endsaldo", u"", u"3.476,55"},
          titles,
          {u"01.12.2026", u"Anfangssaldo", u"", u"5.000,00"},
          {u"10.12.2026", u"Zinsen", u"", u"1,25"},
          {u"16.12.2026", u"Endsaldo", u"", u"5.001,25"}},
         {{16, 12, 3476.55, false, false}, {16, 12, 5001.25, false, false}}},
        {"two accounts without opening balances",
         {{u"02.12.2026", u"REWE Markt", u"", u"-23,45"},
          {u"16.12.2026", u"Schlusssaldo", u"", u"976,55"},
          titles,
          {u"10.12.2026", u"Zinsen", u"", u"1,25"},
          {u"16.12.2026", u"Schlusssaldo", u"", u"5.001,25"}},
         {{16, 12, 976.55, false, false}, {16, 12, 5001.25, false, false}}},
        {"a line missing from the first block",
         {{u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"16.12.2026", u"Endsaldo", u"", u"3.476,55"},
          {u"01.12.2026", u"Anfangssaldo", u"", u"5.000,00"},
          {u"10.12.2026", u"Zinsen", u"", u"1,25"},
          {u"16.12.2026", u"Endsaldo", u"", u"5.001,25"}},
         {{16, 12, 3476.55, false, true}, {16, 12, 5001.25, false, false}}},
        {"an unreadable amount in the block",
         {{u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"02.12.2026", u"REWE Markt", u"", u"-23,4x"},
          {u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"16.12.2026", u"Endsaldo", u"", u"3.476,55"}},
         {{16, 12, 3476.55, true, true}}},
        {"two periods of one account, the titles between, no opening balances",
         {{u"01.11.2026", u"Miete", u"", u"-400,00"},
          {u"30.11.2026", u"Gehalt", u"", u"600,00"},
          {u"30.11.2026", u"Endsaldo", u"", u"700,00"},
          titles,
          {u"01.12.2026", u"Miete", u"", u"-400,00"},
          {u"15.12.2026", u"Gehalt", u"", u"600,00"},
          {u"15.12.2026", u"Endsaldo", u"", u"900,00"}},
         {{30, 11, 700, true, false}, {15, 12, 900, true, false}}},
        {"two periods newest first, each opening balance named",
         {{u"15.12.2026", u"Endsaldo", u"", u"900,00"},
          {u"15.12.2026", u"Gehalt", u"", u"600,00"},
          {u"01.12.2026", u"Miete", u"", u"-400,00"},
          {u"01.12.2026", u"Anfangssaldo", u"", u"700,00"},
          {u"30.11.2026", u"Endsaldo", u"", u"700,00"},
          {u"30.11.2026", u"Gehalt", u"", u"600,00"},
          {u"01.11.2026", u"Anfangssaldo", u"", u"100,00"}},
         {{15, 12, 900, true, false}, {30, 11, 700, true, false}}},
        {"both balances at the foot, the opening first",
         {{u"02.12.2026", u"REWE Markt", u"", u"-23,45"},
          {u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"", u"", u"", u""},
          {u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"16.12.2026", u"Endsaldo", u"", u"3.476,55"}},
         {{16, 12, 3476.55, true, false}}},
        {"both balances at the foot, a line missing",
         {{u"15.12.2026", u"Gehalt", u"", u"2.500,00"},
          {u"01.12.2026", u"Anfangssaldo", u"", u"1.000,00"},
          {u"16.12.2026", u"Endsaldo", u"", u"3.476,55"}},
         {{16, 12, 3476.55, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleNotes, kRoleAmount};
        const auto closing = FindCsvClosingBalances(c.rows, roles, 1, u"dd.MM.yyyy", u',',
                                                    Settings::TFormatSettings{}, Today());
        ASSERT_EQ(closing.size(), c.closing.size());
        const std::vector<bool> held = ClosingBalancesToHoldAgainstTheAccount(closing);
        for (std::size_t i = 0; i < closing.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(closing[i].day, Ymd(2026, c.closing[i].m, c.closing[i].d));
            EXPECT_NEAR(closing[i].amount, c.closing[i].amount, 1e-9);
            EXPECT_EQ(held[i], c.closing[i].held);
            EXPECT_EQ(BlockDisagreesWithItsBalances(closing[i]), c.closing[i].disagrees);
        }
    }
}

TEST(CsvRowsTest, AmountsThatDoNotReadCleanlyWithTheChosenMarkAreMarked) {
    const CsvRows rows{{u"1.250,00"}, {u"3.456,78"}, {u"4,35"}, {u"1.234.56"}, {u"12abc34"},
                       {u"1e308"},    {u"1-2"},      {u"0x10"}, {u"-1.234"}};
    struct Case {
        char16_t decimal;
        std::vector<bool> unreadable;
        std::vector<double> amounts;
    };
    const Case cases[] = {
        {u'.', {true, true, true, true, true, true, true, true, false}, {0, 0, 0, 0, 0, 0, 0, 0, -1.234}},
        {u',',
         {false, false, false, true, true, true, true, true, false},
         {1250, 3456.78, 4.35, 0, 0, 0, 0, 0, -1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.decimal));
        const ImportRecords records = Parse(rows, {kRoleAmount}, 1, c.decimal);
        ASSERT_EQ(records.size(), rows.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].AmountUnreadable, c.unreadable[i]);
            EXPECT_DOUBLE_EQ(records[i].Amount, c.amounts[i]);
        }
    }
}

TEST(CsvRowsTest, RowsNeedADateAndAnAmountColumn) {
    struct Case {
        const char* name;
        std::vector<int32_t> roles;
        std::vector<int32_t> missing;
    };
    const Case cases[] = {
        {"every column none", {kRoleNone, kRoleNone}, {kRoleDate, kRoleAmount}},
        {"no roles at all", {}, {kRoleDate, kRoleAmount}},
        {"a description only", {kRoleDescription, kRoleNone}, {kRoleDate, kRoleAmount}},
        {"no date", {kRoleAmount, kRoleDescription}, {kRoleDate}},
        {"no amount", {kRoleDate, kRoleQuantity}, {kRoleAmount}},
        {"date and amount", {kRoleDate, kRoleAmount}, {}},
        {"date and debit", {kRoleDebit, kRoleDate}, {}},
        {"date and credit", {kRoleDate, kRoleCredit}, {}},
        {"date and price", {kRoleDate, kRolePrice}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MissingCsvRoles(c.roles), c.missing);
    }
}

TEST(CsvMarksTest, SeparatorAndDecimalMarkAreSuggestedByTheFile) {
    struct Case {
        const char* name;
        const char* text;
        char16_t separator;
        char16_t decimal;
    };
    const Case cases[] = {
        {"semicolons and decimal commas",
         "Datum;Text;Betrag\n01.02.2026;Miete;-1.250,00\n02.02.2026;Gehalt;3.456,78\n03.02.2026;Brot;-4,35\n",
         u';', u','},
        {"commas and decimal points, quoted groups",
         "Date,Description,Amount\n2026-02-01,Rent,\"-1,250.00\"\n2026-02-02,\"Shop, Berlin\",-4.35\n", u',',
         u'.'},
        {"tabs", "a\tb\t1.50\nc\td\t2.25\n", u'\t', u'.'},
        {"one column, whole numbers", "12\n13\n", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCsvMarks marks = SuggestCsvMarks(U(c.text));
        EXPECT_EQ(marks.separator, c.separator);
        EXPECT_EQ(marks.decimal, c.decimal);
    }
}

TEST(CsvRowsTest, SameRoleTwiceTheRightmostWins) {
    const ImportRecords records =
        Parse({{u"1", u"", u"x"}, {u"5", u"6"}}, {kRoleAmount, kRoleAmount, kRoleNone});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Amount, 1);
    EXPECT_EQ(records[1].Amount, 6);
}

// A purpose spread over columns ("Verwendungszweck 1", "2", "3") keeps every part, in column order.
TEST(CsvRowsTest, TextsOfTheSameRoleInSeveralColumnsAreJoined) {
    const ImportRecords records = Parse({{u"Shop", u"Bread", u"", u" card 07:45 ", u"A", u"B", u"-1"},
                                         {u"", u"", u"", u"", u"", u"Only", u"-2"}},
                                        {kRoleDescription, kRoleNotes, kRoleNotes, kRoleNotes,
                                         kRoleDescription, kRoleDescription, kRoleAmount});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name, u"Shop A B");
    EXPECT_EQ(records[0].Comment, u"Bread card 07:45");
    EXPECT_EQ(records[1].Name, u"Only");
    EXPECT_EQ(records[1].Comment, u"");
}

TEST(StatementLinesTest, LinesFromTheBytesEqualTheLinesOfTheDecodedText) {
    // The readers take their lines straight from the file's bytes; they must be the lines of the
    // whole text decoded at once, in every encoding, across every kind of line end.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t encoding;
    };
    const std::string utf16le("a\0\r\0\n\0\xE9\0\r\0\r\0b\0\n\0c", 17); // odd last byte
    const std::string utf16be("\xFE\xFF\0a\0\r\0\0b\0\n", 11);
    const Case cases[] = {
        {"UTF-8 with a mark and every line end", "\xEF\xBB\xBFone\r\ntwo\rthree\n\nfour\r", kEncodingAuto},
        {"UTF-8 letters and a broken sequence", "Caf\xC3\xA9\n\xE2\nend", kEncodingUtf8},
        {"code page", "M\xFCller;1\r\n\x80;2", kEncodingAnsi},
        {"code page by default", "plain\nlines\n", kEncodingAuto},
        {"UTF-16 LE", utf16le, kEncodingUtf16Le},
        {"UTF-16 BE with a mark", utf16be, kEncodingAuto},
        {"nothing", "", kEncodingAuto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        ASSERT_EQ(DecodeStatement(c.bytes, c.encoding, "windows-1252", text), StatementResult::Ok);
        std::vector<std::u16string> whole;
        for (const std::u16string_view line : SplitStatementLines(text))
            whole.emplace_back(line);
        TStatementLines lines;
        ASSERT_EQ(lines.Open(c.bytes, c.encoding, "windows-1252"), StatementResult::Ok);
        std::vector<std::u16string> byLine;
        for (std::u16string_view line; lines.Next(line);)
            byLine.emplace_back(line);
        EXPECT_EQ(byLine, whole);
    }
}

// Statements of banks whose balance words carry a joined prefix, whose amounts carry the currency
// before the debit or credit mark, or whose thousands are marked by an apostrophe: every booking
// is booked with its sign and every balance line is held back.
TEST(CsvRowsTest, PrefixedBalanceWordsMarksAfterTheCurrencyAndSwissThousands) {
    const std::vector<int32_t> dateTextAmount{kRoleDate, kRoleDescription, kRoleAmount};
    struct Line {
        bool balance;
        double amount;
    };
    struct Case {
        const char* name;
        CsvRows rows;
        char16_t decimal;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"Hebrew",
         {{u"01.12.2026", u"היתרה הקודמת", u"1.000,00"},
          {u"02.12.2026", u"העברה ליתרה", u"-50,00"},
          {u"03.12.2026", u"שופרסל", u"-20,00"},
          {u"04.12.2026", u"והיתרה", u"930,00"}},
         u',',
         {{true, 1000}, {false, -50}, {false, -20}, {true, 930}}},
        {"Arabic",
         {{u"01.12.2026", u"والرصيد الافتتاحي", u"1.000,00"},
          {u"02.12.2026", u"سداد رصيد البطاقة", u"-50,00"},
          {u"04.12.2026", u"للرصيد", u"950,00"}},
         u',',
         {{true, 1000}, {false, -50}, {true, 950}}},
        {"German, the currency before Soll and Haben",
         {{u"01.12.2026", u"Miete", u"850,00 EUR S"},
          {u"02.12.2026", u"Gehalt", u"2.500,00 EUR H"},
          {u"31.12.2026", u"Neuer Kontostand", u"1.650,00 EUR H"}},
         u',',
         {{false, -850}, {false, 2500}, {true, 1650}}},
        {"Swiss apostrophes",
         {{u"01.12.2026", u"Miete", u"-1'850.00"}, {u"03.12.2026", u"Lohn", u"6'234.56 CHF"}},
         u'.',
         {{false, -1850}, {false, 6234.56}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportRecords records = Parse(c.rows, dateTextAmount, 1, c.decimal, u"dd.MM.yyyy");
        ASSERT_EQ(records.size(), c.lines.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].BalanceLine, c.lines[i].balance) << i;
            EXPECT_FALSE(records[i].AmountUnreadable) << i;
            EXPECT_DOUBLE_EQ(records[i].Amount, c.lines[i].amount) << i;
        }
    }
}

// A saved mark column comes back as the marks, never as the credit column it would book as money in.
TEST(CsvProfileTest, AMarkColumnIsKeptByTheProfile) {
    const IniDocument settings =
        IniDocument::Parse("[CSVImportProfile_Marks]\nColType_0=2\nColType_1=3\nColType_2=13\n");
    const auto profile = ReadCsvProfile(settings, u"Marks");
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->roles, (std::vector<int32_t>{kRoleDate, kRoleAmount, kRoleDebitCreditMark}));
}
