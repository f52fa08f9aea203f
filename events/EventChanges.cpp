#include "EventChanges.h"

#include "UnitFrameActions.h"

#include <algorithm>

using namespace VTUtils;

void ApplyEventAction(const TEventAction& action, tavix::TEvent& event, std::uint64_t currentUser) {
    switch (action.code) {
    case TFrameActions::kCategory:
        event.category = action.id;
        break;
    case TFrameActions::kFamilyMember:
        event.familyMember = action.id;
        break;
    case TFrameActions::kPayee:
        event.payee = action.id;
        break;
    case TFrameActions::kProject:
        event.project = action.id;
        break;
    case TFrameActions::kTags:
        if (action.tagIds.empty()) event.tags.clear();
        // A tag the event has already stays once.
        for (std::uint64_t tag : action.tagIds)
            event.AddTag(tag);
        break;
    case TFrameActions::kRenameDescription:
        event.title = action.text;
        break;
    case TFrameActions::kRenameComment:
        event.comment = action.text;
        break;
    case TFrameActions::kReadOnly:
        event.SetAccess(action.flag ? 1 : 0, event.header.hidden, event.header.owner);
        break;
    case TFrameActions::kHidden:
        event.SetAccess(event.header.readOnly, action.flag ? 1 : 0, event.header.owner);
        break;
    case TFrameActions::kOwner:
        if (currentUser == 0) event.SetAccess(event.header.readOnly, event.header.hidden, action.id);
        break;
    case TFrameActions::kPriority:
        event.priority = static_cast<std::uint8_t>(std::clamp(action.value, 0, 4));
        break;
    case TFrameActions::kEventStatus:
        event.status = static_cast<std::uint8_t>(std::clamp(action.value, 0, 2));
        break;
    default:
        break;
    }
}

TEventDrop ResolveEventDrop(const TVTNode* target, const TEventGrouping& grouping) {
    TEventDrop drop;
    if (target == nullptr || target->Parent == nullptr) return drop;
    const TVTNode* holder = target;
    if (IsValueRow(holder->Row)) holder = holder->Parent;
    // The root has no row: an event at the top level of an ungrouped list is no target.
    if (holder == nullptr || holder->Parent == nullptr) return drop;
    drop.valid = true;
    const bool grouped[4] = {grouping.ByCategory, grouping.ByFamilyMember, grouping.ByPayee,
                             grouping.ByProject};
    for (int index = 0; index < 4; ++index) {
        if (!grouped[index]) continue;
        drop.setReference[static_cast<std::size_t>(index)] = true;
        for (const TVTNode* up = holder; up != nullptr && up->Parent != nullptr; up = up->Parent)
            if (up->Row.Kind == kRowGroup && up->Row.GroupType == kGroupCategory + index) {
                drop.reference[static_cast<std::size_t>(index)] = up->Row.Key;
                break;
            }
    }
    const VTRow& into = holder->Row;
    if (grouping.ByDay && into.Kind == kRowSection && into.GroupType == kGroupDate && into.Order > 0) {
        drop.setDate = true;
        drop.date = tavix::MakeDate(into.Order);
    }
    return drop;
}

void ApplyEventDrop(const TEventDrop& drop, tavix::TEvent& event, bool occurrence) {
    if (!drop.valid) return;
    std::uint64_t* references[4] = {&event.category, &event.familyMember, &event.payee, &event.project};
    for (std::size_t index = 0; index < 4; ++index)
        if (drop.setReference[index]) *references[index] = drop.reference[index];
    if (drop.setDate && !occurrence) event.date = drop.date;
}

bool EventChanged(const tavix::TEvent& stored, const tavix::TEvent& working, std::uint64_t currentUser) {
    tavix::THeader after = working.header;
    // What the store keeps of a user's header change: only the administrator changes owners, and
    // a user changes the flags of his own entries only.
    if (currentUser != 0) {
        after.owner = stored.header.owner;
        if (stored.header.owner != currentUser) {
            after.readOnly = stored.header.readOnly;
            after.hidden = stored.header.hidden;
        }
    }
    const bool sameAccess = after.owner == stored.header.owner && after.readOnly == stored.header.readOnly &&
                            after.hidden == stored.header.hidden;
    return !sameAccess || stored.category != working.category ||
           stored.familyMember != working.familyMember || stored.payee != working.payee ||
           stored.project != working.project || stored.tags != working.tags ||
           stored.title != working.title || stored.comment != working.comment ||
           stored.date.count != working.date.count || stored.priority != working.priority ||
           stored.status != working.status;
}
