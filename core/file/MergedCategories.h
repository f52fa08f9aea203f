#pragma once
// Keeps every category in a tree, and every category a transaction names or tags it with, through
// a merge. Merged record by record, two copies can leave a category below a parent that is gone,
// or two categories below each other: one copy deletes a category while the other one adds or moves a
// category below it, or each copy moves one of two categories below the other. The category, its subtree and
// what refers to them would then hang in no tree, and no list would show them again. A transaction that one
// copy filed under a category, or tagged, while the other one deleted it would lose it without a word.
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "CoreDB.h"

namespace tavix {

// The kinds whose entries keep a category through a merge while they name it: those the deletion
// of a category mends (it moves their references to its parent), and tag links. Budget filters
// are left out: the deletion leaves them naming the category, which must not bring it back.
inline constexpr std::array<int32_t, 7> kCategoryUserKinds = {
    kTypeTransaction, kTypeScheduledTransaction, kTypeEvent, kTypeScheduledEvent, kTypeBudget, kTypeLoan,
    kTypeTag};

class TCategoriesOfMerge {
public:
    // Before the other copy's records are checked: every category of this copy as it stands.
    void NoteLocal(const std::vector<TBaseEntry*>& categories);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry);
    // Before the records are taken in: a category that either copy deleted stays while a category,
    // or an entry of the kinds above that stays after the merge, names it. One deleted by the other
    // copy is stamped above that deletion; the deletion here of one the other copy holds is let
    // go. `users` gives every entry of those kinds of this copy; it is asked only when the
    // merge would take a category away. A tag link stored before its tag was deleted keeps no
    // tag: the deletion leaves the links it finds, as it leaves budget filters.
    void KeepCategoriesInUse(TCoreDB& store, const std::function<std::vector<TBaseEntry*>()>& users,
                             bool applyDeletions) const;
    // After the records are taken in, with every category then: of two or more categories below each other,
    // the one changed last goes back below the parent its other version names, or else below the root its
    // chain reached in this copy before the merge.
    void BreakLoops(TCoreDB& store, const std::vector<TBaseEntry*>& categories) const;

private:
    struct Version {
        uint64_t parent = 0;
        uint64_t stamp = 0;
    };
    std::unordered_map<uint64_t, Version> local_;
    std::unordered_map<uint64_t, Version> incoming_;
    std::unordered_map<uint64_t, uint64_t> deletedThere_; // the other copy's deletions, id to stamp
    // The other copy's transactions and tag links: stamp and the categories they name; the
    // deletions of such entries there.
    struct Uses {
        uint64_t id = 0;
        uint64_t stamp = 0;
        std::array<uint64_t, 4> categories{};
        bool link = false; // a tag link
    };
    std::vector<Uses> incomingUsers_;
    std::unordered_map<uint64_t, uint64_t> deletedUsersThere_;
};

} // namespace tavix
