#pragma once
// What a statement holds, summed per account: the count of transactions (the lines of one split
// transaction count once) and the sum of their amounts; balance lines, which book nothing, and
// lines whose amount could not be read, which the import leaves unchecked, are counted apart and
// left out of both. The command-line reader prints it, and the import dialogs
// show the same figures.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "StatementRecord.h"

namespace ExportUtils {

enum class StatementFormat { Csv, Qif, Ofx };

// The account a record is filed under: the statement's own account where the file names one (OFX
// ACCTID, the QIF account list); in CSV the account columns, which name the statement's account;
// never a QIF record's transfer account, which is the other side of the transfer. Empty when the
// file names none (a QIF file without an account list).
std::u16string SummaryAccountOf(const ImportTransactionInfo& record, StatementFormat format);

// Whether a CSV line with debit and credit columns is booked by its debit: a debit cell holds
// money out whatever else the line holds, unless it is the empty (0) debit beside a credit.
bool BooksDebit(const ImportTransactionInfo& record);

// The signed amount of a record, whichever columns carried it, as the import books it into the
// statement's account: money out is negative.
double SignedAmountOf(const ImportTransactionInfo& record);

class TStatementSummary {
public:
    struct Totals {
        std::size_t transactions = 0;
        double sum = 0;
        std::size_t balanceLines = 0;
        std::size_t unreadable = 0;
    };

    explicit TStatementSummary(StatementFormat format) : format_(format) {}
    void Add(const ImportTransactionInfo& record);
    const std::map<std::u16string, Totals>& Accounts() const { return accounts_; }

private:
    StatementFormat format_;
    std::map<std::u16string, Totals> accounts_;
    std::set<std::pair<std::u16string, uint64_t>> groups_;
};

} // namespace ExportUtils
