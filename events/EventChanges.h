#pragma once

// What the events list's bulk actions and drops do to one event, without any widget: the value an
// action writes, where a drop files the dragged events, whether a changed copy differs from the
// stored entry in anything the store would keep, and which rows an Undo or Redo touched.

#include "ListEntryRules.h"
#include "RowSelection.h"
#include "Transactionstreeutils.h"

#include "EventRows.h"

#include "ADate.h"
#include "CoreDB.h"
#include "Event.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Changes the one attribute of the code on the working copy: the lists' common codes, the renames
// of title and comment, and priority and status, which are written into tasks and plain events
// alike; only the administrator changes owners.
void ApplyEventAction(int code, const listrules::TActionValues& values, tavix::TEvent& event,
                      std::uint64_t currentUser);

// What a drop on a row changes in each dragged event.
struct TEventDrop {
    bool valid = false; // false: the drop is ignored whole
    std::array<bool, 4> setReference{};
    std::array<std::uint64_t, 4> reference{}; // category, family member, payee, project
    bool setDate = false;
    tavix::ADate date;
};

// The drop on `target` (null over empty space): an event row stands for the row that holds it, and
// an event at the top level gives no target. Each active reference grouping takes the nearest group
// row of its kind at or above the target, or none; a day row gives its day when grouped by days.
TEventDrop ResolveEventDrop(const TVTNode* target, const TEventGrouping& grouping);
// Occurrences stand for their schedule, whose date a drop never moves.
void ApplyEventDrop(const TEventDrop& drop, tavix::TEvent& event, bool occurrence);

// Whether the store would keep anything of the change: storing an unchanged entry only gives it a
// new stamp, which a merge would then prefer.
bool EventChanged(const tavix::TEvent& stored, const tavix::TEvent& working, std::uint64_t currentUser);
