/*
 * Decides what a bulk action writes into an entry and how much of a header change survives for the
 * current user. ApplyCommonAction edits a working copy, and SameCommonFields then compares it with
 * the original after passing its header through HeaderAsStored. User id 0 is the one whose header
 * changes are kept whole.
 */
#include "ListEntryRules.h"

namespace listrules {

bool ApplyCommonAction(int code, const TActionValues& values, tavix::THeader& header,
                       tavix::TTaggedEntry& entry, bool administrator) {
    switch (code) {
    case kActionCategory:
        entry.category = values.category;
        return true;
    case kActionFamilyMember:
        entry.familyMember = values.familyMember;
        return true;
    case kActionPayee:
        entry.payee = values.payee;
        return true;
    case kActionProject:
        entry.project = values.project;
        return true;
    case kActionTags:
        if (values.tags.empty()) entry.tags.clear();
        // A tag the entry has already stays once, where it was.
        for (std::uint64_t tag : values.tags)
            entry.AddTag(tag);
        return true;
    case kActionReadOnly:
        header.readOnly = values.readOnly ? 1 : 0;
        return true;
    case kActionHidden:
        header.hidden = values.hidden ? 1 : 0;
        return true;
    // The code counts as handled for other users too, so the caller does not take it for one of
    // its own actions.
    case kActionOwner:
        if (administrator) header.owner = values.owner;
        return true;
    default:
        return false;
    }
}

// For user 5 and an entry of owner 7, the owner and both flags go back to their old values; if 5
// owns it, only the owner does.
tavix::THeader HeaderAsStored(std::uint64_t currentUser, const tavix::THeader& before, tavix::THeader after) {
    if (currentUser != 0) {
        after.owner = before.owner;
        if (before.owner != currentUser) {
            after.readOnly = before.readOnly;
            after.hidden = before.hidden;
        }
    }
    return after;
}

bool SameCommonFields(std::uint64_t currentUser, const tavix::THeader& beforeHeader,
                      const tavix::TTaggedEntry& before, const tavix::THeader& afterHeader,
                      const tavix::TTaggedEntry& after) {
    // Comparing the filtered header makes a change the user has no right to count as no change.
    const tavix::THeader kept = HeaderAsStored(currentUser, beforeHeader, afterHeader);
    return kept.owner == beforeHeader.owner && kept.readOnly == beforeHeader.readOnly &&
           kept.hidden == beforeHeader.hidden && before.category == after.category &&
           before.familyMember == after.familyMember && before.payee == after.payee &&
           before.project == after.project && before.tags == after.tags;
}

bool MayChangeEntry(const tavix::TTavixDB& db, const tavix::THeader& header,
                    const tavix::TTaggedEntry& entry) {
    return !db.IsHiddenForCurrentUser(header) && !db.IsReadOnlyForCurrentUser(header) &&
           !db.IsEntryReadOnly(entry) && !db.IsEntryHidden(entry);
}

} // namespace listrules
