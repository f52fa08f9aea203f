// A day of a household with two computers: the administrator works on one, the plain user on the
// other, both change one transaction, one deletes what the other changes later, the administrator
// changes entries hidden from the user, and they meet in every way the household keeps its copies
// in step, the user's merges twice in a row. Whatever way they meet, each keeps his work, the user's
// merge reveals and loses nothing hidden from him, and a second merge changes nothing.
#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "DataBaseTestKit.h"
#include "Event.h"
#include "PlainUserBase.h"
#include "ScheduledTransaction.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersDayTest : public TwoComputersFromANewFileTest {
protected:
    static void Change(TDataBase& db, uint64_t id, const std::function<void(TTransaction&)>& change) {
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        ASSERT_NE(stored, nullptr);
        auto copy = std::make_unique<TTransaction>(*stored);
        copy->GetStrings(db);
        change(*copy);
        ASSERT_TRUE(db.StoreEntry(copy));
    }

    // Every transaction's amount, category and access marks, as the administrator sees them.
    static std::map<uint64_t, std::string> Seen(TDataBase& db) {
        std::vector<TBaseEntry*> all;
        db.ListEntries(kTypeTransaction, kTableTransactions, all);
        std::map<uint64_t, std::string> seen;
        for (const TBaseEntry* entry : all) {
            const auto& t = static_cast<const TTransaction&>(*entry);
            seen[t.header.id] = std::to_string(t.amountIn) + " in " + std::to_string(t.category) +
                                (t.header.hidden != 0 ? " hidden" : "") +
                                (t.header.readOnly != 0 ? " read-only" : "");
        }
        return seen;
    }

    // Runs `day` once for each way the copies meet, each in a folder of its own; a fatal failure
    // ends the test as it would in a loop.
    void ForEachWay(std::span<const Way> ways, const std::function<void(Way, const fs::path&)>& day) {
        int round = 0;
        for (const Way way : ways) {
            SCOPED_TRACE(WayName(way));
            day(way, folder / std::to_string(round++));
            if (HasFatalFailure()) return;
        }
    }

    // A monthly rent into the plain user's open account, due on the 15th from January 2024.
    static TScheduledTransaction MonthlyRent(const TPlainUserBase& base) {
        TScheduledTransaction rent;
        rent.targetAccount = base.openAccount;
        rent.amountIn = 4096 * 1024;
        rent.recurrence.kind = TRecurrence::kMonthly;
        rent.recurrence.number = 15;
        rent.recurrence.startDate = ADate::FromYmd(2024, 1, 15);
        return rent;
    }

    // The days of the transactions of the rent's amount, in order; `each` looks at every one.
    static std::vector<int32_t> RentDays(TDataBase& copy, const TScheduledTransaction& rent,
                                         const std::function<void(const TBaseEntry&)>& each = {}) {
        std::vector<TBaseEntry*> all;
        EXPECT_TRUE(copy.ListEntries(kTypeTransaction, kTableTransactions, all));
        std::vector<int32_t> entered;
        for (const TBaseEntry* t : all)
            if (static_cast<const TTransaction*>(t)->amountIn == rent.amountIn) {
                entered.push_back(static_cast<const TTransaction*>(t)->date.count);
                if (each) each(*t);
            }
        std::sort(entered.begin(), entered.end());
        return entered;
    }

    static bool HiddenFrom(TDataBase& db, uint64_t id) {
        const auto* t = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        return t != nullptr && (db.IsHiddenForCurrentUser(t->header) || db.IsEntryHidden(*t) ||
                                db.IsAccountHidden(t->sourceAccount) || db.IsAccountHidden(t->targetAccount));
    }
};

TEST_F(DataBaseTwoComputersDayTest, EachKeepsHisWorkAndTheUsersMergeKeepsWhatIsHiddenFromHim) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile, Way::ConflictCopy};
    ForEachWay(ways, [&](Way way, const fs::path& place) {
        const fs::path stick = place / "Stick.lgd";
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, administrator, bob, &base));

        // The administrator first: an amount, the hidden entries, and a deletion of the user's
        // own.
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        ASSERT_NO_FATAL_FAILURE(
            Change(administrator, base.openTransaction, [](TTransaction& t) { t.amountIn += 100; }));
        for (uint64_t hidden : base.HiddenTransactions())
            ASSERT_NO_FATAL_FAILURE(
                Change(administrator, hidden, [](TTransaction& t) { t.amountIn += 1000; }));
        ASSERT_TRUE(administrator.DeleteEntry(kTableTransactions, base.hisTransaction, true));
        // The user later: the category of the same transaction, and the one deleted meanwhile.
        Later();
        bob.BeginUndoStep(kUndoEdit);
        ASSERT_NO_FATAL_FAILURE(
            Change(bob, base.openTransaction, [&](TTransaction& t) { t.category = base.hisCategory; }));
        ASSERT_NO_FATAL_FAILURE(Change(bob, base.hisTransaction, [](TTransaction& t) { t.amountIn += 7; }));

        std::vector<TDataBase*> copies{&administrator, &bob};
        fs::path written = stick;
        switch (way) {
        case Way::StickWithBase:
        case Way::StickWithoutBase: {
            ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
            ASSERT_TRUE(bob.SetCurrentUser(0));
            const auto beforeMerge = Seen(bob);
            ASSERT_TRUE(LogInPlainUser(bob, base));
            ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
            const uint32_t merged = bob.CurrentUndoStep();
            // Sync now again at once: nothing new on either side.
            ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
            EXPECT_EQ(bob.CurrentUndoStep(), merged) << "a merge that takes nothing leaves no step";
            EXPECT_TRUE(bob.TakeMergeNews().Empty());
            for (uint64_t hidden : base.HiddenTransactions()) {
                SCOPED_TRACE(hidden);
                EXPECT_TRUE(HiddenFrom(bob, hidden)) << "still hidden from him after his merge";
            }
            // His Undo takes the merge back where he may change it, and Redo brings it again;
            // the administrator's work in entries closed to him stays whatever he undoes.
            const auto open = [&](const std::map<uint64_t, std::string>& seen) {
                std::map<uint64_t, std::string> mine;
                for (uint64_t id : base.ChangeableTransactions())
                    mine[id] = seen.count(id) ? seen.at(id) : "gone";
                return mine;
            };
            ASSERT_TRUE(bob.SetCurrentUser(0));
            const auto afterMerge = Seen(bob);
            EXPECT_NE(open(afterMerge), open(beforeMerge));
            ASSERT_TRUE(LogInPlainUser(bob, base));
            bob.Undo();
            ASSERT_TRUE(bob.SetCurrentUser(0));
            EXPECT_EQ(open(Seen(bob)), open(beforeMerge));
            ASSERT_TRUE(LogInPlainUser(bob, base));
            bob.Redo();
            ASSERT_TRUE(bob.SetCurrentUser(0));
            EXPECT_EQ(Seen(bob), afterMerge);
            ASSERT_TRUE(LogInPlainUser(bob, base));
            ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
            break;
        }
        case Way::OneFile:
            // The administrator saves, the user saves over it twice, the administrator again.
            ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
            ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            for (uint64_t hidden : base.HiddenTransactions())
                EXPECT_TRUE(HiddenFrom(bob, hidden));
            ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
            written = place / "Here.lgd";
            break;
        case Way::ConflictCopy:
            // The service kept the user's save as a conflict copy beside the administrator's file.
            ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            fs::copy_file(place / "There.lgd", place / "Here (conflicted copy).lgd");
            ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
            EXPECT_EQ(administrator.TakeConflictNews().merged.size(), 1u);
            written = place / "Here.lgd";
            copies = {&administrator};
            break;
        }

        TDataBase reader;
        ASSERT_EQ(reader.Open(written), DataBaseResult::Done);
        copies.push_back(&reader);
        for (TDataBase* copy : copies) {
            ASSERT_TRUE(copy->SetCurrentUser(0));
            const auto* shared =
                dynamic_cast<const TTransaction*>(copy->FindEntry(base.openTransaction, kTableTransactions));
            ASSERT_NE(shared, nullptr);
            // The amount from one, the category from the other: each computer's change stands.
            EXPECT_EQ(shared->amountIn, base.openAmount + 100);
            EXPECT_EQ(shared->category, base.hisCategory);
            const auto* his =
                dynamic_cast<const TTransaction*>(copy->FindEntry(base.hisTransaction, kTableTransactions));
            ASSERT_NE(his, nullptr) << "changed after the deletion: the change stands";
            EXPECT_EQ(his->amountIn, base.hisAmount + 7);
            for (const TClosedCase& closed : base.closed) {
                SCOPED_TRACE(closed.name);
                const auto* t = dynamic_cast<const TTransaction*>(
                    copy->FindEntry(closed.transaction, kTableTransactions));
                ASSERT_NE(t, nullptr);
                EXPECT_EQ(t->amountIn, closed.amount + (closed.hidden ? 1000 : 0));
            }
        }
        if (copies.size() == 3) {
            EXPECT_EQ(Seen(administrator), Seen(bob));
        }
    });
}

// An edit that reached the other computer and was then undone stays undone after the next
// meeting, on both computers. The version Undo puts back is older than the one the other copy
// holds: merged by its old stamp, the edit would come back.
TEST_F(DataBaseTwoComputersDayTest, AnUndoneEditStaysUndoneOnBothComputers) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    ForEachWay(ways, [&](Way way, const fs::path& place) {
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
        const auto meet = [&] {
            // Each meets what the other did, then the first once more to take the second's news.
            ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
        };
        const auto expectOnBoth = [&](double amount, const std::u16string& description, const char* what) {
            SCOPED_TRACE(what);
            for (TDataBase* copy : {&here, &there}) {
                auto t = std::make_unique<TTransaction>(*dynamic_cast<const TTransaction*>(
                    copy->FindEntry(base.openTransaction, kTableTransactions)));
                t->GetStrings(*copy);
                EXPECT_EQ(t->amountIn, amount);
                EXPECT_EQ(t->description.Str(), description);
            }
        };

        Later();
        here.BeginUndoStep(kUndoEdit);
        ASSERT_NO_FATAL_FAILURE(Change(here, base.openTransaction, [](TTransaction& t) {
            t.amountIn += 100;
            t.description = std::u16string(u"Rent, raised");
        }));
        ASSERT_NO_FATAL_FAILURE(meet());
        expectOnBoth(base.openAmount + 100, u"Rent, raised", "the edit reached both");
        const std::u16string before = [&] {
            here.Undo();
            auto t = std::make_unique<TTransaction>(
                *dynamic_cast<const TTransaction*>(here.FindEntry(base.openTransaction, kTableTransactions)));
            t->GetStrings(here);
            return t->description.Str();
        }();
        Later();
        ASSERT_NO_FATAL_FAILURE(meet());
        expectOnBoth(base.openAmount, before, "undone on the first, met");
    });
}

// A schedule both computers hold passes its days on both before they meet again: each enters the
// due dates, the plain user's computer too. After meeting, each date stands once on both and the
// schedule goes on from the same day on both.
TEST_F(DataBaseTwoComputersDayTest, DatesAScheduleReachedOnBothComputersStandOnce) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    ForEachWay(ways, [&](Way way, const fs::path& place) {
        SetFixedToday(ADate::FromYmd(2024, 1, 10));
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there, &base));
        Later();
        here.BeginUndoStep(kUndoAdd);
        const TScheduledTransaction rent = MonthlyRent(base);
        auto entry = std::make_unique<TScheduledTransaction>(rent);
        const uint64_t schedule = here.AddEntry(entry, NewEntryId());
        ASSERT_NE(schedule, 0u);
        ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
        ASSERT_NE(there.FindEntry(schedule, kTableGeneral), nullptr);

        // Five weeks on, each computer enters what fell due on its own.
        SetFixedToday(ADate::FromYmd(2024, 2, 20));
        Later();
        here.RefreshSchedules();
        there.RefreshSchedules();
        for (int meeting = 0; meeting < 2; ++meeting) {
            ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
        }
        ASSERT_TRUE(there.SetCurrentUser(0));
        for (TDataBase* copy : {&here, &there}) {
            EXPECT_EQ(RentDays(*copy, rent), (std::vector<int32_t>{ADate::FromYmd(2024, 1, 15).count,
                                                                   ADate::FromYmd(2024, 2, 15).count}));
            const auto* moved =
                dynamic_cast<const TScheduledTransaction*>(copy->FindEntry(schedule, kTableGeneral));
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->recurrence.startDate, ADate::FromYmd(2024, 2, 16))
                << "the day after the last one entered";
        }
        SetFixedToday(ADate::FromYmd(2024, 1, 10));
    });
}

// The administrator's schedule closed to the plain user falls due while only the user's program
// looks: a hidden one is entered when his program opens the file, a read-only one at his own look.
// Once the two meet each day stands once on both, with the administrator as owner and the
// schedule's marks, and the schedule has moved past them.
TEST_F(DataBaseTwoComputersDayTest, DaysOfAScheduleClosedToTheUserEnteredOnHisComputerStandOnceWithItsMarks) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    struct Marks {
        const char* name;
        uint8_t readOnly, hidden;
    };
    for (const Marks marks : {Marks{"hidden", 0, 1}, Marks{"read-only", 1, 0}})
        ForEachWay(ways, [&](Way way, const fs::path& round) {
            SCOPED_TRACE(marks.name);
            const fs::path place = round / marks.name;
            SetFixedToday(ADate::FromYmd(2024, 1, 10));
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there, &base));
            Later();
            here.BeginUndoStep(kUndoAdd);
            TScheduledTransaction rent = MonthlyRent(base);
            rent.SetAccess(marks.readOnly, marks.hidden, 0);
            auto entry = std::make_unique<TScheduledTransaction>(rent);
            const uint64_t schedule = here.AddEntry(entry, NewEntryId());
            ASSERT_NE(schedule, 0u);
            ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);

            SetFixedToday(ADate::FromYmd(2024, 2, 20));
            Later();
            if (marks.hidden != 0) {
                const fs::path file = there.FileName();
                ASSERT_EQ(there.Close(true), DataBaseResult::Done);
                ASSERT_EQ(there.Open(file), DataBaseResult::Done);
                ASSERT_TRUE(LogInPlainUser(there, base));
            } else {
                // His program stayed open: his own look enters what he may read.
                there.RefreshSchedules();
            }
            for (int meeting = 0; meeting < 2; ++meeting) {
                ASSERT_NO_FATAL_FAILURE(MeetAndSaveBoth(way, place, here, there));
            }
            here.RefreshSchedules();
            ASSERT_TRUE(there.SetCurrentUser(0));
            for (TDataBase* copy : {&here, &there}) {
                const std::vector<int32_t> entered = RentDays(*copy, rent, [&](const TBaseEntry& t) {
                    EXPECT_EQ(t.header.hidden, marks.hidden);
                    EXPECT_EQ(t.header.readOnly, marks.readOnly);
                    EXPECT_EQ(t.header.owner, 0u);
                });
                EXPECT_EQ(entered, (std::vector<int32_t>{ADate::FromYmd(2024, 1, 15).count,
                                                         ADate::FromYmd(2024, 2, 15).count}));
                const auto* moved =
                    dynamic_cast<const TScheduledTransaction*>(copy->FindEntry(schedule, kTableGeneral));
                ASSERT_NE(moved, nullptr);
                EXPECT_EQ(moved->recurrence.startDate, ADate::FromYmd(2024, 2, 16));
                EXPECT_EQ(moved->header.hidden, marks.hidden);
            }
            SetFixedToday(ADate::FromYmd(2024, 1, 10));
        });
}

// A schedule's rule moves to the 20th and its amount or title changes on the user's computer,
// handed over through a stick before the days fall due there, while the administrator's computer
// enters its due days, before or after the change. The days entered stand once, nothing is entered
// again under the new rule, and the schedule keeps the change and goes on after the days entered.
TEST_F(DataBaseTwoComputersDayTest, AScheduleChangedOnOneWhileTheOtherEntersItsDaysKeepsBoth) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    struct TKindCase {
        const char* name;
        std::function<std::unique_ptr<TBaseEntry>(const TRecurrence&)> make;
        // Moves the rule to the 20th and changes the amount or title.
        std::function<bool(TDataBase&, uint64_t schedule)> change;
        std::function<const TRecurrence*(TDataBase&, uint64_t schedule)> rule;
        std::function<bool(TDataBase&, uint64_t schedule)> changeKept;
        // The days entered as the schedule's occurrences.
        std::function<std::vector<int32_t>(TDataBase&)> entered;
    };
    const TKindCase kinds[] = {
        {"the rent",
         [&](const TRecurrence& rule) {
             auto rent = std::make_unique<TScheduledTransaction>();
             rent->targetAccount = base.openAccount;
             rent->amountIn = 700;
             rent->recurrence = rule;
             return std::unique_ptr<TBaseEntry>(std::move(rent));
         },
         [](TDataBase& db, uint64_t schedule) {
             return StoreChanged<TScheduledTransaction>(db, schedule, kTableGeneral,
                                                        [](TScheduledTransaction& changed) {
                                                            changed.recurrence.number = 20;
                                                            changed.amountIn = 750;
                                                        });
         },
         [](TDataBase& db, uint64_t schedule) -> const TRecurrence* {
             const auto* stored =
                 dynamic_cast<const TScheduledTransaction*>(db.FindEntry(schedule, kTableGeneral));
             return stored != nullptr ? &stored->recurrence : nullptr;
         },
         [](TDataBase& db, uint64_t schedule) {
             return static_cast<const TScheduledTransaction*>(db.FindEntry(schedule, kTableGeneral))
                        ->amountIn == 750;
         },
         [&](TDataBase& db) {
             std::vector<TTransaction> transactions;
             db.GetTransactions(transactions, false);
             std::vector<int32_t> days;
             for (const TTransaction& t : transactions)
                 if (t.targetAccount == base.openAccount && (t.amountIn == 700 || t.amountIn == 750))
                     days.push_back(t.date.count);
             return days;
         }},
        {"the club evening",
         [](const TRecurrence& rule) {
             auto club = std::make_unique<TScheduledEvent>();
             club->title = u"Club";
             club->task = 0;
             club->recurrence = rule;
             return std::unique_ptr<TBaseEntry>(std::move(club));
         },
         [](TDataBase& db, uint64_t schedule) {
             return StoreChanged<TScheduledEvent>(db, schedule, kTableGeneral, [](TScheduledEvent& changed) {
                 changed.recurrence.number = 20;
                 changed.title = u"Club night";
             });
         },
         [](TDataBase& db, uint64_t schedule) -> const TRecurrence* {
             const auto* stored = dynamic_cast<const TScheduledEvent*>(db.FindEntry(schedule, kTableGeneral));
             return stored != nullptr ? &stored->recurrence : nullptr;
         },
         [](TDataBase& db, uint64_t schedule) {
             TScheduledEvent stored =
                 *static_cast<const TScheduledEvent*>(db.FindEntry(schedule, kTableGeneral));
             stored.GetStrings(db);
             return stored.title == u"Club night";
         },
         [](TDataBase& db) {
             std::vector<TEvent> events;
             db.GetEvents(events, false);
             std::vector<int32_t> days;
             for (const TEvent& event : events)
                 if (event.occurrence == 0 && event.date > ADate::FromYmd(2024, 1, 10))
                     days.push_back(event.date.count);
             return days;
         }},
    };
    TRecurrence monthly;
    monthly.kind = TRecurrence::kMonthly;
    monthly.number = 15;
    monthly.startDate = ADate::FromYmd(2024, 1, 15);
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase};
    for (const TKindCase& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ForEachWay(ways, [&](Way way, const fs::path& folderOfWay) {
            for (const bool changedFirst : {false, true}) {
                SCOPED_TRACE(changedFirst ? "the rule changed first" : "the days entered first");
                const fs::path place = folderOfWay / kind.name / (changedFirst ? "changed" : "entered");
                SetFixedToday(ADate::FromYmd(2024, 1, 10));
                TDataBase here, there;
                ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there, &base));
                here.BeginUndoStep(kUndoAdd);
                std::unique_ptr<TBaseEntry> made = kind.make(monthly);
                const uint64_t schedule = here.AddEntry(made, NewEntryId());
                ASSERT_NE(schedule, 0u);
                ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
                ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);

                const auto changeRule = [&] {
                    Later();
                    SetFixedToday(ADate::FromYmd(2024, 1, 10));
                    there.BeginUndoStep(kUndoEdit);
                    ASSERT_TRUE(kind.change(there, schedule));
                };
                // Five weeks on, the days in February and March are due.
                const auto enterDays = [&] {
                    Later();
                    SetFixedToday(ADate::FromYmd(2024, 2, 17));
                    here.RefreshSchedules();
                };
                ASSERT_NO_FATAL_FAILURE(InOrder(changedFirst, changeRule, enterDays));
                // The user hands his change over before the days fall due on his computer.
                SetFixedToday(ADate::FromYmd(2024, 1, 10));
                ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
                SetFixedToday(ADate::FromYmd(2024, 2, 17));
                ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
                ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
                ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
                ASSERT_TRUE(there.SetCurrentUser(0));
                for (TDataBase* copy : {&here, &there}) {
                    SCOPED_TRACE(copy == &here ? "here" : "there");
                    const TRecurrence* rule = kind.rule(*copy, schedule);
                    ASSERT_NE(rule, nullptr);
                    EXPECT_EQ(rule->number, 20);
                    EXPECT_EQ(rule->startDate, ADate::FromYmd(2024, 2, 16));
                    EXPECT_TRUE(kind.changeKept(*copy, schedule));
                    std::vector<int32_t> entered = kind.entered(*copy);
                    std::sort(entered.begin(), entered.end());
                    EXPECT_EQ(entered, (std::vector<int32_t>{ADate::FromYmd(2024, 1, 15).count,
                                                             ADate::FromYmd(2024, 2, 15).count}));
                    ExpectBalancesAddUp(*copy);
                }
            }
            SetFixedToday(ADate::FromYmd(2024, 1, 10));
        });
    }
}

// The administrator hides an account from the user on one computer while the user, on the other,
// books into it. After they meet the booking stands on both computers, hidden from the user with
// its account, and both show the account with the same balance.
TEST_F(DataBaseTwoComputersDayTest, AnAccountClosedToTheUserWhileHeBooksIntoItKeepsHisBooking) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::OneFile};
    ForEachWay(ways, [&](Way way, const fs::path& place) {
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, administrator, bob, &base));
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TAccount>(administrator, base.openAccount, kTableGeneral,
                                           [](TAccount& account) { account.SetAccess(0, 1, 0); }));
        Later();
        bob.BeginUndoStep(kUndoAdd);
        TTransaction his;
        his.targetAccount = base.openAccount;
        his.amountIn = 3;
        const uint64_t hisId = bob.AddTransaction(his);
        ASSERT_NE(hisId, 0u);
        if (way == Way::OneFile) {
            ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
            ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
        } else {
            const fs::path stick = place / "Stick.lgd";
            ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
            ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
            ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
        }
        EXPECT_TRUE(bob.IsAccountHidden(base.openAccount));
        EXPECT_TRUE(HiddenFrom(bob, hisId));
        ASSERT_TRUE(bob.SetCurrentUser(0));
        const auto balanceOf = [&](TDataBase& db) {
            std::vector<TAccount> accounts;
            db.QueryAccounts(accounts, 0, true, ADate::Today());
            for (const TAccount& account : accounts)
                if (account.header.id == base.openAccount) return account.balance;
            return -1.0;
        };
        for (TDataBase* copy : {&administrator, &bob}) {
            const auto* stored =
                dynamic_cast<const TTransaction*>(copy->FindEntry(hisId, kTableTransactions));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->amountIn, 3);
            EXPECT_EQ(stored->targetAccount, base.openAccount);
        }
        EXPECT_EQ(balanceOf(administrator), balanceOf(bob));
        EXPECT_EQ(Seen(administrator), Seen(bob));
    });
}

// An event moved on one computer and deleted on the other: the later of the two stands on both.
TEST_F(DataBaseTwoComputersDayTest, AnEventMovedOnOneComputerAndDeletedOnTheOtherEndsTheSameOnBoth) {
    TDataBase first;
    ASSERT_EQ(first.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(first.SetCurrentUser(0));
    first.BeginUndoStep(kUndoAdd);
    auto visit = std::make_unique<TEvent>();
    visit->title = u"Dentist";
    visit->date = ADate::FromYmd(2027, 2, 10);
    const uint64_t eventId = first.AddEntry(visit, NewEntryId());
    ASSERT_NE(eventId, 0u);
    ASSERT_EQ(first.Save(true), DataBaseResult::Done);
    start = ReadFileBytes(file);
    ASSERT_EQ(first.Close(true), DataBaseResult::Done);

    const ADate moved = ADate::FromYmd(2027, 2, 17);
    for (const bool deletedLater : {false, true}) {
        SCOPED_TRACE(deletedLater ? "deleted after the move" : "moved after the deletion");
        const Way ways[] = {Way::StickWithBase, Way::OneFile};
        ForEachWay(ways, [&](Way way, const fs::path& where) {
            const fs::path place = where / (deletedLater ? "late" : "early");
            TDataBase mover, deleter;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, mover, deleter));
            const auto move = [&] {
                mover.BeginUndoStep(kUndoEdit);
                ASSERT_TRUE(StoreChanged<TEvent>(mover, eventId, kTableEvents,
                                                 [&](TEvent& event) { event.date = moved; }));
            };
            const auto remove = [&] {
                deleter.BeginUndoStep(kUndoDelete);
                ASSERT_TRUE(deleter.DeleteEntry(kTableEvents, eventId, true));
            };
            Later();
            if (deletedLater)
                move();
            else
                remove();
            Later();
            if (deletedLater)
                remove();
            else
                move();
            if (way == Way::OneFile) {
                ASSERT_EQ(mover.Save(true), DataBaseResult::Done);
                ASSERT_EQ(deleter.Save(true), DataBaseResult::Done);
                ASSERT_EQ(mover.Save(true), DataBaseResult::Done);
            } else {
                const fs::path stick = place / "Stick.lgd";
                ASSERT_EQ(deleter.MergeFile(stick, u"", false), DataBaseResult::Done);
                ASSERT_EQ(mover.MergeFile(stick, u"", false), DataBaseResult::Done);
                ASSERT_EQ(deleter.MergeFile(stick, u"", false), DataBaseResult::Done);
            }
            for (TDataBase* copy : {&mover, &deleter}) {
                const auto* event = dynamic_cast<const TEvent*>(copy->FindEntry(eventId, kTableEvents));
                if (deletedLater) {
                    EXPECT_EQ(event, nullptr);
                } else {
                    ASSERT_NE(event, nullptr);
                    EXPECT_EQ(event->date, moved);
                }
            }
        });
    }
}

// What the user's merge repairs (an account left in a group the other computer deleted, two
// categories moved below each other) it repairs as on any computer, and no further: what is hidden
// from him stays hidden, with its owner and marks, and both copies end alike.
TEST_F(DataBaseTwoComputersDayTest, TheUsersMergeRepairsWhatIsHiddenFromHimWithoutShowingIt) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const auto parentOf = [](TDataBase& db, uint64_t id) {
        return dynamic_cast<const TCategory&>(*db.FindEntry(id, kTableGeneral)).parentId;
    };
    const auto move = [&](TDataBase& db, uint64_t id, uint64_t parent) {
        db.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TCategory>(db, id, kTableGeneral,
                                            [&](TCategory& category) { category.parentId = parent; }));
    };
    const struct {
        const char* name;
        std::function<void(TDataBase& administrator)> here;
        std::function<void(TDataBase& administrator)> there; // later, before the user logs in there
    } cases[] = {
        {"a hidden account put into a group the other computer deleted",
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoDelete);
             ASSERT_TRUE(db.DeleteAccountGroup(base.readOnlyGroup));
         },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(
                 StoreChanged<TAccount>(db, base.hiddenAccount, kTableGeneral,
                                        [&](TAccount& account) { account.groupId = base.readOnlyGroup; }));
         }},
        {"a hidden category and an open one moved below each other",
         [&](TDataBase& db) { move(db, base.hiddenCategory, base.openCategory); },
         [&](TDataBase& db) { move(db, base.openCategory, base.hiddenCategory); }},
    };
    const Way ways[] = {Way::StickWithBase, Way::OneFile};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForEachWay(ways, [&](Way way, const fs::path& where) {
            const fs::path place = where / std::to_string(&c - cases);
            TDataBase administrator, bob;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, administrator, bob));
            Later();
            c.here(administrator);
            Later();
            c.there(bob);
            ASSERT_TRUE(LogInPlainUser(bob, base));
            if (way == Way::OneFile) {
                ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(administrator, bob));
                ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            } else {
                const fs::path stick = place / "Stick.lgd";
                ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
                ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
                ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
                ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
            }
            EXPECT_TRUE(bob.IsAccountHidden(base.hiddenAccount));
            EXPECT_TRUE(bob.IsCategoryHidden(base.hiddenCategory));
            std::vector<TBaseEntry*> listed;
            bob.ListEntries(kTypeAccount, kTableGeneral, listed);
            EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [&](const TBaseEntry* e) {
                return e->header.id == base.hiddenAccount;
            }));

            ASSERT_TRUE(bob.SetCurrentUser(0));
            const auto state = [&](TDataBase& db) {
                std::vector<std::string> seen;
                for (const uint64_t id : {base.hiddenAccount, base.hiddenCategory, base.openCategory}) {
                    const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
                    if (entry == nullptr) {
                        seen.push_back("gone");
                        continue;
                    }
                    const auto* account = dynamic_cast<const TAccount*>(entry);
                    const uint64_t above = account ? account->groupId : parentOf(db, id);
                    seen.push_back(std::to_string(above) + " owner " + std::to_string(entry->header.owner) +
                                   (entry->header.hidden ? " hidden" : "") +
                                   (entry->header.readOnly ? " read-only" : ""));
                }
                return seen;
            };
            EXPECT_EQ(state(administrator), state(bob));
            const TBaseEntry* account = bob.FindEntry(base.hiddenAccount, kTableGeneral);
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(static_cast<const TAccount&>(*account).groupId, 0u);
            EXPECT_EQ(account->header.hidden, 1);
            EXPECT_EQ(account->header.owner, 0u);
            for (const uint64_t id : {base.hiddenCategory, base.openCategory}) {
                bool rooted = false;
                for (uint64_t root = kRootIncome; root <= kRootProjects; ++root)
                    rooted = rooted || bob.IsCategoryWithin(root, id);
                EXPECT_TRUE(rooted) << id;
            }
            EXPECT_EQ(Seen(administrator), Seen(bob));
        });
    }
}

} // namespace
} // namespace tavix::testing
