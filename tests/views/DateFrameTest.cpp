// The period selector driven offscreen: what it tells its owner, its caption, the interval menu,
// the Previous and Next commands and the custom-range dialog answered through the responder.

#include "ADate.h"
#include "GuiTestSupport.h"
#include "LocaleAmounts.h"
#include "ScreenshotFolder.h"
#include "UnitDateFrame.h"
#include "UnitDateRange.h"

#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The month here counts from 1 and FromYmd's from 0, hence the subtraction: Ymd(2024, 6, 12)
// passes 5 and means 12 June.
tavix::ADate Ymd(int year, int month, int day) {
    return tavix::ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month - 1),
                                 static_cast<std::int16_t>(day));
}

// Captions name the month as the system's language does.
QString Month(int month) {
    // QLocale counts months from 1, so Month(6) is June with no shift, unlike the month an ADate
    // holds.
    return QLocale::system().standaloneMonthName(month, QLocale::LongFormat);
}

// Holds a selector attached to a receiver whose handler only records message codes. A test acts on
// the frame and then compares Told() with what the owner should have heard. The frame is declared
// last, so it is destroyed first, while the receiver it was attached to still exists.
class DateFrame : public GuiTest {
protected:
    DateFrame()
        : owner([this](unsigned message, std::int64_t, std::int64_t) {
              messages.push_back(message);
              return std::int64_t{0};
          }) {
        // The week, day and till-today expectations all hang on this date: its week runs from
        // Monday 10 June to Sunday 16 June.
        tavix::SetFixedToday(Ymd(2024, 6, 12)); // a Wednesday
        // A day's caption follows the user's date order: month first unless a test says otherwise.
        const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
        // The reference shows the live settings, so the three values must be copied before the
        // next line puts the test's own formats in place.
        saved = {formats.ShortDatePattern, formats.DecimalSeparator, formats.ThousandSeparator};
        UseLocaleNumberFormats(u"MM/dd/yy");
        // Attach has to precede Localize, which leaves the captions alone on a frame that was
        // never attached.
        frame.Attach(owner.Handle(), true);
        frame.Localize();
        frame.SetPeriod(Ymd(2024, 6, 1), Ymd(2024, 6, 30));
    }
    ~DateFrame() override {
        // The settings outlive the fixture. Without this the last pattern a test chose would carry
        // over into the tests that follow.
        GetSettings()->SetNumberFormats(saved.pattern, saved.decimal, saved.grouping);
        tavix::ReleaseFixedToday();
    }

    // Lets queued messages arrive, then hands over the list and leaves it empty, so each call
    // reports only what came since the call before.
    std::vector<unsigned> Told() {
        QCoreApplication::processEvents();
        return std::exchange(messages, {});
    }
    QString Caption() const { return frame.BtRange->text(); }

    struct {
        std::u16string pattern;
        char16_t decimal, grouping;
    } saved;
    TMessageReceiver owner;
    std::vector<unsigned> messages;
    TDateFrame frame;
};

// The first Told() also covers the fixture's constructor, since nothing has emptied the list after
// its SetPeriod.
TEST_F(DateFrame, SettingThePeriodTellsNobody) {
    EXPECT_EQ(Caption(), Month(6) + QStringLiteral(" 2024"));
    EXPECT_TRUE(Told().empty());
    frame.ChangePeriod(true, Ymd(2024, 6, 1).ToDateTime(), Ymd(2024, 6, 30).ToDateTime());
    EXPECT_TRUE(Told().empty()) << "the same range again changes nothing";
}

// The rows share one frame and build on each other, so their order matters: June goes to July and
// back, then to a week, that week's successor, a quarter, a year and the year before. Choosing the
// day while 2023 is shown gives 12 June 2024, so it is today that counts there, not the period on
// display.
TEST_F(DateFrame, StepsAndIntervalsTellTheOwner) {
    const struct {
        const char* name;
        std::function<void(TDateFrame&)> act;
        tavix::ADate first, last;
        QString caption; // null: not looked at
    } cases[] = {
        {"next button", [](TDateFrame& f) { f.BtNext->click(); }, Ymd(2024, 7, 1), Ymd(2024, 7, 31),
         Month(7) + QStringLiteral(" 2024")},
        {"command 5", [](TDateFrame& f) { f.ExecuteCommand(5); }, Ymd(2024, 6, 1), Ymd(2024, 6, 30),
         Month(6) + QStringLiteral(" 2024")},
        {"week", [](TDateFrame& f) { f.BtWeek->trigger(); }, Ymd(2024, 6, 10), Ymd(2024, 6, 16), QString()},
        {"command 6 on a week", [](TDateFrame& f) { f.ExecuteCommand(6); }, Ymd(2024, 6, 17),
         Ymd(2024, 6, 23), QString()},
        {"quarter", [](TDateFrame& f) { f.BtQuarter->trigger(); }, Ymd(2024, 4, 1), Ymd(2024, 6, 30),
         QStringLiteral("Q2 2024")},
        {"year", [](TDateFrame& f) { f.BtYear->trigger(); }, Ymd(2024, 1, 1), Ymd(2024, 12, 31),
         QStringLiteral("2024")},
        {"previous year", [](TDateFrame& f) { f.BtPrev->click(); }, Ymd(2023, 1, 1), Ymd(2023, 12, 31),
         QStringLiteral("2023")},
        {"day", [](TDateFrame& f) { f.BtDay->trigger(); }, Ymd(2024, 6, 12), Ymd(2024, 6, 12),
         Month(6) + QStringLiteral(" 12, 2024")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(frame);
        EXPECT_EQ(frame.FirstDay(), c.first);
        EXPECT_EQ(frame.LastDay(), c.last);
        if (!c.caption.isNull()) {
            EXPECT_EQ(Caption(), c.caption);
        }
        // Comparing the whole list demands exactly one message with exactly this code; it also
        // empties the list for the next row.
        EXPECT_EQ(Told(), std::vector<unsigned>{FrameMessage::Rebuild});
    }
    frame.ExecuteCommand(7);
    EXPECT_TRUE(Told().empty()) << "only codes 5 and 6 move the period";
}

// The month's name stands where the user's date pattern puts the month: a German reader of
// "dd.MM.yyyy" sees "12. Juni 2024", not "Juni 12, 2024"; a month stays "Juni 2024" in every order.
TEST_F(DateFrame, ADaysCaptionFollowsTheUsersDateOrder) {
    // The patterns with dots put a full stop after the day, the slash and dash ones do not. The
    // year is written in full and last throughout, even for "yy" and for a pattern that begins
    // with the year.
    const struct {
        const char16_t* pattern;
        QString day;
    } cases[] = {
        {u"dd.MM.yyyy", QStringLiteral("12. ") + Month(6) + QStringLiteral(" 2024")},
        {u"d.M.yy", QStringLiteral("12. ") + Month(6) + QStringLiteral(" 2024")},
        {u"dd/MM/yy", QStringLiteral("12 ") + Month(6) + QStringLiteral(" 2024")},
        {u"yyyy-MM-dd", QStringLiteral("12 ") + Month(6) + QStringLiteral(" 2024")},
        {u"MM/dd/yy", Month(6) + QStringLiteral(" 12, 2024")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.pattern).toStdString());
        UseLocaleNumberFormats(c.pattern);
        // Passing through the month makes the day a real change of period in every round, so the
        // caption checked next is composed under the current pattern and not left from the
        // previous row.
        frame.BtMonth->trigger();
        EXPECT_EQ(Caption(), Month(6) + QStringLiteral(" 2024"));
        frame.BtDay->trigger();
        EXPECT_EQ(Caption().toStdString(), c.day.toStdString());
    }
}

// Detaching cuts only the link to the owner: Next still moves June to July.
TEST_F(DateFrame, DetachedSelectorMovesButTellsNobody) {
    frame.Detach();
    frame.BtNext->click();
    EXPECT_EQ(frame.FirstDay(), Ymd(2024, 7, 1));
    EXPECT_TRUE(Told().empty());
}

// A frame of its own is needed because the fixture's is already attached and localized. The period
// can be set even so.
TEST_F(DateFrame, LocalizeBeforeAttachDoesNothing) {
    TDateFrame fresh;
    fresh.Localize();
    fresh.ChangePeriod(false, Ymd(2024, 6, 1).ToDateTime(), Ymd(2024, 6, 30).ToDateTime());
    EXPECT_EQ(fresh.BtCustom->text(), QStringLiteral("Custom"));
    EXPECT_EQ(fresh.FirstDay(), Ymd(2024, 6, 1));
}

// Figures typed at the calendars, as a typist types a date elsewhere, change no day: the period
// stays what it was rather than becoming a day the user never chose.
TEST_F(DateFrame, FiguresTypedAtTheCalendarsChangeNoDay) {
    for (const char* typed : {"1.2.26", "01022026", "15"}) {
        SCOPED_TRACE(typed);
        // The answer has to be registered before the menu item is triggered, because the dialog is
        // opened and answered within that trigger.
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormCalendar"), [typed](QDialog& form) {
            auto& calendar = static_cast<TFormCalendar&>(form);
            for (QCalendarWidget* month : {calendar.CalendarBegin, calendar.CalendarEnd}) {
                const QDate shown = month->selectedDate();
                month->setFocus(Qt::TabFocusReason);
                // The keys must go to the child that takes the focus inside the calendar, as they
                // would for a user, not to the calendar widget itself.
                QWidget* view = month->focusWidget();
                ASSERT_NE(view, nullptr);
                QTest::keyClicks(view, QString::fromLatin1(typed));
                // Return is the key that would commit a typed date, so the selected day is
                // compared only after it.
                QTest::keyClick(view, Qt::Key_Return);
                EXPECT_EQ(month->selectedDate(), shown);
            }
            // Closing with OK makes the frame read the calendars, so the June period checked
            // afterwards would show any day that had slipped.
            calendar.BtOk->click();
        });
        frame.BtCustom->trigger();
        responder.VerifyAllAnswered();
        EXPECT_EQ(frame.FirstDay(), Ymd(2024, 6, 1));
        EXPECT_EQ(frame.LastDay(), Ymd(2024, 6, 30));
    }
}

// The rows run in order on one frame. The first sets 10 to 20 March, the next two must leave just
// that in place, and the last moves to the fixed today.
TEST_F(DateFrame, CustomDialog) {
    const struct {
        const char* name;
        std::function<void(TFormCalendar&)> answer;
        tavix::ADate first, last;
        bool told;
    } cases[] = {
        {"OK takes both days",
         [](TFormCalendar& form) {
             form.CalendarBegin->setSelectedDate(QDate(2024, 3, 10));
             form.CalendarEnd->setSelectedDate(QDate(2024, 3, 20));
             form.BtOk->click();
         },
         Ymd(2024, 3, 10), Ymd(2024, 3, 20), true},
        {"OK with the end before the begin changes nothing",
         [](TFormCalendar& form) {
             // 1 May lies before 10 May, so the dialog closes on OK but the frame keeps its March
             // days and the owner hears nothing.
             form.CalendarBegin->setSelectedDate(QDate(2024, 5, 10));
             form.CalendarEnd->setSelectedDate(QDate(2024, 5, 1));
             form.BtOk->click();
         },
         Ymd(2024, 3, 10), Ymd(2024, 3, 20), false},
        {"cancel changes nothing", [](TFormCalendar& form) { form.reject(); }, Ymd(2024, 3, 10),
         Ymd(2024, 3, 20), false},
        {"till today without earlier transactions is today alone",
         [](TFormCalendar& form) { form.BtTillToday->click(); }, Ymd(2024, 6, 12), Ymd(2024, 6, 12), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormCalendar"), [&](QDialog& form) {
            auto& calendar = static_cast<TFormCalendar&>(form);
            // The dialog must open on the frame's current first day, 1 June in the first row and
            // 10 March in the second. ADate's month counts from 0 and QDate's from 1, hence the
            // added one.
            EXPECT_EQ(calendar.CalendarBegin->selectedDate(),
                      QDate(frame.FirstDay().Year(), frame.FirstDay().Month() + 1, frame.FirstDay().Day()));
            c.answer(calendar);
        });
        frame.BtCustom->trigger();
        responder.VerifyAllAnswered();
        EXPECT_EQ(frame.FirstDay(), c.first);
        EXPECT_EQ(frame.LastDay(), c.last);
        EXPECT_EQ(Told().size(), c.told ? 1u : 0u);
    }
    // A range of one day gets the day's caption even when it came from the dialog and not from the
    // day item.
    EXPECT_EQ(Caption(), Month(6) + QStringLiteral(" 12, 2024"));
}

TEST_F(DateFrame, CustomDialogScreenshot) {
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormCalendar"), [](QDialog& form) {
        // Gives the form a round of events to lay itself out before it is grabbed.
        QCoreApplication::processEvents();
        const QString folder = ScreenshotFolder();
        // mkpath also succeeds when the folder is already there, so repeated runs pass.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/custom_interval.png");
        EXPECT_TRUE(form.grab().toImage().save(file));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Custom Interval"));
        form.reject();
    });
    frame.BtCustomClick();
}

} // namespace
