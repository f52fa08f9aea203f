// The recurrence frame: every rule kind shown and read back unchanged, the kind list, the ticks
// that survive a switch between weekly and monthly, and the day count kept in range.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "EditingGuiSupport.h"
#include "FrameSchedule.h"

namespace {

class ScheduleFrameTest : public EditingGuiTest {
protected:
    void SetUp() override { frame.Initialize(WindowHandle()); }

    static tavix::TRecurrence Rule(uint8_t kind, uint16_t number) {
        tavix::TRecurrence rule;
        rule.kind = kind;
        rule.startDate = tavix::ADate{19889};
        rule.endDate = tavix::ADate{20000};
        rule.number = number;
        return rule;
    }
    static bool Same(const tavix::TRecurrence& a, const tavix::TRecurrence& b) {
        return a.kind == b.kind && a.startDate == b.startDate && a.endDate == b.endDate &&
               a.hasEnd == b.hasEnd && a.number == b.number && std::memcmp(a.weekdays, b.weekdays, 7) == 0 &&
               a.weekParity == b.weekParity && std::memcmp(a.months, b.months, 12) == 0 &&
               a.isVirtual == b.isVirtual;
    }

    TFrameSchedule frame;
};

TEST_F(ScheduleFrameTest, EveryKindRoundTrips) {
    struct Case {
        const char* name;
        tavix::TRecurrence rule;
        int typeItem;
    };
    tavix::TRecurrence weekly = Rule(tavix::TRecurrence::kWeekly, 0);
    weekly.weekdays[1] = 0;
    weekly.weekdays[6] = 0;
    weekly.weekParity = 2;
    weekly.hasEnd = 1;
    tavix::TRecurrence monthly = Rule(tavix::TRecurrence::kMonthly, 32);
    monthly.months[3] = 0;
    monthly.isVirtual = 1;
    const Case cases[] = {
        {"not set", Rule(tavix::TRecurrence::kNotSet, 0), 0},
        {"weekly, even weeks, with an end", weekly, 1},
        {"monthly on the last day, virtual", monthly, 2},
        {"monthly on the 15th", Rule(tavix::TRecurrence::kMonthly, 15), 2},
        {"every 25 days", Rule(tavix::TRecurrence::kEveryNDays, 25), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.LoadFrom(c.rule);
        EXPECT_EQ(frame.TypeList()->currentIndex(), c.typeItem);
        tavix::TRecurrence stored;
        frame.StoreTo(stored);
        EXPECT_TRUE(Same(stored, c.rule));
    }
    frame.LoadFrom(monthly);
    EXPECT_EQ(frame.DayOfMonthList()->currentText(), QStringLiteral("Last"));
    frame.LoadFrom(Rule(tavix::TRecurrence::kEveryNDays, 25));
    EXPECT_EQ(frame.EveryDayField()->text(), QStringLiteral("25"));
}

// A monthly rule with a day the list cannot show (0, made outside the editor, falls on no day) is
// stored as it came while the user leaves the rule alone; the day he picks, or the one shown when
// he makes a rule monthly, is stored as shown.
TEST_F(ScheduleFrameTest, AMonthlyDayIsStoredAsItCameUnlessTheUserPicksOne) {
    struct Case {
        const char* name;
        tavix::TRecurrence loaded;
        int pickedItem; // -1: no day picked
        bool makeMonthly;
        uint16_t stored;
    };
    // The day list shows "1" until a case picks another day.
    const Case cases[] = {
        {"every 7 days made monthly", Rule(tavix::TRecurrence::kEveryNDays, 7), -1, true, 1},
        {"day 0 left alone", Rule(tavix::TRecurrence::kMonthly, 0), -1, false, 0},
        {"day 40 left alone", Rule(tavix::TRecurrence::kMonthly, 40), -1, false, 40},
        {"day 0, the 5th picked", Rule(tavix::TRecurrence::kMonthly, 0), 4, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.LoadFrom(c.loaded);
        if (c.makeMonthly) frame.TypeList()->setCurrentIndex(2);
        if (c.pickedItem >= 0) frame.DayOfMonthList()->setCurrentIndex(c.pickedItem);
        tavix::TRecurrence stored;
        frame.StoreTo(stored);
        EXPECT_EQ(stored.kind, tavix::TRecurrence::kMonthly);
        EXPECT_EQ(stored.number, c.stored);
    }
}

// A stored count the field cannot show (0, from an older file or the other computer; the walk
// steps it as 1 day) shows as 1 and goes back as it came while the user leaves the field alone,
// also after a trip to another kind; a count he types is stored as typed.
TEST_F(ScheduleFrameTest, AnUntouchedDayCountIsStoredAsItCame) {
    struct Case {
        const char* name;
        tavix::TRecurrence loaded;
        const char* typed; // null: the field is left alone
        int tripThrough;   // the kind list's item visited and left again, -1 for none
        uint16_t stored;
    };
    const Case cases[] = {
        {"0 left alone", Rule(tavix::TRecurrence::kEveryNDays, 0), nullptr, -1, 0},
        {"20000 left alone", Rule(tavix::TRecurrence::kEveryNDays, 20000), nullptr, -1, 20000},
        {"0 through monthly and back", Rule(tavix::TRecurrence::kEveryNDays, 0), nullptr, 2, 0},
        {"0, 1 typed", Rule(tavix::TRecurrence::kEveryNDays, 0), "1", -1, 1},
        {"0, 4 typed", Rule(tavix::TRecurrence::kEveryNDays, 0), "4", -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.LoadFrom(c.loaded);
        EXPECT_EQ(frame.EveryDayField()->text(), QString::number(std::clamp<int>(c.loaded.number, 1, 10000)));
        tavix::TRecurrence stored;
        if (c.tripThrough >= 0) {
            frame.TypeList()->setCurrentIndex(c.tripThrough);
            frame.StoreTo(stored); // the owner reads the rule back after every change of kind
            frame.TypeList()->setCurrentIndex(3);
        }
        if (c.typed != nullptr) {
            frame.EveryDayField()->clear();
            QTest::keyClicks(frame.EveryDayField(), QString::fromLatin1(c.typed));
        }
        frame.StoreTo(stored);
        EXPECT_EQ(stored.kind, tavix::TRecurrence::kEveryNDays);
        EXPECT_EQ(stored.number, c.stored);
    }
    // A monthly day the list cannot show survives a trip through every N days as well.
    frame.LoadFrom(Rule(tavix::TRecurrence::kMonthly, 0));
    tavix::TRecurrence stored;
    frame.TypeList()->setCurrentIndex(3);
    frame.StoreTo(stored);
    frame.TypeList()->setCurrentIndex(2);
    frame.StoreTo(stored);
    EXPECT_EQ(stored.number, 0);
}

TEST_F(ScheduleFrameTest, KindListShowsTheControlsAndTheHeightOfEachKind) {
    frame.LoadFrom(Rule(tavix::TRecurrence::kNotSet, 0));
    EXPECT_FALSE(frame.BeginDate()->isVisibleTo(&frame));
    EXPECT_GE(frame.GetPreferredHeight(), 41);
    struct Case {
        int item;
        int kind;
        int height;
        bool weekList, dayList, everyDay, checkList;
    };
    const Case cases[] = {
        {1, tavix::TRecurrence::kWeekly, 296, true, false, false, true},
        {2, tavix::TRecurrence::kMonthly, 361, false, true, false, true},
        {3, tavix::TRecurrence::kEveryNDays, 189, false, false, true, false},
        {0, tavix::TRecurrence::kNotSet, 41, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        frame.TypeList()->setCurrentIndex(c.item);
        EXPECT_EQ(frame.Kind(), c.kind);
        // At least the designed height, and enough for every control it shows.
        EXPECT_GE(frame.GetPreferredHeight(), c.height);
        ExpectShownWhole(frame, frame.GetPreferredHeight());
        EXPECT_EQ(frame.WeekList()->isVisibleTo(&frame), c.weekList);
        EXPECT_EQ(frame.DayOfMonthList()->isVisibleTo(&frame), c.dayList);
        EXPECT_EQ(frame.EveryDayField()->isVisibleTo(&frame), c.everyDay);
        EXPECT_EQ(frame.CheckList()->isVisibleTo(&frame), c.checkList);
    }
}

TEST_F(ScheduleFrameTest, TicksSurviveASwitchBetweenWeeklyAndMonthly) {
    frame.LoadFrom(Rule(tavix::TRecurrence::kNotSet, 0));
    frame.TypeList()->setCurrentIndex(1);
    ASSERT_EQ(frame.CheckList()->count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(frame.CheckList()->item(i)->checkState(), Qt::Checked);
    frame.CheckList()->item(1)->setCheckState(Qt::Unchecked); // Tuesday
    frame.TypeList()->setCurrentIndex(2);
    EXPECT_EQ(frame.CheckList()->count(), 12);
    frame.TypeList()->setCurrentIndex(1);
    EXPECT_EQ(frame.CheckList()->item(1)->checkState(), Qt::Unchecked);

    EXPECT_FALSE(frame.CurrentWeekLabel()->isVisibleTo(&frame));
    frame.WeekList()->setCurrentIndex(1);
    EXPECT_TRUE(frame.CurrentWeekLabel()->isVisibleTo(&frame));
    frame.WeekList()->setCurrentIndex(0);
    EXPECT_FALSE(frame.CurrentWeekLabel()->isVisibleTo(&frame));
}

TEST_F(ScheduleFrameTest, DayCountIsAWholeNumberWithinRange) {
    struct Case {
        const char* typed;
        uint16_t stored;
    };
    const Case cases[] = {{"25", 25}, {"", 1}, {"x", 1}, {"2.5", 1}, {"0", 1}, {"-3", 1}, {"99999", 10000}};
    frame.LoadFrom(Rule(tavix::TRecurrence::kEveryNDays, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frame.EveryDayField()->setText(QString::fromLatin1(c.typed));
        tavix::TRecurrence stored;
        frame.StoreTo(stored);
        EXPECT_EQ(stored.number, c.stored);
    }
}

TEST_F(ScheduleFrameTest, DayCountReadsTheUsersGroupingMarks) {
    struct Case {
        char16_t decimal;
        char16_t grouping;
        const char* typed;
        uint16_t stored;
    };
    const Case cases[] = {{u',', u'.', "1.000", 1000}, {u',', u'.', "1000", 1000},  {u',', u'.', "2,5", 1},
                          {u',', u'.', "10.00", 1},    {u'.', u',', "1,000", 1000}, {u'.', u',', "1.000", 1},
                          {u',', 0, "1.000", 1}};
    frame.LoadFrom(Rule(tavix::TRecurrence::kEveryNDays, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GetSettings()->FormatSettings.DecimalSeparator = c.decimal;
        GetSettings()->FormatSettings.ThousandSeparator = c.grouping;
        frame.EveryDayField()->clear();
        QTest::keyClicks(frame.EveryDayField(), QString::fromLatin1(c.typed));
        ASSERT_EQ(frame.EveryDayField()->text(), QString::fromLatin1(c.typed));
        tavix::TRecurrence stored;
        frame.StoreTo(stored);
        EXPECT_EQ(stored.number, c.stored);
    }
}

TEST_F(ScheduleFrameTest, UntickedEndStoresNoEndWithThePickersDate) {
    tavix::TRecurrence rule = Rule(tavix::TRecurrence::kMonthly, 3);
    rule.hasEnd = 1;
    frame.LoadFrom(rule);
    frame.HasEnd()->setChecked(false);
    tavix::TRecurrence stored;
    frame.StoreTo(stored);
    EXPECT_EQ(stored.hasEnd, 0);
    EXPECT_EQ(stored.endDate, rule.endDate);
}

TEST_F(ScheduleFrameTest, Screenshot) {
    tavix::TRecurrence weekly = Rule(tavix::TRecurrence::kWeekly, 0);
    weekly.weekParity = 1;
    frame.LoadFrom(weekly);
    frame.resize(500, frame.GetPreferredHeight() + 60);
    frame.show();
    SaveScreenshot(frame, QStringLiteral("editing-schedule-frame"));
}

} // namespace
