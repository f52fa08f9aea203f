/*
 * Decides which fields of a plain entry change when the editor presets, copies, fills or checks
 * it. The functions share no state: each works on the entry and values passed in, and
 * ClassifyReference asks about containment through a callback. An entry is first preset or copied,
 * may then take a fill or a chosen reference, and CheckEntry tells whether its accounts and
 * amounts suffice. The preset and copy functions set only part of an entry, so the caller adds the
 * rest, such as a copy's date and access.
 */
#include "TransactionEditorRules.h"

#include "TavixDB.h"

#include <algorithm>

namespace TransactionEditor {

void PresetNew(tavix::TTransaction& entry, bool withdrawSlot, double amount, std::uint64_t loanId,
               tavix::TDateTime date, std::uint64_t accountId, std::uint64_t owner, std::uint8_t lastStatus) {
    entry.loanId = loanId;
    entry.SetAccess(0, 0, owner);
    const std::uint64_t account = accountId != 0 ? accountId : 1;
    if (withdrawSlot)
        entry.sourceAccount = account;
    else
        entry.targetAccount = account;
    entry.date.AssignDateTime(date);
    // Both sides hold positive figures: -25 becomes amountOut 25. Zero writes neither side, so a
    // fresh entry stays at NoAmount in CheckEntry.
    if (amount > 0)
        entry.amountIn = amount;
    else if (amount < 0)
        entry.amountOut = -amount;
    entry.status = lastStatus;
}

void PrepareCopy(tavix::TTransaction& entry) {
    entry.splitId = 0;
    // Only the ids are cleared; the texts themselves stay in the copy.
    entry.descriptionId = entry.commentId = entry.customText1Id = entry.customText2Id =
        entry.attachedFilesId = 0;
    if (entry.status == tavix::kTransactionReconciled) entry.status = tavix::kTransactionCleared;
}

// Expects a fresh entry: an amount of 0 leaves both sides as they were.
void PresetFromValues(tavix::TTransaction& entry, const CopyValues& values, std::uint8_t lastStatus) {
    entry.sourceAccount = values.withdrawAccount;
    entry.targetAccount = values.targetAccount;
    entry.category = values.category;
    entry.familyMember = values.familyMember;
    entry.payee = values.payee;
    entry.description = values.description;
    if (values.amount > 0)
        entry.amountIn = values.amount;
    else if (values.amount < 0)
        entry.amountOut = -values.amount;
    entry.status = lastStatus;
}

// Tags, date, status and loan stay as the working entry had them.
void MergeFill(tavix::TTransaction& working, const tavix::TTransaction& source, bool full,
               const BasicFieldsNow& now) {
    working.description = source.description;
    if (working.customText1.empty()) working.customText1 = source.customText1;
    if (full) {
        if (working.customText2.empty()) working.customText2 = source.customText2;
        if (working.comment.empty()) working.comment = source.comment;
        if (working.attachedFiles.empty()) working.attachedFiles = source.attachedFiles;
    }
    working.favourite = source.favourite;
    working.category = source.category;
    if (working.familyMember == 0) working.familyMember = source.familyMember;
    if (working.payee == 0) working.payee = source.payee;
    if (working.project == 0) working.project = source.project;
    // The four figures move together, so a quantity or tax never joins another entry's amount.
    // With 30 shown, a quick fill from an entry of 12 keeps all four; with 0 shown it takes them.
    if (full || now.amount == 0) {
        working.amountOut = source.amountOut;
        working.amountIn = source.amountIn;
        working.quantity = source.quantity;
        working.tax = source.tax;
    }
    if (full) {
        working.sourceAccount = source.sourceAccount;
        working.targetAccount = source.targetAccount;
    } else {
        working.sourceAccount = now.withdrawAccount;
        working.targetAccount = now.targetAccount;
    }
}

ReferenceSlot ClassifyReference(std::uint64_t id,
                                const std::function<bool(std::uint64_t kind, std::uint64_t id)>& within) {
    using namespace tavix;
    // The order matters: kRootTransactions placed first would win for any income or expense
    // category it also contains, and ApplyReference would then return -1 instead of switching the
    // type.
    static const std::pair<std::uint64_t, ReferenceSlot> order[] = {
        {kRootIncome, ReferenceSlot::IncomeCategory},
        {kRootExpense, ReferenceSlot::ExpenseCategory},
        {kRootTransactions, ReferenceSlot::Category},
        {kRootFamilyMembers, ReferenceSlot::FamilyMember},
        {kRootPayees, ReferenceSlot::Payee},
        {kRootProjects, ReferenceSlot::Project},
        {kRootTags, ReferenceSlot::Tag}};
    for (const auto& [kind, slot] : order) {
        if (within(kind, id)) return slot;
    }
    return ReferenceSlot::None;
}

int ApplyReference(tavix::TTaggedEntry& entry, ReferenceSlot slot, std::uint64_t id) {
    switch (slot) {
    case ReferenceSlot::IncomeCategory:
        entry.category = id;
        return 1;
    case ReferenceSlot::ExpenseCategory:
        entry.category = id;
        return 0;
    case ReferenceSlot::Category:
        entry.category = id;
        return -1;
    case ReferenceSlot::FamilyMember:
        entry.familyMember = id;
        return -1;
    case ReferenceSlot::Payee:
        entry.payee = id;
        return -1;
    case ReferenceSlot::Project:
        entry.project = id;
        return -1;
    case ReferenceSlot::Tag:
        // A tag joins those present, while the other slots replace their single value.
        entry.AddTag(id);
        return -1;
    case ReferenceSlot::None:
        return -1;
    }
    return -1;
}

std::uint64_t CategoryKindForType(int type) {
    switch (type) {
    case 0:
        return tavix::kRootExpense;
    case 1:
        return tavix::kRootIncome;
    default:
        return tavix::kRootTransactions;
    }
}

// Two zeros give 0, so the type must be read before an account is cleared: 5 and 7 give 2, but 0
// and 7 give 1.
int TypeOfAccounts(std::uint64_t withdrawAccount, std::uint64_t targetAccount) {
    if (withdrawAccount != 0 && targetAccount != 0) return 2;
    if (targetAccount != 0) return 1;
    return 0;
}

EntryProblem CheckEntry(const tavix::TTransaction& entry, int type) {
    const bool accountsSet = type == 2 ? entry.sourceAccount != 0 && entry.targetAccount != 0
                                       : (type == 1 ? entry.targetAccount : entry.sourceAccount) != 0;
    // Tested before the amount, so an entry lacking both reports NoAccount.
    if (!accountsSet) return EntryProblem::NoAccount;
    // One nonzero side is enough, also for a transfer.
    if (entry.amountOut == 0 && entry.amountIn == 0) return EntryProblem::NoAmount;
    return EntryProblem::None;
}

} // namespace TransactionEditor
