// Deleting an account: the transactions that name it lose that side, and those left with no
// account at all go with it. Deleting an account group moves its accounts out of any group.
// Nothing is changed unless every one of those may be changed.
#include "TavixDB.h"

#include <algorithm>

namespace tavix {

bool TTavixDB::DeleteAccount(uint64_t accountId) {
    const TAccount* account = FindAccount(accountId);
    if (!account || !MayWrite(*account) || IsAccountReadOnly(accountId) || IsAccountHidden(accountId))
        return false;

    // Hidden rows count too: a row the user cannot see would otherwise keep a deleted account.
    std::vector<uint64_t> referring;
    for (const TBaseEntry* entry : ListAllEntries(kTypeTransaction, kTableTransactions)) {
        const auto& transaction = static_cast<const TTransaction&>(*entry);
        if (transaction.sourceAccount != accountId && transaction.targetAccount != accountId) continue;
        if (!MayWrite(*entry) || IsEntryReadOnly(transaction) || IsEntryHidden(transaction) ||
            !MayEnterInAccounts(transaction))
            return false;
        referring.push_back(entry->header.id);
    }
    // Schedules, loans and budget filters go on naming the account; one the user may not change
    // would be left booking into, lending from or counting an account that is gone.
    const auto closed = [this](const TBaseEntry* entry) {
        return entry == nullptr || !MayWrite(*entry) || IsClosedThroughOthers(*entry);
    };
    for (const TBaseEntry* entry : ListAllEntries(kTypeScheduledTransaction, kTableGeneral)) {
        const auto& schedule = static_cast<const TScheduledTransaction&>(*entry);
        if ((schedule.sourceAccount == accountId || schedule.targetAccount == accountId) && closed(entry))
            return false;
    }
    for (const TBaseEntry* entry : ListAllEntries(kTypeLoan, kTableGeneral))
        if (static_cast<const TLoan&>(*entry).accountId == accountId && closed(entry)) return false;
    for (const TBaseEntry* entry : ListAllEntries(kTypeBudgetFilter, kTableChildren)) {
        const auto& filter = static_cast<const TBudgetFilter&>(*entry);
        if (filter.kind == kBudgetFilterAccount && filter.refId == accountId &&
            closed(FindEntry(filter.budgetId, kTableGeneral)))
            return false;
    }

    for (uint64_t id : referring) {
        auto copy = std::make_unique<TTransaction>(
            static_cast<const TTransaction&>(*FindEntry(id, kTableTransactions)));
        if (copy->sourceAccount == accountId) copy->sourceAccount = 0;
        if (copy->targetAccount == accountId) copy->targetAccount = 0;
        if (copy->sourceAccount == 0 && copy->targetAccount == 0) {
            DeleteTransactionEntry(*this, id);
        } else {
            // A transfer keeps its other account and becomes an income or an expense.
            copy->GetStrings(*this);
            (void)StoreEntry(copy); // the rights to change it were checked before anything changed
        }
    }
    return DeleteAccountEntry(*this, accountId);
}

bool TTavixDB::MayDeleteAccountGroup(uint64_t groupId) {
    const TBaseEntry* group = FindEntry(groupId, kTableGeneral);
    if (!group || group->header.typeCode != kTypeAccGroup || !MayWrite(*group)) return false;
    // Accounts the user cannot see count too: one left behind would name a group that is gone.
    const std::vector<TBaseEntry*> accounts = ListAllEntries(kTypeAccount, kTableGeneral);
    return std::none_of(accounts.begin(), accounts.end(), [this, groupId](const TBaseEntry* entry) {
        return static_cast<const TAccount&>(*entry).groupId == groupId && !MayWrite(*entry);
    });
}

bool TTavixDB::DeleteAccountGroup(uint64_t groupId) {
    if (!MayDeleteAccountGroup(groupId)) return false;
    std::vector<uint64_t> members;
    for (const TBaseEntry* entry : ListAllEntries(kTypeAccount, kTableGeneral))
        if (static_cast<const TAccount&>(*entry).groupId == groupId) members.push_back(entry->header.id);
    for (uint64_t id : members) {
        auto copy = std::make_unique<TAccount>(*FindAccount(id));
        copy->GetStrings(*this);
        copy->groupId = 0;
        (void)StoreEntry(copy); // the rights to change it were checked before anything changed
    }
    return DeleteEntry(kTableGeneral, groupId, true);
}

} // namespace tavix
