#pragma once
// Writing a loan together with its opening transaction: the transaction that takes the loan's
// money out of its account (lent) or puts it in (borrowed). Everything one save writes is one undo
// step, so that one Undo takes the loan and its opening transaction back together.

#include "Loan.h"
#include "Transaction.h"

#include <cstdint>
#include <string>

class TDataBase;

namespace loansaving {

// Sets the opening transaction's money fields, date, references and loan link from the loan.
void FillOpeningTransaction(const tavix::TLoan& loan, tavix::TTransaction& transaction);

// Whether the current user may change the loan: neither its own read-only flag (another owner's)
// nor one of its references stands in the way.
bool MayChangeLoan(const TDataBase& db, const tavix::TLoan& loan);

enum class SaveResult : std::uint8_t { Stored, Refused };

// Stores the loan (header id 0 for a new one) and adds, updates or deletes its opening transaction
// to match its account; a stored loan gets a new one only when it is given an account. A new opening
// transaction is described `description`. Amounts that are no finite numbers are stored as 0 (the amount to
// pay as the amount). Refused, with nothing written, when the user may not change the stored loan or the
// changed one. A stored loan's id goes to `storedId` when one is given.
[[nodiscard]] SaveResult SaveLoan(TDataBase& db, tavix::TLoan loan, const std::u16string& description,
                                  std::uint64_t* storedId = nullptr);

} // namespace loansaving
