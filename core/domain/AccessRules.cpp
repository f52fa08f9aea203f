// What the logged-in user may see and change beyond an entry's own flags: a category inherits
// from its ancestors, an account from its group, a classified entry from its four references.
#include "TavixDB.h"

namespace tavix {

// Tests the category itself and then each ancestor; one restricted entry is enough. A null
// category restricts nothing, and neither does anything while currentUser is 0. The step limit
// ends the walk if parent links form a loop.
bool TTavixDB::IsCategoryChainRestricted(const TCategory* category, bool hidden) const {
    if (currentUser == 0) return false;
    for (int steps = 0; category && steps <= kMaxCategoryDepth; ++steps) {
        const THeader& header = category->header;
        if (hidden ? IsHiddenForCurrentUser(header) : IsReadOnlyForCurrentUser(header)) return true;
        category = FindCategory(category->parentId);
    }
    return false;
}

bool TTavixDB::IsCategoryReadOnly(uint64_t categoryId) const {
    return IsCategoryChainRestricted(FindCategory(categoryId), false);
}

bool TTavixDB::IsCategoryHidden(uint64_t categoryId) const {
    return IsCategoryChainRestricted(FindCategory(categoryId), true);
}

// Starts from the entry in hand, sparing the lookup by id that IsCategoryHidden makes.
bool TTavixDB::IsCategoryEntryHidden(const TCategory& category) const {
    return IsCategoryChainRestricted(&category, true);
}

// The account's own flags come first, then those of its group. The flag hidden selects which of
// the two restrictions is asked for.
bool TTavixDB::IsAccountRestricted(const TAccount& account, bool hidden) const {
    if (currentUser == 0) return false;
    auto restricted = [&](const THeader& header) {
        return hidden ? IsHiddenForCurrentUser(header) : IsReadOnlyForCurrentUser(header);
    };
    if (restricted(account.header)) return true;
    // Groups have no parents: the walk ends here.
    const TBaseEntry* group = FindEntry(account.groupId, kTableGeneral);
    // The general table holds entries of other types too, so the type code is checked before the
    // group's flags count.
    return group && group->header.typeCode == kTypeAccGroup && restricted(group->header);
}

// An id that finds no account is not restricted, which lets a transaction with one side empty pass
// MayEnterInAccounts.
bool TTavixDB::IsAccountReadOnly(uint64_t accountId) const {
    const TAccount* account = FindAccount(accountId);
    return account && IsAccountRestricted(*account, false);
}

bool TTavixDB::IsAccountHidden(uint64_t accountId) const {
    const TAccount* account = FindAccount(accountId);
    return account && IsAccountRestricted(*account, true);
}

// Covers the account's own flags as well as its group's.
bool TTavixDB::IsAccountGroupReadOnly(const TAccount& account) const {
    return IsAccountRestricted(account, false);
}

bool TTavixDB::IsAccountGroupHidden(const TAccount& account) const {
    return IsAccountRestricted(account, true);
}

// Looks at the four references only; the entry's own flags and its accounts have to be checked
// separately, as MayChangeSplit does.
bool TTavixDB::IsEntryReadOnly(const TTaggedEntry& entry) const {
    return IsCategoryReadOnly(entry.category) || IsCategoryReadOnly(entry.familyMember) ||
           IsCategoryReadOnly(entry.payee) || IsCategoryReadOnly(entry.project);
}

// Both sides must be open: a transfer from a writable account into a hidden one is refused.
bool TTavixDB::MayEnterInAccounts(const TTransaction& transaction) const {
    for (uint64_t account : {transaction.sourceAccount, transaction.targetAccount})
        if (IsAccountReadOnly(account) || IsAccountHidden(account)) return false;
    return true;
}

bool TTavixDB::IsClosedThroughOthers(const TBaseEntry& entry) const {
    if (currentUser == 0) return false;
    if (const auto* category = dynamic_cast<const TCategory*>(&entry)) {
        // The walk starts at the parent, so the category's own flags do not count here.
        const TCategory* parent = FindCategory(category->parentId);
        return IsCategoryChainRestricted(parent, true) || IsCategoryChainRestricted(parent, false);
    }
    if (const auto* account = dynamic_cast<const TAccount*>(&entry))
        return IsAccountRestricted(*account, true) || IsAccountRestricted(*account, false);
    // Returns only when closed, because a transaction or loan that passes on its references must
    // still be tested on its accounts below.
    if (const auto* tagged = dynamic_cast<const TTaggedEntry*>(&entry))
        if (IsEntryHidden(*tagged) || IsEntryReadOnly(*tagged)) return true;
    if (const auto* transaction = dynamic_cast<const TTransaction*>(&entry))
        return !MayEnterInAccounts(*transaction);
    if (const auto* loan = dynamic_cast<const TLoan*>(&entry))
        return IsAccountHidden(loan->accountId) || IsAccountReadOnly(loan->accountId);
    return false;
}

// Changing a split rewrites or replaces its parts, so a single closed part refuses the whole. An
// id that names no split is refused too, while a writable split without parts is allowed.
bool TTavixDB::MayChangeSplit(uint64_t splitId) {
    const TBaseEntry* split = FindEntry(splitId, kTableGeneral);
    if (!split || split->header.typeCode != kTypeSplit || !MayWrite(*split)) return false;
    for (const TBaseEntry* entry : ListAllEntries(kTypeTransaction, kTableTransactions)) {
        const auto& part = static_cast<const TTransaction&>(*entry);
        if (part.splitId != splitId) continue;
        // MayWrite answers for the part itself; accounts and references are asked for both
        // read-only and hidden, so a part the user cannot see also blocks the change.
        if (!MayWrite(part) || IsAccountReadOnly(part.sourceAccount) ||
            IsAccountReadOnly(part.targetAccount) || IsAccountHidden(part.sourceAccount) ||
            IsAccountHidden(part.targetAccount) || IsEntryReadOnly(part) || IsEntryHidden(part))
            return false;
    }
    return true;
}

// One hidden reference, or a hidden ancestor of it, hides the entry; CalculateBudgets skips such
// budgets.
bool TTavixDB::IsEntryHidden(const TTaggedEntry& entry) const {
    return IsCategoryHidden(entry.category) || IsCategoryHidden(entry.familyMember) ||
           IsCategoryHidden(entry.payee) || IsCategoryHidden(entry.project);
}

} // namespace tavix
