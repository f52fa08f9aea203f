#pragma once

// A small data base behind the program's holder for the events list's tests: event kinds "Work"
// (with "Meetings" below it) and "Home", a family member, a payee, a project and a tag, and today
// fixed on 15 June 2024. Dates print as yyyy-MM-dd.

#include "DataBase.h"
#include "Event.h"
#include "FixedToday.h"
#include "NewEntries.h"
#include "Settingsstorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace eventstest {

using namespace tavix;

class EventsData : public FixedMidJune2024, public FixtureEntries<TDataBase> {
public:
    EventsData() {
        // A store of the test's own: the list keeps its layout and sort per data base, and every
        // test's data base has the same id.
        CreateSettings(std::filesystem::path());
        GetSettings()->SetNumberFormats(u"yyyy-MM-dd", u'.', u' ');
        db = CreateDataBaseHolder();
        db->BeginUndoStep(kUndoAdd);
        work = AddCategory(kRootEvents, u"Work");
        meetings = AddCategory(work, u"Meetings");
        home = AddCategory(kRootEvents, u"Home");
        me = AddCategory(kRootFamilyMembers, u"Me");
        shop = AddCategory(kRootPayees, u"Shop");
        garden = AddCategory(kRootProjects, u"Garden");
        urgent = AddCategory(kRootTags, u"Urgent");
    }
    ~EventsData() { ReleaseDataBaseHolder(); }

    static TEvent Make(const char16_t* title, int offset, bool task, std::uint8_t status = kTaskInProgress,
                       std::uint64_t category = 0) {
        TEvent event;
        // Rows are found by id: a made event has one of its own, as a stored one has.
        event.header.id = NewEntryId();
        event.title = title;
        event.date = event.secondDate = Day(offset);
        event.task = task ? 1 : 0;
        event.status = status;
        event.category = category;
        return event;
    }
    std::uint64_t Add(const TEvent& event) { return db->AddEvent(event); }
    std::uint64_t AddTask(const char16_t* title, int offset, std::uint8_t status = kTaskInProgress,
                          std::uint64_t category = 0) {
        return Add(Make(title, offset, true, status, category));
    }
    std::uint64_t AddEvent(const char16_t* title, int offset, std::uint64_t category = 0) {
        return Add(Make(title, offset, false, kTaskInProgress, category));
    }
    // A plain event every so many days from the day on, without end.
    std::uint64_t AddSchedule(const char16_t* title, int offset, std::uint16_t everyDays = 7) {
        TScheduledEvent schedule;
        schedule.title = title;
        schedule.task = 0;
        schedule.recurrence.kind = TRecurrence::kEveryNDays;
        schedule.recurrence.number = everyDays;
        schedule.recurrence.startDate = Day(offset);
        return db->AddScheduledEvent(schedule);
    }
    TEvent Stored(std::uint64_t id) const {
        const TBaseEntry* entry = db->FindEntry(id, kTableEvents);
        if (entry == nullptr || entry->header.typeCode != kTypeEvent) return TEvent();
        TEvent event = static_cast<const TEvent&>(*entry);
        event.GetStrings(*db);
        return event;
    }
    const TScheduledEvent* Schedule(std::uint64_t id) const {
        const TBaseEntry* entry = db->FindEntry(id, kTableGeneral);
        return entry != nullptr && entry->header.typeCode == kTypeScheduledEvent
                   ? static_cast<const TScheduledEvent*>(entry)
                   : nullptr;
    }

    std::uint64_t work = 0, meetings = 0, home = 0, me = 0, shop = 0, garden = 0, urgent = 0;
};

} // namespace eventstest
