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

// A Spanish bank's export: a byte-order mark, the euro sign after each amount, a description quoted
// around a semicolon, a running balance column, Windows line ends and none after the last line.
const std::string kSpanishCsv =
    "\xef\xbb\xbf"
    "Fecha;Concepto;Importe;Saldo\r\n"
    "16/12/2026;COMPRA TARJETA MERCADONA;-12,50 \xe2\x82\xac;1.187,50 \xe2\x82\xac\r\n"
    "15/12/2026;\"TRANSFERENCIA; ALQUILER\";-650,00 \xe2\x82\xac;1.200,00 \xe2\x82\xac\r\n"
    "14/12/2026;N\xc3\x93MINA EMPRESA SL;1.850,00 \xe2\x82\xac;1.850,00 \xe2\x82\xac";

// An Italian bank's: the euro sign before each amount, a value date, an empty column after the
// last, and the opening balance as the oldest line.
const std::string kItalianCsv = "Data contabile;Data valuta;Descrizione;Importo;\n"
                                "16/12/2026;16/12/2026;\"PAGAMENTO POS; ESSELUNGA\";\xe2\x82\xac -12,50;\n"
                                "15/12/2026;15/12/2026;ADDEBITO SDD ENEL ENERGIA;\xe2\x82\xac -84,30;\n"
                                "14/12/2026;14/12/2026;BONIFICO A VOSTRO FAVORE;\xe2\x82\xac 1.500,00;\n"
                                "01/12/2026;01/12/2026;SALDO INIZIALE;\xe2\x82\xac 2.345,00;\n";

// A file of one booking, the currency code before its amount, ISO dates, commas.
const std::string kCodeFirstCsv = "Date,Description,Amount\n2026-12-16,\"Card payment, Tesco\",EUR -12.50\n";

// A checking and a card statement in one reply: "+" before an amount, "-0.00", a time zone.
const std::string kTwoStatementsOfx =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1><STMTTRNRS><STMTRS>\n<CURDEF>EUR\n"
    "<BANKACCTFROM><BANKID>121000248<ACCTID>4455667788<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261214<TRNAMT>-42.17<FITID>C1<NAME>SAFEWAY\n</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261215<TRNAMT>+12.50<FITID>C2<NAME>REFUND\n</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20261216<TRNAMT>-0.00<FITID>C3<NAME>ADJUSTMENT\n</STMTTRN>\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS>\n"
    "<CURDEF>EUR\n<CCACCTFROM><ACCTID>4111222233334444\n</CCACCTFROM>\n<BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261213000000.000[-5:EST]<TRNAMT>-25.99<FITID>K1\n"
    "<NAME>NETFLIX.COM\n</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20261215<TRNAMT>200.00<FITID>K2<NAME>PAYMENT THANK YOU\n</STMTTRN>\n"
    "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>\n</OFX>\n";

// OFX 2 whose root declares the schema's namespace.
const std::string kNamespaceOfx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\"?>\n"
    "<OFX xmlns=\"http://ofx.net/ifx/2.0/ofx\">\n  <BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR</CURDEF>\n"
    "    <BANKACCTFROM><BANKID>1</BANKID><ACCTID>99887766</ACCTID></BANKACCTFROM>\n    <BANKTRANLIST>\n"
    "      <STMTTRN><DTPOSTED>20261212</DTPOSTED><TRNAMT>-64.00</TRNAMT><FITID>X1</FITID>"
    "<NAME>COSTCO</NAME></STMTTRN>\n"
    "      <STMTTRN><DTPOSTED>20261215</DTPOSTED><TRNAMT>1200.00</TRNAMT><FITID>X2</FITID>"
    "<NAME>PAYROLL</NAME><MEMO>Dec &amp; bonus</MEMO></STMTTRN>\n"
    "    </BANKTRANLIST>\n  </STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";

// An opening balance, a category path, a split of two parts, years after an apostrophe.
const std::string kHouseholdQif = "!Type:Bank\nD12/01'26\nT1,000.00\nCX\nPOpening Balance\nL[Checking]\n^\n"
                                  "D12/16'26\nT-87.35\nPWhole Foods\nLFood:Groceries\n^\n"
                                  "D12/15'26\nT-120.00\nPTarget\nSFood:Groceries\nEFruit\n$-45.00\n"
                                  "SHousehold:Cleaning\nESoap\n$-75.00\n^\n"
                                  "D12/14'26\nT2,500.00\nPACME Corp\nLSalary\n^\n";

// A savings bank's export in Latin-1: the account and period above the column titles, a value
// date beside the booking date, the purpose spread over three columns, the sign after each amount,
// a million in thousands, a purpose holding a line break and doubled quotes, and sums and the
// closing balance below the bookings.
const std::string kPurposeColumnsCsv =
    "\"Ums\xe4tze Girokonto\";\"DE12 3456 7890 1234 5678 90\"\r\n"
    "\"Zeitraum:\";\"01.12.2026 - 16.12.2026\"\r\n"
    "\r\n"
    "\"Buchungstag\";\"Valuta\";\"Empf\xe4nger\";\"Verwendungszweck 1\";\"Verwendungszweck 2\";"
    "\"Verwendungszweck 3\";\"Betrag\";\"W\xe4hrung\"\r\n"
    "\"16.12.26\";\"17.12.26\";\"B\xe4"
    "ckerei M\xfcller\";\"Br\xf6tchen\";\"Kartenzahlung\";\"16.12. 07:45\";\"12,50-\";\"EUR\"\r\n"
    "\"15.12.26\";\"15.12.26\";\"Lotto\";\"Gewinn\";\"\";\"\";\"1.234.567,89\";\"EUR\"\r\n"
    "\"14.12.26\";\"14.12.26\";\"Stadtwerke \"\"S\xfc"
    "d\"\"\";\"Abschlag\";\"Strom\r\nDezember\";\"\";\"84,30-\";\"EUR\"\r\n"
    "\r\n"
    "\"Summe Soll\";\"\";\"\";\"\";\"\";\"\";\"96,80-\";\"EUR\"\r\n"
    "\"Summe Haben\";\"\";\"\";\"\";\"\";\"\";\"1.234.567,89\";\"EUR\"\r\n"
    "\"Kontostand am 16.12.2026\";\"\";\"\";\"\";\"\";\"\";\"1.240.000,00\";\"EUR\"\r\n";

// A card statement with the month written out, commas in the thousands and debits and credits
// in two columns, one of them empty.
const std::string kMonthNamesCsv =
    "Transaction Date,Posted Date,Description,Debit,Credit\n"
    "\"Dec 16, 2026\",\"Dec 17, 2026\",\"AMAZON MKTP\",\"1,234.56\",\n"
    "\"Dec 15, 2026\",\"Dec 15, 2026\",\"PAYMENT - THANK YOU\",,\"2,000.00\"\n";

// A British bank's, the month abbreviated between day and year.
const std::string kDayMonthNameCsv = "Date,Type,Description,Value\n"
                                     "16-Dec-2026,DEB,TESCO STORES,-23.40\n"
                                     "15-Dec-2026,FPI,EMPLOYER LTD,\"2,150.00\"\n";

// Three accounts in one file, each block with its own type: transfers between them are written
// in both blocks; a split whose parts fall short of its total; cleared and reconciled marks.
const std::string kThreeAccountsQif = "!Option:AutoSwitch\n!Account\nNGirokonto\nTBank\n^\nNVisa\nTCCard\n^\n"
                                      "NGeldb\xc3\xb6rse\nTCash\n^\n!Clear:AutoSwitch\n"
                                      "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                                      "D16.12.2026\nT-50,00\nPGeldautomat\nL[Geldb\xc3\xb6rse]\nC*\n^\n"
                                      "D15.12.2026\nT-200,00\nPVisa\nL[Visa]\nCX\n^\n"
                                      "D14.12.2026\nT-100,00\nPSupermarkt\nSLebensmittel\n$-60,00\n"
                                      "SHaushalt\n$-30,00\n^\n"
                                      "!Account\nNVisa\nTCCard\n^\n!Type:CCard\n"
                                      "D15.12.2026\nT200,00\nPZahlung\nL[Girokonto]\nCX\n^\n"
                                      "D10.12.2026\nT-45,99\nPBuchhandlung\nLB\xc3\xbc"
                                      "cher\n^\n"
                                      "!Account\nNGeldb\xc3\xb6rse\nTCash\n^\n!Type:Cash\n"
                                      "D16.12.2026\nT50,00\nPGeldautomat\nL[Girokonto]\n^\n"
                                      "D16.12.2026\nT-4,20\nPKaffee\n^\n";

// A checking statement in SGML whose lines end in CR alone: a check with its number, a name
// and a memo both, a time zone near midnight, and the ledger balance after the list.
const std::string kCheckOfx =
    "OFXHEADER:100\rDATA:OFXSGML\rVERSION:102\rENCODING:USASCII\rCHARSET:1252\r\r"
    "<OFX>\r<BANKMSGSRSV1>\r<STMTTRNRS>\r<TRNUID>1\r<STATUS>\r<CODE>0\r<SEVERITY>INFO\r</STATUS>\r"
    "<STMTRS>\r<CURDEF>USD\r<BANKACCTFROM>\r<BANKID>121000248\r<ACCTID>5566\r<ACCTTYPE>CHECKING\r"
    "</BANKACCTFROM>\r<BANKTRANLIST>\r<DTSTART>20261201\r<DTEND>20261216\r"
    "<STMTTRN>\r<TRNTYPE>CHECK\r<DTPOSTED>20261216235900.000[-5:EST]\r<TRNAMT>-150.00\r<FITID>K101\r"
    "<CHECKNUM>101\r<NAME>CHECK 101\r<MEMO>Piano lessons\r</STMTTRN>\r"
    "<STMTTRN>\r<TRNTYPE>DEP\r<DTPOSTED>20261215000000.000[-5:EST]\r<TRNAMT>1000.00\r<FITID>K102\r"
    "<NAME>DEPOSIT\r<MEMO>Mobile deposit\r</STMTTRN>\r"
    "</BANKTRANLIST>\r<LEDGERBAL>\r<BALAMT>850.00\r<DTASOF>20261216\r</LEDGERBAL>\r"
    "</STMTRS>\r</STMTTRNRS>\r</BANKMSGSRSV1>\r</OFX>\r";

// A cooperative bank's: every amount without its sign, "S" or "H" in a column of its own.
const std::string kMarkColumnCsv = "Buchungstag;Valuta;Auftraggeber/Empf\xe4nger;Buchungstext;Umsatz;S/H\r\n"
                                   "17.12.26;17.12.26;Vermieter;Miete Dezember;850,00;S\r\n"
                                   "17.12.26;18.12.26;Arbeitgeber;Gehalt;2.500,00;H\r\n"
                                   "18.12.26;18.12.26;Tankstelle;Karte;1.234,56;S\r\n";

// Debit and credit columns where the unused one holds "0,00" instead of nothing.
const std::string kZeroColumnCsv = "Datum;Text;Belastung;Gutschrift\r\n"
                                   "17.12.2026;Miete;850,00;0,00\r\n"
                                   "17.12.2026;Gehalt;0,00;2.500,00\r\n"
                                   "18.12.2026;Tankstelle;1.234,56;0,00\r\n";

// OFX 1 from a bank that writes decimal commas, with no closing tag on any value.
const std::string kCommaSgmlOfx =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>"
    "EUR\r\n"
    "<BANKACCTFROM><BANKID>1<ACCTID>DE12<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>\r\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261217120000.000[-5:EST]<TRNAMT>-1.234,56<FITID>F1<NAME>"
    "Tankstelle\r\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261218<TRNAMT>2.500,00<FITID>F2<NAME>Gehalt\r\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// A French bank's: money out in brackets or with the minus after it, thousands grouped by a blank.
const std::string kFrenchCsv = "Date;Libell\xe9;Montant\r\n16/12/2026;CB CARREFOUR;(12,00)\r\n"
                               "15/12/2026;PRLV EDF;84,30-\r\n14/12/2026;VIR SALAIRE;1 234,56\r\n";

// Two account blocks of US dates: the rent paid from checking as a split, one part of which goes to
// savings; the savings block lists that part as a transfer from checking.
const std::string kSplitToSavingsQif =
    "!Account\nNChecking US\nTBank\n^\n!Type:Bank\nD12/20/2026\nT-300.00\nPLandlord\nSRent\n$-250.00\n"
    "S[Savings US]\nERent reserve\n$-50.00\n^\n!Account\nNSavings US\nTBank\n^\n!Type:Bank\n"
    "D12/20/2026\nT50.00\nPFrom checking\nL[Checking US]\n^\n";

// The letters of the files above are the same in Windows-1252 and Latin-1.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::u16string text;
    for (const char c : bytes)
        text.push_back(static_cast<unsigned char>(c));
    return Utf16ToUtf8(text);
}

// The text in UTF-16, little end first, after its byte-order mark.
std::string Utf16LeWithMark(const std::string& utf8) {
    std::string bytes = "\xff\xfe";
    for (const char16_t c : Utf8ToUtf16(utf8)) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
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
    // A QIF statement of US dates, its lines booked to `account` as `choices` say.
    void ReadQif(const std::string& bytes, uint64_t account, TPendingPaths& paths,
                 std::vector<TImportCandidate>& candidates, const TQifChoices& choices = {}) {
        QifContent content;
        ASSERT_EQ(ParseQifFile(Write(bytes), Options(u"MM/dd/yy"), content), StatementResult::Ok);
        TQifBooking booking;
        booking.defaultAccount = account;
        BuildQifCandidates(content.records, booking, choices, TAccountNames(Accounts()), db, paths,
                           candidates);
    }
    // A German bank's CSV statement: semicolons, one caption line, day-first dates, decimal commas,
    // its columns of the `roles`; its lines booked to `account`.
    void ReadCsv(const std::vector<int32_t>& roles, const std::string& bytes, uint64_t account,
                 TPendingPaths& paths, std::vector<TImportCandidate>& candidates) {
        CsvRows rows;
        uint32_t fields = 0;
        ASSERT_EQ(ReadCsvFile(Write(bytes), u';', kEncodingAuto, "windows-1252", rows, fields),
                  StatementResult::Ok);
        ImportRecords records;
        ASSERT_TRUE(ParseCsvRows(rows, roles, 2, u"dd.MM.yyyy", u',', records, {}, Today()));
        BuildCsvCandidates(records, account, TAccountNames(Accounts()), db, paths, candidates);
    }
    // An OFX statement of decimal points, its lines booked to `account` with the bank's id kept.
    void ReadOfx(const std::string& bytes, uint64_t account, TPendingPaths& paths,
                 std::vector<TImportCandidate>& candidates) {
        OfxContent content;
        ASSERT_EQ(ParseOfxFile(Write(bytes), Options(u"", u'.'), content), StatementResult::Ok);
        for (const ImportTransactionInfo& record : content.records)
            candidates.push_back(ConvertOfxRecord(record, account, kChoiceCustomText1, kChoiceNone, paths));
    }

    // Reads a statement's bytes, its lines booked to the account.
    using Reader =
        std::function<void(const std::string&, uint64_t, TPendingPaths&, std::vector<TImportCandidate>&)>;
    Reader Qif() {
        return
            [this](const std::string& bytes, uint64_t account, TPendingPaths& paths,
                   std::vector<TImportCandidate>& candidates) { ReadQif(bytes, account, paths, candidates); };
    }
    Reader Ofx() {
        return
            [this](const std::string& bytes, uint64_t account, TPendingPaths& paths,
                   std::vector<TImportCandidate>& candidates) { ReadOfx(bytes, account, paths, candidates); };
    }
    // The statement read by `read` into `account`, its likely duplicates marked and the rest
    // booked: how many transactions were booked.
    std::size_t Import(const Reader& read, const std::string& bytes, uint64_t account) {
        TPendingPaths paths(db);
        std::vector<TImportCandidate> candidates;
        read(bytes, account, paths, candidates);
        EXPECT_TRUE(MarkDuplicates(db, eur, candidates));
        return CommitCandidates(db, paths, candidates).added;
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
    const auto csvAs = [this](char16_t separator, std::vector<int32_t> roles, uint32_t firstRow,
                              std::u16string pattern, char16_t decimal) -> Build {
        return [=, this](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                         std::vector<TImportCandidate>& candidates) {
            CsvRows rows;
            uint32_t fields = 0;
            ASSERT_EQ(ReadCsvFile(file, separator, kEncodingAuto, "windows-1252", rows, fields),
                      StatementResult::Ok);
            ImportRecords records;
            ASSERT_TRUE(ParseCsvRows(rows, roles, firstRow, pattern, decimal, records, {}, Today()));
            BuildCsvCandidates(records, account, TAccountNames(Accounts()), db, paths, candidates);
        };
    };
    const Build csv = csvAs(u';', {kRoleDate, kRoleDescription, kRoleNotes, kRoleDebit, kRoleCredit}, 5,
                            u"dd.MM.yyyy", u',');
    const Build dateDescriptionAmount =
        csvAs(u';', {kRoleDate, kRoleDescription, kRoleAmount, kRoleNone}, 2, u"dd/MM/yyyy", u',');
    const Build qif = [this](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                             std::vector<TImportCandidate>& candidates) {
        QifContent content;
        ASSERT_EQ(ParseQifFile(file, Options(u"MM/dd/yy"), content), StatementResult::Ok);
        TQifBooking booking;
        booking.defaultAccount = account;
        BuildQifCandidates(content.records, booking, TQifChoices{}, TAccountNames(Accounts()), db, paths,
                           candidates);
    };
    // Each account block of the file to an account of its own: the current account to A, the
    // card to B, the purse to C.
    const Build threeAccountsQif = [this](const std::filesystem::path& file, uint64_t account,
                                          TPendingPaths& paths, std::vector<TImportCandidate>& candidates) {
        QifContent content;
        ASSERT_EQ(ParseQifFile(file, Options(u"dd.MM.yyyy", u','), content), StatementResult::Ok);
        TQifBooking booking;
        booking.defaultAccount = account;
        booking.blocks = {{u"Girokonto", a}, {u"Visa", b}, {U("Geldbörse"), c}};
        BuildQifCandidates(content.records, booking, TQifChoices{}, TAccountNames(Accounts()), db, paths,
                           candidates);
    };
    const auto ofx = [this](char16_t decimal) -> Build {
        return [decimal, card = b](const std::filesystem::path& file, uint64_t account, TPendingPaths& paths,
                                   std::vector<TImportCandidate>& candidates) {
            OfxContent content;
            ASSERT_EQ(ParseOfxFile(file, Options(u"", decimal), content), StatementResult::Ok);
            // A card statement's lines go to B, as the user picks an account per statement.
            for (const ImportTransactionInfo& record : content.records)
                candidates.push_back(ConvertOfxRecord(record, record.AccountType == u"CCard" ? card : account,
                                                      kChoiceCustomText1, kChoiceCustomText2, paths));
        };
    };
    const uint64_t giro = AddAccount(u"Giro", eur);
    // A checking block to Giro and a savings block to B: the rent's split moves part of it to
    // savings, which the savings block lists as a credit from checking.
    const Build twoBlocksQif = [this, giro](const std::filesystem::path& file, uint64_t account,
                                            TPendingPaths& paths, std::vector<TImportCandidate>& candidates) {
        QifContent content;
        ASSERT_EQ(ParseQifFile(file, Options(u"MM/dd/yyyy"), content), StatementResult::Ok);
        TQifBooking booking;
        booking.defaultAccount = account;
        booking.blocks = {{u"Checking US", giro}, {u"Savings US", b}};
        BuildQifCandidates(content.records, booking, TQifChoices{}, TAccountNames(Accounts()), db, paths,
                           candidates);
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
        // An account of its own: its lines are those of the German CSV, which booked them in A.
        {"OFX 2 in XML with decimal commas", kXmlOfx, ofx(u','), giro, 2, -12.5 + 2345.67, 0, "Bäckerei"},
        {"Spanish CSV", kSpanishCsv, dateDescriptionAmount, a, 3, -12.5 - 650 + 1850, 0,
         "COMPRA TARJETA MERCADONA"},
        {"Italian CSV above its opening balance", kItalianCsv,
         csvAs(u';', {kRoleDate, kRoleNone, kRoleDescription, kRoleAmount, kRoleNone}, 2, u"dd/MM/yyyy",
               u','),
         a, 3, -12.5 - 84.3 + 1500, 0, "PAGAMENTO POS; ESSELUNGA"},
        {"UTF-16 CSV of one booking into a dollar account",
         Utf16LeWithMark("Fecha\tConcepto\tImporte\r\n16/12/2026\tCAFETER\xc3\x8d"
                         "A ESPA\xc3\x91"
                         "A\t-3,20\r\n"),
         csvAs(u'\t', {kRoleDate, kRoleDescription, kRoleAmount}, 2, u"dd/MM/yyyy", u','), c, 1, -3.2, 0,
         "CAFETER\xc3\x8d"
         "A ESPA\xc3\x91"
         "A"},
        {"CSV with the code before the amount", kCodeFirstCsv,
         csvAs(u',', {kRoleDate, kRoleDescription, kRoleAmount}, 2, u"dd/MM/yyyy", u'.'), a, 1, -12.5, 0,
         "Card payment, Tesco"},
        {"OFX with a checking and a card statement", kTwoStatementsOfx, ofx(u'.'), a, 5, -42.17 + 12.5,
         -25.99 + 200, "SAFEWAY"},
        {"OFX 2 with a namespace", kNamespaceOfx, ofx(u'.'), a, 2, -64 + 1200, 0, "COSTCO"},
        {"household QIF", kHouseholdQif, qif, a, 5, 1000 - 87.35 - 120 + 2500, 0, "Opening balance"},
        {"CSV with the purpose in three columns, the sign after the amount", kPurposeColumnsCsv,
         csvAs(u';',
               {kRoleDate, kRoleNone, kRoleDescription, kRoleNotes, kRoleNotes, kRoleNotes, kRoleAmount,
                kRoleNone},
               4, u"dd.MM.yy", u','),
         a, 3, -12.5 + 1234567.89 - 84.3, 0, "Bäckerei Müller"},
        {"CSV with the month written out", kMonthNamesCsv,
         csvAs(u',', {kRoleDate, kRoleNone, kRoleDescription, kRoleDebit, kRoleCredit}, 2, u"MM/dd/yy", u'.'),
         c, 2, -1234.56 + 2000, 0, "AMAZON MKTP"},
        {"CSV with the month abbreviated", kDayMonthNameCsv,
         csvAs(u',', {kRoleDate, kRoleNone, kRoleDescription, kRoleAmount}, 2, u"dd/MM/yy", u'.'), a, 2,
         -23.4 + 2150, 0, "TESCO STORES"},
        // The card's payment of the 15th came with the card's OFX above: the transfer from the
        // current account adds only that account's side, and the card holds the payment once.
        {"QIF of three accounts", kThreeAccountsQif, threeAccountsQif, a, 7, -50 - 200 - 100, -45.99, ""},
        {"OFX with a check and CR line ends", kCheckOfx, ofx(u'.'), c, 2, -150 + 1000, 0, "CHECK 101"},
        {"CSV with the sign in a column of its own", kMarkColumnCsv,
         csvAs(u';', {kRoleDate, kRoleNone, kRoleDescription, kRoleNotes, kRoleAmount, kRoleDebitCreditMark},
               2, u"dd.MM.yy", u','),
         c, 3, -850 + 2500 - 1234.56, 0, "Vermieter"},
        {"CSV with 0,00 in the unused of debit and credit", kZeroColumnCsv,
         csvAs(u';', {kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit}, 2, u"dd.MM.yyyy", u','), a, 3,
         -850 + 2500 - 1234.56, 0, "Miete"},
        {"OFX 1 with decimal commas and no closing tags", kCommaSgmlOfx, ofx(u','), c, 2, -1234.56 + 2500, 0,
         "Tankstelle"},
        {"French CSV with amounts in brackets, after a minus and grouped by blanks", kFrenchCsv,
         csvAs(u';', {kRoleDate, kRoleDescription, kRoleAmount}, 2, u"dd/MM/yyyy", u','), a, 3,
         -12 - 84.3 + 1234.56, 0, "CB CARREFOUR"},
        {"QIF of two blocks whose split moves a part to the other", kSplitToSavingsQif, twoBlocksQif, giro, 2,
         -300, 50, ""},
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
            // A balance line is shown unchecked and is never taken for a booking.
            for (const TImportCandidate& candidate : candidates)
                EXPECT_EQ(candidate.duplicate, round == 1 && !candidate.Guessed())
                    << S(candidate.transaction.description);
            const TCommitResult result = CommitCandidates(db, paths, candidates);
            EXPECT_EQ(result.candidates, candidates.size());
            EXPECT_EQ(result.added, round == 0 ? statement.added : 0u);
            EXPECT_EQ(result.refused, 0u);
            EXPECT_NEAR(Balance(statement.account) - start, statement.balance, 1e-9);
            EXPECT_NEAR(Balance(b) - startB, statement.balanceB, 1e-9);
        }
    }
}

// One bank's lines read in two formats, each reading holding the payee in a field of its own: the
// second reading finds what the first booked by its day, amount and the payee's name in whatever
// field either holds it (letter case and blanks aside). Another payee is new, and of two payments
// of one day, amount and payee against one booked, one is booked.
TEST_F(BankStatementFlowTest, OneBanksLinesReadInAnotherFormatAreFoundByThePayeesName) {
    const auto qifAs = [this](int32_t payeeChoice) -> Reader {
        return [this, payeeChoice](const std::string& bytes, uint64_t account, TPendingPaths& paths,
                                   std::vector<TImportCandidate>& candidates) {
            TQifChoices choices;
            choices.payee = payeeChoice;
            ReadQif(bytes, account, paths, candidates, choices);
        };
    };
    // As the QIF dialog reads by default: the payee into the notes, the memo into the description.
    const Reader qif = qifAs(kChoiceNotes);
    const auto csvAs = [this](int32_t payeeRole) -> Reader {
        return [this, payeeRole](const std::string& bytes, uint64_t account, TPendingPaths& paths,
                                 std::vector<TImportCandidate>& candidates) {
            ReadCsv({kRoleDate, payeeRole, kRoleAmount}, bytes, account, paths, candidates);
        };
    };
    const Reader ofx = Ofx();
    const auto ofxFile = [](const std::string& lines) {
        return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR\n"
               "<BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\n" +
               lines + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    };
    const std::string qifRewe = "!Type:Bank\nD12/15'26\nT-23.40\nPREWE Markt\nMWocheneinkauf\n^\n";
    const std::string csvRewe = "Datum;Empf\xe4nger;Betrag\n15.12.2026;Rewe  Markt;-23,40\n";
    const std::string ofxRewe =
        ofxFile("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261215<TRNAMT>-23.40<FITID>R1<NAME>REWE MARKT"
                "<MEMO>Kartenzahlung\n");
    const struct {
        const char* name;
        Reader first;
        std::string firstFile;
        Reader second;
        std::string secondFile;
        std::size_t added; // by the second reading
        double balance;
    } cases[] = {
        {"QIF, then the bank's OFX", qif, qifRewe, ofx, ofxRewe, 0, -23.4},
        {"the bank's OFX, then QIF", ofx, ofxRewe, qif, qifRewe, 0, -23.4},
        {"QIF of the payee as payee, then the bank's OFX", qifAs(kChoicePayee), qifRewe, ofx, ofxRewe, 0,
         -23.4},
        {"the bank's OFX, then QIF of the payee as payee", ofx, ofxRewe, qifAs(kChoicePayee), qifRewe, 0,
         -23.4},
        {"a CSV of the payee as description, then QIF", csvAs(kRoleDescription), csvRewe, qif, qifRewe, 0,
         -23.4},
        {"a CSV of the payee as notes, then QIF", csvAs(kRoleNotes), csvRewe, qif, qifRewe, 0, -23.4},
        {"a CSV of the payee as description, then the bank's OFX", csvAs(kRoleDescription), csvRewe, ofx,
         ofxRewe, 0, -23.4},
        {"QIF, then a CSV of the payee as description", qif, qifRewe, csvAs(kRoleDescription), csvRewe, 0,
         -23.4},
        {"QIF, then a CSV of the payee as notes", qif, qifRewe, csvAs(kRoleNotes), csvRewe, 0, -23.4},
        {"QIF of the payee as payee, then a CSV of the payee as description", qifAs(kChoicePayee), qifRewe,
         csvAs(kRoleDescription), csvRewe, 0, -23.4},
        {"the bank's OFX, then a CSV of the payee as description", ofx, ofxRewe, csvAs(kRoleDescription),
         csvRewe, 0, -23.4},
        {"QIF, then a CSV of another payee on the day and amount", qif, qifRewe, csvAs(kRoleDescription),
         "Datum;Empf\xe4nger;Betrag\n15.12.2026;ALDI SUED;-23,40\n", 1, -46.8},
        {"another payee on the day and amount", qif, qifRewe, ofx,
         ofxFile("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261215<TRNAMT>-23.40<FITID>R1<NAME>ALDI SUED\n"), 1,
         -46.8},
        {"two payments where one is booked", qif, qifRewe, ofx,
         ofxFile("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261215<TRNAMT>-23.40<FITID>R1<NAME>REWE MARKT\n"
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261215<TRNAMT>-23.40<FITID>R2<NAME>REWE MARKT\n"),
         1, -46.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t account = AddAccount(U(std::string("Giro ") + c.name).c_str(), eur);
        EXPECT_EQ(Import(c.first, c.firstFile, account), 1u);
        EXPECT_EQ(Import(c.second, c.secondFile, account), c.added);
        EXPECT_NEAR(Balance(account), c.balance, 1e-9);
    }
}

// A transfer between two accounts shows in the statement of each, worded by each bank its own way:
// imported from the one and then from the other, it is one movement of money and is booked once.
TEST_F(BankStatementFlowTest, ATransferInTheStatementsOfBothAccountsIsBookedOnce) {
    const auto import = [this](const std::string& bytes, uint64_t account) {
        return Import(Qif(), bytes, account);
    };
    const std::string checking = "!Type:Bank\nD12/29'26\nT-500.00\nPTransfer to savings\nMMonthly\nL[B]\n^\n"
                                 "D12/30'26\nT-50.00\nPTransfer to savings\nL[B]\n^\n";
    EXPECT_EQ(import(checking, a), 2u);
    // The savings bank names the same transfers its own way; the third is one the checking
    // statement does not hold.
    const std::string savings = "!Type:Bank\nD12/29'26\nT500.00\nPFrom checking 0815\nL[A]\n^\n"
                                "D12/30'26\nT50.00\nPFrom checking 0815\nMRef 4711\nL[A]\n^\n"
                                "D12/30'26\nT50.00\nPFrom checking 0815\nL[A]\n^\n";
    EXPECT_EQ(import(savings, b), 1u);
    EXPECT_NEAR(Balance(a), -600, 1e-9);
    EXPECT_NEAR(Balance(b), 600, 1e-9);
}

// The checking statement brought the transfer to savings; the savings bank's statement, in OFX
// or CSV, lists the same money as a plain credit that names no paying account. Imported after it,
// that credit is the transfer's other side and is not booked again; a credit the checking
// statement does not hold is.
TEST_F(BankStatementFlowTest, ACreditOfTheOtherAccountsStatementIsTheStoredTransfer) {
    const Reader csv = [this](const std::string& bytes, uint64_t account, TPendingPaths& paths,
                              std::vector<TImportCandidate>& candidates) {
        ReadCsv({kRoleDate, kRoleDescription, kRoleAmount}, bytes, account, paths, candidates);
    };
    const struct {
        const char* name;
        Reader read;
        std::string savings;
    } cases[] = {
        {"OFX", Ofx(),
         "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR\n"
         "<BANKACCTFROM><ACCTID>77<ACCTTYPE>SAVINGS</BANKACCTFROM><BANKTRANLIST>\n"
         "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261214<TRNAMT>1000.00<FITID>S1<NAME>XFER FROM 0815\n"
         "<STMTTRN><TRNTYPE>INT<DTPOSTED>20261215<TRNAMT>1.25<FITID>S2<NAME>INTEREST\n"
         "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n"},
        {"German CSV", csv,
         "Buchungstag;Verwendungszweck;Betrag\r\n14.12.2026;\xdc"
         "berweisung von Girokonto;1.000,00\r\n15.12.2026;Zinsen;1,25\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two accounts of the case's own.
        const std::string savingsName = std::string("Savings ") + c.name;
        const uint64_t from = AddAccount(U("Checking " + std::string(c.name)).c_str(), eur);
        const uint64_t to = AddAccount(U(savingsName).c_str(), eur);
        EXPECT_EQ(
            Import(Qif(),
                   "!Type:Bank\nD12/14'26\nT-1,000.00\nPTransfer to savings\nL[" + savingsName + "]\n^\n",
                   from),
            1u);
        EXPECT_EQ(Import(c.read, c.savings, to), 1u) << "the interest only";
        EXPECT_NEAR(Balance(from), -1000, 1e-9);
        EXPECT_NEAR(Balance(to), 1001.25, 1e-9);
    }
}

// A card line downloaded while pending and again once posted, two days later under the same
// FITID, is booked once; a line of another FITID on the posted day is new.
TEST_F(BankStatementFlowTest, APendingLinePostedLaterUnderItsIdIsBookedOnce) {
    const auto statement = [](const char* lines) {
        return std::string("OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS>"
                           "<CURDEF>EUR\n<CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>\n") +
               lines +
               "</BANKTRANLIST><LEDGERBAL><BALAMT>-1234.56<DTASOF>20261218</LEDGERBAL></CCSTMTRS>"
               "</CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
    };
    const auto import = [this](const std::string& bytes) { return Import(Ofx(), bytes, b); };
    EXPECT_EQ(import(statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261215<TRNAMT>-42.90<FITID>P-9001"
                               "<NAME>PENDING GROCER\n")),
              1u);
    EXPECT_EQ(import(statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261217<TRNAMT>-42.90<FITID>P-9001"
                               "<NAME>GROCER 0815 HAMBURG\n"
                               "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261217<TRNAMT>-42.90<FITID>P-9002"
                               "<NAME>GROCER 0815 HAMBURG\n")),
              1u);
    EXPECT_NEAR(Balance(b), -2 * 42.9, 1e-9);
}

// The other way round: the statement of one account brought its line first, as a plain credit or
// debit; the QIF of the other account names the same money as a transfer. It adds only its own
// account's side, so that each account holds the money once: savings imported before checking,
// and a checking download before the card's QIF, whose payments come as transfers from checking.
TEST_F(BankStatementFlowTest, ATransferWhoseOtherSideWasImportedFirstIsBookedOnce) {
    const auto import = [this](const std::string& bytes, bool isOfx, uint64_t account) {
        return Import(isOfx ? Ofx() : Qif(), bytes, account);
    };
    const auto ofx = [](const char* type, const char* amount, const char* name) {
        return std::string(
                   "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR\n"
                   "<BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\n<STMTTRN><TRNTYPE>") +
               type + "<DTPOSTED>20261214<TRNAMT>" + amount + "<FITID>F1<NAME>" + name +
               "\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    };
    const struct {
        const char* name;
        const char* first;  // its account's own download
        const char* second; // a QIF of the other account, the other account of its transfer named
        std::string firstFile;
        std::string secondQif; // the account of the transfer written as {}
    } cases[] = {
        {"savings before checking", "Savings", "Checking", ofx("CREDIT", "1000.00", "XFER FROM 0815"),
         "!Type:Bank\nD12/14'26\nT-1,000.00\nPTransfer to savings\nL[{}]\n^\n"},
        {"checking before the card", "Checking", "Card", ofx("DEBIT", "-1000.00", "CARD 4111 PAYMENT"),
         "!Type:CCard\nD12/14'26\nT1,000.00\nPPayment, thank you\nL[{}]\n^\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string firstName = std::string(c.first) + " " + c.name;
        const uint64_t first = AddAccount(U(firstName).c_str(), eur);
        const uint64_t second = AddAccount(U(std::string(c.second) + " " + c.name).c_str(), eur);
        const double sign = c.firstFile.find("CREDIT") != std::string::npos ? 1 : -1;
        EXPECT_EQ(import(c.firstFile, true, first), 1u);
        std::string qif = c.secondQif;
        qif.replace(qif.find("{}"), 2, firstName);
        EXPECT_EQ(import(qif, false, second), 1u);
        EXPECT_NEAR(Balance(first), sign * 1000, 1e-9) << "held once";
        EXPECT_NEAR(Balance(second), -sign * 1000, 1e-9) << "not lost";
        // Imported again, neither file adds anything.
        EXPECT_EQ(import(c.firstFile, true, first), 0u);
        EXPECT_EQ(import(qif, false, second), 0u);
        EXPECT_NEAR(Balance(first), sign * 1000, 1e-9);
        EXPECT_NEAR(Balance(second), -sign * 1000, 1e-9);
    }
}

} // namespace
