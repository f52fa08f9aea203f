/*
 * Turns a bulk action or a drop into changes on a working copy of an event. A drop takes two
 * steps: ResolveEventDrop reads the target row and the grouping once, then ApplyEventDrop writes
 * the result into an event. EventChanged then tells whether a copy differs from what is stored.
 */
#include "EventChanges.h"

#include <algorithm>

using namespace VTUtils;

void ApplyEventAction(int code, const listrules::TActionValues& values, tavix::TEvent& event,
                      std::uint64_t currentUser) {
    // Codes the lists share are done here; user 0 counts as the administrator.
    if (listrules::ApplyCommonAction(code, values, event, currentUser == 0)) return;
    switch (code) {
    case listrules::kActionRenameDescription:
        event.title = values.text;
        break;
    case listrules::kActionRenameComment:
        event.comment = values.text;
        break;
    case listrules::kActionPriority:
        // Clamped before narrowing: 7 becomes 4 and -1 becomes 0, where a bare cast would make
        // 255.
        event.priority = static_cast<std::uint8_t>(std::clamp(values.priority, 0, 4));
        break;
    case listrules::kActionEventStatus:
        event.status = static_cast<std::uint8_t>(std::clamp(values.eventStatus, 0, 2));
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
        // The walk stops below the root. When no group of this kind is found, the reference stays
        // 0 while setReference is true, so the drop clears it: an event dropped on a day row
        // outside any payee group loses its payee.
        for (const TVTNode* up = holder; up != nullptr && up->Parent != nullptr; up = up->Parent)
            if (up->Row.Kind == kRowGroup && up->Row.GroupType == kGroupCategory + index) {
                drop.reference[static_cast<std::size_t>(index)] = up->Row.Key;
                break;
            }
    }
    const VTRow& into = holder->Row;
    // Just the day row itself gives a date. A group row inside a day changes references and leaves
    // the date alone.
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
    return !listrules::SameCommonFields(currentUser, stored, working) || stored.title != working.title ||
           stored.comment != working.comment || stored.date.count != working.date.count ||
           stored.priority != working.priority || stored.status != working.status;
}
