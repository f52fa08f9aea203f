// Writing transactions out as QIF, CSV and text, and reading the QIF back to the same
// transactions.
#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Account.h"
#include "ImportFixture.h"
#include "StatementConversion.h"
#include "StatementExport.h"
#include "StatementText.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// Fixture for the export tests: the database, the accounts and the parent entries come from
// ImportFixture, and three child entries are added so that the tests meet categories and payees
// that are named by a path and not by a single name.
class StatementExportTest : public ImportFixture {
protected:
    // The base has to run first, because the new entries are added to its database and hang below
    // its food and shop entries.
    void SetUp() override {
        ImportFixture::SetUp();
        fruit = AddCategory(food, u"Fruit");
        salary = AddCategory(tavix::kRootIncome, u"Salary");
        market = AddCategory(shop, u"Market");
    }

    // Stores one transaction and returns its id. The amount out belongs to the source account and
    // the amount in to the target; an expense passes 0 as target and an income 0 as source, while
    // a transfer fills both sides.
    uint64_t Add(int day, uint64_t source, uint64_t target, double out, double in, uint64_t category,
                 uint64_t payee, std::u16string description, uint8_t status) {
        return db.AddTransaction(
            MakeTransaction(day, source, target, out, in, category, payee, std::move(description), status));
    }

    // Reads the stored transactions back from the database. The tests match the result by index
    // against the order of their Add calls, so they add transactions in ascending order of day;
    // keep to that when adding one.
    std::vector<tavix::TTransaction> Stored() {
        std::vector<tavix::TTransaction> all;
        db.GetTransactions(all, false);
        return all;
    }

    // Builds a path only; the caller creates and removes the file. The process id in front keeps
    // test programs that run at the same time from writing to the same file.
    std::filesystem::path TempFile(const char* name) {
        return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name);
    }

    uint64_t fruit = 0, salary = 0, market = 0;
};

// Takes the whole way there and back: stored transactions become export lines, statement text,
// bytes and a file, which is then parsed and converted into transactions again. Seen from account
// A, the result must equal what was stored, field by field.
TEST_F(StatementExportTest, QifReadBackGivesTheSameTransactions) {
    Add(20500, a, 0, 12.5, 0, fruit, market, u"Apples", tavix::kTransactionCleared);
    Add(20501, 0, a, 0, 1000, salary, 0, u"March pay", tavix::kTransactionUncleared);
    Add(20502, a, b, 40, 40, 0, 0, u"To savings", tavix::kTransactionReconciled);
    // This transfer runs towards A, so A is the target, and its amount has three decimals, which
    // rounding to cents would lose. The line break in the description would end the field early in
    // a format that is read line by line.
    Add(20503, b, a, 7.125, 7.125, 0, shop, u"Back\nhome", tavix::kTransactionCleared);
    Add(20504, a, 0, 0.01, 0, food, 0, u"", tavix::kTransactionCleared);
    // This one has to stay last: it gives no line for A, so the five exported records still match
    // originals[0] to originals[4] by index.
    Add(20505, b, 0, 99, 0, food, 0, u"Not in A", tavix::kTransactionCleared);
    const std::vector<tavix::TTransaction> originals = Stored();

    const std::vector<ExportLine> lines = MakeExportLines(db, originals, {a});
    ASSERT_EQ(lines.size(), 5u) << "the transaction of B alone is no line of A";
    std::string bytes;
    ASSERT_TRUE(EncodeStatement(WriteStatement(lines, {}), kEncodingUtf8, "windows-1252", bytes));
    const auto path = TempFile("export.qif");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the parser opens it. Binary mode keeps the encoded line ends as
    // they are.
    std::ofstream(path, std::ios::binary) << bytes;

    StatementOptions options;
    // A fixed day, 17 days after the last transaction, is given in place of the real date, so that
    // the test does not vary with the day it runs on.
    options.today = 20522;
    QifContent content;
    ASSERT_EQ(ParseQifFile(path, options, content), StatementResult::Ok);
    // The file goes before the next ASSERT, which would leave the test at once and the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_EQ(content.records.size(), 5u);
    // One object serves the whole loop, so the count checked after it covers the paths of all five
    // records.
    TPendingPaths paths(db);
    for (std::size_t i = 0; i < content.records.size(); ++i) {
        SCOPED_TRACE(i);
        const auto candidate =
            ConvertQifRecord(content.records[i], a, {}, TAccountNames(Accounts()), db, paths);
        ASSERT_TRUE(candidate.has_value());
        const tavix::TTransaction& back = candidate->transaction;
        // A copy, because GetStrings is called on it and originals is const. The call comes before
        // the description is compared below.
        tavix::TTransaction original = originals[i];
        original.GetStrings(db);
        EXPECT_EQ(back.date, original.date);
        EXPECT_EQ(back.sourceAccount, original.sourceAccount);
        // For a transfer this shows that the other account was found again by the name written in
        // the file; for the fourth transaction, B to A, the two accounts must also come back in
        // the right roles.
        EXPECT_EQ(back.targetAccount, original.targetAccount);
        EXPECT_DOUBLE_EQ(back.amountOut, original.amountOut);
        EXPECT_DOUBLE_EQ(back.amountIn, original.amountIn);
        EXPECT_EQ(back.category, original.category);
        EXPECT_EQ(back.payee, original.payee);
        EXPECT_EQ(back.status, original.status);
        const std::u16string description = original.description;
        // The line break was written as a space, the one difference the way through QIF is allowed
        // to make here.
        EXPECT_EQ(back.description.Str(), description == u"Back\nhome" ? u"Back home" : description);
    }
    EXPECT_EQ(paths.PendingCount(), 0u) << "every path names an existing entry";
}

// With an empty account list nothing is filtered out, so the transfer gives two lines and the
// lunch one, three in all. The source's line comes before the target's.
TEST_F(StatementExportTest, TransfersGiveALineInEachExportedAccount) {
    Add(20500, a, b, 40, 40, 0, 0, u"Move", tavix::kTransactionCleared);
    Add(20501, b, 0, 5, 0, food, 0, u"Lunch", tavix::kTransactionCleared);
    const std::vector<ExportLine> lines = MakeExportLines(db, Stored(), {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].account, u"A");
    EXPECT_EQ(lines[0].transferAccount, u"B");
    // The sign is taken from the account the line belongs to: the same 40 leaves A as -40 and
    // reaches B as 40.
    EXPECT_EQ(lines[0].amount, -40);
    EXPECT_EQ(lines[1].account, u"B");
    EXPECT_EQ(lines[1].transferAccount, u"A");
    EXPECT_EQ(lines[1].amount, 40);
    EXPECT_EQ(lines[2].account, u"B");
    EXPECT_EQ(lines[2].category, u"food");
}

// A transfer between an account the user sees and one hidden from him, by its own flag or by its
// group, is his to export from his side only: the other account goes unnamed in every format.
TEST_F(StatementExportTest, TheOtherAccountOfATransferHiddenFromTheUserGoesUnnamed) {
    // The two ways of hiding are set up apart: this group carries the restriction and the account
    // in it has none of its own, while the second account is restricted itself and is given no
    // group.
    auto group = std::make_unique<tavix::TAccGroup>();
    group->name = u"Secret group";
    group->SetAccess(0, 1, 0);
    // The group must be stored before its account, which refers to it by the id returned here.
    const uint64_t secretGroup = db.AddEntry(group, tavix::NewEntryId());
    auto account = std::make_unique<tavix::TAccount>();
    account->name = u"In secret group";
    account->currencyId = eur;
    account->groupId = secretGroup;
    const uint64_t inSecretGroup = db.AddEntry(account, tavix::NewEntryId());
    account = std::make_unique<tavix::TAccount>();
    account->name = u"Secret account";
    account->currencyId = eur;
    account->SetAccess(0, 1, 0);
    const uint64_t secretAccount = db.AddEntry(account, tavix::NewEntryId());
    Add(20500, a, secretAccount, 40, 40, 0, 0, u"Out", tavix::kTransactionCleared);
    Add(20501, secretAccount, a, 7, 7, 0, 0, u"In", tavix::kTransactionCleared);
    Add(20502, inSecretGroup, a, 3, 3, 0, 0, u"From the group", tavix::kTransactionCleared);
    // The counterexample: both accounts are open, so B must stay named for the plain user too, and
    // a blanket removal of names would fail.
    Add(20503, a, b, 5, 5, 0, 0, u"Open", tavix::kTransactionCleared);
    // Read once, before the user changes, so both cases export the same transactions and any
    // difference comes from the export itself.
    const std::vector<tavix::TTransaction> stored = Stored();

    // The expected names stand in the order of the four transactions, one for each, since A has
    // one line in every transfer.
    const struct {
        const char* name;
        uint64_t user;
        std::vector<std::u16string> others;
    } cases[] = {
        {"administrator", 0, {u"Secret account", u"Secret account", u"In secret group", u"B"}},
        {"plain user", other, {u"", u"", u"", u"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // MakeExportLines is given no user; it finds the current one in the database, so this must
        // be set before the call.
        db.currentUser = c.user;
        const std::vector<ExportLine> lines = MakeExportLines(db, stored, {a});
        std::vector<std::u16string> others;
        for (const ExportLine& line : lines)
            others.push_back(line.transferAccount);
        EXPECT_EQ(others, c.others);
        ExportOptions options;
        for (const ExportFormat format : {ExportFormat::Qif, ExportFormat::Csv, ExportFormat::Text}) {
            options.format = format;
            const std::u16string text = WriteStatement(lines, options);
            // The capital is left off so that the search finds both "Secret account" and "In
            // secret group". The administrator's text must contain it, which proves that the
            // search would notice a name that slipped through.
            EXPECT_EQ(text.find(u"ecret") == std::u16string::npos, c.user != 0) << static_cast<int>(format);
            if (format == ExportFormat::Qif && c.user != 0) {
                EXPECT_EQ(text.find(u"L[]"), std::u16string::npos) << "no transfer to a nameless account";
            }
        }
    }
    // Set back to the administrator before the fixture is taken down.
    db.currentUser = 0;
}

// One line holding a decimal comma, quotes, a comma and a tab is written three ways, to show that
// quoting depends on the separator in use and that the text format replaces where CSV quotes.
TEST_F(StatementExportTest, CsvAndTextColumns) {
    ExportLine line;
    line.date = 20500; // 2026-02-16
    line.account = u"A";
    line.amount = -1234.5;
    line.description = u"Say \"hi\", then go";
    line.category = u"Food:Fruit";
    line.tags = {u"Work", u"Trip"};
    line.comment = u"two\tcells";
    line.status = 2;
    ExportOptions options;
    options.datePattern = u"dd.MM.yyyy";
    options.formats.DecimalSeparator = u',';
    // Set on purpose although it must not show: the expected amount is "-1234,50", without
    // grouping.
    options.formats.ThousandSeparator = u'.';

    struct Case {
        const char* name;
        ExportFormat format;
        char16_t separator;
        std::u16string row;
    };
    // With semicolons only the description is quoted, for the quotes inside it, which are doubled.
    // With commas the tags and the amount need quoting as well. The text format leaves quotes
    // alone and turns the tab into a space, since there a tab would start a new cell; the comma
    // passed as its separator has no effect.
    const Case cases[] = {
        {"semicolons leave the decimal comma alone", ExportFormat::Csv, u';',
         u"16.02.2026;A;;\"Say \"\"hi\"\", then go\";Food:Fruit;;;;Work, Trip;-1234,50;2;two\tcells"},
        {"commas quote what holds one", ExportFormat::Csv, u',',
         u"16.02.2026,A,,\"Say \"\"hi\"\", then go\",Food:Fruit,,,,\"Work, Trip\",\"-1234,50\",2,two\tcells"},
        {"text cells never hold a tab", ExportFormat::Text, u',',
         u"16.02.2026\tA\t\tSay \"hi\", then go\tFood:Fruit\t\t\t\tWork, Trip\t-1234,50\t2\ttwo cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.format = c.format;
        options.separator = c.separator;
        const std::u16string text = WriteStatement({line}, options);
        const auto rows = SplitStatementLines(text);
        // One header and one transaction; the line end after the last row must not count as a
        // further row.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[0].starts_with(u"Date")) << "a header line first";
        EXPECT_EQ(rows[1], c.row);
    }
}

// Amounts get at least two decimals and keep more where they have them: -12.5 becomes -12.50, but
// 0.125 stays 0.125. A value that rounds to nothing is written as 0.00, and a negative zero loses
// its sign.
TEST_F(StatementExportTest, AmountsKeepTheirDecimalsAndQifMarksEveryStatus) {
    // A null amountLine, used for -1.5e300, leaves out the check of the digits; reading the amount
    // back still covers it.
    const struct {
        double amount;
        uint8_t status;
        const char16_t* amountLine;
        const char16_t* statusLine; // null: no status line, which QIF reads as uncleared
    } cases[] = {
        {-12.5, 0, u"T-12.50", nullptr},
        {1000, 1, u"T1000.00", u"C*"},
        {0.125, 2, u"T0.125", u"CX"},
        {-0.0, 1, u"T0.00", u"C*"},
        {1e-9, 1, u"T0.00", u"C*"},
        {-1234567.891, 1, u"T-1234567.891", u"C*"},
        // Beyond any buffer sized for everyday amounts: every digit is written.
        {1e61, 1, u"T9999999999999999493871352970740188669636450110134100730839040.00", u"C*"},
        {-1.5e300, 1, nullptr, u"C*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        ExportLine line;
        line.account = u"A";
        line.amount = c.amount;
        line.status = c.status;
        const std::u16string text = WriteStatement({line}, {});
        if (c.amountLine != nullptr) {
            // The line end is part of the search, so surplus decimals are caught: "T-12.500" would
            // not match "T-12.50".
            EXPECT_NE(text.find(std::u16string(c.amountLine) + u"\r\n"), std::u16string::npos);
        }
        if (c.statusLine != nullptr) {
            EXPECT_NE(text.find(std::u16string(u"\r\n") + c.statusLine + u"\r\n"), std::u16string::npos);
        } else {
            // Looks for a line beginning with C and not for the letter, which may occur elsewhere
            // in the text.
            EXPECT_EQ(text.find(u"\r\nC"), std::u16string::npos);
        }
        // Whatever its size, the amount reads back as written.
        QifContent content;
        ParseQifText(text, {}, content);
        ASSERT_EQ(content.records.size(), 1u);
        // 1e-9 was written as 0.00 and can only come back as zero, so tiny amounts are expected as
        // 0.0; the others must agree to within rounding of a double.
        EXPECT_DOUBLE_EQ(content.records[0].Amount, std::fabs(c.amount) < 1e-8 ? 0.0 : c.amount);
        EXPECT_EQ(content.records[0].Status, c.status);
    }
}

// Pictures 606 to 608 give Cash and 578 gives CCard; others, such as 0 and 223, fall back to Bank.
TEST_F(StatementExportTest, AccountsAreWrittenUnderTheKindTheirPictureShows) {
    const struct {
        int32_t icon;
        const char16_t* type;
    } cases[] = {{0, u"Bank"},   {578, u"CCard"}, {606, u"Cash"},
                 {607, u"Cash"}, {608, u"Cash"},  {223, u"Bank"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(QifAccountType(c.icon), c.type);
        ExportLine line;
        line.account = u"A";
        line.accountType = QifAccountType(c.icon);
        const std::u16string text = WriteStatement({line}, {});
        // The account block with name and type comes first, then the section header with the same
        // type. No byte order mark stands before it, because that is added later by
        // EncodeStatement.
        EXPECT_TRUE(text.starts_with(u"!Account\r\nNA\r\nT" + std::u16string(c.type) + u"\r\n^\r\n!Type:" +
                                     c.type + u"\r\n"));
        QifContent content;
        ParseQifText(text, {}, content);
        ASSERT_EQ(content.records.size(), 1u) << "every kind is read back";
        EXPECT_EQ(content.records[0].AccountType, c.type);
    }
}

// The sample has one character from ASCII upwards for each difficulty: é is one byte in
// windows-1252, € is 0x80 there, and the last character is lacking and becomes "?".
TEST_F(StatementExportTest, EncodingsBeginWithTheirMarkAndTheCodePageReplacesWhatItLacks) {
    const std::u16string text = u"Café €\u4E16";
    // The UTF-16 strings are given their length, 2 bytes of mark and 7 characters of 2 bytes,
    // because their zero bytes would otherwise end them. Literals are split after an escape such
    // as \xBF, since the C, a and f that follow would be read as further hex digits.
    const struct {
        const char* name;
        int32_t encoding;
        std::string bytes;
    } cases[] = {
        {"UTF-8", kEncodingUtf8,
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9 \xE2\x82\xAC\xE4\xB8\x96"},
        {"automatic is UTF-8", kEncodingAuto,
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9 \xE2\x82\xAC\xE4\xB8\x96"},
        {"UTF-16 LE", kEncodingUtf16Le,
         std::string("\xFF\xFE"
                     "C\0a\0f\0\xE9\0 \0\xAC\x20\x16\x4E",
                     16)},
        {"UTF-16 BE", kEncodingUtf16Be, std::string("\xFE\xFF\0C\0a\0f\0\xE9\0 \x20\xAC\x4E\x16", 16)},
        {"code page", kEncodingAnsi, "Caf\xE9 \x80?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        ASSERT_TRUE(EncodeStatement(text, c.encoding, "windows-1252", bytes));
        EXPECT_EQ(bytes, c.bytes);
        std::u16string decoded;
        // The reader is told nothing of the encoding. The code-page bytes carry no mark and have
        // lost a character, so for them only success is asked, not the same text.
        ASSERT_EQ(DecodeStatement(bytes, kEncodingAuto, "windows-1252", decoded), StatementResult::Ok);
        if (c.encoding != kEncodingAnsi) {
            EXPECT_EQ(decoded, text) << "the mark leads the reader";
        }
    }
    std::string bytes;
    // An unknown code page must be reported as a failure, not replaced by another one.
    EXPECT_FALSE(EncodeStatement(text, kEncodingAnsi, "no-such-code-page", bytes));
}

// The near forms written for letters the code page lacks do not depend on the locale the program
// was started under: plain C once wrote "?" where every UTF-8 locale writes "L".
TEST_F(StatementExportTest, TheCodePagesNearFormsAreTheSameUnderEveryLocale) {
    // Ł and ź are lacking in windows-1252 and become L and z, ó exists there as 0xF3, and the last
    // character has no near form and becomes "?".
    const std::u16string text = u"Kiosk \u0141\u00F3d\u017A \u4E2D";
    for (const char* name : {"C", "C.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        const locale_t started = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (started == static_cast<locale_t>(nullptr)) continue; // not generated on this system
        // uselocale changes the locale of this thread alone and returns the former one, which is
        // kept to be put back.
        const locale_t previous = uselocale(started);
        std::string bytes;
        // The result is kept and asserted only after the locale is restored; an ASSERT here could
        // leave the test with the thread still on the foreign locale. The locale is freed last,
        // since it must not be in use then.
        const bool encoded = EncodeStatement(text, kEncodingAnsi, "windows-1252", bytes);
        uselocale(previous);
        freelocale(started);
        ASSERT_TRUE(encoded);
        // The literal is split because the d after \xF3 would be read as part of the escape.
        EXPECT_EQ(bytes, "Kiosk L\xF3"
                         "dz ?");
    }
}

} // namespace
