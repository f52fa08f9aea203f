// The queries of scheduled transactions, events and scheduled events.
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// The helpers turn plain day offsets and 0/1 flags into the queries' filter records, so a test can
// name just the members it cares about. They also check the return values, and the tests compare
// ids to settle both membership and order.
class DomainQuerySchedulesTest : public DomainFixture {
protected:
    // With activityOn left at 0, activeWanted has no say: running and ended schedules are both
    // expected back. With it at 1, activeWanted picks one of the two groups.
    std::vector<TTransaction> Schedules(TIdSet accounts, uint8_t activityOn = 0, uint8_t activeWanted = 0,
                                        TIdList tags = {}) {
        std::vector<TTransaction> result;
        const int32_t count = db.QueryScheduledTransactions(result, eur,
                                                            {.accounts = std::move(accounts),
                                                             .tags = std::move(tags),
                                                             .activityFilterOn = activityOn != 0,
                                                             .activeWanted = activeWanted != 0});
        EXPECT_EQ(count, static_cast<int32_t>(result.size()));
        return result;
    }
    std::vector<TEvent> Events(int from, int to, uint8_t priorityOn = 0, uint8_t priorityWanted = 0,
                               uint8_t keepOverdue = 0, TIdList tags = {}, uint8_t skipTexts = 0) {
        // A query that appended instead would leave this blank event as an extra first row, and
        // the id lists compared below would fail.
        std::vector<TEvent> result{TEvent()}; // emptied first
        EXPECT_TRUE(db.QueryEvents(result, {.firstDay = Day(from),
                                            .lastDay = Day(to),
                                            .tags = std::move(tags),
                                            .priorityFilterOn = priorityOn != 0,
                                            .priorityWanted = priorityWanted,
                                            .keepOverdueTasks = keepOverdue != 0,
                                            .skipTexts = skipTexts != 0}));
        return result;
    }
    // Only the source side is filled in, so the schedule is a pure expense and its net amount
    // comes out negative. The returned id is the schedule's own; rows carry it in scheduleId, not
    // in their header.
    uint64_t AddMonthly(uint64_t source, uint16_t day, double amount) {
        TScheduledTransaction schedule;
        schedule.sourceAccount = source;
        schedule.amountOut = amount;
        schedule.description = u"Rent";
        schedule.recurrence.kind = TRecurrence::kMonthly;
        schedule.recurrence.number = day;
        return db.AddScheduledTransaction(schedule);
    }
    // Status and priority are set on plain events too, which lets the tests check that the task
    // filters ignore them when task is 0.
    uint64_t AddEvent(int offset, uint8_t task, uint8_t status = kTaskInProgress, uint8_t priority = 2) {
        TEvent event;
        event.date = Day(offset);
        event.task = task;
        event.status = status;
        event.priority = priority;
        event.title = u"Event";
        return db.AddEvent(event);
    }
    // Keeps the order of the rows, so comparing two id lists checks the sorting as well as the
    // selection.
    static std::vector<uint64_t> Ids(const std::vector<TEvent>& events) {
        std::vector<uint64_t> ids;
        for (const TEvent& event : events)
            ids.push_back(event.header.id);
        return ids;
    }
};

TEST_F(DomainQuerySchedulesTest, ScheduledTransactionsComeDatedAtTheirNextOccurrence) {
    // From the 15th the next 20th is five days off, hence Day(5) below.
    const uint64_t rent = AddMonthly(cash, 20, 300); // today is the 15th
    TScheduledTransaction ended;
    ended.sourceAccount = cash;
    ended.recurrence.kind = TRecurrence::kEveryNDays;
    ended.recurrence.number = 7;
    ended.recurrence.startDate = Day(-30);
    // The end lies ten days before the start, so no occurrence can fall between them. The schedule
    // must still be listed, with a zero date.
    ended.recurrence.endDate = Day(-40);
    ended.recurrence.hasEnd = 1;
    const uint64_t stopped = db.AddScheduledTransaction(ended);
    AddMonthly(bank, 1, 10); // no chosen account

    std::vector<TTransaction> rows = Schedules({cash});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db.transactionLimits.back(), Day(0));
    EXPECT_EQ(rows[0].scheduleId, rent);
    EXPECT_EQ(rows[0].date, Day(5));
    EXPECT_EQ(rows[0].isOccurrence, 1);
    EXPECT_EQ(rows[0].netAmount, -300);
    EXPECT_EQ(rows[0].description, u"Rent");
    EXPECT_EQ(rows[1].scheduleId, stopped);
    EXPECT_EQ(rows[1].date, ADate{0});
    // A row gets a new id on each query, different from the schedule's and from the one given by
    // the query before. Code that must recognise a schedule across queries has to go by
    // scheduleId.
    EXPECT_NE(rows[0].header.id, rent);
    EXPECT_NE(Schedules({cash})[0].header.id, rows[0].header.id);

    struct Case {
        const char* name;
        uint8_t activeWanted;
        uint64_t schedule;
    };
    // The same two schedules as above, now split by the activity filter: one has a next date, the
    // other has none.
    for (const Case& c : {Case{"active", 1, rent}, Case{"stopped", 0, stopped}}) {
        SCOPED_TRACE(c.name);
        rows = Schedules({cash}, 1, c.activeWanted);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].scheduleId, c.schedule);
    }
}

TEST_F(DomainQuerySchedulesTest, ScheduledTransactionsPassTheTagAndHiddenTests) {
    TScheduledTransaction tagged;
    tagged.targetAccount = cash;
    // The filter below asks for holiday while the schedule carries beach, a tag beneath it, so the
    // match has to go through the tag tree.
    tagged.tags = {beach};
    const uint64_t withTag = db.AddScheduledTransaction(tagged);
    TScheduledTransaction secretOne;
    secretOne.targetAccount = cash;
    secretOne.category = secretChild;
    // The id isn't needed later; a nonzero one shows that the schedule was accepted, without which
    // the counts below would prove nothing.
    EXPECT_NE(db.AddScheduledTransaction(secretOne), 0u);

    std::vector<TTransaction> rows = Schedules({}, 0, 0, {holiday});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].scheduleId, withTag);
    // Both schedules must be counted before ann logs in. The drop from 2 to 1 is then due to the
    // user alone, as nothing is stored in between.
    EXPECT_EQ(Schedules({}).size(), 2u);
    LogIn(ann);
    EXPECT_EQ(Schedules({}).size(), 1u);
}

TEST_F(DomainQuerySchedulesTest, EventsOfThePeriodInIdOrderWithTaskFiltersOnTasksOnly) {
    // Entered first but dated last, so it has the lowest id and the latest day. Its place at the
    // front of the results tells id order from date order.
    const uint64_t onEnd = AddEvent(7, 0, kTaskInProgress, 0);
    const uint64_t onStart = AddEvent(0, 1, kTaskInProgress, 4);
    // A task of priority 0, the one row that the priority 4 filter below takes away. The plain
    // event onEnd has priority 0 as well and stays.
    const uint64_t lowTask = AddEvent(3, 1, kTaskInProgress, 0);
    // One day past the end of the period; together with onEnd on Day(7) it pins the last day as
    // included and the next as not.
    AddEvent(8, 0);
    EXPECT_EQ(Ids(Events(0, 7)), (std::vector<uint64_t>{onEnd, onStart, lowTask}));
    EXPECT_EQ(Ids(Events(7, 0)), (std::vector<uint64_t>{onEnd, onStart, lowTask}));
    // The query just before was given Day(7) as first and Day(0) as last day. A limit of Day(7)
    // therefore means that the bounds were put in order before the limit was used.
    EXPECT_EQ(db.eventLimits.back(), Day(7));
    // Priority 4 wanted: the plain event stays whatever its priority.
    EXPECT_EQ(Ids(Events(0, 7, 1, 4)), (std::vector<uint64_t>{onEnd, onStart}));
    EXPECT_EQ(Events(0, 7)[0].title, u"Event");
}

TEST_F(DomainQuerySchedulesTest, OverdueTasksStayOnlyWhenAskedAndOnlyInProgress) {
    // Four events on the same past day, differing in status or in being a task. Just this one is
    // both a task and in progress, so it alone may survive outside the period.
    const uint64_t overdue = AddEvent(-7, 1, kTaskInProgress);
    AddEvent(-7, 1, kTaskCompleted);
    AddEvent(-7, 1, kTaskFailed);
    AddEvent(-7, 0);
    EXPECT_TRUE(Events(0, 0).empty());
    EXPECT_EQ(Ids(Events(0, 0, 0, 0, 1)), std::vector<uint64_t>{overdue});
}

TEST_F(DomainQuerySchedulesTest, EventOccurrencesFollowTheStoredEventsAndPassTheTagTest) {
    const uint64_t stored = AddEvent(4, 0);
    TEvent occurrence;
    // Two days before the stored event, yet expected after it: occurrences are put behind the
    // stored rows, not merged by date.
    occurrence.date = Day(2);
    occurrence.occurrence = 1;
    occurrence.header.id = NewEntryId();
    occurrence.tags = {beach};
    occurrence.title = u"Swim";
    db.futureEvents = {occurrence};
    EXPECT_EQ(Ids(Events(0, 10)), (std::vector<uint64_t>{stored, occurrence.header.id}));
    // The stored event has no tags and drops out. The occurrence keeps its title although texts
    // are skipped, so skipTexts must not be read as a promise of empty titles.
    const std::vector<TEvent> tagged = Events(0, 10, 0, 0, 0, {holiday}, /*skipTexts=*/1);
    ASSERT_EQ(Ids(tagged), std::vector<uint64_t>{occurrence.header.id});
    EXPECT_EQ(tagged[0].title, u"Swim");
}

TEST_F(DomainQuerySchedulesTest, EventsWithAHiddenReferenceAreLeftOut) {
    TEvent event;
    event.date = Day(0);
    event.payee = shop;
    event.category = secretChild;
    EXPECT_NE(db.AddEvent(event), 0u);
    // Seen while nobody is logged in, which shows that the empty result for ann comes from hiding
    // and not from the period.
    EXPECT_EQ(Events(0, 0).size(), 1u);
    LogIn(ann);
    EXPECT_TRUE(Events(0, 0).empty());
}

TEST_F(DomainQuerySchedulesTest, ScheduledEventsComeDatedAtTheirNextOccurrence) {
    TScheduledEvent weekly;
    weekly.recurrence.kind = TRecurrence::kWeekly;
    // Clearing all the days first keeps the result independent of the defaults; a second day left
    // set could give an earlier date than Monday.
    for (uint8_t& day : weekly.recurrence.weekdays)
        day = 0;
    weekly.recurrence.weekdays[0] = 1; // Mondays; today is a Saturday
    weekly.title = u"Meeting";
    weekly.task = 1;
    weekly.priority = 3;
    const uint64_t meeting = db.AddScheduledEvent(weekly);
    // No recurrence is filled in, so there is no next date. The event is still listed, dated zero,
    // and counts as not active in the last query below.
    TScheduledEvent never;
    never.task = 0;
    const uint64_t none = db.AddScheduledEvent(never);

    std::vector<TEvent> result;
    ASSERT_TRUE(db.QueryScheduledEvents(result, {}));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].scheduleId, meeting);
    // Saturday plus two days is Monday.
    EXPECT_EQ(result[0].date, Day(2));
    EXPECT_EQ(result[0].title, u"Meeting");
    EXPECT_EQ(result[0].occurrence, 1);
    EXPECT_EQ(result[1].date, ADate{0});

    // Emptied before each further query, so that the counts below can't include rows of the call
    // before.
    result.clear();
    // The meeting is a task of priority 3 and fails the wanted 2, while the other has task 0 and
    // isn't tested for priority.
    db.QueryScheduledEvents(result, {.priorityFilterOn = true, .priorityWanted = 2}); // the plain one stays
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].scheduleId, none);
    result.clear();
    db.QueryScheduledEvents(result, {.activityFilterOn = true, .activeWanted = true});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].scheduleId, meeting);
}

} // namespace
} // namespace tavix::testing
