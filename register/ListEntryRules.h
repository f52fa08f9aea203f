#pragma once

// The one rule the four lists (register, events, budgets, loans) keep for the commands that change
// their selected entries, without any widget: what a bulk action writes into the references, tags
// and access that every entry of a list has, what the store keeps of a changed header, the one
// rights check for bulk actions, drops and Delete, and the thin loops that store or delete the
// entries under one undo step.

#include "DataBase.h"
#include "StoredEntryEditing.h"
#include "UndoStepScope.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace listrules {

// The codes of the actions panel, as it posts them.
enum ListAction : int {
    kActionCategory = 1,
    kActionFamilyMember = 2,
    kActionPayee = 3,
    kActionTags = 4,
    kActionFavourite = 5,
    kActionTransactionStatus = 6,
    kActionRenameDescription = 7,
    kActionRenameComment = 8,
    kActionRenameCustom1 = 9,
    kActionRenameCustom2 = 10,
    kActionReadOnly = 11,
    kActionHidden = 12,
    kActionOwner = 13,
    kActionProject = 14,
    kActionPriority = 15,
    kActionEventStatus = 16,
};

// What the actions panel holds when its message arrives: the value every code writes.
struct TActionValues {
    std::uint64_t category = 0;
    std::uint64_t familyMember = 0;
    std::uint64_t payee = 0;
    std::uint64_t project = 0;
    std::vector<std::uint64_t> tags{}; // empty: remove every tag
    std::u16string text{};             // a rename's new text, whole
    bool readOnly = false;
    bool hidden = false;
    std::uint64_t owner = 0;
    bool favourite = false;
    int transactionStatus = 0;
    int priority = 0;
    int eventStatus = 0;
};

// Applies a code that changes what every list entry has: the four references, the tags (each
// chosen tag added once after those the entry has; an empty choice removes them all) and the
// access (the owner only for the administrator). False, with nothing changed, for any other code:
// the list applies its own (renames, status, priority...).
bool ApplyCommonAction(int code, const TActionValues& values, tavix::THeader& header,
                       tavix::TTaggedEntry& entry, bool administrator);

template <class Entry>
bool ApplyCommonAction(int code, const TActionValues& values, Entry& entry, bool administrator) {
    return ApplyCommonAction(code, values, entry.header, entry, administrator);
}

// What the store keeps of a user's header change: only the administrator changes owners, and a
// user changes the flags of his own entries only.
tavix::THeader HeaderAsStored(std::uint64_t currentUser, const tavix::THeader& before, tavix::THeader after);

// Whether the references, tags and access (as the store would keep it) are as they were.
bool SameCommonFields(std::uint64_t currentUser, const tavix::THeader& beforeHeader,
                      const tavix::TTaggedEntry& before, const tavix::THeader& afterHeader,
                      const tavix::TTaggedEntry& after);

template <class Entry>
bool SameCommonFields(std::uint64_t currentUser, const Entry& before, const Entry& after) {
    return SameCommonFields(currentUser, before.header, before, after.header, after);
}

// The one rights check of a list's bulk action, drop and Delete: the entry is neither hidden nor
// read-only for the user by its own flags, nor through any of its four references.
bool MayChangeEntry(const tavix::TTavixDB& db, const tavix::THeader& header,
                    const tavix::TTaggedEntry& entry);

template <class Entry> bool MayChangeEntry(const tavix::TTavixDB& db, const Entry& entry) {
    return MayChangeEntry(db, entry.header, entry);
}

// Puts back the tags of `before` that are hidden from the user and `after` lost: he neither sees
// nor chooses them, so no action of his takes them off, as his editor keeps them too.
// Inline, as the lists that only use the loops below link no more than this header.
inline void KeepHiddenTags(const tavix::TTavixDB& db, const tavix::TTaggedEntry& before,
                           tavix::TTaggedEntry& after) {
    for (const std::uint64_t tag : before.tags)
        if (db.IsCategoryHidden(tag)) (void)after.AddTag(tag);
}

// A stored entry a list command works on.
struct TListTarget {
    std::uint64_t id = 0;
    tavix::EntryTable table = tavix::kTableGeneral;
    std::int32_t typeCode = 0;
};

// The rule of a change: `locked` adds what the list's own kind forbids (a register entry's
// accounts), `change` writes the action into the working copy, `same` tells that the store would
// keep nothing of it.
template <class Entry, class Locked, class Change, class Same>
int ChangeEntries(TDataBase& db, const std::vector<TListTarget>& targets, Locked&& locked, Change&& change,
                  Same&& same) {
    int stored = 0;
    // Opened at the first store: a command that changes nothing keeps Redo.
    tavix::UndoStepScope step(db, tavix::kUndoEdit);
    for (const TListTarget& target : targets) {
        const std::unique_ptr<Entry> before =
            StoredEntryEditing::Clone<Entry>(db, target.id, target.table, target.typeCode);
        if (!before || !MayChangeEntry(db, *before) || locked(*before)) continue;
        std::unique_ptr<tavix::TBaseEntry> copy = before->Clone();
        auto& after = static_cast<Entry&>(*copy);
        change(after);
        KeepHiddenTags(db, *before, after);
        // A new reference must not be a read-only category of another owner.
        if (db.IsEntryReadOnly(after) || locked(after)) continue;
        // Storing an unchanged entry would only give it a new stamp, which a merge then prefers.
        if (same(*before, after)) continue;
        if (db.StoreEntry(copy)) ++stored;
    }
    return stored;
}

// Whether Delete takes the target: it is stored, of its kind, and neither the rights check nor the
// list's own lock keeps it from the user.
template <class Entry, class Locked>
bool MayDeleteTarget(const TDataBase& db, const TListTarget& target, Locked&& locked) {
    const tavix::TBaseEntry* stored = db.FindEntry(target.id, target.table);
    if (stored == nullptr || stored->header.typeCode != target.typeCode) return false;
    const auto& entry = static_cast<const Entry&>(*stored);
    return MayChangeEntry(db, entry) && !locked(entry);
}

// Deletes the targets the user may change, each with its texts and tags, in one undo step; an
// entry already gone (a second occurrence of one schedule) is passed over.
template <class Entry, class Locked>
int DeleteEntries(TDataBase& db, const std::vector<TListTarget>& targets, Locked&& locked) {
    int deleted = 0;
    tavix::UndoStepScope step(db, tavix::kUndoDelete);
    for (const TListTarget& target : targets) {
        if (!MayDeleteTarget<Entry>(db, target, locked)) continue;
        if (db.DeleteEntry(target.table, target.id, true)) ++deleted;
    }
    return deleted;
}

// For lists whose kind adds nothing to the rights check.
inline constexpr auto kNoOwnLock = [](const auto&) { return false; };

} // namespace listrules
