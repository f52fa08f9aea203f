#pragma once
// The transaction editor's rules over plain entries: presetting a new entry or a copy, merging
// another transaction into the one being edited, the fill-from lists, classifying a chosen
// reference and the panel captions. Widget-free, so they are tested without a window.

#include "ScheduledTransaction.h"
#include "Transaction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavix {
class TTavixDB;
}

namespace TransactionEditor {

// A new entry as the editor opens it: the account in the chosen slot (1 when none is given, so the
// type shows), whole days of the date, the amount by its sign, and the remembered status.
void PresetNew(tavix::TTransaction& entry, bool withdrawSlot, double amount, std::uint64_t loanId,
               tavix::TDateTime date, std::uint64_t accountId, std::uint64_t owner, std::uint8_t lastStatus);

// What stays of a copied entry: no split, no stored texts, a reconciled status becomes cleared.
void PrepareCopy(tavix::TTransaction& entry);

// The values a register row hands to a copy made without a stored source.
struct CopyValues {
    std::u16string description{};
    std::uint64_t withdrawAccount = 0;
    std::uint64_t targetAccount = 0;
    std::uint64_t category = 0;
    std::uint64_t familyMember = 0;
    std::uint64_t payee = 0;
    double amount = 0;
};
void PresetFromValues(tavix::TTransaction& entry, const CopyValues& values, std::uint8_t lastStatus);

// What the basic fields show while a fill runs.
struct BasicFieldsNow {
    double amount = 0; // 0 for a transfer
    std::uint64_t withdrawAccount = 0;
    std::uint64_t targetAccount = 0;
};

// Merges the source into the working entry. A full fill (the History menu) takes the source's
// accounts and fills the empty comment, second custom text and files; a quick fill (a suggestion
// of the description) keeps the accounts shown. The recurrence, attached files and access of the
// entry are the caller's: they are not part of the working transaction's merge.
void MergeFill(tavix::TTransaction& working, const tavix::TTransaction& source, bool full,
               const BasicFieldsNow& now);

// Where a chosen reference suggestion goes, by the first kind that contains it.
enum class ReferenceSlot {
    None,
    IncomeCategory,
    ExpenseCategory,
    Category,
    FamilyMember,
    Payee,
    Project,
    Tag
};
ReferenceSlot ClassifyReference(std::uint64_t id,
                                const std::function<bool(std::uint64_t kind, std::uint64_t id)>& within);
// Puts the id into the entry's slot; returns the type to switch to (0 expense, 1 income), or -1.
int ApplyReference(tavix::TTaggedEntry& entry, ReferenceSlot slot, std::uint64_t id);

// The category kind the category menu offers for a transaction type.
std::uint64_t CategoryKindForType(int type);

// The transaction type shown for the accounts: 2 transfer, 1 income, else 0 expense.
int TypeOfAccounts(std::uint64_t withdrawAccount, std::uint64_t targetAccount);

// What keeps an entry of a type (0 expense, 1 income, 2 transfer) from being stored.
enum class EntryProblem { None, NoAmount, NoAccount };
EntryProblem CheckEntry(const tavix::TTransaction& entry, int type);

} // namespace TransactionEditor
