// The queries of the scheduler's lists and of the events: the view filter of the transactions
// query applied to schedules, events and tasks.
#include <utility>

#include "QuerySupport.h"

namespace tavix {
namespace {

// How far ahead the next occurrence of a schedule is looked for.
constexpr int32_t kNextOccurrenceHorizon = 10000;

// With the activity filter on, a schedule passes when having a next occurrence is what is wanted.
bool PassesActivity(uint8_t activityOn, uint8_t activeWanted, ADate next) {
    if (!activityOn) return true;
    const bool active = next.count != 0;
    return active == (activeWanted != 0);
}

// Priority and status concern tasks only; a plain event passes both.
bool PassesTaskFilters(const TEvent& event, uint8_t priorityOn, uint8_t priorityWanted, uint8_t statusOn,
                       uint8_t statusWanted) {
    if (!event.task) return true;
    if (priorityOn && event.priority != priorityWanted) return false;
    if (statusOn && event.status != statusWanted) return false;
    return true;
}

} // namespace

int32_t TTavixDB::QueryScheduledTransactions(std::vector<TTransaction>* result, const uint64_t* displayCurrency,
                                             TIdSet accounts, TIdList categories, TIdList familyMembers,
                                             TIdList payees, TIdList projects, TIdList tags, uint8_t favouriteOn,
                                             uint8_t favouriteWanted, uint8_t statusOn, uint8_t statusWanted,
                                             uint8_t activityOn, uint8_t activeWanted) {
    if (!result) return 0;
    if (accounts.empty()) GetAccountIds(accounts);
    const ADate today = ADate::Today();
    std::vector<TTransaction> none;
    ProcessScheduledTransactions(today, none);

    const ChosenAccounts chosen(*this, accounts, displayCurrency ? *displayCurrency : 0);
    HiddenRowTest hidden(*this);
    ReferenceFilter references{{*this, categories}, {*this, familyMembers}, {*this, payees}, {*this, projects}};
    CategoryListTest tagTest(*this, tags);

    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeScheduledTransaction, kTableGeneral, stored);
    int32_t count = 0;
    for (const TBaseEntry* entry : stored) {
        const auto& schedule = static_cast<const TScheduledTransaction&>(*entry);
        if (favouriteOn && (schedule.favourite != 0) != (favouriteWanted != 0)) continue;
        if (statusOn && schedule.status != statusWanted) continue;
        if (!chosen.Touches(schedule) || !references.Passes(schedule) || hidden.Rejects(schedule)) continue;

        TScheduledTransaction full = schedule;
        full.GetStrings(*this);
        if (!tagTest.PassesAny(full.tags)) continue;
        const ADate next = ListOccurrences(&full.recurrence, ADate{today.count + kNextOccurrenceHorizon}, nullptr,
                                           nullptr, 1);
        if (!PassesActivity(activityOn, activeWanted, next)) continue;

        TTransaction copy;
        TTransaction::CopyDataTo(full, copy);
        copy.date = next;
        copy.header.id = NewEntryId();
        copy.isOccurrence = 1;
        copy.runningBalance = 0;
        copy.netAmount = chosen.NetAmount(copy);
        result->push_back(std::move(copy));
        ++count;
    }
    return count;
}

bool TTavixDB::QueryEvents(std::vector<TEvent>* result, ADate start, ADate end, TIdList categories,
                           TIdList familyMembers, TIdList payees, TIdList projects, TIdList tags, uint8_t priorityOn,
                           uint8_t priorityWanted, uint8_t statusOn, uint8_t statusWanted, uint8_t keepOverdueTasks,
                           uint8_t skipTexts) {
    if (!result) return false;
    result->clear();
    const ADate today = ADate::Today();
    if (end < start) std::swap(start, end);

    std::vector<TEvent> occurrences;
    ProcessScheduledEvents(end, occurrences);

    HiddenRowTest hidden(*this);
    ReferenceFilter references{{*this, categories}, {*this, familyMembers}, {*this, payees}, {*this, projects}};
    CategoryListTest tagTest(*this, tags);
    auto keep = [&](const TEvent& event) {
        const bool inPeriod = event.date >= start && event.date <= end;
        const bool overdueBefore = keepOverdueTasks && event.task && event.status == kTaskInProgress &&
                                   event.date <= today && event.date < start;
        if (!inPeriod && !overdueBefore) return false;
        if (!PassesTaskFilters(event, priorityOn, priorityWanted, statusOn, statusWanted)) return false;
        if (!references.Passes(event) || hidden.ReferenceHidden(event)) return false;
        result->push_back(event);
        TEvent& copy = result->back();
        if (!skipTexts && !copy.occurrence) copy.GetStrings(*this);
        if (!tagTest.Empty()) {
            if (skipTexts && !copy.occurrence) copy.LoadTags(*this);
            if (!tagTest.PassesAny(copy.tags)) {
                result->pop_back();
                return false;
            }
        }
        return true;
    };

    // Stored events in id order, then the occurrences in the order they were made: not by date.
    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeEvent, kTableEvents, stored);
    for (const TBaseEntry* entry : stored) keep(static_cast<const TEvent&>(*entry));
    for (const TEvent& occurrence : occurrences) keep(occurrence);
    return true;
}

bool TTavixDB::QueryScheduledEvents(std::vector<TEvent>* result, TIdList categories, TIdList familyMembers,
                                    TIdList payees, TIdList projects, TIdList tags, uint8_t priorityOn,
                                    uint8_t priorityWanted, uint8_t statusOn, uint8_t statusWanted,
                                    uint8_t activityOn, uint8_t activeWanted) {
    if (!result) return false;
    const ADate today = ADate::Today();
    std::vector<TEvent> none;
    ProcessScheduledEvents(today, none);

    HiddenRowTest hidden(*this);
    ReferenceFilter references{{*this, categories}, {*this, familyMembers}, {*this, payees}, {*this, projects}};
    CategoryListTest tagTest(*this, tags);

    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeScheduledEvent, kTableGeneral, stored);
    for (const TBaseEntry* entry : stored) {
        const auto& schedule = static_cast<const TScheduledEvent&>(*entry);
        if (!PassesTaskFilters(schedule, priorityOn, priorityWanted, statusOn, statusWanted)) continue;
        if (!references.Passes(schedule) || hidden.ReferenceHidden(schedule)) continue;

        TScheduledEvent full = schedule;
        full.GetStrings(*this);
        if (!tagTest.PassesAny(full.tags)) continue;
        const ADate next = ListOccurrences(&full.recurrence, ADate{today.count + kNextOccurrenceHorizon}, nullptr,
                                           nullptr, 1);
        if (!PassesActivity(activityOn, activeWanted, next)) continue;

        TEvent copy;
        TEvent::CopyDataTo(full, copy);
        copy.date = next;
        copy.header.id = NewEntryId();
        copy.occurrence = 1;
        result->push_back(std::move(copy));
    }
    return true;
}

} // namespace tavix
