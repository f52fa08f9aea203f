// "Apply now" for scheduled transactions and scheduled events.
#include <memory>
#include <vector>

#include "EntryIds.h"
#include "OccurrenceEntries.h"
#include "PlanTestKit.h"

namespace tavix::testing {
namespace {

class ScheduleApplyTest : public PlanFixture {
protected:
    // The id must be one that is stored in the transactions table; tests therefore assert that an
    // application did not return 0 before they look the entry up where that could happen.
    const TTransaction& Entered(uint64_t id) const {
        return static_cast<const TTransaction&>(*db.FindEntry(id, kTableTransactions));
    }
    // An income with values that show whether they were carried over: the date is neither today
    // nor an occurrence, and the status differs from the cleared one that Movement sets by
    // default.
    TTransaction Salary() const {
        TTransaction data = Movement(Ymd(2024, 1, 1), 0, bank, 2500);
        data.description = u"Salary";
        data.tags = {holiday};
        data.status = kTransactionUncleared;
        return data;
    }
};

// Two dates are kept apart here: the entry is dated today, 5 March, while its id and the
// schedule's progress follow the occurrence, Sunday 10 March.
TEST_F(ScheduleApplyTest, EntersTheNextOccurrenceDatedTodayUnderTheOccurrenceId) {
    SetFixedToday(Ymd(2024, 3, 5));
    const uint64_t id = AddSchedule(Weekly({6}, 0, Ymd(2024, 3, 10)), Salary(), 17100523456789);
    const uint64_t entered = db.ApplyScheduledTransaction(id);
    // Written as a number so that a change of the id formula shows up. It equals 1710028800, the
    // seconds from 1970 to 10 March 2024, plus 16789, the schedule's id modulo 86400, plus 3.
    EXPECT_EQ(entered, 1710045592u);
    const TTransaction& t = Entered(entered);
    EXPECT_EQ(t.date, Ymd(2024, 3, 5));
    EXPECT_EQ(t.targetAccount, bank);
    EXPECT_EQ(t.amountIn, 2500);
    EXPECT_EQ(t.status, kTransactionUncleared);
    // Stored once more after adding, so its stamp is the current time and not its id.
    EXPECT_NE(t.header.stamp, entered);
    // The start moves to the day after the occurrence, not the day after today; otherwise 10 March
    // would be found again.
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 3, 11));

    TTransaction withTexts = t;
    // The texts are fetched into a copy, since Entered gives only a const reference. The differing
    // descriptionId below shows that the entry has a text of its own and does not share the
    // schedule's.
    withTexts.GetStrings(db);
    EXPECT_EQ(withTexts.description, u"Salary");
    EXPECT_EQ(withTexts.tags, std::vector<uint64_t>{holiday});
    EXPECT_NE(withTexts.descriptionId, Schedule(id).descriptionId);

    // Today is still 5 March, yet a second application goes on to the next Sunday, 17 March:
    // applying may run ahead of the calendar as often as it is asked to.
    EXPECT_EQ(db.ApplyScheduledTransaction(id),
              OccurrenceEntryId(Ymd(2024, 3, 17), id, TRecurrence::kWeekly));
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 3, 18));
}

TEST_F(ScheduleApplyTest, MovesTheScheduleOnByItsRule) {
    struct Case {
        const char* name;
        TRecurrence rule;
        // Two applications in a row show that the second one continues from where the first left
        // the schedule.
        std::vector<ADate> startsAfter; // after each of two applications
        // False where the rule yields no occurrence: the entry is still made, but under an id that
        // is not the occurrence's.
        bool ruleIds;                   // the entries carry occurrence ids
    };
    const ADate today = Ymd(2024, 5, 20);
    // An interval rule moves by whole intervals, 3 June to 17 June to 1 July, because its start
    // anchors the count. A monthly rule moves to the day after its occurrence: from 15 March the
    // first one is 1 April, so the start becomes 2 April, then 2 May. Only one occurrence is taken
    // at a time, even when several are past. The last three rules yield none, so their start stays
    // put.
    const Case cases[] = {
        {"every 14 days", EveryNDays(14, Ymd(2024, 6, 3)), {Ymd(2024, 6, 17), Ymd(2024, 7, 1)}, true},
        {"a start in the past is applied from its oldest occurrence",
         Monthly(1, Ymd(2024, 3, 15)),
         {Ymd(2024, 4, 2), Ymd(2024, 5, 2)},
         true},
        {"kind 0 has no occurrence",
         [] {
             TRecurrence rule = Monthly(1, Ymd(2024, 6, 1));
             rule.kind = TRecurrence::kNotSet;
             return rule;
         }(),
         {Ymd(2024, 6, 1), Ymd(2024, 6, 1)},
         false},
        {"an end before the start",
         WithEnd(Monthly(1, Ymd(2024, 6, 1)), Ymd(2024, 5, 1)),
         {Ymd(2024, 6, 1), Ymd(2024, 6, 1)},
         false},
        {"nothing within 10000 days",
         Monthly(31, Ymd(2024, 6, 1), {2}),
         {Ymd(2024, 6, 1), Ymd(2024, 6, 1)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFixedToday(today);
        const uint64_t id = AddSchedule(c.rule, Movement(today, cash, 0, 10));
        for (ADate expectedStart : c.startsAfter) {
            TRecurrence rule = Schedule(id).recurrence;
            // Asked before applying, because the application moves the start on, and asked of a
            // copy, because Schedule gives only a const reference while the call takes a pointer
            // to a changeable rule.
            const ADate occurrence =
                db.ListOccurrences(&rule, ADate{today.count + 10000}, nullptr, nullptr, 1);
            const uint64_t entered = db.ApplyScheduledTransaction(id);
            // Stops here on 0, since Entered on the next line needs a stored entry.
            ASSERT_NE(entered, 0u);
            EXPECT_EQ(Entered(entered).date, today);
            // Compares in both directions: an occurrence must give its own id, and a rule without
            // one must not produce an entry that looks like an occurrence.
            EXPECT_EQ(entered == OccurrenceEntryId(occurrence, id, c.rule.kind), c.ruleIds);
            EXPECT_EQ(Schedule(id).recurrence.startDate, expectedStart);
        }
    }
}

// Here "Apply now" differs from entering due dates: RefreshSchedules takes a stored entry under
// the id for the occurrence itself and skips it, whereas an application asked for by the user
// still makes an entry, under another id. The schedule moves past 1 June either way.
TEST_F(ScheduleApplyTest, ATakenOccurrenceIdGivesAFreshOne) {
    const uint64_t id = AddSchedule(Monthly(1, Ymd(2024, 6, 1)), Movement(Ymd(2024, 1, 1), cash, 0, 10));
    const uint64_t ruleId = OccurrenceEntryId(Ymd(2024, 6, 1), id, TRecurrence::kMonthly);
    // Occupies the id in advance. This entry is dated 1 June, so the check for 20 May below cannot
    // be met by it.
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 6, 1), cash, 0, 10); }, ruleId);
    const uint64_t entered = db.ApplyScheduledTransaction(id);
    EXPECT_NE(entered, 0u);
    EXPECT_NE(entered, ruleId);
    EXPECT_EQ(Entered(entered).date, Ymd(2024, 5, 20));
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 6, 2));
}

TEST_F(ScheduleApplyTest, ATransferWhoseTargetIsGoneIsEnteredFromItsSourceOnly) {
    const uint64_t savings = AddAccount(u"Savings");
    const uint64_t id =
        AddSchedule(Monthly(1, Ymd(2024, 6, 1)), Movement(Ymd(2024, 1, 1), bank, savings, 50));
    // Deleted only after the schedule has been added, so that the schedule was made with an
    // account that then disappears. The remaining side, bank, is enough for an entry.
    ASSERT_TRUE(db.DeleteEntry(kTableGeneral, savings, true));
    const uint64_t entered = db.ApplyScheduledTransaction(id);
    ASSERT_NE(entered, 0u);
    EXPECT_EQ(Entered(entered).sourceAccount, bank);
    EXPECT_EQ(Entered(entered).targetAccount, 0u);
}

// A refusal must leave everything as it was: no moved schedule, no entry, no undo step, and the
// user's redo step still there.
TEST_F(ScheduleApplyTest, RefusesWithoutChangingAnything) {
    const uint64_t gone = AddAccount(u"Gone");
    // Its only account is deleted below, which leaves neither a source nor a target to enter.
    const uint64_t noAccount =
        AddSchedule(Monthly(1, Ymd(2024, 6, 1)), Movement(Ymd(2024, 1, 1), gone, 0, 10));
    ASSERT_TRUE(db.DeleteEntry(kTableGeneral, gone, true));
    TTransaction bobs = Movement(Ymd(2024, 1, 1), cash, 0, 10);
    // The arguments are read-only, hidden and owner. The same bobs is marked anew for the second
    // schedule, which works because AddSchedule has already copied the data.
    bobs.SetAccess(1, 0, bob);
    const uint64_t readOnly = AddSchedule(Monthly(1, Ymd(2024, 6, 1)), bobs);
    bobs.SetAccess(0, 1, bob);
    const uint64_t hidden = AddSchedule(Monthly(1, Ymd(2024, 6, 1)), bobs);
    TEvent bobsEvent;
    bobsEvent.SetAccess(1, 0, bob);
    const uint64_t readOnlyEvent = AddEventSchedule(Monthly(1, Ymd(2024, 6, 1)), bobsEvent);
    // An id that does exist, but in the transactions table, unlike 12345, which is stored nowhere.
    const uint64_t aTransaction =
        AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 1), cash, 0, 1); });

    // Adds a transaction in an edit step and undoes it, so that a redo is waiting. The loop checks
    // that it is still there, which would fail if a refusal opened an undo step first and refused
    // afterwards.
    db.BeginUndoStep(kUndoEdit);
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 2), cash, 0, 2); });
    db.Undo();
    // Ann takes over only after everything is stored; the marks on Bob's entries then apply to
    // her, as she is not their owner.
    db.currentUser = ann;
    const uint32_t step = db.CurrentUndoStep();
    const size_t transactions = Transactions().size();

    struct Case {
        const char* name;
        // A pointer to member, so that one table can drive both the transaction and the event
        // call.
        uint64_t (TTavixDB::*apply)(uint64_t);
        uint64_t id;
    };
    const Case cases[] = {
        {"no account left", &TTavixDB::ApplyScheduledTransaction, noAccount},
        {"read-only for the user", &TTavixDB::ApplyScheduledTransaction, readOnly},
        {"hidden from the user", &TTavixDB::ApplyScheduledTransaction, hidden},
        {"a read-only scheduled event", &TTavixDB::ApplyScheduledEvent, readOnlyEvent},
        {"no such entry", &TTavixDB::ApplyScheduledTransaction, 12345},
        {"not a schedule", &TTavixDB::ApplyScheduledTransaction, aTransaction},
        {"a scheduled transaction is no scheduled event", &TTavixDB::ApplyScheduledEvent, readOnly},
    };
    // The cases run one after another on the same data base and are compared with values taken
    // before the loop, so a trace left by one refusal fails the later cases too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((db.*c.apply)(c.id), 0u);
        EXPECT_EQ(db.CurrentUndoStep(), step);
        EXPECT_EQ(db.GetRedoKind(), kUndoEdit);
        EXPECT_EQ(Transactions().size(), transactions);
        EXPECT_TRUE(Events().empty());
    }
    for (uint64_t id : {noAccount, readOnly, hidden})
        EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 6, 1));
    EXPECT_EQ(EventSchedule(readOnlyEvent).recurrence.startDate, Ymd(2024, 6, 1));
}

// An account the administrator closed to a user takes nothing from that user's own schedules by
// "Apply now", as the register treats entries in such an account as locked. Their due dates are
// the schedules' own bookkeeping: entered at her look as at anyone's, once, and without touching
// her undo and redo history.
TEST_F(ScheduleApplyTest, AnAccountClosedToTheUserTakesNothingFromHisOwnSchedulesButTheirDueDates) {
    const uint64_t group = AddEntryOf<TAccGroup>([](TAccGroup& g) { g.name = u"Closed"; });
    struct Case {
        const char* name;
        uint8_t readOnly;
        uint8_t hidden;
        // True puts the marks on the group and leaves the account itself unmarked, so the account
        // is closed only through its membership.
        bool inGroup; // the flags are the group's
    };
    const Case cases[] = {
        {"a read-only account", 1, 0, false},
        {"a hidden account", 0, 1, false},
        {"an account of a read-only group", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended its checks as user 0 after working as Ann; each setup starts
        // from user 0, so that marking and storing are not subject to Ann's rights.
        db.currentUser = 0;
        const uint64_t closed = AddAccount(u"Joint");
        TBaseEntry* flagged = db.FindEntry(c.inGroup ? group : closed, kTableGeneral);
        flagged->SetAccess(c.readOnly, c.hidden, 0);
        if (c.inGroup) {
            // Only the membership goes through a changed copy and StoreEntry; the marks above are
            // set directly on the stored entry.
            auto account = std::make_unique<TAccount>(
                static_cast<const TAccount&>(*db.FindEntry(closed, kTableGeneral)));
            account->groupId = group;
            ASSERT_TRUE(db.StoreEntry(account));
        }
        TTransaction data = Movement(Ymd(2024, 1, 1), closed, 0, 40);
        // The schedules belong to Ann and carry no marks, so whatever is refused below is refused
        // because of the account.
        data.SetAccess(0, 0, ann);
        // Up to 20 May this one has two due dates, 1 April and 1 May, while the next one has none
        // before 1 June. That separates what RefreshSchedules enters from what only "Apply now"
        // could enter.
        const uint64_t due = AddSchedule(Monthly(1, Ymd(2024, 4, 1)), data);
        const uint64_t later = AddSchedule(Monthly(1, Ymd(2024, 6, 1)), data);
        db.BeginUndoStep(kUndoEdit);
        AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 2), cash, 0, 2); });
        db.Undo();
        // Counted anew for each case, because the entries of the earlier cases stay stored. Their
        // schedules have already moved past today and add nothing more.
        const size_t transactions = Transactions().size();

        db.currentUser = ann;
        const uint32_t step = db.CurrentUndoStep();
        // Refused because the account is closed to Ann; the refresh right after it enters the two
        // due payments out of that same account.
        EXPECT_EQ(db.ApplyScheduledTransaction(later), 0u);
        db.RefreshSchedules();
        EXPECT_EQ(Transactions().size(), transactions + 2) << "1 April and 1 May";
        EXPECT_EQ(db.CurrentUndoStep(), step);
        EXPECT_EQ(db.GetRedoKind(), kUndoEdit);
        EXPECT_EQ(Schedule(later).recurrence.startDate, Ymd(2024, 6, 1));
        EXPECT_EQ(Schedule(due).recurrence.startDate, Ymd(2024, 5, 2));

        // As user 0 a further refresh adds nothing, and the application refused to Ann now
        // succeeds, so it was the user and not the schedule that stood in the way.
        db.currentUser = 0;
        db.RefreshSchedules();
        EXPECT_EQ(Transactions().size(), transactions + 2) << "entered once";
        EXPECT_NE(db.ApplyScheduledTransaction(later), 0u);
    }
}

// The new entry and the moved start date have to lie in one undo step: a single Undo removes the
// entry and also brings the start back to 1 June.
TEST_F(ScheduleApplyTest, UndoTakesTheWholeApplicationBack) {
    const uint64_t id = AddSchedule(Monthly(1, Ymd(2024, 6, 1)), Salary());
    TEvent event;
    event.title = u"Dentist";
    const uint64_t eventId = AddEventSchedule(Monthly(3, Ymd(2024, 6, 1)), event);
    // Taken before either application and compared at the end, so texts that an undone entry left
    // behind would show as a higher count.
    const size_t texts = db.TextCount();

    const uint64_t entered = db.ApplyScheduledTransaction(id);
    ASSERT_NE(entered, 0u);
    EXPECT_EQ(db.GetUndoKind(), kUndoAdd);
    db.Undo();
    EXPECT_FALSE(db.HasEntry(entered, kTableTransactions));
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 6, 1));

    const uint64_t enteredEvent = db.ApplyScheduledEvent(eventId);
    ASSERT_NE(enteredEvent, 0u);
    db.Undo();
    EXPECT_FALSE(db.HasEntry(enteredEvent, kTableEvents));
    EXPECT_EQ(EventSchedule(eventId).recurrence.startDate, Ymd(2024, 6, 1));
    EXPECT_EQ(db.TextCount(), texts);
}

// Day 32 follows the length of each month: the first application takes 29 February 2024 and the
// second 31 March, while the entry itself is dated today, 20 January.
TEST_F(ScheduleApplyTest, AScheduledTaskOnTheLastDayOfTheMonth) {
    SetFixedToday(Ymd(2024, 1, 20));
    TEvent task;
    task.task = 1;
    task.status = kTaskInProgress;
    task.priority = 3;
    task.title = u"Pay the rent";
    task.category = rent;
    const uint64_t id = AddEventSchedule(Monthly(32, Ymd(2024, 2, 1)), task);

    const uint64_t first = db.ApplyScheduledEvent(id);
    EXPECT_EQ(first, OccurrenceEntryId(Ymd(2024, 2, 29), id, TRecurrence::kMonthly));
    TEvent entered = static_cast<const TEvent&>(*db.FindEntry(first, kTableEvents));
    entered.GetStrings(db);
    EXPECT_EQ(entered.date, Ymd(2024, 1, 20));
    EXPECT_EQ(entered.status, kTaskInProgress);
    EXPECT_EQ(entered.priority, 3);
    EXPECT_EQ(entered.category, rent);
    EXPECT_EQ(entered.title, u"Pay the rent");
    // The day after 29 February, which is also the first day of the next month, so March is not
    // passed over.
    EXPECT_EQ(EventSchedule(id).recurrence.startDate, Ymd(2024, 3, 1));

    EXPECT_EQ(db.ApplyScheduledEvent(id), OccurrenceEntryId(Ymd(2024, 3, 31), id, TRecurrence::kMonthly));
    EXPECT_EQ(EventSchedule(id).recurrence.startDate, Ymd(2024, 4, 1));

    // The applied event's texts are its own.
    auto renamed = std::make_unique<TScheduledEvent>(EventSchedule(id));
    renamed->GetStrings(db);
    renamed->title = u"Pay the landlord";
    ASSERT_TRUE(db.StoreEntry(renamed));
    // Read from the data base again after the schedule was renamed; the copy made earlier would
    // hold the old title in any case and prove nothing.
    TEvent again = static_cast<const TEvent&>(*db.FindEntry(first, kTableEvents));
    again.GetStrings(db);
    EXPECT_EQ(again.title, u"Pay the rent");
}

// With kind kNotSet there is no occurrence to take an id from or to move past. Each call still
// enters an event under a different id, and the start date stays at 1 June.
TEST_F(ScheduleApplyTest, AnEventScheduleWithoutOccurrenceStillEntersOneDatedToday) {
    TEvent event;
    event.title = u"Someday";
    TRecurrence notSet = Monthly(1, Ymd(2024, 6, 1));
    notSet.kind = TRecurrence::kNotSet;
    const uint64_t id = AddEventSchedule(notSet, event);
    const uint64_t a = db.ApplyScheduledEvent(id);
    const uint64_t b = db.ApplyScheduledEvent(id);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(EventSchedule(id).recurrence.startDate, Ymd(2024, 6, 1));
}

} // namespace
} // namespace tavix::testing
