// Expanding recurrence rules into days: the kinds, month ends, leap Februaries, week parity across
// year ends, end dates and limits, due and future days, and the first-only answer.
#include <cstdint>
#include <optional>
#include <vector>

#include "OccurrenceEntries.h"
#include "PlanTestKit.h"
#include "RecurrenceWalk.h"

namespace tavix::testing {
namespace {

// Turns a braced list into a vector, so a table row can spell out its expected days in the order
// the walk should list them.
std::vector<ADate> Days(std::initializer_list<ADate> days) {
    return days;
}

// Both ends are included: 1 to 3 January gives three days. A last day before the first gives an
// empty list.
std::vector<ADate> Range(ADate first, ADate last) {
    std::vector<ADate> days;
    for (int32_t day = first.count; day <= last.count; ++day)
        days.push_back(ADate{day});
    return days;
}

// The first list is taken by value, so appending changes a copy. It serves where an expected run
// has a gap, as at the end of 2012, where Monday 31 December falls in an even week between two odd
// ones.
std::vector<ADate> Join(std::vector<ADate> a, const std::vector<ADate>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Works on a copy and returns it, so it can wrap any of the rule builders inside a table row.
TRecurrence Virtual(TRecurrence rule) {
    rule.isVirtual = 1;
    return rule;
}

// Replaces the kind and leaves the other fields as the builder filled them. A rule that would
// otherwise match days then comes out empty because of its kind alone.
TRecurrence OfKind(uint8_t kind, TRecurrence rule) {
    rule.kind = kind;
    return rule;
}

class ScheduleWalkTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a day fixed by one test cannot leak into the next.
    void TearDown() override { ReleaseFixedToday(); }
    TTavixDB db;
};

// Runs the full listing, with 0 as the last argument, against a fixed today. Matches up to and
// including today belong in the due list, later ones up to and including the limit in the future
// list, and the rule's start date must end up past the last due match. With nothing due the start
// stays where it was.
TEST_F(ScheduleWalkTest, ListsDueAndFutureDaysAndMovesTheStartPastTheDueOnes) {
    struct Case {
        const char* name;
        TRecurrence rule;
        ADate today;
        ADate limit;
        std::vector<ADate> due;
        std::vector<ADate> future;
        // Depends on the kind. An every-N-days rule counts from its start, so the start must move
        // to the next day of the same series: after 16 January with a step of 7 it is 23 January.
        // Weekly and monthly rules match on calendar fields, so the day after the last due one is
        // enough: after 31 December 2024 it is 1 January 2025.
        ADate startAfter;
    };
    const Case cases[] = {
        {"every 7 days from a Tuesday; the limit itself is an occurrence", EveryNDays(7, Ymd(2024, 1, 2)),
         Ymd(2024, 1, 20), Ymd(2024, 2, 6), Days({Ymd(2024, 1, 2), Ymd(2024, 1, 9), Ymd(2024, 1, 16)}),
         Days({Ymd(2024, 1, 23), Ymd(2024, 1, 30), Ymd(2024, 2, 6)}), Ymd(2024, 1, 23)},
        {"every 0 days is taken as every day", EveryNDays(0, Ymd(2024, 1, 1)), Ymd(2024, 1, 3), Ymd(2024, 1, 4),
         Range(Ymd(2024, 1, 1), Ymd(2024, 1, 3)), Days({Ymd(2024, 1, 4)}), Ymd(2024, 1, 4)},
        {"day 31 skips the shorter months", Monthly(31, Ymd(2024, 1, 1)), Ymd(2024, 12, 31), Ymd(2024, 12, 31),
         Days({Ymd(2024, 1, 31), Ymd(2024, 3, 31), Ymd(2024, 5, 31), Ymd(2024, 7, 31), Ymd(2024, 8, 31),
               Ymd(2024, 10, 31), Ymd(2024, 12, 31)}),
         {}, Ymd(2025, 1, 1)},
        {"last day in a leap year; today is due", Monthly(32, Ymd(2024, 1, 15)), Ymd(2024, 4, 30), Ymd(2024, 5, 31),
         Days({Ymd(2024, 1, 31), Ymd(2024, 2, 29), Ymd(2024, 3, 31), Ymd(2024, 4, 30)}), Days({Ymd(2024, 5, 31)}),
         Ymd(2024, 5, 1)},
        {"last day in an ordinary year", Monthly(32, Ymd(2023, 2, 1)), Ymd(2023, 4, 29), Ymd(2023, 4, 30),
         Days({Ymd(2023, 2, 28), Ymd(2023, 3, 31)}), Days({Ymd(2023, 4, 30)}), Ymd(2023, 4, 1)},
        {"day 30 never falls in February, not even in a leap year", Monthly(30, Ymd(2024, 1, 1)), Ymd(2024, 3, 31),
         Ymd(2024, 3, 31), Days({Ymd(2024, 1, 30), Ymd(2024, 3, 30)}), {}, Ymd(2024, 3, 31)},
        {"29 February only in leap years", Monthly(29, Ymd(2021, 1, 1), {2}), Ymd(2025, 1, 1), Ymd(2028, 12, 31),
         Days({Ymd(2024, 2, 29)}), Days({Ymd(2028, 2, 29)}), Ymd(2024, 3, 1)},
        {"once a year in June", Monthly(15, Ymd(2021, 6, 16), {6}), Ymd(2024, 1, 1), Ymd(2025, 12, 31),
         Days({Ymd(2022, 6, 15), Ymd(2023, 6, 15)}), Days({Ymd(2024, 6, 15), Ymd(2025, 6, 15)}), Ymd(2023, 6, 16)},
        // Week 53 of 2017 and week 1 of 2018 are both odd: two calendar weeks in a row.
        {"odd weeks across the end of 2017", Weekly({0, 1, 2, 3, 4, 5, 6}, 1, Ymd(2017, 12, 18)), Ymd(2017, 12, 1),
         Ymd(2018, 1, 14), {}, Range(Ymd(2017, 12, 25), Ymd(2018, 1, 7)), Ymd(2017, 12, 18)},
        // 2012 is a leap year that begins on a Sunday: Monday 31 December is week 54.
        {"odd weeks across the end of 2012", Weekly({0, 1, 2, 3, 4, 5, 6}, 1, Ymd(2012, 12, 17)), Ymd(2012, 12, 1),
         Ymd(2013, 1, 13), {}, Join(Range(Ymd(2012, 12, 24), Ymd(2012, 12, 30)), Range(Ymd(2013, 1, 1), Ymd(2013, 1, 6))),
         Ymd(2012, 12, 17)},
        {"even weeks on Mondays", Weekly({0}, 2, Ymd(2024, 1, 1)), Ymd(2024, 1, 22), Ymd(2024, 2, 4),
         Days({Ymd(2024, 1, 8), Ymd(2024, 1, 22)}), {}, Ymd(2024, 1, 23)},
        {"Saturdays and Sundays of every week", Weekly({5, 6}, 0, Ymd(2024, 3, 1)), Ymd(2024, 3, 9), Ymd(2024, 3, 17),
         Days({Ymd(2024, 3, 2), Ymd(2024, 3, 3), Ymd(2024, 3, 9)}), Days({Ymd(2024, 3, 10), Ymd(2024, 3, 16), Ymd(2024, 3, 17)}),
         Ymd(2024, 3, 10)},
        {"a week parity of 3 matches no week", Weekly({0, 1, 2, 3, 4, 5, 6}, 3, Ymd(2024, 1, 1)), Ymd(2024, 6, 1),
         Ymd(2024, 12, 31), {}, {}, Ymd(2024, 1, 1)},
        {"no weekday chosen", Weekly({}, 0, Ymd(2024, 1, 1)), Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {},
         Ymd(2024, 1, 1)},
        {"no month chosen", [] {
             // Day 1 exists in each month, so the cleared month flags are the sole reason that
             // this rule finds nothing.
             TRecurrence rule = Monthly(1, Ymd(2024, 1, 1));
             std::fill(std::begin(rule.months), std::end(rule.months), 0);
             return rule;
         }(),
         Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {}, Ymd(2024, 1, 1)},
        {"day field 0 matches nothing", Monthly(0, Ymd(2024, 1, 1)), Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {},
         Ymd(2024, 1, 1)},
        {"day field 33 matches nothing", Monthly(33, Ymd(2024, 1, 1)), Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {},
         Ymd(2024, 1, 1)},
        {"kind 0 is not set", OfKind(0, Monthly(1, Ymd(2024, 1, 1))), Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {},
         Ymd(2024, 1, 1)},
        {"an unknown kind", OfKind(5, EveryNDays(1, Ymd(2024, 1, 1))), Ymd(2024, 6, 1), Ymd(2024, 12, 31), {}, {},
         Ymd(2024, 1, 1)},
        {"the end date bounds the walk and is itself an occurrence",
         WithEnd(Monthly(10, Ymd(2024, 1, 1)), Ymd(2024, 3, 10)), Ymd(2024, 2, 1), Ymd(2024, 6, 30),
         Days({Ymd(2024, 1, 10)}), Days({Ymd(2024, 2, 10), Ymd(2024, 3, 10)}), Ymd(2024, 1, 11)},
        {"without its flag the end date is ignored", [] {
             TRecurrence rule = Monthly(10, Ymd(2024, 1, 1));
             // Sets the date directly instead of through WithEnd, so the flag stays off. 10
             // February and 10 March are still expected although they lie after this date.
             rule.endDate = Ymd(2024, 1, 31);
             return rule;
         }(),
         Ymd(2024, 2, 1), Ymd(2024, 3, 31), Days({Ymd(2024, 1, 10)}), Days({Ymd(2024, 2, 10), Ymd(2024, 3, 10)}),
         Ymd(2024, 1, 11)},
        {"a start after the limit", Monthly(10, Ymd(2024, 7, 1)), Ymd(2024, 6, 1), Ymd(2024, 6, 30), {}, {},
         Ymd(2024, 7, 1)},
        {"a virtual rule lists no due day but moves past it", Virtual(EveryNDays(10, Ymd(2024, 1, 1))),
         Ymd(2024, 1, 15), Ymd(2024, 1, 31), {}, Days({Ymd(2024, 1, 21), Ymd(2024, 1, 31)}), Ymd(2024, 1, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the call, because the fixed day decides where due ends and future
        // begins.
        SetFixedToday(c.today);
        // The call writes the new start date through its pointer, so it gets a copy and the table
        // stays constant.
        TRecurrence rule = c.rule;
        std::vector<ADate> due, future;
        // A full listing answers through the two vectors and the rule, and its return value is the
        // zero date even when days were found.
        EXPECT_EQ(db.ListOccurrences(&rule, c.limit, &due, &future, 0), ADate{0});
        EXPECT_EQ(due, c.due);
        EXPECT_EQ(future, c.future);
        EXPECT_EQ(rule.startDate, c.startAfter);
    }
}

// With 1 as the last argument the call returns the first match from the start date, or the zero
// date if there is none up to the limit or the end date. Today plays no part in the answer, and
// neither the lists nor the rule may change.
TEST_F(ScheduleWalkTest, FirstOnlyAnswersTheFirstDayFromTheStartAndChangesNothing) {
    struct Case {
        const char* name;
        TRecurrence rule;
        ADate limit;
        ADate first;
    };
    // Lies after the expected 5 March, which shows that a day already past is still returned.
    SetFixedToday(Ymd(2024, 5, 20));
    // In the March-only case the start, 6 March 2024, just misses the 5th. The next match is 5
    // March 2025, one day beyond the limit of 4 March, so the answer is the zero date.
    const Case cases[] = {
        {"a day before today comes first", Monthly(5, Ymd(2024, 3, 1)), Ymd(2024, 12, 31), Ymd(2024, 3, 5)},
        {"a virtual rule answers as any other", Virtual(Monthly(5, Ymd(2024, 3, 1))), Ymd(2024, 12, 31),
         Ymd(2024, 3, 5)},
        {"the start day itself", EveryNDays(14, Ymd(2024, 6, 4)), Ymd(2024, 12, 31), Ymd(2024, 6, 4)},
        {"nothing up to the limit", Monthly(5, Ymd(2024, 3, 6), {3}), Ymd(2025, 3, 4), ADate{0}},
        {"the end date lies before the start", WithEnd(Monthly(5, Ymd(2024, 3, 1)), Ymd(2024, 2, 1)),
         Ymd(2024, 12, 31), ADate{0}},
        {"kind 0", OfKind(0, Monthly(5, Ymd(2024, 3, 1))), Ymd(2024, 12, 31), ADate{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecurrence rule = c.rule;
        // Starts with one unrelated day, so that both clearing the list and adding to it would
        // change the size checked below.
        std::vector<ADate> due{Ymd(2000, 1, 1)}, future;
        EXPECT_EQ(db.ListOccurrences(&rule, c.limit, &due, &future, 1), c.first);
        EXPECT_EQ(rule.startDate, c.rule.startDate);
        EXPECT_EQ(due.size(), 1u);
        EXPECT_TRUE(future.empty());
    }
}

// Stepping to the next candidate day must find exactly the days that testing every day finds.
TEST_F(ScheduleWalkTest, SteppingFindsTheSameDaysAsTestingEveryDay) {
    // A constant seed draws the same rules on each run, so a failing round can be repeated.
    uint64_t seed = 12345;
    auto next = [&](uint32_t bound) {
        // The multiplication wraps modulo 2 to the 64th, which unsigned arithmetic defines. The
        // shift below drops the low bits, which repeat after short periods in this kind of
        // generator. The result lies between 0 and bound - 1, so bound must not be 0.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>((seed >> 33) % bound);
    };
    for (int round = 0; round < 600; ++round) {
        TRecurrence rule;
        // Gives 2, 3 or 4, the kinds that can match days. The unset and unknown kinds have their
        // own cases in the table above.
        rule.kind = static_cast<uint8_t>(2 + next(3));
        // Reaches the edge values as well: 0 as a step, which counts as 1, and 0, 33 and 34 as day
        // fields, which match nothing.
        rule.number = static_cast<uint16_t>(rule.kind == TRecurrence::kEveryNDays ? next(40) : next(35));
        // A weekday is on with a chance of one in three, so some rounds have no weekday at all.
        // Months below are on two times in three.
        for (uint8_t& flag : rule.weekdays)
            flag = next(3) == 0;
        for (uint8_t& flag : rule.months)
            flag = next(3) != 0;
        // Covers every week (0), odd weeks (1), even weeks (2) and the value 3, which matches no
        // week.
        rule.weekParity = static_cast<uint8_t>(next(4));
        rule.startDate = ADate{static_cast<int32_t>(Ymd(1995, 1, 1).count + next(20000))};
        // The last day is inclusive and at most 1499 days after the start, a little over four
        // years, so that long walks cross several year ends. A draw of 0 leaves a single day to
        // test.
        const int64_t last = rule.startDate.count + next(1500);
        SCOPED_TRACE(::testing::Message() << "round " << round << " kind " << int(rule.kind) << " number "
                                          << rule.number << " parity " << int(rule.weekParity));

        std::vector<ADate> expected, stepped;
        // The slow reference: it asks the rule about each day in turn, without any stepping.
        for (int64_t day = rule.startDate.count; day <= last; ++day)
            if (rule.MatchesDay(ADate{static_cast<int32_t>(day)}))
                expected.push_back(ADate{static_cast<int32_t>(day)});
        // The search includes the day it starts from, so each step resumes one day after the last
        // hit. Without the + 1 it would find the same day for ever. An empty optional ends the
        // loop.
        for (std::optional<ADate> day = NextRuleDay(rule, rule.startDate.count, last); day;
             day = NextRuleDay(rule, day->count + 1, last))
            stepped.push_back(*day);
        ASSERT_EQ(stepped, expected);
    }
}

TEST_F(ScheduleWalkTest, WalksStayInsideTheCalendarWhateverTheDates) {
    // Weekly and monthly rules need calendar fields, which exist for the years 1 to 9999 only.
    for (TRecurrence rule : {Weekly({0}, 0, ADate{INT32_MIN}), Monthly(32, ADate{INT32_MIN})}) {
        // 25 to 31 December is seven days and so holds a Monday, and the 31st is a month end. Both
        // rules must find their day although the upper bound lies far outside the calendar.
        EXPECT_NE(NextRuleDay(rule, Ymd(9999, 12, 25).count, INT32_MAX), std::nullopt);
        EXPECT_EQ(NextRuleDay(rule, Ymd(9999, 12, 31).count + 1, INT32_MAX), std::nullopt);
        // The whole span lies before year 1, so the walk has to end empty. In the next check it
        // must get from the same low bound into year 1 and find a day there.
        EXPECT_EQ(NextRuleDay(rule, INT32_MIN, Ymd(1, 1, 1).count - 1), std::nullopt);
        EXPECT_NE(NextRuleDay(rule, INT32_MIN, Ymd(1, 2, 28).count), std::nullopt);
    }
    // An every-N-days rule needs no calendar fields, so it may start near the top of the 32-bit
    // range. Here the step of 10000 would carry the day past that range.
    TRecurrence grid = EveryNDays(10000, ADate{INT32_MAX - 5});
    EXPECT_EQ(NextRuleDay(grid, INT32_MAX - 5, INT32_MAX), ADate{INT32_MAX - 5});
    // The next day of the series would lie 9995 beyond INT32_MAX. The walk must report none
    // instead of wrapping to a negative day.
    EXPECT_EQ(NextRuleDay(grid, INT32_MAX - 4, INT32_MAX), std::nullopt);
    // The new start is held at INT32_MAX, since the true next day does not fit.
    EXPECT_EQ(StartAfterOccurrence(grid, ADate{INT32_MAX - 5}), ADate{INT32_MAX});
}

// The id is day * 86400 + schedule % 86400 + kind. For day 19723, schedule 1000000 and kind 2 that
// is 1704067200 + 49600 + 2 = 1704116802. In the last case -86400 + 86398 + 2 gives 0, the value
// that stands for no id.
TEST(OccurrenceEntryTest, DayTimesSecondsPlusScheduleRemainderPlusKind) {
    struct Case {
        const char* name;
        ADate day;
        uint64_t schedule;
        uint8_t kind;
        uint64_t id;
    };
    const Case cases[] = {
        {"1 January 2024, every N days", ADate{19723}, 1000000, 2, 1704116802},
        {"10 March 2024, weekly", Ymd(2024, 3, 10), 17100523456789, 3, 1710045592},
        {"a remainder of 0", ADate{1}, 86400 * 5, 4, 86404},
        {"a sum that wraps to 0 is no id", ADate{-1}, 86398, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OccurrenceEntryId(c.day, c.schedule, c.kind), c.id);
    }
}

// Each case changes a copy of the entered transaction and asks whether it still counts as the same
// occurrence. Amount, date and status may differ, while a change to an account, category, payee,
// loan, description or type code breaks the match.
TEST(OccurrenceEntryTest, AnEnteredOccurrenceIsKnownByItsAccountsReferencesAndDescription) {
    TTransaction occurrence;
    occurrence.sourceAccount = 7;
    occurrence.category = 11;
    occurrence.loanId = 3;
    occurrence.description = u"Rent";
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(TTransaction&);
        bool same;
    };
    const Case cases[] = {
        {"as entered", [](TTransaction&) {}, true},
        {"amount, date and status changed by the user",
         [](TTransaction& t) {
             t.amountOut = 99;
             t.date = ADate{5};
             t.status = kTransactionReconciled;
         },
         true},
        {"another account", [](TTransaction& t) { t.sourceAccount = 8; }, false},
        {"a target account too", [](TTransaction& t) { t.targetAccount = 8; }, false},
        {"another category", [](TTransaction& t) { t.category = 12; }, false},
        {"another payee", [](TTransaction& t) { t.payee = 12; }, false},
        {"another loan", [](TTransaction& t) { t.loanId = 0; }, false},
        {"another description", [](TTransaction& t) { t.description = u"Insurance"; }, false},
        {"not a transaction", [](TTransaction& t) { t.header.typeCode = kTypeScheduledTransaction; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one change from carrying over into the next.
        TTransaction stored = occurrence;
        c.change(stored);
        EXPECT_EQ(IsSameOccurrence(stored, occurrence), c.same);
    }

    TEvent event;
    event.title = u"Dentist";
    event.category = 4;
    TEvent other = event;
    EXPECT_TRUE(IsSameOccurrence(other, event));
    // The completed status stays set for the title check below. As it was just shown not to
    // matter, the new title alone accounts for the mismatch there.
    other.status = kTaskCompleted;
    EXPECT_TRUE(IsSameOccurrence(other, event));
    other.title = u"Barber";
    EXPECT_FALSE(IsSameOccurrence(other, event));
}

} // namespace
} // namespace tavix::testing
