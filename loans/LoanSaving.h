#pragma once
// Writing a loan together with its opening transaction: the transaction that takes the loan's
// money out of its account (lent) or puts it in (borrowed). Everything one save writes is one undo
// step, so that one Undo takes the loan and its opening transaction back together.

#include "ListEntryRules.h"
#include "Loan.h"
#include "Transaction.h"

#include <cstdint>
#include <string>

class TDataBase;

namespace loansaving {

// Sets the opening transaction's money fields, date, references and loan link from the loan. The
// account's side is in the account's currency, converted at the rate of the loan's date when the
// loan is in another; the second amount keeps the loan's own figure in the loan's currency.
void FillOpeningTransaction(const TDataBase& db, const tavix::TLoan& loan, tavix::TTransaction& transaction);

// Whether the user may enter money into or out of the account: it is neither read-only nor hidden
// for him, by its own flags or its group's.
bool MayUseAccount(const TDataBase& db, std::uint64_t accountId);

// Whether the loan's account is read-only or hidden for the user: the loan is closed with it.
bool IsLoanAccountClosed(const TDataBase& db, const tavix::TLoan& loan);

// Whether the current user may change the loan: the lists' one rights check (its own flags and
// its references) and its account.
bool MayChangeLoan(const TDataBase& db, const tavix::TLoan& loan);

// A bulk action of the actions panel on a loan: the lists' common codes, and the renames of its
// name and comment; any other code changes nothing.
void ApplyLoanAction(int code, const listrules::TActionValues& values, tavix::TLoan& loan,
                     bool administrator);
// Whether the store would keep nothing of a bulk action's change.
bool SameLoanFields(std::uint64_t currentUser, const tavix::TLoan& before, const tavix::TLoan& after);

enum class SaveResult : std::uint8_t { Stored, Refused };

// Stores the loan (header id 0 for a new one) and adds, updates or deletes its opening transaction
// to match its account; a stored loan gets a new one only when it is given an account. A new opening
// transaction is described `description`. Amounts that are no finite numbers are stored as 0 (the amount to
// pay as the amount). Refused, with nothing written, when the user may not change the stored loan or the
// changed one, or may not use a new loan's account. A stored loan's id goes to `storedId` when one is given.
[[nodiscard]] SaveResult SaveLoan(TDataBase& db, tavix::TLoan loan, const std::u16string& description,
                                  std::uint64_t* storedId = nullptr);

} // namespace loansaving
