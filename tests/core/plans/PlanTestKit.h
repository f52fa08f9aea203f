/*
 * Lets a test state in one line which rule, movement or schedule it needs, and read the outcome
 * back by id. The free functions build plain TRecurrence values; PlanFixture stores them, together
 * with transaction or event data, as entries of its own data base and hands back their ids. A test
 * then applies or refreshes schedules through db and looks at the result with Schedule,
 * EventSchedule, Transactions or Events. The ids of the basic entries are 0 until SetUp has run,
 * and the today that SetUp fixes is released again by TearDown.
 */
#pragma once
// A data base for the scheduling and plan tests: the real domain data base (its scheduling is what
// is tested), today fixed, two users, two accounts, a small category tree, and builders of
// recurrence rules, schedules, loans and budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TavixDB.h"

namespace tavix::testing {

// A date with the month counted from 1, as it is written.
inline ADate Ymd(int year, int month, int day) {
    // ADate counts months from 0, so May goes in as 4; PrintTo below adds the 1 back.
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month - 1),
                          static_cast<int16_t>(day));
}

inline TRecurrence EveryNDays(uint16_t n, ADate start) {
    TRecurrence rule;
    rule.kind = TRecurrence::kEveryNDays;
    // The interval in days; Monthly puts the day of the month into this same field.
    rule.number = n;
    rule.startDate = start;
    return rule;
}

// Weekdays counted from Monday = 0; an empty list sets none.
inline TRecurrence Weekly(std::initializer_list<int> weekdays, uint8_t parity, ADate start) {
    TRecurrence rule;
    rule.kind = TRecurrence::kWeekly;
    rule.weekParity = parity;
    // Clearing first leaves just the listed days set, whatever a new TRecurrence holds: {6} gives
    // Sundays alone.
    std::fill(std::begin(rule.weekdays), std::end(rule.weekdays), 0);
    for (int weekday : weekdays)
        rule.weekdays[weekday] = 1;
    rule.startDate = start;
    return rule;
}

// Months counted from 1; an empty list sets every month.
inline TRecurrence Monthly(uint16_t day, ADate start, std::initializer_list<int> months = {}) {
    TRecurrence rule;
    rule.kind = TRecurrence::kMonthly;
    rule.number = day;
    rule.startDate = start;
    // Without a list the months stay as a new TRecurrence has them, which is why they are cleared
    // only in this branch.
    if (months.size() != 0) {
        std::fill(std::begin(rule.months), std::end(rule.months), 0);
        for (int month : months)
            rule.months[month - 1] = 1;
    }
    return rule;
}

inline TRecurrence WithEnd(TRecurrence rule, ADate end) {
    rule.hasEnd = 1;
    rule.endDate = end;
    return rule;
}

class PlanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedToday(Ymd(2024, 5, 20));
        // The basic entries get an undo step of their own. The second BeginUndoStep at the end
        // keeps what a test adds out of it, so undoing the test's work leaves the users and
        // accounts in place.
        db.BeginUndoStep(kUndoAdd);
        ann = AddUser(u"Ann");
        bob = AddUser(u"Bob");
        // The currency comes before the accounts because AddAccount writes eur into each of them;
        // in the same way food must exist before fruit can name it as parent.
        eur = AddEntryOf<TCurrency>([](TCurrency& c) { c.name = u"Euro"; });
        db.defaultCurrency = eur;
        cash = AddAccount(u"Cash");
        bank = AddAccount(u"Bank");
        food = AddCategory(kRootExpense, u"Food");
        fruit = AddCategory(food, u"Fruit");
        rent = AddCategory(kRootExpense, u"Rent");
        family = AddCategory(kRootLoans, u"Family");
        holiday = AddCategory(kRootTags, u"Holiday");
        db.BeginUndoStep(kUndoAdd);
    }
    void TearDown() override { ReleaseFixedToday(); }

    // An id of 0 asks for a fresh one. Tests pass their own id when they need a known occurrence
    // id or want to occupy one beforehand.
    template <typename T, typename Fill> uint64_t AddEntryOf(Fill fill, uint64_t id = 0) {
        auto entry = std::make_unique<T>();
        fill(*entry);
        return db.AddEntry(entry, id ? id : NewEntryId());
    }
    uint64_t AddUser(const char16_t* name) {
        return AddEntryOf<TUser>([&](TUser& u) { u.name = name; });
    }
    uint64_t AddAccount(const char16_t* name) {
        return AddEntryOf<TAccount>([&](TAccount& a) {
            a.name = name;
            a.currencyId = eur;
        });
    }
    uint64_t AddCategory(uint64_t parent, const char16_t* name) {
        return AddEntryOf<TCategory>([&](TCategory& c) {
            c.parentId = parent;
            c.name = name;
        });
    }

    // An expense of `amount` out of `source`, or an income into `target`, or a transfer.
    static TTransaction Movement(ADate date, uint64_t source, uint64_t target, double amount,
                                 uint8_t status = kTransactionCleared) {
        TTransaction t;
        t.date = date;
        t.sourceAccount = source;
        t.targetAccount = target;
        // Account id 0 means that this side is absent, and its amount is then 0: source 0 with
        // target bank and 2500 gives amountOut 0 and amountIn 2500. A transfer carries the same
        // amount on both sides.
        t.amountOut = source ? amount : 0;
        t.amountIn = target ? amount : 0;
        t.status = status;
        return t;
    }

    uint64_t AddSchedule(const TRecurrence& rule, const TTransaction& data, uint64_t id = 0) {
        TScheduledTransaction schedule;
        TTransaction::CopyDataTo(data, schedule, false);
        schedule.recurrence = rule;
        auto entry = std::make_unique<TScheduledTransaction>(schedule);
        return db.AddEntry(entry, id ? id : NewEntryId());
    }
    uint64_t AddEventSchedule(const TRecurrence& rule, const TEvent& data, uint64_t id = 0) {
        auto entry = std::make_unique<TScheduledEvent>();
        entry->CopyDataFrom(data);
        entry->recurrence = rule;
        return db.AddEntry(entry, id ? id : NewEntryId());
    }

    // The id must be that of a stored scheduled transaction, as the result is dereferenced and
    // cast directly. Tests call this again after each step to see the start date as it then
    // stands.
    const TScheduledTransaction& Schedule(uint64_t id) const {
        return static_cast<const TScheduledTransaction&>(*db.FindEntry(id, kTableGeneral));
    }
    const TScheduledEvent& EventSchedule(uint64_t id) const {
        return static_cast<const TScheduledEvent&>(*db.FindEntry(id, kTableGeneral));
    }

    // Every stored transaction (or event) with its texts, by date and then id.
    std::vector<TTransaction> Transactions() {
        std::vector<TTransaction> all;
        db.GetTransactions(all, true);
        // The id decides between entries of one date, so the order does not depend on how the data
        // base lists them.
        std::stable_sort(all.begin(), all.end(), [](const TTransaction& a, const TTransaction& b) {
            return a.date != b.date ? a.date < b.date : a.header.id < b.header.id;
        });
        return all;
    }
    std::vector<TEvent> Events() {
        std::vector<TEvent> all;
        db.GetEvents(all, true);
        return all;
    }
    static std::vector<ADate> DatesOf(const auto& entries) {
        std::vector<ADate> dates;
        for (const auto& entry : entries)
            dates.push_back(entry.date);
        return dates;
    }

    // GoogleTest creates a new fixture object for each test, so no entry, undo step or current
    // user carries over from one test to the next.
    TTavixDB db;
    uint64_t ann = 0, bob = 0, eur = 0, cash = 0, bank = 0;
    uint64_t food = 0, fruit = 0, rent = 0, family = 0, holiday = 0;
};

} // namespace tavix::testing

namespace tavix {
// Readable dates in failure messages.
inline void PrintTo(ADate date, std::ostream* os) {
    // Counts outside this range are printed as a bare day number instead of being split into year,
    // month and day.
    if (date.count > -700000 && date.count <= 2932896)
        *os << date.Year() << '-' << date.Month() + 1 << '-' << date.Day();
    else
        *os << "day " << date.count;
}
} // namespace tavix
