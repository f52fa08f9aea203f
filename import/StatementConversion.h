#pragma once
// Statement records to candidate transactions of the import preview: which account the money
// leaves or enters, the amounts on each side, and the references the paths name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CategoryPaths.h"
#include "QifReader.h"
#include "StatementRecord.h"
#include "TavixDB.h"

namespace ExportUtils {

// The four texts of a transaction that duplicate detection compares, by their place.
enum class TCompared : int8_t { None = -1, Description = 0, Notes = 1, CustomText1 = 2, CustomText2 = 3 };

// A transaction the import would add, and whether it is checked in the preview. Its references
// may be stand-ins of the import's pending paths until the import is confirmed.
struct TImportCandidate {
    tavix::TTransaction transaction;
    bool selected = true;
    bool dateUnreadable = false;
    // The statement's number for the amount held no digit: the candidate's 0 is no amount.
    bool amountUnreadable = false;
    // The statement's row has more fields than its others: its cells may be in the wrong columns.
    bool fieldsShifted = false;
    // The row has no date of its own to take (ImportTransactionInfo::DateMissing).
    bool dateMissing = false;
    // The row looks like a balance line of the statement, not a booking
    // (ImportTransactionInfo::BalanceLine).
    bool balanceLine = false;
    // Its words name the balance (ImportTransactionInfo::BalanceNamed): never booked, not even
    // when checked.
    bool balanceNamed = false;
    // Of those, one whose words name a sum of the bookings (ImportTransactionInfo::TotalLine).
    bool totalLine = false;
    // The data base already holds a transaction like it.
    bool duplicate = false;
    // A transfer one of whose sides the data base already holds as a line of this account (its
    // own statement was imported first): the candidate was cut down to the other side.
    uint64_t sideStoredIn = 0;
    // A transfer whose statement gives the amount of this account alone, the other account's
    // worked out at the stored rate: a stored transfer of its day and accounts with this account's
    // amount is the same movement, whatever the other side was booked at. 0 where the statement
    // gives both amounts or the line is no transfer.
    uint64_t amountReadIn = 0;
    // A transfer whose other account, as the statement names it, is neither in the data base nor
    // among the file's accounts (or is the account itself): no transfer can be made of it.
    std::u16string missingAccount;
    // That account is found, but it is the account the line is booked to (the file's two blocks
    // went to one account): it exists, and the transfer still cannot be made.
    bool transferToItself = false;
    // The text that holds the bank's own id of the line (OFX FITID), if any: a stored transaction
    // of the same day, accounts and amounts with the same id is this line, however its other texts
    // were reworded by the bank or edited by the user since.
    TCompared bankId = TCompared::None;
    // The text that holds the statement's payee (a QIF read with the payee put into a text): a
    // stored line whose payee has that name is the same line, as a read with the payee as a payee,
    // or the user's own entry, books it.
    TCompared payeeIn = TCompared::None;
    // The payee as the statement gives it (QIF "P", OFX NAME, a CSV's description), whatever field it went
    // to: a stored line of the same day, account and amount that holds this name as its payee, description or
    // notes, or whose payee's name this line holds in one of those, is the same line read another way
    // (another format of the same bank, or another choice of fields).
    std::u16string payeeText;
    // A duplicate by the bank's id alone: the line booked under that id holds this amount, not the
    // candidate's (the bank corrected the line). Shown, so that the user can book the line anyway.
    std::optional<double> bookedAmount;
    // A pending line that a later statement of the same file posts under the bank's id at this
    // amount (ImportTransactionInfo::PostedLater): held as a likely duplicate of that line, so that
    // the payment is booked once, at its posted amount, unless the user checks this one too.
    std::optional<double> postedLater;
    // The memo of the split transaction a QIF split part belongs to: each part carries it in its
    // notes, and the stored split keeps it as its own description, where the program's splits
    // hold their memo.
    std::u16string splitMemo;
    // No kind of guess is imported unless the user checks the row himself.
    bool Guessed() const {
        return dateUnreadable || dateMissing || amountUnreadable || fieldsShifted || balanceLine ||
               !missingAccount.empty();
    }
};

// The accounts a statement's names are looked up in: the first whose name matches ignoring case
// (blanks count); 0 for an empty name or no match.
class TAccountNames {
public:
    explicit TAccountNames(const std::vector<tavix::TAccount>& accounts);
    uint64_t Find(std::u16string_view name) const;

private:
    std::vector<std::pair<std::u16string, uint64_t>> names_; // upper-cased, in list order
};

// CSV and text rows: the default account takes what names no account, and an account cell that
// names one becomes the default for that row and the rows after it.
// AddCsvCandidate appends the candidate of one record, so that rows can become candidates one at a
// time without a list of records; the default account is the one the rows after it start with.
void AddCsvCandidate(const ImportTransactionInfo& record, uint64_t& defaultAccount,
                     const TAccountNames& accounts, const tavix::TTavixDB& db, TPendingPaths& paths,
                     std::vector<TImportCandidate>& candidates);
void BuildCsvCandidates(const ImportRecords& records, uint64_t defaultAccount, const TAccountNames& accounts,
                        const tavix::TTavixDB& db, TPendingPaths& paths,
                        std::vector<TImportCandidate>& candidates);

// Where the QIF dialog's two choice lists put the check number and the payee.
enum FieldChoice : int32_t {
    kChoiceNone = 0,
    kChoiceCustomText1 = 1,
    kChoiceCustomText2 = 2,
    kChoiceDescription = 3,
    kChoiceNotes = 4,
    kChoicePayee = 5, // the payee reference; only for the payee
};

struct TQifChoices {
    int32_t checkNumber = kChoiceNone;
    int32_t payee = kChoicePayee;
    bool skipOpeningBalance = false;
    std::u16string openingBalanceText = u"Opening balance";
};

// A QIF record booked to the chosen account; nullopt for an opening balance that is skipped.
std::optional<TImportCandidate> ConvertQifRecord(const ImportTransactionInfo& record, uint64_t chosenAccount,
                                                 const TQifChoices& choices, const TAccountNames& accounts,
                                                 const tavix::TTavixDB& db, TPendingPaths& paths);

// Where the records of a QIF file go: each "!Account" block of the file (by the name it gives) to
// the account chosen for it, the records before any block to the default account.
struct TQifBooking {
    uint64_t defaultAccount = 0;
    std::vector<std::pair<std::u16string, uint64_t>> blocks;

    uint64_t AccountOf(std::u16string_view block) const;
    // The account chosen for the block of this name, ignoring case; 0 when the file has none.
    uint64_t BlockAccount(std::u16string_view name) const;
};

// Every record of a QIF file booked to the account of its block. A transfer names its other
// account by a block of the file first, then by the data base's accounts; when both sides of a
// transfer are in the file, as a file of several accounts lists it in each, the two make one
// candidate, each side's amount in its own account's currency. A transfer to an account found
// nowhere is kept, marked and unchecked.
void BuildQifCandidates(const ImportRecords& records, const TQifBooking& booking, const TQifChoices& choices,
                        const TAccountNames& accounts, const tavix::TTavixDB& db, TPendingPaths& paths,
                        std::vector<TImportCandidate>& candidates);

// The code of the account's currency ("EUR"), upper-cased; empty when it has none.
std::u16string AccountCurrencyCode(const tavix::TTavixDB& db, uint64_t account);

// Whether a statement's amounts are in the account's currency: true when the two codes are the
// same (ignoring case) or either is unknown. Amounts are booked unconverted, so a statement in
// another currency is no statement of that account.
bool StatementFitsAccount(std::u16string_view statementCurrency, const tavix::TTavixDB& db, uint64_t account);

// An OFX record booked to the chosen account, its amount unconverted; the bank's transaction id
// and the check number go where the two choices say (the check number wins a shared field).
TImportCandidate ConvertOfxRecord(const ImportTransactionInfo& record, uint64_t chosenAccount,
                                  int32_t transactionIdChoice, int32_t checkNumberChoice,
                                  TPendingPaths& paths);

} // namespace ExportUtils
