#include "LoanSaving.h"

#include "DataBase.h"
#include "EntryIds.h"
#include "LoanFigures.h"
#include "LoanMath.h"
#include "StoredContent.h"
#include "UndoStepScope.h"

#include <memory>

namespace loansaving {
namespace {

const tavix::TLoan* StoredLoan(const TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* found = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    if (found == nullptr || found->header.typeCode != tavix::kTypeLoan) return nullptr;
    return static_cast<const tavix::TLoan*>(found);
}

void KeepFiniteFigures(tavix::TLoan& loan) {
    loan.amount = loanmath::FiniteOr(loan.amount, 0);
    loan.totalToPay = loanmath::FiniteOr(loan.totalToPay, loan.amount);
    loan.interestRate = loanmath::FiniteOr(loan.interestRate, 0);
}

// A new opening transaction for the loan, added under the loan's id; its id, or 0 when the user
// may not enter into the account or the store refused.
std::uint64_t AddOpeningTransaction(TDataBase& db, const tavix::TLoan& loan,
                                    const std::u16string& description) {
    tavix::TTransaction opening;
    FillOpeningTransaction(db, loan, opening);
    opening.description = description;
    opening.SetAccess(0, 0, db.currentUser);
    if (!db.MayEnterInAccounts(opening)) return 0;
    return db.AddTransaction(opening);
}

// The stored opening transaction, when the user may change it as any booking: the store judges
// only its own flags, and a category or account closed to him keeps it as it stands.
const tavix::TTransaction* ChangeableOpening(const TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* found = db.FindEntry(id, tavix::kTableTransactions);
    if (found == nullptr || found->header.typeCode != tavix::kTypeTransaction) return nullptr;
    const auto& opening = static_cast<const tavix::TTransaction&>(*found);
    return listrules::MayChangeEntry(db, opening) && db.MayEnterInAccounts(opening) ? &opening : nullptr;
}

// Brings the stored opening transaction in line with the loan, keeping its description, category,
// tags and all else. False when it is gone, closed to the user or the store refused.
bool UpdateOpeningTransaction(TDataBase& db, const tavix::TLoan& loan) {
    const tavix::TTransaction* found = ChangeableOpening(db, loan.payoutTransactionId);
    if (found == nullptr) return false;
    auto copy = std::make_unique<tavix::TTransaction>(*found);
    copy->GetStrings(db);
    FillOpeningTransaction(db, loan, *copy);
    if (!db.MayEnterInAccounts(*copy)) return false;
    if (tavix::SameAsStored(db, *copy)) return true;
    return db.StoreEntry(copy);
}

} // namespace

void FillOpeningTransaction(const TDataBase& db, const tavix::TLoan& loan, tavix::TTransaction& transaction) {
    tavix::FillLoanPayout(db, loan, transaction);
}

bool MayUseAccount(const TDataBase& db, std::uint64_t accountId) {
    return !db.IsAccountReadOnly(accountId) && !db.IsAccountHidden(accountId);
}

bool IsLoanAccountClosed(const TDataBase& db, const tavix::TLoan& loan) {
    return !MayUseAccount(db, loan.accountId);
}

bool MayChangeLoan(const TDataBase& db, const tavix::TLoan& loan) {
    return listrules::MayChangeEntry(db, loan) && !IsLoanAccountClosed(db, loan);
}

void ApplyLoanAction(int code, const listrules::TActionValues& values, tavix::TLoan& loan,
                     bool administrator) {
    if (listrules::ApplyCommonAction(code, values, loan, administrator)) return;
    if (code == listrules::kActionRenameDescription) loan.name = values.text;
    if (code == listrules::kActionRenameComment) loan.comment = values.text;
}

bool SameLoanFields(std::uint64_t currentUser, const tavix::TLoan& before, const tavix::TLoan& after) {
    return listrules::SameCommonFields(currentUser, before, after) && before.name == after.name &&
           before.comment == after.comment;
}

SaveResult SaveLoan(TDataBase& db, tavix::TLoan loan, const std::u16string& description,
                    std::uint64_t* storedId) {
    KeepFiniteFigures(loan);
    const tavix::TLoan* stored = StoredLoan(db, loan.header.id);
    if (stored == nullptr) {
        loan.header.id = 0;
        // An account closed to the user would keep the loan without the money it moved.
        if (db.IsEntryReadOnly(loan) || IsLoanAccountClosed(db, loan)) return SaveResult::Refused;
        tavix::UndoStepScope step(db, tavix::kUndoAdd);
        // The loan's id is taken first, so that its opening transaction is added already linked.
        loan.header.id = tavix::NewEntryId();
        loan.payoutTransactionId = loan.accountId != 0 ? AddOpeningTransaction(db, loan, description) : 0;
        auto copy = std::make_unique<tavix::TLoan>(loan);
        if (db.AddEntry(copy, loan.header.id) != 0) {
            if (storedId != nullptr) *storedId = loan.header.id;
            return SaveResult::Stored;
        }
        // Without its loan the opening transaction would be money moved for nothing.
        if (loan.payoutTransactionId != 0) (void)tavix::DeleteTransactionEntry(db, loan.payoutTransactionId);
        return SaveResult::Refused;
    }
    if (!MayChangeLoan(db, *stored) || !MayChangeLoan(db, loan)) return SaveResult::Refused;
    // Deleting its account took the loan's opening transaction with the account's own bookings:
    // the link names nothing, and a new account gets an opening transaction as a loan stored
    // without one does.
    const tavix::TBaseEntry* account =
        stored->accountId != 0 ? db.FindEntry(stored->accountId, tavix::kTableGeneral) : nullptr;
    const bool accountGone =
        stored->accountId != 0 && (account == nullptr || account->header.typeCode != tavix::kTypeAccount);
    if (accountGone && loan.payoutTransactionId != 0 &&
        db.FindEntry(loan.payoutTransactionId, tavix::kTableTransactions) == nullptr)
        loan.payoutTransactionId = 0;
    const bool accountChosenNow = (stored->accountId == 0 || accountGone) && loan.accountId != 0;

    tavix::UndoStepScope step(db, tavix::kUndoEdit);
    if (loan.payoutTransactionId != 0 && loan.accountId == 0) {
        // A refused delete keeps the link to the transaction that is still there.
        if (ChangeableOpening(db, loan.payoutTransactionId) != nullptr &&
            tavix::DeleteTransactionEntry(db, loan.payoutTransactionId))
            loan.payoutTransactionId = 0;
    } else if (loan.payoutTransactionId != 0) {
        (void)UpdateOpeningTransaction(db, loan);
    } else if (accountChosenNow) {
        // A loan stored without an account gets its opening transaction once it is given one, as
        // a new loan with the same fields would. One that has an account but never had the
        // transaction is left so: a plain OK moves no money.
        loan.payoutTransactionId = AddOpeningTransaction(db, loan, description);
    }
    // A loan left as it was keeps its change time, and the step stays empty.
    if (!tavix::SameAsStored(db, loan)) {
        auto copy = std::make_unique<tavix::TLoan>(loan);
        if (!db.StoreEntry(copy)) return SaveResult::Refused;
    }
    if (storedId != nullptr) *storedId = loan.header.id;
    return SaveResult::Stored;
}

} // namespace loansaving
