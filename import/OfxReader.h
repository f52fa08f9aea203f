#pragma once
// Open Financial Exchange statements, in the SGML form (closing tags of values left out) and the
// XML form alike: a scanner of tags and the values that follow them, not a full parser.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"
#include "StatementText.h"

namespace ExportUtils {

// The balance a statement gives for its account at its end (LEDGERBAL), to hold the account
// against after the import.
struct OfxBalance {
    std::u16string statementAccount; // as the records' StatementAccount, AccountType and
    std::u16string accountType;      // StatementPlace name it
    uint32_t statementPlace = 0;
    double amount = 0;
    DayCount date = 0; // DTASOF; the balance is not kept without a valid one
};

// A statement's closing balance whose amount or date does not read, as the file writes them.
struct OfxUnreadBalance {
    std::u16string statementAccount;
    std::u16string accountType;
    uint32_t statementPlace = 0;
    std::u16string amount;
    std::u16string date;
};

struct OfxContent {
    ImportRecords records;
    // One per bank or card statement that gives its ledger balance with an amount and a date.
    std::vector<OfxBalance> ledgerBalances;
    // One per bank or card statement whose ledger balance lacks an amount or a date that reads.
    std::vector<OfxUnreadBalance> unreadBalances;
    // The last status aggregate whose severity is ERROR (sign-on or statement reply).
    bool errorStatus = false;
    int64_t statusCode = 0;
    std::u16string statusMessage;
    // An <OFX> element was found; without one the file is no statement at all.
    bool isOfx = false;
    // The file ends inside a transaction list, without closing the OFX element: it was cut short,
    // and the transactions after the last one read are missing.
    bool truncated = false;
    // Transactions delivered, kept in the list or handed on.
    std::size_t recordCount = 0;
    // Transactions left out of the list because an earlier statement of the file for the same
    // account already holds them (the same FITID and amount, up to kBankIdDays apart): two
    // downloads of overlapping periods put into one file.
    std::size_t repeatedLines = 0;
    // What else the file holds, to say why it brings no transaction: investment statements (whose
    // transactions are left out) and lists of accounts.
    std::size_t investmentStatements = 0;
    std::size_t bankStatements = 0; // bank and card statements, with or without transactions
    bool accountList = false;
    // Amounts that read only with the decimal point, and only with the decimal comma: what the file
    // suggests for the decimal mark.
    std::size_t pointAmounts = 0;
    std::size_t commaAmounts = 0;
    // When set, each record is handed here as it is read instead of being kept in the list.
    std::function<void(ImportTransactionInfo&)> onRecord;
    // When set, told how far the file is read; false stops it (ParseOfxFile gives Cancelled).
    std::function<bool(std::size_t done, std::size_t total)> progress;
    bool cancelled = false;
};

// Tags are recognised in upper case only. Transactions are read from the first transaction list
// of every bank statement and from every list of a credit-card statement, each record tagged with
// its statement's own account (BANKACCTFROM or CCACCTFROM; the account a transfer goes to names
// no statement); those of investment statements are left out. A value runs from its tag to the
// next tag or the end of its line, trimmed, with the five standard character entities and characters by
// number ("&#233;") decoded and CDATA taken as it stands. An amount is read with the chosen decimal character
// (ReadStatementAmount): OFX allows the point and the comma, and an amount that does not read with the chosen
// one is marked unreadable, never guessed; a ledger balance that reads only with the other mark is
// read with it (a bank that writes its balance so has no other meaning for it). A transaction with its own
// CURRENCY aggregate in another currency than its statement's has its amount turned into the statement's by
// the aggregate's CURRATE, or marked unreadable without a usable rate; ORIGCURRENCY changes nothing. Where
// the records are kept in the list (no onRecord), a transaction that an earlier statement of the file for the
// same account already lists is left out of it (repeatedLines); one statement's own lines are all kept, as a
// bank may give two payments alike one FITID; a line that another statement of the account lists
// under its FITID at another amount is kept, the one of the earlier day marked PostedLater (a
// pending line and its posting). There too, a statement none of whose amounts is
// below zero has written them without their signs: its debits, checks, fees and service charges
// (TRNTYPE) are money out. A statement that gives no account number tags its records and balance with
// its place among the statements of its kind without one (StatementPlace): each is an account of its own.
void ParseOfxText(std::u16string_view text, const StatementOptions& options, OfxContent& content);
void ParseOfxLines(TLineSource& lines, const StatementOptions& options, OfxContent& content);

// An OFX amount with the chosen decimal mark; nullopt when it does not read with it.
std::optional<double> ParseOfxAmount(std::u16string_view text, char16_t decimal);

// FileNotFound, Unreadable, TooLarge or BadEncoding as the file gives; NotStatement for a file
// without an OFX element; ErrorResponse for a reply whose status is an error and that holds no
// transaction.
StatementResult ParseOfxFile(const std::filesystem::path& path, const StatementOptions& options,
                             OfxContent& content);

} // namespace ExportUtils
