// The Today panel over the demo data base: the summary's three figures and the currency list as
// drawn, the compact calendar on the current month or on the tool bar's period, the register on
// the tool bar's period, code 7 toggling the quick-filter bar of the list shown only, the side
// panel and its splitter, and a screenshot.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "LocaleAmounts.h"
#include "NamedChild.h"
#include "PanelTestSupport.h"
#include "Settingsstorage.h"
#include "UnitCalendarFrame.h"
#include "UnitDateFrame.h"
#include "UnitTodayFilters.h"
#include "UnitTodayView.h"
#include "UnitTransactionsFrame.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include "ListItemDrawing.h"
#include "PaintedTexts.h"
#include "ScreenshotFolder.h"

#include <gtest/gtest.h>

namespace {

using tavix::ADate;

class TodayPanel : public GuiTest {
protected:
    TodayPanel() {
        db = OpenDemoDataBase();
        // Logged in as the main window does: the default currency comes with the user.
        EXPECT_TRUE(db->SetCurrentUser(0));
        today = ADate::Today();
        // Last month: not the month the calendar shows while "Current month" is ticked.
        const int month = today.Month() == 0 ? 11 : today.Month() - 1;
        const int year = today.Month() == 0 ? today.Year() - 1 : today.Year();
        db->periodStart =
            ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), 1);
        db->periodEnd = ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                                       static_cast<std::int16_t>(ADate::DaysInMonth(year, month)));
        GetSettings()->WriteInteger("TodayView", "ViewMode", 0);
        ShowPanel(panel, db, "TodayFrame", 1280, 760);
    }
    ~TodayPanel() override {
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    ADate CalendarFirstDay() {
        for (const calendar::TCalendarCell& cell : panel.CalendarFrame1->Cells())
            if (cell.inPeriod) return cell.date;
        return {};
    }
    TTodayFiltersFrame& Bar() { return *panel.TodayFiltersFrame1; }
    TTransactionsFrame& Register() { return *panel.TransactionsFrame1; }

    TDataBase* db = nullptr;
    ADate today;
    TTodayViewFrame panel;
};

TEST_F(TodayPanel, SummaryShowsTheThreeFiguresInTheDefaultCurrency) {
    const TTodayTotals& totals = panel.Totals();
    EXPECT_NE(totals.accounts, 0);
    const double figures[] = {totals.accounts, totals.loans, totals.accounts + totals.loans};
    const char* captions[] = {"Balance", "Loans", "Total"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(panel.SummaryCaption(row), QString::fromLatin1(captions[row]));
        EXPECT_EQ(panel.SummaryAmount(row),
                  QString::fromStdU16String(db->FormatAmount(figures[row], db->defaultCurrency, true)));
    }

    // One row per shown currency; only the default currency's row has no value.
    std::vector<tavix::TCurrency> shown;
    db->GetCurrenciesSorted(shown, false);
    ASSERT_EQ(panel.LBCurrencies->count(), static_cast<int>(shown.size()));
    ASSERT_EQ(panel.Currencies().size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.Currencies()[i].header.id, shown[i].header.id);
        EXPECT_EQ(panel.CurrencyValueText(i).isEmpty(), shown[i].header.id == db->defaultCurrency);
    }
    EXPECT_NE(db->defaultCurrency, 0u);
    // Past the list: nothing to write.
    EXPECT_TRUE(panel.CurrencyValueText(shown.size()).isEmpty());
}

// The currency list gives the value of one unit as a rate: every decimal it is stored with, in
// the locale's decimal mark, and no currency sign glued to it ("USD1.23" read as an amount).
TEST_F(TodayPanel, TheCurrencyListShowsARateAsARate) {
    std::size_t index = panel.Currencies().size();
    for (std::size_t i = 0; i < panel.Currencies().size(); ++i)
        if (panel.Currencies()[i].header.id != db->defaultCurrency) index = i;
    ASSERT_LT(index, panel.Currencies().size()) << "the demo shows a second currency";
    const std::uint64_t currency = panel.Currencies()[index].header.id;
    struct Case {
        double rate;
        const char16_t* shown;
    };
    for (const Case& c : {Case{1.2345, u"1.2345"}, Case{0.3333, u"0.3333"}, Case{1234.5, u"1234.5"}}) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(db->SetExRate(currency, db->defaultCurrency, c.rate));
        EXPECT_EQ(panel.CurrencyValueText(index), QString::fromStdU16String(Shown(c.shown)));
    }
}

TEST_F(TodayPanel, SummaryFiguresShowWholeOrAsTheMarkAndTheHintNamesTheBalance) {
    const QString balance = panel.SummaryAmount(0);
    const struct {
        const char* name;
        int width;
        bool whole;
    } cases[] = {{"the default width", 289, true}, {"a narrow panel", 110, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.SummaryPB->resize(c.width, panel.SummaryPB->height());
        const PaintedTextList painted = PaintedTexts::Of(*panel.SummaryPB);
        EXPECT_TRUE(painted.CutTexts().isEmpty()) << painted.CutTexts().join(u'|').toStdString();
        const QStringList shown = painted.Shown();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(shown.contains(panel.SummaryAmount(row)), c.whole) << row;
        EXPECT_EQ(shown.contains(kNoRoomMark), !c.whole);

        panel.LBCurrencies->resize(c.width, panel.LBCurrencies->height());
        const PaintedTextList currencies = PaintedTexts::Of(*panel.LBCurrencies->viewport());
        EXPECT_TRUE(currencies.CutTexts().isEmpty()) << currencies.CutTexts().join(u'|').toStdString();
    }
    // The hint gives the figures whole and says that the balance counts cleared money.
    EXPECT_TRUE(
        panel.SummaryPB->toolTip().split(u'\n').contains(QStringLiteral("Cleared balance: ") + balance))
        << panel.SummaryPB->toolTip().toStdString();
}

TEST_F(TodayPanel, CalendarKeepsTheCurrentMonthUntilUnticked) {
    ASSERT_TRUE(panel.BtCurrentMonth->isChecked());
    const ADate monthStart = ADate::FromYmd(today.Year(), static_cast<std::int16_t>(today.Month()), 1);
    EXPECT_EQ(CalendarFirstDay(), monthStart);
    EXPECT_EQ(Register().Rows().DateFrom, db->periodStart);

    // Moving the period moves the register, not the calendar.
    panel.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    Settle();
    EXPECT_EQ(Register().Rows().DateFrom, db->periodStart);
    EXPECT_LT(db->periodStart, monthStart);
    EXPECT_EQ(CalendarFirstDay(), monthStart);

    // Unticking shows the tool bar's period in the calendar at once.
    panel.BtCurrentMonth->trigger();
    Settle();
    EXPECT_EQ(CalendarFirstDay(), db->periodStart);
}

TEST_F(TodayPanel, SearchTogglesTheQuickFilterOfTheListShownOnly) {
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isVisible());
    EXPECT_TRUE(Bar().QuickFilterShown(true));

    // The events list has its own flag: toggling it leaves the register's bar shown.
    Bar().BtEvents->trigger();
    Settle();
    EXPECT_FALSE(Register().isVisible());
    EXPECT_TRUE(panel.EventsFrame1->isVisible());
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_TRUE(Bar().QuickFilterShown(false));
    EXPECT_TRUE(Bar().QuickFilterShown(true));

    // Back to transactions: the register's bar is as it was, and code 7 hides it.
    Bar().BtTransactions->trigger();
    Settle();
    EXPECT_TRUE(Register().isVisible());
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isVisible());
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_FALSE(Named<QWidget>(Register(), "FilterPanel")->isVisible());
    EXPECT_TRUE(Bar().QuickFilterShown(false));
}

TEST_F(TodayPanel, SidePanelAndSplitter) {
    EXPECT_TRUE(panel.LeftPanel->isVisible());
    EXPECT_TRUE(panel.BtCalendar->isChecked());
    panel.BtCalendar->click();
    Settle();
    EXPECT_FALSE(panel.LeftPanel->isVisible());
    EXPECT_FALSE(panel.BtCalendar->isChecked());
    EXPECT_EQ(panel.Panel2->width(), 16);
    panel.BtCalendar->click();
    Settle();
    EXPECT_TRUE(panel.LeftPanel->isVisible());

    const struct {
        int asked;
        bool accepted;
        int stored;
    } cases[] = {{320, true, 320}, {401, false, 320}, {400, true, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        int width = c.asked;
        EXPECT_EQ(panel.LeftSplitterCanResize(width), c.accepted);
        EXPECT_LE(width, TTodayViewFrame::kMaxLeftPanelWidth);
        EXPECT_EQ(GetSettings()->ReadInteger("TodayView", "LeftPanelWidth", -1), c.stored);
    }
    GetSettings()->WriteInteger("TodayView", "LeftPanelWidth", 300);
}

TEST_F(TodayPanel, ScreenshotOverTheDemo) {
    ExpectScreenshot(panel, QStringLiteral("today_panel.png"));
}

} // namespace
