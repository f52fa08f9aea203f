/*
 * Manages users, which are entries of the general table; a currentUser of 0 stands for the
 * administrator. A change to a user runs on a copy: the stored user is found, copied, changed and
 * stored again inside an undo step. Rights and names are checked before a step is opened, so a
 * refusal leaves the data as it was. Removal first gathers the ids of everything affected and only
 * then writes, walking the same list of entry kinds that the count of owned entries uses.
 */
#include "UserAccounts.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Passwords.h"
#include "UndoStepScope.h"

namespace {

// Every stored kind of entry, with the table it lives in.
constexpr std::pair<int32_t, int> kEntryKinds[] = {
    {tavix::kTypeCurrency, tavix::kTableGeneral},
    {tavix::kTypeAccount, tavix::kTableGeneral},
    {tavix::kTypeAccGroup, tavix::kTableGeneral},
    {tavix::kTypeCategory, tavix::kTableGeneral},
    {tavix::kTypeExRate, tavix::kTableExRates},
    {tavix::kTypeBudget, tavix::kTableGeneral},
    {tavix::kTypeBudgetFilter, tavix::kTableChildren},
    {tavix::kTypeLoan, tavix::kTableGeneral},
    {tavix::kTypeEvent, tavix::kTableEvents},
    {tavix::kTypeTag, tavix::kTableChildren},
    {tavix::kTypeUser, tavix::kTableGeneral},
    {tavix::kTypeSortOrder, tavix::kTableChildren},
    {tavix::kTypeTransaction, tavix::kTableTransactions},
    {tavix::kTypeScheduledTransaction, tavix::kTableGeneral},
    {tavix::kTypeSplit, tavix::kTableGeneral},
    {tavix::kTypeScheduledEvent, tavix::kTableGeneral},
};

const tavix::TUser* StoredUser(const TDataBase& db, uint64_t userId) {
    const tavix::TBaseEntry* entry = db.FindEntry(userId, tavix::kTableGeneral);
    // The general table holds many kinds of entry, so the type code has to be checked before the
    // cast; an id of, say, an account gives null.
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeUser) return nullptr;
    return static_cast<const tavix::TUser*>(entry);
}

// Stores a copy of the user, with its texts, changed by `change`. Only the administrator changes
// users, and a user his own password.
template <typename Change> bool ChangeUser(TDataBase& db, uint64_t userId, bool bySelf, Change change) {
    // With currentUser 5, a change by himself passes for userId 5 but not for 7; with bySelf false
    // it passes for neither.
    if (db.currentUser != 0 && !(bySelf && db.currentUser == userId)) return false;
    const tavix::TUser* stored = StoredUser(db, userId);
    if (stored == nullptr) return false;
    auto user = std::make_unique<tavix::TUser>(*stored);
    // The texts are loaded before the change runs, so that loading cannot put the stored name back
    // over the new one.
    user->GetStrings(db);
    change(*user);
    tavix::UndoStepScope step(db, tavix::kUndoEdit);
    return db.StoreEntry(user);
}

char16_t FoldedLetter(char16_t c) {
    // Upper-case letters lie 0x20 below the lower-case ones: b (0x62) becomes B (0x42). Letters
    // outside a to z stay as they are, so é and É remain different.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

} // namespace

bool SameUserName(const std::u16string& a, const std::u16string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has,
    // and would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldedLetter(x) == FoldedLetter(y);
           });
}

UserNameRefusal CheckUserName(const TDataBase& db, uint64_t userId, const std::u16string& name) {
    if (db.currentUser != 0) return UserNameRefusal::NotAdministrator;
    if (name.empty()) return UserNameRefusal::Empty;
    std::vector<tavix::TBaseEntry*> entries;
    db.ListEntries(tavix::kTypeUser, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries) {
        // The user's own entry is passed over, so "anna" can be renamed to "Anna".
        if (entry->header.id == userId) continue;
        if (SameUserName(db.GetText(static_cast<const tavix::TUser&>(*entry).nameTextId), name))
            return UserNameRefusal::Taken;
    }
    return UserNameRefusal::None;
}

uint64_t AddUserAccount(TDataBase& db, const std::u16string& name) {
    if (CheckUserName(db, 0, name) != UserNameRefusal::None) return 0;
    auto user = std::make_unique<tavix::TUser>();
    user->name = name;
    user->defaultCurrencyId = db.dataBaseHeader.defaultCurrencyId;
    tavix::UndoStepScope step(db, tavix::kUndoAdd);
    return db.AddEntry(user, tavix::NewEntryId());
}

bool RenameUserAccount(TDataBase& db, uint64_t userId, const std::u16string& name) {
    if (CheckUserName(db, userId, name) != UserNameRefusal::None) return false;
    return ChangeUser(db, userId, false, [&](tavix::TUser& user) { user.name = name; });
}

bool SetUserPassword(TDataBase& db, uint64_t userId, const std::u16string& password) {
    const std::u16string stored = tavix::HashPassword(password);
    // An empty hash for a password that is not empty is refused here, before anything is stored,
    // because an empty stored password would leave the user without one.
    if (!password.empty() && stored.empty()) return false;
    return ChangeUser(db, userId, true, [&](tavix::TUser& user) { user.password = stored; });
}

int CountOwnedEntries(const TDataBase& db, uint64_t userId) {
    int count = 0;
    std::vector<tavix::TBaseEntry*> entries;
    for (const auto& [type, table] : kEntryKinds) {
        entries.clear();
        db.ListEntries(type, table, entries);
        // The user's own entry is left out even when he owns it, since removal deletes it instead
        // of handing it on.
        for (const tavix::TBaseEntry* entry : entries)
            if (entry->header.owner == userId && entry->header.id != userId) ++count;
    }
    return count;
}

bool RemoveUserAccount(TDataBase& db, uint64_t userId) {
    if (db.currentUser != 0 || StoredUser(db, userId) == nullptr) return false;
    // Ids are kept instead of pointers, so the writes below look each entry up afresh and do not
    // lean on a listing made before them.
    std::vector<std::pair<uint64_t, int>> owned;
    std::vector<uint64_t> sortOrders;
    std::vector<tavix::TBaseEntry*> entries;
    for (const auto& [type, table] : kEntryKinds) {
        entries.clear();
        db.ListEntries(type, table, entries);
        for (const tavix::TBaseEntry* entry : entries) {
            // A sort order belongs to the user named in its userId, whoever owns the entry. One he
            // owns that serves another user falls to the next branch and only changes owner.
            if (type == tavix::kTypeSortOrder &&
                static_cast<const tavix::TSortOrder&>(*entry).userId == userId)
                sortOrders.push_back(entry->header.id);
            else if (entry->header.owner == userId && entry->header.id != userId)
                owned.emplace_back(entry->header.id, table);
        }
    }

    tavix::UndoStepScope step(db, tavix::kUndoDelete);
    step.touch();
    for (const auto& [id, table] : owned) {
        const tavix::TBaseEntry* stored = db.FindEntry(id, table);
        if (stored == nullptr) continue;
        // The kind varies from entry to entry here, so the copy is made through Clone and not by a
        // constructor of a known type.
        std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
        copy->GetStrings(db);
        copy->header.owner = 0;
        (void)db.StoreEntry(copy); // the administrator may change every entry
    }
    for (const uint64_t id : sortOrders)
        (void)db.DeleteEntry(tavix::kTableChildren, id, true);
    // The user goes last, after his entries have been given owner 0, and the result tells whether
    // this deletion succeeded.
    const bool removed = db.DeleteEntry(tavix::kTableGeneral, userId, true);
    db.ClearSortOrderCache();
    return removed;
}
