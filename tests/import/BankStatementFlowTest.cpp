// Statements as banks write them, from the file through the candidates into the data base: what
// lands in each account, and a second import of the same file that adds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DuplicateRule.h"
#include "ImportFixture.h"
#include "ImportTestSupport.h"
#include "StatementImport.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// Semicolons, a header block above the column titles, Windows-1252 umlauts, CRLF, a quoted field
// holding the separator, doubled quotes, debit and credit columns, a trailing empty line.
const std::string kGermanCsv = "\"Kontoinhaber:\";\"Erika M\xfc"
                               "ller\"\r\n"
                               "\"Zeitraum:\";\"01.12.2026 - 31.12.2026\"\r\n"
                               "\"Kontostand vom 31.12.2026:\";\"1.234,56 EUR\"\r\n\r\n"
                               "\"Buchungstag\";\"Empf\xe4nger\";\"Verwendungszweck\";\"Soll\";\"Haben\"\r\n"
                               "\"31.12.2026\";\"B\xe4"
                               "ckerei\";\"Br\xf6tchen; Kuchen\";\"-12,50\";\"\"\r\n"
                               "\"30.12.2026\";\"Arbeitgeber GmbH\";\"Gehalt\";\"\";\"2.345,67\"\r\n"
                               "\"15.12.2026\";\"Stadtwerke \"\"S\xfc"
                               "d\"\"\";\"Abschlag\";\"-1.234,56\";\"\"\r\n"
                               "\r\n";

// Dates with an apostrophe, thousands marks, T and U both, a class after "/", a transfer, a
// split; the last record without its closing "^".
const std::string kBankQif =
    "!Type:Bank\r\nD12/31'26\r\nT-1,234.56\r\nU-1,234.56\r\nPStadtwerke\r\n"
    "LHome:Power/Private\r\nCX\r\n^\r\nD12/30'26\r\nT2,345.67\r\nPEmployer\r\n^\r\n"
    "D12/29'26\r\nT-500.00\r\nL[B]/Private\r\n^\r\nD12/28'26\r\nT-100.00\r\nPMarket\r\n"
    "Sfood\r\nEFruit\r\n$-60.00\r\nSHome/Private\r\n$-40.00\r\n^\r\nD12/27'26\r\nT-20.00";

const std::string kSgmlOfx =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR\r\n<BANKACCTFROM><ACCTID>1\r\n"
    "</BANKACCTFROM><BANKTRANLIST>\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n"
    "<DTPOSTED>20261231120000.000[-5:EST]\r\n<TRNAMT>-12.50\r\n<FITID>F1\r\n"
    "<NAME>Caf\xe9\r\n<MEMO>Kaffee &amp; Kuchen\r\n</STMTTRN>\r\n<STMTTRN>\r\n"
    "<DTPOSTED>20261215\r\n<TRNAMT>1500.00\r\n<FITID>F2\r\n<NAME>Payroll\r\n</STMTTRN>\r\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

const std::string kXmlOfx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR</CURDEF><BANKACCTFROM><ACCTID>1"
    "</ACCTID></BANKACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>20261231</DTPOSTED>"
    "<TRNAMT>-12,50</TRNAMT><FITID>A1</FITID><NAME>B\xc3\xa4"
    "ckerei</NAME></STMTTRN>"
    "<STMTTRN><DTPOSTED>20261230</DTPOSTED><TRNAMT>2.345,67</TRNAMT><FITID>A2</FITID>"
    "<NAME>Gehalt</NAME></STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// The letters of the files above are the same in Windows-1252 and Latin-1.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::u16string text;
    for (const char c : bytes)
        text.push_back(static_cast<unsigned char>(c));
    return Utf16ToUtf8(text);
}

class BankStatementFlowTest : public ImportFixture {
protected:
    double Balance(uint64_t account) {
        std::vector<tavix::TTransaction> all;
        db.GetTransactions(all, true);
        double sum = 0;
        for (const tavix::TTransaction& t : all) {
            if (t.targetAccount == account) sum += t.amountIn;
            if (t.sourceAccount == account) sum -= t.amountOut;
        }
        return sum;
    }
    std::filesystem::path Write(const std::string& bytes) {
        const auto path =
            std::filesystem::temp_directory_path() /
            ("verodavo-bank-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(++files_));
        std::ofstream(path, std::ios::binary) << bytes;
        written_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& path : written_)
            std::filesystem::remove(path);
        ImportFixture::TearDown();
    }

    int files_ = 0;
    std::vector<std::filesystem::path> written_;
};

// Reads the file and books it to the account.
using Build = std::function<void(const std::filesystem::path&, uint64_t, TPendingPaths&,
                                 std::vector<TImportCandidate>&)>;

TEST_F(BankStatementFlowTest, WhatLandsAndASecondImportThatAddsNothing) {
    const Build csv = [this](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                             std::vector<TImportCandidate>& candidates) {
        CsvRows rows;
        uint32_t fields = 0;
        ASSERT_EQ(ReadCsvFile(file, u';', kEncodingAuto, "windows-1252", rows, fields), StatementResult::Ok);
        ImportRecords records;
        ASSERT_TRUE(ParseCsvRows(rows, {kRoleDate, kRoleDescription, kRoleNotes, kRoleDebit, kRoleCredit}, 5,
                                 u"dd.MM.yyyy", u',', records, {}, Today()));
        BuildCsvCandidates(records, account, TAccountNames(Accounts()), db, paths, candidates);
    };
    const Build qif = [this](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                             std::vector<TImportCandidate>& candidates) {
        QifContent content;
        ASSERT_EQ(ParseQifFile(file, Options(u"MM/dd/yy"), content), StatementResult::Ok);
        TQifBooking booking;
        booking.defaultAccount = account;
        BuildQifCandidates(content.records, booking, TQifChoices{}, TAccountNames(Accounts()), db, paths,
                           candidates);
    };
    const auto ofx = [](char16_t decimal) -> Build {
        return [decimal](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                         std::vector<TImportCandidate>& candidates) {
            OfxContent content;
            ASSERT_EQ(ParseOfxFile(file, Options(u"", decimal), content), StatementResult::Ok);
            for (const ImportTransactionInfo& record : content.records)
                candidates.push_back(
                    ConvertOfxRecord(record, account, kChoiceCustomText1, kChoiceCustomText2, paths));
        };
    };
    const struct {
        const char* name;
        std::string bytes;
        Build build;
        uint64_t account;
        std::size_t added;
        double balance; // of the account
        double balanceB;
        const char* firstDescription; // UTF-8
    } cases[] = {
        {"German CSV in Windows-1252", kGermanCsv, csv, a, 3, -12.5 + 2345.67 - 1234.56, 0, "Bäckerei"},
        {"German CSV in UTF-8 with a byte-order mark", "\xef\xbb\xbf" + Latin1ToUtf8(kGermanCsv), csv, c, 3,
         -12.5 + 2345.67 - 1234.56, 0, "Bäckerei"},
        {"bank QIF", kBankQif, qif, a, 6, -1234.56 + 2345.67 - 500 - 100 - 20, 500, ""},
        {"OFX 1 in SGML", kSgmlOfx, ofx(u'.'), a, 2, -12.5 + 1500, 0, "Café"},
        {"OFX 2 in XML with decimal commas", kXmlOfx, ofx(u','), a, 2, -12.5 + 2345.67, 0, "Bäckerei"},
    };
    // One data base for all: the statements overlap in days and amounts, and none is taken for another.
    for (const auto& statement : cases) {
        SCOPED_TRACE(statement.name);
        const double start = Balance(statement.account), startB = Balance(b);
        const auto file = Write(statement.bytes);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            TPendingPaths paths(db);
            std::vector<TImportCandidate> candidates;
            statement.build(file, statement.account, paths, candidates);
            ASSERT_FALSE(candidates.empty());
            if (round == 0) {
                EXPECT_EQ(S(candidates[0].transaction.description), statement.firstDescription);
            }
            ASSERT_TRUE(MarkDuplicates(db, eur, candidates));
            for (const TImportCandidate& candidate : candidates)
                EXPECT_EQ(candidate.duplicate, round == 1) << S(candidate.transaction.description);
            const TCommitResult result = CommitCandidates(db, paths, candidates);
            EXPECT_EQ(result.candidates, candidates.size());
            EXPECT_EQ(result.added, round == 0 ? statement.added : 0u);
            EXPECT_EQ(result.refused, 0u);
            EXPECT_NEAR(Balance(statement.account) - start, statement.balance, 1e-9);
            EXPECT_NEAR(Balance(b) - startB, statement.balanceB, 1e-9);
        }
    }
}

} // namespace
