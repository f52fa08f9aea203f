#pragma once
// One parsed statement line, as the three statement readers fill it and the import dialogs read
// it, and the options and results the readers share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CivilDate.h"
#include "FormatSettings.h"

namespace ExportUtils {

// How many days apart two lines of one account with the same bank's id (OFX FITID) and amount may
// lie and still be one line: a pending line is posted a few days later under its id, with the
// later day. Less than a week, as a bank that numbers each download's lines from 1 gives a weekly
// payment of one amount the same id a week on.
inline constexpr int32_t kBankIdDays = 5;

struct ImportTransactionInfo {
    uint64_t SplitGroup = 0; // non-zero ties the split lines of one QIF transaction together
    uint8_t Kind = 0;        // 0 expense, 1 income, 2 transfer
    bool HasAmount = false;
    bool HasDebit = false;
    bool HasCredit = false;
    bool HasPrice = false;
    bool HasQuantity = false;
    double Date = 0; // days since 1899-12-30; the reader sets today unless the file says otherwise
    double Amount = 0;
    double Debit = 0;
    double Credit = 0;
    double Quantity = 1.0;
    double Price = 0;   // always the absolute value
    uint8_t Status = 1; // 0 uncleared, 1 cleared, 2 reconciled
    std::u16string Account;
    std::u16string WithdrawAccount;
    std::u16string TargetAccount;
    std::u16string Name;
    std::u16string Comment;
    std::u16string Category;
    std::u16string FamilyMember;
    std::u16string Payee;
    std::u16string Project;
    std::vector<std::u16string> Tags;
    std::u16string CheckNumber;
    std::u16string TransactionId;
    // The date cell or field was there but did not read as a date: the record keeps the date it
    // would otherwise have had, and the import leaves it unchecked so that no guess is imported.
    bool DateUnreadable = false;
    // A cell or field that should hold a number (amount, debit, credit, price, quantity) holds no
    // digit: the number reads as 0, which is no amount to import without the user's word.
    bool AmountUnreadable = false;
    // A CSV row with a filled field beyond the other rows' last: a separator in an unquoted text
    // has pushed its cells one column on, so a cell of one column may stand in another's role.
    bool FieldsShifted = false;
    // A CSV row without a date cell outside the dated rows: above them it would be dated today, and
    // below them it is most often a footer (a closing balance, a sum), not a line of the last day.
    bool DateMissing = false;
    // A CSV row above or below every booking of the file that has a date and an amount but no
    // words other than a balance's (an opening or closing balance line), or none at all where the
    // bookings have words.
    bool BalanceLine = false;
    // Of those, one whose words name the balance ("Kontostand", "Closing balance"): it is never
    // booked, whatever the user checks; one marked for its lack of words alone may still be a booking.
    bool BalanceNamed = false;
    // Of the balance lines, one whose words name a sum of the bookings ("Summe", "Total debits"):
    // never booked only when its figure is that sum, which tells it from a booking at "TOTAL".
    bool TotalLine = false;
    // A pending OFX line that a later statement of the same file posts under its FITID at another
    // amount: that amount. The line is kept for the user to see, never booked unasked.
    std::optional<double> PostedLater;
    // Where the line came from, for showing and counting per account: the statement's own account
    // (OFX ACCTID, the QIF account list's last name) and its kind ("Bank", "CCard", "Invst", ...).
    std::u16string StatementAccount;
    std::u16string AccountType;
    // An OFX statement that gives no account number: its place among the statements of its kind
    // without one in the file (1, 2, ...), as two cards of one download are two accounts even
    // where neither is named. 0 where the statement names its account.
    uint32_t StatementPlace = 0;
    // The currency the statement's amounts are in (OFX CURDEF, upper-cased); empty where the file
    // does not say.
    std::u16string StatementCurrency;
};

using ImportRecords = std::vector<ImportTransactionInfo>;

// Encoding codes of the import dialogs.
enum StatementEncoding : int32_t {
    kEncodingAuto = 0, // by byte-order mark, else the system code page
    kEncodingAnsi = 1,
    kEncodingUtf16Le = 2,
    kEncodingUtf16Be = 3,
    kEncodingUtf8 = 4,
};

// A statement larger than this is refused before it is read: no bank statement comes near it,
// and it keeps a damaged or hostile file from taking the memory of the machine.
inline constexpr std::uint64_t kMaxStatementBytes = 256ull * 1024 * 1024;

enum class StatementResult : uint8_t {
    Ok = 0,
    FileNotFound,
    Unreadable,    // the file could not be opened or read
    TooLarge,      // above kMaxStatementBytes
    BadEncoding,   // the code page is unknown to the system
    ErrorResponse, // an OFX reply whose status is an error: nothing to import
    NotStatement,  // the file holds no statement of the format at all
    TooManyFields, // a CSV line cut into more fields than any statement has
    Cancelled,     // the user stopped the reading
};

struct StatementOptions {
    int32_t encoding = kEncodingAuto;
    std::string ansiCodePage = "windows-1252";
    char16_t decimal = u'.';
    std::u16string datePattern = u"MM/dd/yyyy";
    // Month names for patterns with MMM; English names are always understood as well.
    Settings::TFormatSettings formats;
    DayCount today = 0;
};

} // namespace ExportUtils
