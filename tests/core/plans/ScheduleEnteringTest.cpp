// Entering due occurrences of scheduled transactions and events, and the previews of later ones.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "OccurrenceEntries.h"
#include "PlanTestKit.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

class ScheduleEnteringTest : public PlanFixture {
protected:
    // A schedule paying rent out of the cash account on the 5th of every month from 1 March.
    uint64_t AddRent(uint64_t id = 0) {
        TTransaction rentData = Movement(Ymd(2024, 1, 1), cash, 0, 700);
        rentData.description = u"Rent";
        rentData.category = rent;
        rentData.tags = {holiday};
        return AddSchedule(Monthly(5, Ymd(2024, 3, 1)), rentData, id);
    }

    std::vector<TTransaction> Previews(ADate limit) {
        std::vector<TTransaction> previews;
        db.ProcessScheduledTransactions(limit, previews);
        return previews;
    }

    std::vector<uint8_t> Records(const TCoreDB& from) {
        OutputStream out;
        out.CreateInMemory();
        EXPECT_TRUE(from.WriteRecords(out));
        return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
    }
    static void ReadInto(TCoreDB& into, std::vector<uint8_t> bytes, bool load) {
        TMemoryStream memory(std::move(bytes));
        InputStream in;
        in.Attach(memory);
        EXPECT_TRUE(into.ReadRecords(in, load));
    }
};

TEST_F(ScheduleEnteringTest, EntersEachDueDateOnceAndMovesTheScheduleOn) {
    const uint64_t id = AddRent();
    const uint64_t stampBefore = Schedule(id).header.stamp;

    db.RefreshSchedules();
    const std::vector<TTransaction> entered = Transactions();
    ASSERT_EQ(DatesOf(entered), (std::vector<ADate>{Ymd(2024, 3, 5), Ymd(2024, 4, 5), Ymd(2024, 5, 5)}));
    for (const TTransaction& t : entered) {
        SCOPED_TRACE(t.date.count);
        EXPECT_EQ(t.header.id, OccurrenceEntryId(t.date, id, TRecurrence::kMonthly));
        EXPECT_EQ(t.header.stamp, t.header.id);
        EXPECT_EQ(t.sourceAccount, cash);
        EXPECT_EQ(t.amountOut, 700);
        EXPECT_EQ(t.category, rent);
        EXPECT_EQ(t.description, u"Rent");
        EXPECT_EQ(t.tags, std::vector<uint64_t>{holiday});
        EXPECT_EQ(t.isOccurrence, 0);
        EXPECT_EQ(t.scheduleId, 0u);
    }
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 5, 6));
    EXPECT_EQ(Schedule(id).header.stamp, stampBefore + 3);

    // A second run on the same day finds nothing due.
    db.RefreshSchedules();
    EXPECT_EQ(Transactions().size(), 3u);
    EXPECT_EQ(Schedule(id).header.stamp, stampBefore + 3);
}

TEST_F(ScheduleEnteringTest, LaterOccurrencesComeBackAsMarkedPreviewsAndAreNotStored) {
    const uint64_t id = AddRent();
    const std::vector<TTransaction> previews = Previews(Ymd(2024, 7, 31));
    ASSERT_EQ(DatesOf(previews), (std::vector<ADate>{Ymd(2024, 6, 5), Ymd(2024, 7, 5)}));
    EXPECT_NE(previews[0].header.id, previews[1].header.id);
    for (const TTransaction& preview : previews) {
        EXPECT_EQ(preview.isOccurrence, 1);
        EXPECT_EQ(preview.scheduleId, id);
        EXPECT_EQ(preview.description, u"Rent");
        EXPECT_EQ(preview.tags, std::vector<uint64_t>{holiday});
        EXPECT_FALSE(db.HasEntry(preview.header.id, kTableTransactions));
    }
    EXPECT_EQ(Transactions().size(), 3u);

    // The register's query takes them among the stored ones.
    std::vector<TTransaction> listed;
    db.QueryTransactions(listed, eur, {.firstDay = Ymd(2024, 1, 1), .lastDay = Ymd(2024, 6, 30)});
    ASSERT_EQ(DatesOf(listed),
              (std::vector<ADate>{Ymd(2024, 3, 5), Ymd(2024, 4, 5), Ymd(2024, 5, 5), Ymd(2024, 6, 5)}));
    EXPECT_EQ(listed.back().isOccurrence, 1);
    EXPECT_EQ(listed.back().scheduleId, id);
}

// A list refilled by the next query finds its rows by id: a preview keeps its id from one query to
// the next (the one its date will be entered under), and no two rows ever share one, not even
// when a stored entry holds that id or two schedules' ids agree modulo a day.
TEST_F(ScheduleEnteringTest, APreviewKeepsItsIdFromOneQueryToTheNext) {
    const uint64_t rentSchedule = AddRent(86400ull * 5000 + 77);
    const uint64_t twin = AddRent(86400ull * 6000 + 77); // the same residue modulo a day
    const uint64_t taken = OccurrenceEntryId(Ymd(2024, 7, 5), rentSchedule, TRecurrence::kMonthly);
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 2, 1), bank, 0, 45); }, taken);
    TEvent task;
    task.title = u"Water the plants";
    const uint64_t plants = AddEventSchedule(Weekly({2}, 0, Ymd(2024, 5, 6)), task);

    const auto ids = [&](ADate limit) {
        std::vector<std::pair<ADate, uint64_t>> found;
        for (const TTransaction& preview : Previews(limit))
            found.emplace_back(preview.date, preview.header.id);
        std::vector<TEvent> events;
        db.ProcessScheduledEvents(limit, events);
        for (const TEvent& preview : events)
            found.emplace_back(preview.date, preview.header.id);
        return found;
    };
    const auto first = ids(Ymd(2024, 7, 31));
    ASSERT_EQ(first.size(), 2u * 2u + 11u); // two rents in June and July, eleven Wednesdays
    EXPECT_EQ(ids(Ymd(2024, 7, 31)), first);
    std::set<uint64_t> distinct;
    for (const auto& [date, id] : first) {
        SCOPED_TRACE(date.count);
        EXPECT_TRUE(distinct.insert(id).second) << "two rows of one id";
        EXPECT_FALSE(db.HasEntry(id, kTableTransactions));
    }
    EXPECT_TRUE(distinct.contains(OccurrenceEntryId(Ymd(2024, 6, 5), rentSchedule, TRecurrence::kMonthly)));
    EXPECT_FALSE(distinct.contains(taken));
    EXPECT_TRUE(distinct.contains(OccurrenceEntryId(Ymd(2024, 5, 22), plants, TRecurrence::kWeekly)));
    EXPECT_NE(twin, rentSchedule);

    // The register's query hands out the stored entry and the previews together, their ids still
    // distinct: the register builds its rows from them without a check of its own.
    TTransactionRefs refs;
    db.QueryTransactionRefs(refs, eur, {.firstDay = Ymd(2024, 1, 1), .lastDay = Ymd(2024, 7, 31)});
    std::set<uint64_t> listed;
    for (const TTransactionRef& row : refs.rows)
        EXPECT_TRUE(listed.insert(row.entry->header.id).second) << "two rows of one id";
    EXPECT_TRUE(listed.contains(taken));
    for (const TTransaction& preview : Previews(Ymd(2024, 7, 31)))
        EXPECT_TRUE(listed.contains(preview.header.id)) << preview.date.count;
}

TEST_F(ScheduleEnteringTest, TodayIsEnteredAndTomorrowOnlyPreviewed) {
    AddSchedule(EveryNDays(1, Ymd(2024, 5, 20)), Movement(Ymd(2024, 1, 1), 0, bank, 5));
    const std::vector<TTransaction> previews = Previews(Ymd(2024, 5, 21));
    EXPECT_EQ(DatesOf(Transactions()), std::vector<ADate>{Ymd(2024, 5, 20)});
    EXPECT_EQ(DatesOf(previews), std::vector<ADate>{Ymd(2024, 5, 21)});
}

TEST_F(ScheduleEnteringTest, AnIntervalOfZeroDaysEntersEveryDayOnce) {
    const uint64_t id = AddSchedule(EveryNDays(0, Ymd(2024, 5, 18)), Movement(Ymd(2024, 1, 1), cash, 0, 1));
    db.RefreshSchedules();
    db.RefreshSchedules();
    EXPECT_EQ(DatesOf(Transactions()),
              (std::vector<ADate>{Ymd(2024, 5, 18), Ymd(2024, 5, 19), Ymd(2024, 5, 20)}));
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 5, 21));
}

TEST_F(ScheduleEnteringTest, EnteredEntriesKeepTextsOfTheirOwn) {
    const uint64_t id = AddRent();
    db.RefreshSchedules();
    TTransaction first = Transactions().front();
    EXPECT_NE(first.descriptionId, Schedule(id).descriptionId);

    auto changed = std::make_unique<TTransaction>(first);
    changed->description = u"Rent, paid late";
    ASSERT_TRUE(db.StoreEntry(changed));
    ASSERT_TRUE(db.DeleteEntry(kTableTransactions, Transactions().back().header.id, true));
    TScheduledTransaction schedule = Schedule(id);
    schedule.GetStrings(db);
    EXPECT_EQ(schedule.description, u"Rent");
    EXPECT_EQ(schedule.tags, std::vector<uint64_t>{holiday});
}

// Entering is not the user's to undo: his undo and redo steps stay exactly as they were.
TEST_F(ScheduleEnteringTest, LeavesTheUndoAndRedoHistoryAsItWas) {
    const uint64_t id = AddRent();
    db.BeginUndoStep(kUndoAdd);
    const uint64_t lunch =
        AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 19), cash, 0, 9); });
    db.BeginUndoStep(kUndoAdd);
    const uint64_t coffee =
        AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 19), cash, 0, 3); });
    db.Undo(); // coffee can be redone
    const uint32_t step = db.CurrentUndoStep();
    const size_t steps = db.UndoStepCount();

    db.RefreshSchedules();
    EXPECT_EQ(Transactions().size(), 4u);
    EXPECT_EQ(db.CurrentUndoStep(), step);
    EXPECT_EQ(db.UndoStepCount(), steps);
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 5, 6));

    db.Redo();
    EXPECT_TRUE(db.HasEntry(coffee, kTableTransactions));
    db.Undo();
    db.Undo(); // the user's own lunch goes; the entered rent stays
    EXPECT_FALSE(db.HasEntry(lunch, kTableTransactions));
    EXPECT_EQ(Transactions().size(), 3u);
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 5, 6));
}

// A schedule the user adds, or sets back, with dates already past enters them at the next
// refresh or query; they belong to the step that added or changed it, and its undo takes them away.
TEST_F(ScheduleEnteringTest, OccurrencesAnAddOrAnEditBroughtAboutGoWithItsUndo) {
    struct Case {
        const char* name;
        int32_t kind;
        std::function<uint64_t()> change; // returns the schedule's id
    };
    TTransaction loan = Movement(Ymd(2024, 1, 1), bank, 0, 300);
    loan.description = u"Car loan";
    const Case cases[] = {
        {"a new schedule starting in July of last year", kUndoAdd,
         [&] {
             TScheduledTransaction schedule;
             TTransaction::CopyDataTo(loan, schedule, false);
             schedule.recurrence = Monthly(10, Ymd(2023, 7, 1));
             return db.AddScheduledTransaction(schedule);
         }},
        {"a schedule set back to July of last year", kUndoEdit,
         [&] {
             const uint64_t id = AddSchedule(Monthly(10, Ymd(2024, 6, 1)), loan);
             db.BeginUndoStep(kUndoEdit);
             auto changed = std::make_unique<TScheduledTransaction>(Schedule(id));
             changed->GetStrings(db);
             changed->recurrence.startDate = Ymd(2023, 7, 1);
             EXPECT_TRUE(db.StoreEntry(changed));
             return id;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.BeginUndoStep(c.kind);
        const uint64_t id = c.change();
        std::vector<TTransaction> listed;
        db.QueryTransactions(listed, eur, {.firstDay = Ymd(2023, 1, 1), .lastDay = Ymd(2024, 5, 31)});
        ASSERT_EQ(Transactions().size(), 11u) << "July to May";
        ASSERT_EQ(db.GetUndoKind(), c.kind);

        db.Undo();
        EXPECT_TRUE(Transactions().empty()) << "the eleven payments go with the step";
        const TBaseEntry* left = db.FindEntry(id, kTableGeneral);
        if (c.kind == kUndoAdd) {
            EXPECT_EQ(left, nullptr);
        } else {
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 6, 1));
        }
        db.Redo();
        EXPECT_EQ(Transactions().size(), 11u);
        EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 5, 11));
        ASSERT_TRUE(db.DeleteEntry(kTableGeneral, id, true));
        for (const TTransaction& t : Transactions())
            ASSERT_TRUE(db.DeleteEntry(kTableTransactions, t.header.id, true));
    }
}

TEST_F(ScheduleEnteringTest, AFullHistoryKeepsItsOldestStep) {
    AddRent();
    for (int i = 0; i < TCoreDB::kUndoHistoryDepth + 5; ++i) {
        db.BeginUndoStep(kUndoAdd);
        AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 1), cash, 0, i); });
    }
    const uint32_t oldest = db.CurrentUndoStep() - TCoreDB::kUndoHistoryDepth + 1;
    ASSERT_NE(db.FindUndoStep(oldest), nullptr);
    db.RefreshSchedules();
    EXPECT_NE(db.FindUndoStep(oldest), nullptr);
}

TEST_F(ScheduleEnteringTest, ADeletedOccurrenceReturnsOnlyWhenTheScheduleIsSetBack) {
    const uint64_t id = AddRent();
    db.RefreshSchedules();
    const uint64_t april = OccurrenceEntryId(Ymd(2024, 4, 5), id, TRecurrence::kMonthly);
    ASSERT_TRUE(db.DeleteEntry(kTableTransactions, april, true));
    db.RefreshSchedules();
    EXPECT_FALSE(db.HasEntry(april, kTableTransactions));

    // The user sets the start back; the March and May entries were changed by him meanwhile.
    for (ADate day : {Ymd(2024, 3, 5), Ymd(2024, 5, 5)}) {
        auto changed = std::make_unique<TTransaction>(static_cast<const TTransaction&>(
            *db.FindEntry(OccurrenceEntryId(day, id, 4), kTableTransactions)));
        changed->GetStrings(db);
        changed->amountOut = 710;
        changed->status = kTransactionReconciled;
        ASSERT_TRUE(db.StoreEntry(changed));
    }
    auto setBack = std::make_unique<TScheduledTransaction>(Schedule(id));
    setBack->GetStrings(db);
    setBack->recurrence.startDate = Ymd(2024, 3, 1);
    ASSERT_TRUE(db.StoreEntry(setBack));

    db.RefreshSchedules();
    EXPECT_EQ(DatesOf(Transactions()),
              (std::vector<ADate>{Ymd(2024, 3, 5), Ymd(2024, 4, 5), Ymd(2024, 5, 5)}));
    EXPECT_TRUE(db.HasEntry(april, kTableTransactions));
}

// An entry under an occurrence's id is that occurrence, entered before and perhaps changed since:
// nothing stored tells it from another entry, so it is left alone and nothing is entered twice.
TEST_F(ScheduleEnteringTest, AnOccurrenceWhoseIdIsTakenIsSkipped) {
    const uint64_t id = AddRent();
    const uint64_t taken = OccurrenceEntryId(Ymd(2024, 4, 5), id, TRecurrence::kMonthly);
    TTransaction holder = Movement(Ymd(2024, 4, 5), bank, 0, 45);
    holder.description = u"Insurance";
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = holder; }, taken);

    db.RefreshSchedules();
    const std::vector<TTransaction> entered = Transactions();
    ASSERT_EQ(DatesOf(entered), (std::vector<ADate>{Ymd(2024, 3, 5), Ymd(2024, 4, 5), Ymd(2024, 5, 5)}));
    EXPECT_EQ(entered[1].header.id, taken);
    EXPECT_EQ(entered[1].description, u"Insurance");
    EXPECT_EQ(entered[1].sourceAccount, bank);
}

// The user re-files and renames entered occurrences, then sets the schedule's start back: only the
// occurrence he deleted comes again, the changed ones are not entered a second time.
TEST_F(ScheduleEnteringTest, ChangedOccurrencesAreNotEnteredAgainWhenTheStartIsSetBack) {
    const uint64_t id = AddRent();
    db.RefreshSchedules();
    ASSERT_EQ(Transactions().size(), 3u);
    const uint64_t march = OccurrenceEntryId(Ymd(2024, 3, 5), id, TRecurrence::kMonthly);
    const uint64_t april = OccurrenceEntryId(Ymd(2024, 4, 5), id, TRecurrence::kMonthly);
    const uint64_t may = OccurrenceEntryId(Ymd(2024, 5, 5), id, TRecurrence::kMonthly);
    ASSERT_TRUE(StoreChanged<TTransaction>(db, march, kTableTransactions,
                                           [&](TTransaction& refiled) { refiled.sourceAccount = bank; }));
    ASSERT_TRUE(StoreChanged<TTransaction>(db, may, kTableTransactions, [&](TTransaction& renamed) {
        renamed.description = u"Rent, May (paid late)";
        renamed.category = food;
    }));
    ASSERT_TRUE(db.DeleteEntry(kTableTransactions, april, true));

    auto setBack = std::make_unique<TScheduledTransaction>(Schedule(id));
    setBack->GetStrings(db);
    setBack->recurrence.startDate = Ymd(2024, 1, 1);
    ASSERT_TRUE(db.StoreEntry(setBack));
    db.RefreshSchedules();

    const std::vector<TTransaction> after = Transactions();
    ASSERT_EQ(DatesOf(after), (std::vector<ADate>{Ymd(2024, 1, 5), Ymd(2024, 2, 5), Ymd(2024, 3, 5),
                                                  Ymd(2024, 4, 5), Ymd(2024, 5, 5)}));
    EXPECT_EQ(after[2].sourceAccount, bank);
    EXPECT_EQ(after[4].description, u"Rent, May (paid late)");
    EXPECT_TRUE(db.HasEntry(april, kTableTransactions));
}

// Two schedules whose clock-made ids agree modulo a day would enter their payments of one day
// under one id; the second one added gets another id, so both payments are entered.
TEST_F(ScheduleEnteringTest, SchedulesAddedOneAfterTheOtherNeverShareOccurrenceIds) {
    // Time moves only when the test says so; the run's part of every id is 0.
    class TestClock final : public IEngineClock {
    public:
        int64_t MillisecondsSince1970() override { return milliseconds; }
        uint32_t NextRandom() override { return 0; }
        uint64_t IdRunPart() override { return 0; }
        int64_t milliseconds = 1'700'000'000'000;
    } clock;
    IEngineClock* previous = SetEngineClock(&clock);
    const uint64_t lastId = LastEntryId();
    SetLastEntryId(0);
    TScheduledTransaction schedule;
    TTransaction::CopyDataTo(Movement(Ymd(2024, 1, 1), cash, 0, 700), schedule, false);
    schedule.recurrence = Monthly(5, Ymd(2024, 3, 1));
    schedule.description = u"Rent";
    const uint64_t first = db.AddScheduledTransaction(schedule);
    // 86,400 times the span of the run's part, in id units: the next id the clock alone would
    // give has the first one's residue modulo a day.
    const int64_t aDayOfRunSpans = static_cast<int64_t>(8640 * kIdRunSpan);
    clock.milliseconds += aDayOfRunSpans;
    const auto stamp = static_cast<uint64_t>(clock.milliseconds) * 10;
    const uint64_t clockAlone = (stamp + kIdRunSpan - 1) / kIdRunSpan * kIdRunSpan;
    ASSERT_EQ(clockAlone % 86400, first % 86400) << "the clock alone would give the same residue";
    schedule.description = u"Garage";
    const uint64_t second = db.AddScheduledTransaction(schedule);
    TScheduledEvent reminder;
    reminder.recurrence = Monthly(5, Ymd(2024, 3, 1));
    clock.milliseconds += aDayOfRunSpans;
    const uint64_t event = db.AddScheduledEvent(reminder);
    SetEngineClock(previous);
    SetLastEntryId(std::max(lastId, LastEntryId()));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first % 86400, second % 86400);
    EXPECT_EQ(event % 86400, first % 86400) << "events are entered into a table of their own";

    db.RefreshSchedules();
    const std::vector<TTransaction> entered = Transactions();
    ASSERT_EQ(entered.size(), 6u);
    for (int month : {3, 4, 5}) {
        SCOPED_TRACE(month);
        int rent = 0, garage = 0;
        for (const TTransaction& t : entered) {
            if (t.date != Ymd(2024, month, 5)) continue;
            rent += t.description == u"Rent";
            garage += t.description == u"Garage";
        }
        EXPECT_EQ(rent, 1);
        EXPECT_EQ(garage, 1);
    }
}

TEST_F(ScheduleEnteringTest, MissingAccountsAreDroppedAndASchedulesWithoutAnyYieldsNothing) {
    const uint64_t card = AddAccount(u"Card");
    const uint64_t savings = AddAccount(u"Savings");
    const uint64_t onlyCard =
        AddSchedule(Monthly(1, Ymd(2024, 5, 1)), Movement(Ymd(2024, 1, 1), card, 0, 20));
    AddSchedule(Monthly(2, Ymd(2024, 5, 1)), Movement(Ymd(2024, 1, 1), bank, savings, 100));
    ASSERT_TRUE(db.DeleteEntry(kTableGeneral, card, true));
    ASSERT_TRUE(db.DeleteEntry(kTableGeneral, savings, true));

    const std::vector<TTransaction> previews = Previews(Ymd(2024, 6, 30));
    const std::vector<TTransaction> entered = Transactions();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].date, Ymd(2024, 5, 2));
    EXPECT_EQ(entered[0].sourceAccount, bank);
    EXPECT_EQ(entered[0].targetAccount, 0u);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].targetAccount, 0u);
    // The dead schedule still moves past its due date.
    EXPECT_EQ(Schedule(onlyCard).recurrence.startDate, Ymd(2024, 5, 2));
}

TEST_F(ScheduleEnteringTest, AVirtualScheduleEntersNothingAndKeepsItsStartButPreviews) {
    TRecurrence rule = Monthly(5, Ymd(2024, 3, 1));
    rule.isVirtual = 1;
    const uint64_t id = AddSchedule(rule, Movement(Ymd(2024, 1, 1), cash, 0, 10));
    const uint64_t stamp = Schedule(id).header.stamp;
    const std::vector<TTransaction> previews = Previews(Ymd(2024, 6, 30));
    EXPECT_TRUE(Transactions().empty());
    EXPECT_EQ(Schedule(id).recurrence.startDate, Ymd(2024, 3, 1));
    EXPECT_EQ(Schedule(id).header.stamp, stamp);
    ASSERT_EQ(DatesOf(previews), std::vector<ADate>{Ymd(2024, 6, 5)});
    EXPECT_EQ(previews[0].isVirtual, 1);
}

TEST_F(ScheduleEnteringTest, OtherUsersHiddenSchedulesStayOutAndEntriesKeepTheScheduleOwner) {
    TTransaction data = Movement(Ymd(2024, 1, 1), cash, 0, 10);
    data.SetAccess(0, 1, bob);
    const uint64_t hidden = AddSchedule(Monthly(5, Ymd(2024, 5, 1)), data);
    data.SetAccess(1, 0, bob);
    const uint64_t readOnly = AddSchedule(Monthly(6, Ymd(2024, 5, 1)), data);

    db.currentUser = ann;
    EXPECT_TRUE(Previews(Ymd(2024, 6, 30)).size() == 1);
    EXPECT_EQ(Schedule(hidden).recurrence.startDate, Ymd(2024, 5, 1));
    // Bob's read-only schedule is entered all the same: the entries are his and read-only, and
    // the schedule moves on although Ann could not store it.
    EXPECT_EQ(Schedule(readOnly).recurrence.startDate, Ymd(2024, 5, 7));
    const TBaseEntry* entered =
        db.FindEntry(OccurrenceEntryId(Ymd(2024, 5, 6), readOnly, 4), kTableTransactions);
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(entered->header.owner, bob);
    EXPECT_EQ(entered->header.readOnly, 1);

    db.currentUser = bob;
    db.RefreshSchedules();
    const TBaseEntry* his = db.FindEntry(OccurrenceEntryId(Ymd(2024, 5, 5), hidden, 4), kTableTransactions);
    ASSERT_NE(his, nullptr);
    EXPECT_EQ(his->header.owner, bob);
    EXPECT_EQ(his->header.hidden, 1);
}

// Entering is the bookkeeping of the schedule's owner: an account closed to the user who happens
// to look, by its own marks or its group's, holds back no due date of a schedule he may list, so a
// payment out of his account into one closed to him leaves his balance on its day. The entries keep
// the schedule's owner and marks, and the schedule moves on past them.
TEST_F(ScheduleEnteringTest, AnAccountClosedToTheUserHoldsBackNoDueDate) {
    const uint64_t group = AddEntryOf<TAccGroup>([](TAccGroup& g) { g.name = u"Theirs"; });
    const uint64_t closed = AddAccount(u"Closed");
    struct Case {
        const char* name;
        bool byGroup;
        uint8_t readOnly, hidden;
    };
    const Case cases[] = {
        {"hidden account", false, 0, 1},
        {"read-only account", false, 1, 0},
        {"account in a hidden group", true, 0, 1},
        {"account in a read-only group", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.currentUser = 0;
        const auto mark = [&](uint64_t id, uint8_t readOnly, uint8_t hidden) {
            std::unique_ptr<TBaseEntry> copy = db.FindEntry(id, kTableGeneral)->Clone();
            copy->GetStrings(db);
            if (copy->header.typeCode == kTypeAccount)
                static_cast<TAccount&>(*copy).groupId = c.byGroup ? group : 0;
            copy->SetAccess(readOnly, hidden, 0);
            ASSERT_TRUE(db.StoreEntry(copy));
        };
        mark(group, c.byGroup ? c.readOnly : 0, c.byGroup ? c.hidden : 0);
        mark(closed, c.byGroup ? 0 : c.readOnly, c.byGroup ? 0 : c.hidden);
        TTransaction data = Movement(Ymd(2024, 1, 1), cash, closed, 10);
        data.SetAccess(1, 0, 0);
        const uint64_t intoClosed = AddSchedule(Monthly(5, Ymd(2024, 5, 1)), data);
        const uint64_t outOfClosed = AddSchedule(Monthly(6, Ymd(2024, 5, 1)), Movement({}, closed, 0, 20));

        db.currentUser = ann;
        ASSERT_EQ(c.readOnly != 0, db.IsAccountReadOnly(closed));
        ASSERT_EQ(c.hidden != 0, db.IsAccountHidden(closed));
        const std::vector<TTransaction> previews = Previews(Ymd(2024, 6, 30));
        EXPECT_EQ(previews.size(), 2u);
        for (const auto& [schedule, day] : {std::pair{intoClosed, 5}, std::pair{outOfClosed, 6}}) {
            EXPECT_EQ(Schedule(schedule).recurrence.startDate, Ymd(2024, 5, day + 1));
            const TBaseEntry* entered =
                db.FindEntry(OccurrenceEntryId(Ymd(2024, 5, day), schedule, 4), kTableTransactions);
            ASSERT_NE(entered, nullptr);
            EXPECT_EQ(entered->header.owner, 0u);
            EXPECT_EQ(entered->header.readOnly, schedule == intoClosed ? 1 : 0);
        }
        // His balance of the open account counts what left it for the closed one.
        std::vector<TAccount> accounts;
        ASSERT_TRUE(db.QueryAccounts(accounts, 0, true, Ymd(2024, 5, 20)));
        double cashBalance = 1;
        for (const TAccount& account : accounts)
            if (account.header.id == cash) cashBalance = account.balance;
        EXPECT_DOUBLE_EQ(cashBalance, -10);

        db.currentUser = 0;
        for (const TTransaction& t : Transactions())
            ASSERT_TRUE(db.DeleteEntry(kTableTransactions, t.header.id, false));
        for (const uint64_t schedule : {intoClosed, outOfClosed})
            ASSERT_TRUE(db.DeleteEntry(kTableGeneral, schedule, false));
    }
}

TEST_F(ScheduleEnteringTest, TwoCopiesThatEnteredTheSameDateMergeIntoOneEntry) {
    AddRent();
    TTavixDB copy;
    ReadInto(copy, Records(db), true);

    db.RefreshSchedules();
    copy.RefreshSchedules();
    ReadInto(copy, Records(db), false);
    std::vector<TTransaction> merged;
    copy.GetTransactions(merged, false);
    EXPECT_EQ(merged.size(), 3u);
}

TEST_F(ScheduleEnteringTest, EventsAreEnteredAndPreviewedTheSameWay) {
    TEvent task;
    task.title = u"Water the plants";
    task.status = kTaskInProgress;
    task.priority = 3;
    task.tags = {holiday};
    const uint64_t id = AddEventSchedule(Weekly({2}, 0, Ymd(2024, 5, 6)), task); // Wednesdays

    std::vector<TEvent> previews;
    db.ProcessScheduledEvents(Ymd(2024, 5, 31), previews);
    std::vector<TEvent> entered = Events();
    ASSERT_EQ(DatesOf(entered), (std::vector<ADate>{Ymd(2024, 5, 8), Ymd(2024, 5, 15)}));
    for (const TEvent& event : entered) {
        EXPECT_EQ(event.header.id, OccurrenceEntryId(event.date, id, TRecurrence::kWeekly));
        EXPECT_EQ(event.title, u"Water the plants");
        EXPECT_NE(event.titleTextId, EventSchedule(id).titleTextId);
        EXPECT_EQ(event.priority, 3);
        EXPECT_EQ(event.tags, std::vector<uint64_t>{holiday});
        EXPECT_EQ(event.occurrence, 0);
    }
    EXPECT_EQ(EventSchedule(id).recurrence.startDate, Ymd(2024, 5, 16));
    ASSERT_EQ(DatesOf(previews), (std::vector<ADate>{Ymd(2024, 5, 22), Ymd(2024, 5, 29)}));
    EXPECT_EQ(previews[0].occurrence, 1);
    EXPECT_EQ(previews[0].scheduleId, id);

    db.RefreshSchedules();
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(ScheduleEnteringTest, EachEventsQueryGetsTheOccurrencesOfItsOwnRange) {
    TEvent task;
    task.title = u"Water the plants";
    const uint64_t weekly = AddEventSchedule(Weekly({2}, 0, Ymd(2024, 5, 21)), task); // Wednesdays
    TEvent later;
    later.title = u"Renew the passport";
    const uint64_t distant = AddEventSchedule(Monthly(1, Ymd(2025, 1, 1)), later);
    const uint64_t distantStamp = EventSchedule(distant).header.stamp;
    TEvent dentist;
    dentist.title = u"Dentist";
    dentist.date = Ymd(2024, 6, 3);
    ASSERT_NE(db.AddEvent(dentist), 0u);

    // One after another, so that what one query leaves behind would show in the next.
    const struct {
        ADate first, last;
        std::vector<ADate> occurrences;
        size_t stored;
    } cases[] = {
        {Ymd(2024, 5, 21), Ymd(2024, 5, 31), {Ymd(2024, 5, 22), Ymd(2024, 5, 29)}, 0},
        {Ymd(2024, 6, 1), Ymd(2024, 6, 10), {Ymd(2024, 6, 5)}, 1},
        {Ymd(2024, 5, 21), Ymd(2024, 5, 21), {}, 0},
        {Ymd(2024, 6, 10), Ymd(2024, 5, 28), {Ymd(2024, 5, 29), Ymd(2024, 6, 5)}, 1},
    };
    std::vector<TEvent> result; // kept, as a list keeps it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.count);
        TEventQuery query;
        query.firstDay = c.first;
        query.lastDay = c.last;
        ASSERT_TRUE(db.QueryEvents(result, query));
        std::vector<ADate> occurrences;
        size_t stored = 0;
        for (const TEvent& event : result) {
            if (event.occurrence) {
                occurrences.push_back(event.date);
                EXPECT_EQ(event.scheduleId, weekly);
                EXPECT_EQ(event.title, u"Water the plants");
            } else {
                ++stored;
                EXPECT_EQ(event.title, u"Dentist");
            }
        }
        EXPECT_EQ(occurrences, c.occurrences);
        EXPECT_EQ(stored, c.stored);
    }
    // A schedule with no day up to the limit is left as it was.
    EXPECT_EQ(EventSchedule(distant).header.stamp, distantStamp);
    EXPECT_EQ(EventSchedule(distant).recurrence.startDate, Ymd(2025, 1, 1));
}

} // namespace
} // namespace tavix::testing
