// The per-account figures the command-line reader prints.
#include <gtest/gtest.h>

#include "CsvReader.h"
#include "ImportTestSupport.h"
#include "OfxReader.h"
#include "QifReader.h"
#include "StatementSummary.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// The figures of a statement's records as the reader adds them up.
TStatementSummary SummaryOf(StatementFormat format, const ImportRecords& records) {
    TStatementSummary summary(format);
    for (const ImportTransactionInfo& r : records)
        summary.Add(r);
    return summary;
}

} // namespace

TEST(StatementSummaryTest, QifTransfersAndSplitsStayUnderTheStatementsAccount) {
    // Without an account list the file names no account: a transfer's or split line's bracketed
    // account is the other side and must not become an account of the statement.
    QifContent content;
    ParseQifText(U("!Type:Bank\nT-5\nL[Savings]\n^\nT-10\nS[Savings]\n$-4\nSFood\n$-6\n^\nT2\n^"), Options(),
                 content);
    const TStatementSummary summary = SummaryOf(StatementFormat::Qif, content.records);
    ASSERT_EQ(summary.Accounts().size(), 1u);
    const auto& [account, totals] = *summary.Accounts().begin();
    EXPECT_EQ(account, u"(Bank)");
    EXPECT_EQ(totals.transactions, 3u); // the split counts once
    EXPECT_DOUBLE_EQ(totals.sum, -13);

    // With an account list its name is the account.
    ParseQifText(U("!Account\nNChecking\n^\n!Type:Bank\nT-5\nL[Savings]\n^"), Options(), content);
    EXPECT_EQ(SummaryAccountOf(content.records.at(0), StatementFormat::Qif), u"Checking (Bank)");
}

TEST(StatementSummaryTest, AccountsOfCsvAndOfxRecords) {
    ImportTransactionInfo csv;
    csv.WithdrawAccount = u"Cash";
    csv.HasDebit = true;
    csv.Debit = 12;
    EXPECT_EQ(SummaryAccountOf(csv, StatementFormat::Csv), u"Cash");
    EXPECT_DOUBLE_EQ(SignedAmountOf(csv), -12);

    OfxContent ofx;
    ParseOfxText(U("<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>-1"
                   "</STMTTRN></BANKTRANLIST></STMTRS><STMTRS><BANKACCTFROM><ACCTID>2</BANKACCTFROM>"
                   "<BANKTRANLIST><STMTTRN><TRNAMT>4</STMTTRN></BANKTRANLIST></STMTRS></OFX>"),
                 Options(), ofx);
    const TStatementSummary summary = SummaryOf(StatementFormat::Ofx, ofx.records);
    ASSERT_EQ(summary.Accounts().size(), 2u);
    EXPECT_DOUBLE_EQ(summary.Accounts().at(u"1 (Bank)").sum, -1);
    EXPECT_DOUBLE_EQ(summary.Accounts().at(u"2 (Bank)").sum, 4);
}

TEST(StatementSummaryTest, ABalanceLineIsCountedApartAndAddsNothingToTheSum) {
    // An Italian statement lists its opening balance as its oldest line, dated and with an amount.
    CsvRows rows;
    uint32_t fields = 0;
    ASSERT_TRUE(CutCsvRows(u"16/12/2026;PAGAMENTO POS;-12,50\n14/12/2026;BONIFICO;1.500,00\n"
                           u"01/12/2026;SALDO INIZIALE;2.345,00\n",
                           u';', rows, fields));
    ImportRecords records;
    ASSERT_TRUE(ParseCsvRows(rows, {kRoleDate, kRoleDescription, kRoleAmount}, 1, u"dd/MM/yyyy", u',',
                             records, {}, Today()));
    ASSERT_TRUE(records.at(2).BalanceLine);
    const TStatementSummary summary = SummaryOf(StatementFormat::Csv, records);
    ASSERT_EQ(summary.Accounts().size(), 1u);
    const TStatementSummary::Totals& totals = summary.Accounts().begin()->second;
    EXPECT_EQ(totals.transactions, 2u);
    EXPECT_DOUBLE_EQ(totals.sum, 1487.5);
    EXPECT_EQ(totals.balanceLines, 1u);
}

// A line with a figure in both its debit and its credit column is booked by its debit: the
// summary and the check of the closing balance go by what is booked, not by the two cells' net.
TEST(StatementSummaryTest, ALineWithDebitAndCreditCountsAsItsDebit) {
    CsvRows rows;
    uint32_t fields = 0;
    ASSERT_TRUE(CutCsvRows(u"01.12.2026;Anfangssaldo;;100,00\n02.12.2026;Kauf;30,00;40,00\n"
                           u"03.12.2026;Miete;10,00;\n16.12.2026;Endsaldo;;60,00\n",
                           u';', rows, fields));
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleDebit, kRoleCredit};
    ImportRecords records;
    ASSERT_TRUE(ParseCsvRows(rows, roles, 1, u"dd.MM.yyyy", u',', records, {}, Today()));
    const TStatementSummary summary = SummaryOf(StatementFormat::Csv, records);
    ASSERT_EQ(summary.Accounts().size(), 1u);
    const TStatementSummary::Totals& totals = summary.Accounts().begin()->second;
    EXPECT_EQ(totals.transactions, 2u);
    EXPECT_DOUBLE_EQ(totals.sum, -40);
    EXPECT_EQ(totals.balanceLines, 2u);

    const auto closing = FindCsvClosingBalances(rows, roles, 1, u"dd.MM.yyyy", u',', {}, Today());
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_DOUBLE_EQ(closing[0].amount, 60);
    EXPECT_DOUBLE_EQ(closing[0].booked, -40);
    EXPECT_FALSE(BlockDisagreesWithItsBalances(closing[0]));
}

// A line whose amount could not be read is left unchecked by the import: its figure (here a
// dollar amount without the rate to the statement's euros) is no sum of the statement.
TEST(StatementSummaryTest, ALineWithAnUnreadableAmountIsCountedApart) {
    OfxContent ofx;
    ParseOfxText(U("<OFX><STMTRS><CURDEF>EUR<BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                   "<STMTTRN><TRNAMT>-10</STMTTRN>"
                   "<STMTTRN><TRNAMT>-50<CURRENCY><CURSYM>USD</CURRENCY></STMTTRN>"
                   "</BANKTRANLIST></STMTRS></OFX>"),
                 Options(), ofx);
    ASSERT_EQ(ofx.records.size(), 2u);
    ASSERT_TRUE(ofx.records[1].AmountUnreadable);
    const TStatementSummary summary = SummaryOf(StatementFormat::Ofx, ofx.records);
    const TStatementSummary::Totals& totals = summary.Accounts().at(u"1 (Bank)");
    EXPECT_EQ(totals.transactions, 1u);
    EXPECT_DOUBLE_EQ(totals.sum, -10);
    EXPECT_EQ(totals.unreadable, 1u);
}
