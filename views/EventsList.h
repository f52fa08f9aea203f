#pragma once

// What the Today, Scheduler and Events panels and the Events window need of the events list. The
// events list implements it and sits in the host's EventsFrame1; until a host is given one, the
// host's list stays empty and its list commands are disabled.

#include "ADate.h"
#include "Event.h"
#include "GroupBy.h"
#include "Messages.h"

#include <functional>
#include <string>
#include <vector>

namespace VTUtils {
class TPrintPage;
}

// How a host shows its events list: embedded without its buttons panel, with a Close button, and
// whether it lists the schedules instead of the events of a period.
struct TEventsListShape {
    bool embedded = false;
    bool showClose = false;
    bool scheduledEvents = false;
};

class IEventsList {
public:
    virtual ~IEventsList() = default;
    // Once, with the host's handle: the list tells the host of its changes with the Rebuild message. Its
    // quick-filter bar uses the section followed by "_Filters".
    virtual void Initialize(const WindowHandle& owner, const std::string& section,
                            TEventsListShape shape) = 0;
    virtual void Localize() = 0;
    virtual void Detach() = 0;
    virtual void SetKindGrouping(bool kindGroups, bool dayRows) = 0;
    // Whether every day of the range gets a row, and whether days run from the earliest.
    virtual void SetDayNodeOptions(bool /*allDays*/, bool /*daysAscending*/) {}
    virtual void SetGroupBy(TGroupBy groupBy) = 0;
    // status: 0 failed, 1 in progress, 2 completed.
    virtual void ShowEvents(bool statusFilterOn, int status, tavix::ADate firstDay, tavix::ADate lastDay) = 0;
    virtual void ShowScheduledEvents(bool statusFilterOn, bool active) = 0;
    // Exactly the events given, grouped as the host set it; the quick-filter bar is hidden.
    virtual void ShowEventList(const std::vector<tavix::TEvent>& events) = 0;
    virtual void ShowFilterPanel(bool shown) = 0;
    virtual void ShowButtonsPanel(bool shown) = 0;
    // Gives the list the keyboard, so that the arrows, Enter and Delete act on it at once.
    virtual void FocusList() {}
    virtual void CustomizeColumns() = 0;
    // 1 Add, 2 Copy, 3 Edit, 4 Delete.
    virtual void ExecuteCommand(int code) = 0;
    // Whether ExecuteCommand would act on the code now, as the list's own buttons show it.
    virtual bool CommandAvailable(int code) const = 0;
    // Called, while the list is initialised, whenever what CommandAvailable answers may have changed.
    virtual void SetCommandsChanged(std::function<void()> changed) { (void)changed; }
    // Prints the rows as shown on the page the main window has begun; y moves down past the last row.
    virtual void PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
        (void)page;
        (void)y;
        (void)unit;
    }
};
