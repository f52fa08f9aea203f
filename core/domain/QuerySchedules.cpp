// The queries of the scheduler's lists and of the events: the view filter of the transactions
// query applied to schedules, events and tasks.
#include <utility>

#include "QuerySupport.h"

namespace tavix {
namespace {

// How far ahead the next occurrence of a schedule is looked for.
constexpr int32_t kNextOccurrenceHorizon = 10000;

// With the activity filter on, a schedule passes when having a next occurrence is what is wanted.
bool PassesActivity(bool activityFilterOn, bool activeWanted, ADate next) {
    if (!activityFilterOn) return true;
    const bool active = next.count != 0;
    return active == activeWanted;
}

// Priority and status concern tasks only; a plain event passes both.
template <typename Query> bool PassesTaskFilters(const TEvent& event, const Query& query) {
    if (!event.task) return true;
    if (query.priorityFilterOn && event.priority != query.priorityWanted) return false;
    if (query.statusFilterOn && event.status != query.statusWanted) return false;
    return true;
}

// The schedule's next occurrence as a row of the list (`copy`), texts and tags loaded; false when
// its tags or its activity leave it out.
template <typename Occurrence, typename Schedule, typename Query>
bool NextOccurrence(TTavixDB& db, const Schedule& schedule, const Query& query, CategoryListTest& tagTest,
                    ADate today, Occurrence& copy) {
    Schedule full = schedule;
    full.GetStrings(db);
    if (!tagTest.PassesAny(full.tags)) return false;
    const ADate next = db.ListOccurrences(&full.recurrence, ADate{today.count + kNextOccurrenceHorizon},
                                          nullptr, nullptr, 1);
    if (!PassesActivity(query.activityFilterOn, query.activeWanted, next)) return false;
    Occurrence::CopyDataTo(full, copy);
    copy.date = next;
    copy.header.id = NewEntryId();
    return true;
}

template <typename Query> ReferenceFilter ReferencesOf(const TTavixDB& db, const Query& query) {
    return {{db, query.categories}, {db, query.familyMembers}, {db, query.payees}, {db, query.projects}};
}

} // namespace

int32_t TTavixDB::QueryScheduledTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                             TScheduledTransactionQuery query) {
    if (query.accounts.empty()) GetAccountIds(query.accounts);
    const ADate today = ADate::Today();
    std::vector<TTransaction> none;
    ProcessScheduledTransactions(today, none);

    const ChosenAccounts chosen(*this, query.accounts, displayCurrency);
    HiddenRowTest hidden(*this);
    ReferenceFilter references = ReferencesOf(*this, query);
    CategoryListTest tagTest(*this, query.tags);

    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeScheduledTransaction, kTableGeneral, stored);
    int32_t count = 0;
    for (const TBaseEntry* entry : stored) {
        const auto& schedule = static_cast<const TScheduledTransaction&>(*entry);
        if (query.favouritesFilterOn && (schedule.favourite != 0) != query.favouritesWanted) continue;
        if (query.statusFilterOn && schedule.status != query.statusWanted) continue;
        if (!chosen.Touches(schedule) || !references.Passes(schedule) || hidden.Rejects(schedule)) continue;

        TTransaction copy;
        if (!NextOccurrence(*this, schedule, query, tagTest, today, copy)) continue;
        copy.isOccurrence = 1;
        copy.runningBalance = 0;
        copy.netAmount = chosen.NetAmount(copy);
        result.push_back(std::move(copy));
        ++count;
    }
    return count;
}

bool TTavixDB::QueryEvents(std::vector<TEvent>& result, TEventQuery query) {
    result.clear();
    const ADate today = ADate::Today();
    if (query.lastDay < query.firstDay) std::swap(query.firstDay, query.lastDay);
    const ADate start = query.firstDay;
    const ADate end = query.lastDay;
    const bool skipTexts = query.skipTexts;

    // Kept from query to query, like the result a list keeps: a refresh copies the previews into
    // room that is already there instead of growing a new list, which copies every event it holds.
    std::vector<TEvent>& occurrences = eventPreviews_;
    occurrences.clear();
    ProcessScheduledEvents(end, occurrences);

    HiddenRowTest hidden(*this);
    ReferenceFilter references = ReferencesOf(*this, query);
    CategoryListTest tagTest(*this, query.tags);
    auto keep = [&](const TEvent& event) {
        const bool inPeriod = event.date >= start && event.date <= end;
        const bool overdueBefore = query.keepOverdueTasks && event.task && event.status == kTaskInProgress &&
                                   event.date <= today && event.date < start;
        if (!inPeriod && !overdueBefore) return false;
        if (!PassesTaskFilters(event, query)) return false;
        if (!references.Passes(event) || hidden.ReferenceHidden(event)) return false;
        result.push_back(event);
        TEvent& copy = result.back();
        if (!skipTexts && !copy.occurrence) copy.GetStrings(*this);
        if (!tagTest.Empty()) {
            if (skipTexts && !copy.occurrence) copy.LoadTags(*this);
            if (!tagTest.PassesAny(copy.tags)) {
                result.pop_back();
                return false;
            }
        }
        return true;
    };

    // Stored events in id order, then the occurrences in the order they were made: not by date.
    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeEvent, kTableEvents, stored);
    // At most every stored event and every preview: room for all, so no kept copy is copied again.
    result.reserve(stored.size() + occurrences.size());
    for (const TBaseEntry* entry : stored)
        keep(static_cast<const TEvent&>(*entry));
    for (const TEvent& occurrence : occurrences)
        keep(occurrence);
    occurrences.clear();
    return true;
}

bool TTavixDB::QueryScheduledEvents(std::vector<TEvent>& result, TScheduledEventQuery query) {
    const ADate today = ADate::Today();
    std::vector<TEvent> none;
    ProcessScheduledEvents(today, none);

    HiddenRowTest hidden(*this);
    ReferenceFilter references = ReferencesOf(*this, query);
    CategoryListTest tagTest(*this, query.tags);

    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeScheduledEvent, kTableGeneral, stored);
    for (const TBaseEntry* entry : stored) {
        const auto& schedule = static_cast<const TScheduledEvent&>(*entry);
        if (!PassesTaskFilters(schedule, query)) continue;
        if (!references.Passes(schedule) || hidden.ReferenceHidden(schedule)) continue;

        TEvent copy;
        if (!NextOccurrence(*this, schedule, query, tagTest, today, copy)) continue;
        copy.occurrence = 1;
        result.push_back(std::move(copy));
    }
    return true;
}

} // namespace tavix
