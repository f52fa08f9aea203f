/*
 * Works out which records of an imported file are left out for the user logged in. NoteLocal marks
 * the store's entries that are closed to him and the texts they name, NoteIncoming keeps copies of
 * the file's entries, and Decide fills dropped_, which Takes then consults. Decide judges by what
 * the other two have gathered, so it has to run after both. The same closure checks serve both
 * sides and differ only in the lookup passed in: the store alone for NoteLocal, the state expected
 * after the import for Decide.
 */
#include "ImportRights.h"

#include "Account.h"
#include "Category.h"
#include "TaggedEntry.h"
#include "TavixDB.h"
#include "TextReferences.h"
#include "Transaction.h"

namespace tavix {
namespace {

// The tables whose entries others refer to: accounts, groups, categories and splits, and the
// parents of tag links.
const TBaseEntry* FindStored(const TCoreDB& store, uint64_t id) {
    if (id == 0) return nullptr;
    for (int table : {kTableGeneral, kTableTransactions, kTableEvents})
        if (const TBaseEntry* entry = store.FindEntry(id, table)) return entry;
    return nullptr;
}

void CollectTexts(const TBaseEntry& entry, std::unordered_set<uint64_t>& texts) {
    TTextReferences references;
    references.Collect(entry);
    texts.insert(references.texts.begin(), references.texts.end());
}

} // namespace

// User 0 is bound by no flags. For user 5, a read-only entry of owner 7 is closed, while his own
// stays open whatever its flags.
bool TImportRightsOfUser::OwnClosed(const THeader& header) const {
    return user_ != 0 && header.owner != user_ && (header.hidden != 0 || header.readOnly != 0);
}

bool TImportRightsOfUser::CategoryClosed(uint64_t id, const TFind& find,
                                         const std::function<bool(uint64_t)>& lost) const {
    // Bounded: a file may bring a loop of parents.
    for (int steps = 0; id != 0 && steps <= kMaxCategoryDepth; ++steps) {
        // Asked before the lookup: an entry left out that the store lacks is not found either, and
        // would pass for a dangling reference, which counts as open.
        if (lost(id)) return true;
        const auto* category = dynamic_cast<const TCategory*>(find(id));
        if (category == nullptr) return false;
        if (OwnClosed(category->header)) return true;
        id = category->parentId;
    }
    return false;
}

bool TImportRightsOfUser::AccountClosed(uint64_t id, const TFind& find,
                                        const std::function<bool(uint64_t)>& lost) const {
    if (id == 0) return false;
    if (lost(id)) return true;
    const auto* account = dynamic_cast<const TAccount*>(find(id));
    if (account == nullptr) return false;
    if (OwnClosed(account->header)) return true;
    if (account->groupId == 0) return false;
    if (lost(account->groupId)) return true;
    const TBaseEntry* group = find(account->groupId);
    // A group id that names an entry of another type closes nothing.
    return group != nullptr && group->header.typeCode == kTypeAccGroup && OwnClosed(group->header);
}

bool TImportRightsOfUser::Closed(const TBaseEntry& entry, const TFind& find,
                                 const std::function<bool(uint64_t)>& lost) const {
    if (OwnClosed(entry.header)) return true;
    // Users and their passwords are the administrator's to change.
    if (user_ != 0 && entry.header.typeCode == kTypeUser) return true;
    // The category's own flags were checked above, so the climb starts at its parent.
    if (const auto* category = dynamic_cast<const TCategory*>(&entry))
        return CategoryClosed(category->parentId, find, lost);
    // The lookup answers the account's own id with the entry being judged, not with the version
    // `find` would pick, so that its group is the one checked.
    if (const auto* account = dynamic_cast<const TAccount*>(&entry))
        return AccountClosed(
            account->header.id, [&](uint64_t id) { return id == account->header.id ? &entry : find(id); },
            lost);
    if (const auto* link = dynamic_cast<const TTag*>(&entry)) {
        if (CategoryClosed(link->tagId, find, lost) || lost(link->parentId)) return true;
        const TBaseEntry* parent = find(link->parentId);
        return parent != nullptr && parent->GetParentId() == 0 && Closed(*parent, find, lost);
    }
    // An entry that passes here goes on to the transaction check, unlike the kinds above, which
    // return at once.
    if (const auto* tagged = dynamic_cast<const TTaggedEntry*>(&entry)) {
        for (uint64_t reference : {tagged->category, tagged->familyMember, tagged->payee, tagged->project})
            if (CategoryClosed(reference, find, lost)) return true;
    }
    if (const auto* transaction = dynamic_cast<const TTransaction*>(&entry)) {
        if (AccountClosed(transaction->sourceAccount, find, lost) ||
            AccountClosed(transaction->targetAccount, find, lost))
            return true;
        if (transaction->splitId != 0) {
            if (lost(transaction->splitId)) return true;
            const TBaseEntry* split = find(transaction->splitId);
            if (split != nullptr && OwnClosed(split->header)) return true;
        }
    }
    return false;
}

void TImportRightsOfUser::NoteLocal(const TCoreDB& store, const std::vector<TBaseEntry*>& entries) {
    // Set before the loop, since Closed compares owners with it.
    user_ = store.currentUser;
    const TFind find = [&store](uint64_t id) { return FindStored(store, id); };
    const auto none = [](uint64_t) { return false; };
    for (const TBaseEntry* entry : entries) {
        if (!Closed(*entry, find, none)) continue;
        closedHere_.insert(entry->header.id);
        CollectTexts(*entry, closedTexts_);
    }
}

void TImportRightsOfUser::NoteIncoming(const THeader& header, const TBaseEntry* entry) {
    if (header.typeCode == kTypeText) {
        incomingTexts_.push_back(header.id);
        return;
    }
    if (entry == nullptr || header.typeCode == kTypeDeletionMarker) return;
    // The copy outlives the caller's entry until Decide, and carries the record's access fields
    // because OwnClosed reads them from the entry.
    std::unique_ptr<TBaseEntry> copy = entry->Clone();
    copy->header.owner = header.owner;
    copy->header.hidden = header.hidden;
    copy->header.readOnly = header.readOnly;
    incoming_[header.id] = std::move(copy); // the last record of an id is the one that counts
}

void TImportRightsOfUser::Decide(const TCoreDB& store) {
    for (const auto& [id, entry] : incoming_) {
        if (closedHere_.count(id) != 0) {
            dropped_.insert(id);
            continue;
        }
        // An entry that names a text of one closed to him would show it to him.
        std::unordered_set<uint64_t> texts;
        CollectTexts(*entry, texts);
        for (uint64_t text : texts)
            if (closedTexts_.count(text) != 0) dropped_.insert(id);
    }
    // After the import an entry is the file's version where that one is taken and not older.
    const TFind after = [&](uint64_t id) -> const TBaseEntry* {
        const TBaseEntry* here = FindStored(store, id);
        const auto found = incoming_.find(id);
        if (found == incoming_.end() || dropped_.count(id) != 0) return here;
        // On equal stamps the file's version counts: 10 here against 10 in the file gives the
        // file's, 11 against 10 the store's.
        if (here == nullptr || here->header.stamp <= found->second->header.stamp) return found->second.get();
        return here;
    };
    const auto lost = [&](uint64_t id) {
        // A left-out entry that the store also has is not lost: references to it reach the store's
        // version.
        return dropped_.count(id) != 0 && FindStored(store, id) == nullptr;
    };
    // Leaving one out can close another that refers to it: until nothing more goes.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [id, entry] : incoming_) {
            if (dropped_.count(id) != 0 || !Closed(*entry, after, lost)) continue;
            dropped_.insert(id);
            more = true;
        }
    }
    std::unordered_set<uint64_t> textsOfDropped, textsOfTaken;
    for (const auto& [id, entry] : incoming_)
        CollectTexts(*entry, dropped_.count(id) != 0 ? textsOfDropped : textsOfTaken);
    // A text shared with a taken entry or already in the store is kept, as is one that no entry
    // names. Texts of closed entries go regardless; incoming entries naming them were dropped
    // above.
    for (uint64_t id : incomingTexts_) {
        const bool onlyOfDropped =
            textsOfDropped.count(id) != 0 && textsOfTaken.count(id) == 0 && store.FindText(id) == nullptr;
        if (closedTexts_.count(id) != 0 || onlyOfDropped) dropped_.insert(id);
    }
}

} // namespace tavix
