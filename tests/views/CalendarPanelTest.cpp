// The Calendar panel over the demo data base: activation fills the grid with the shared period
// through the account tree's the Rebuild message, the tool bar's choices reach the grid, the period
// steps and the quick-filter bar relay up to the panel, the tree narrows the grid to an account,
// the Edit command opens the selected day, the side panel's width is shared with the Transactions
// panel, and a screenshot.

#include "AccountsSidePanel.h"
#include "CalendarGrid.h"
#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "PaintedTexts.h"
#include "PanelTestSupport.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "UnitAccountsFrame.h"
#include "UnitCalendarFilters.h"
#include "UnitCalendarFrame.h"
#include "UnitCalendarView.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsView.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tavix::ADate;

class CalendarPanel : public GuiTest {
protected:
    CalendarPanel() {
        db = OpenDemoDataBase();
        // Logged in as the main window does: the default currency comes with the user.
        EXPECT_TRUE(db->SetCurrentUser(0));
        // The month of today: the demo's transactions lie in the year up to today.
        const ADate today = ADate::Today();
        db->periodStart = ADate::FromYmd(today.Year(), static_cast<std::int16_t>(today.Month()), 1);
        db->periodEnd = today;
        for (const char* key : {"ViewMode", "GroupMode", "CellHeight", "FilterMode", "EventFilterMode"})
            GetSettings()->WriteInteger("CalendarView", key, 0);
        GetSettings()->WriteInteger("CalendarView", "GroupMode", 1);
        GetSettings()->WriteInteger("CalendarView", "AccountsPanelVisible", 1);
        ShowPanel(panel, db, "CalendarFrame", 1280, 760);
    }
    ~CalendarPanel() override {
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    const std::vector<calendar::TCalendarCell>& Cells() { return panel.CalendarFrame1->Cells(); }
    // Transactions in the period's cells.
    std::size_t Count() {
        std::size_t count = 0;
        for (const calendar::TCalendarCell& cell : Cells())
            if (cell.inPeriod) count += cell.transactions.size();
        return count;
    }
    // Group lines named after a group: without grouping every day has one line, "<none>".
    std::size_t NamedGroupLines() {
        std::size_t count = 0;
        for (const calendar::TCalendarCell& cell : Cells())
            for (const calendar::TCategoryEntry& line : cell.groupLines)
                if (line.name != u"<none>") ++count;
        return count;
    }
    const calendar::TCalendarCell* FirstInPeriod() {
        for (const calendar::TCalendarCell& cell : Cells())
            if (cell.inPeriod) return &cell;
        return nullptr;
    }
    void Click(std::uint64_t id) {
        TAccountsFrame& tree = *panel.AccountsFrame1;
        TVTNode* node = tree.NodeOf(id);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree.AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree.AccountsTree->CellRect(node, 0).center());
        Settle();
    }
    TCalendarFiltersFrame& Bar() { return *panel.CalendarFiltersFrame1; }

    TDataBase* db = nullptr;
    TCalendarViewFrame panel;
};

TEST_F(CalendarPanel, ActivationFillsTheGridForTheSharedPeriod) {
    const calendar::TCalendarCell* first = FirstInPeriod();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->date, db->periodStart);
    EXPECT_TRUE(panel.AccountsFrame1->IsAttached());
    EXPECT_TRUE(panel.BtAccounts->isChecked());
    EXPECT_TRUE(panel.LeftPanel->isVisible());
    // Until the user sets it, the side panel is as wide as the tree's names and balances need.
    EXPECT_GE(GetSettings()->AccountsPanelWidth,
              std::min(panel.AccountsFrame1->ContentWidth(), accountspanel::kMaxWidth));
    // Grouped by category from the start: the days' group lines carry category names.
    EXPECT_GT(NamedGroupLines(), 0u);

    // "<none>" in Group by passes no grouping.
    Bar().BtFlat->trigger();
    Settle();
    EXPECT_EQ(NamedGroupLines(), 0u);
    EXPECT_GT(Count(), 0u);

    // The period steps back through the tool bar, into the shared period, and the grid follows.
    const ADate before = db->periodStart;
    panel.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    Settle();
    EXPECT_LT(db->periodStart, before);
    EXPECT_EQ(FirstInPeriod()->date, db->periodStart);
}

TEST_F(CalendarPanel, TheTreeNarrowsTheGridToAnAccount) {
    Bar().BtFlat->trigger();
    Click(0);
    const std::size_t all = Count();
    ASSERT_GT(all, 0u);
    // The account of the first transaction shown.
    std::uint64_t account = 0;
    for (const calendar::TCalendarCell& cell : Cells())
        for (const tavix::TTransaction& row : cell.transactions)
            if (account == 0 && cell.inPeriod)
                account = row.sourceAccount != 0 ? row.sourceAccount : row.targetAccount;
    ASSERT_NE(account, 0u);
    Click(account);
    const std::size_t narrowed = Count();
    EXPECT_GT(narrowed, 0u);
    EXPECT_LE(narrowed, all);
    for (const calendar::TCalendarCell& cell : Cells())
        for (const tavix::TTransaction& row : cell.transactions)
            EXPECT_TRUE(row.sourceAccount == account || row.targetAccount == account);
}

TEST_F(CalendarPanel, QuickFilterBarReplacesTheStatusFilter) {
    Bar().BtFlat->trigger();
    Bar().BtReconciled->trigger();
    Settle();
    const std::size_t reconciled = Count();

    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_TRUE(panel.CalendarFrame1->FilterPanel->isVisible());
    EXPECT_FALSE(Bar().StatusFilterActive());
    const std::size_t unfiltered = Count();
    EXPECT_GE(unfiltered, reconciled);

    // A search typed into the bar reaches the grid after the bar's delay, through the grid.
    QLineEdit& search = *panel.FrameFilters1->EdSearch;
    QTest::keyClicks(&search, QStringLiteral("zzzz-nothing"));
    QTest::qWait(TFrameFilters::kSearchDelayMs + 100);
    Settle();
    EXPECT_EQ(Count(), 0u);

    // Hidden again: the search no longer applies and the status filter is back.
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_FALSE(panel.CalendarFrame1->FilterPanel->isVisible());
    EXPECT_EQ(Count(), reconciled);
}

TEST_F(CalendarPanel, ViewOptionsReachTheGrid) {
    // Events: the transaction lines go, the events button shows.
    Bar().BtEvents->trigger();
    Settle();
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(Bar().BtEventFilters->isVisible());
    Bar().BtTransactions->trigger();
    Bar().BtFlat->trigger();
    Settle();
    EXPECT_GT(Count(), 0u);

    // The cell height is the grid's minimum row height: 500 pixels put a scroll bar on the grid.
    Bar().BtCell500->trigger();
    Settle();
    const std::vector<int>& heights = panel.CalendarFrame1->CalendarGrid->RowHeights();
    ASSERT_GE(heights.size(), 2u);
    for (std::size_t row = 1; row < heights.size(); ++row)
        EXPECT_GE(heights[row], 500);
    Bar().BtCell100->trigger();
    Settle();
    EXPECT_LT(panel.CalendarFrame1->CalendarGrid->RowHeights()[1], 500);
}

TEST_F(CalendarPanel, EditOpensTheSelectedDayAndOtherCommandsDoNothing) {
    std::vector<ADate> opened;
    panel.CalendarFrame1->SetDayOpener(
        [&](QWidget*, bool transactions, ADate day, const std::set<std::uint64_t>&, std::uint64_t) {
            EXPECT_TRUE(transactions);
            opened.push_back(day);
        });
    const ADate first = FirstInPeriod()->date;
    const auto column = static_cast<int>(&*FirstInPeriod() - &Cells().front()) % 7;
    const auto row = static_cast<int>(&*FirstInPeriod() - &Cells().front()) / 7 + 1;
    panel.CalendarFrame1->CalendarGrid->SelectCell(column, row);
    for (PanelCommand code : {PanelCommand::Add, PanelCommand::Copy, PanelCommand::Delete})
        panel.ExecuteCommand(static_cast<int>(code));
    EXPECT_TRUE(opened.empty());
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
    EXPECT_EQ(opened, std::vector<ADate>{first});
    panel.CalendarFrame1->SetDayOpener(nullptr);
}

TEST_F(CalendarPanel, SidePanelWidthIsSharedWithTheTransactionsPanel) {
    int width = 300;
    EXPECT_TRUE(panel.LeftSplitterCanResize(width));
    EXPECT_EQ(GetSettings()->AccountsPanelWidth, 300);
    width = 450;
    EXPECT_FALSE(panel.LeftSplitterCanResize(width));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(GetSettings()->AccountsPanelWidth, 300);

    TTransactionsViewFrame transactions;
    transactions.resize(1280, 720);
    transactions.Attach({}, db, "TransactionsFrame");
    transactions.show();
    transactions.Activate();
    Settle();
    EXPECT_NEAR(transactions.LeftPanel->width(), 300, 1);
    transactions.SaveState();

    // The Accounts button hides the side panel and the spacer shrinks.
    panel.BtAccounts->click();
    Settle();
    EXPECT_FALSE(panel.LeftPanel->isVisible());
    EXPECT_FALSE(panel.BtAccounts->isChecked());
    EXPECT_EQ(panel.Panel1->width(), 16);
    panel.BtAccounts->click();
    Settle();
    EXPECT_TRUE(panel.LeftPanel->isVisible());
    GetSettings()->AccountsPanelWidth = 250;
}

// At the main window's default size the group lines show their names and figures whole, and a
// transfer without a category is named as one rather than "<none>".
TEST_F(CalendarPanel, GroupLinesFitAtTheDefaultSize) {
    panel.resize(1000, 700);
    Settle();
    QWidget& grid = *panel.CalendarFrame1->CalendarGrid->viewport();
    const PaintedTextList texts = PaintedTexts::Of(grid);
    EXPECT_TRUE(texts.CutTexts().isEmpty()) << texts.CutTexts().join(QStringLiteral(" | ")).toStdString();
    const QStringList shown = texts.Shown();
    std::size_t names = 0;
    for (const QString& text : shown)
        if (text.endsWith(QChar(0x2026))) ADD_FAILURE() << "elided: " << text.toStdString();
    for (const calendar::TCalendarCell& cell : Cells()) {
        if (!cell.inPeriod) continue;
        bool ungroupedTransfer = false;
        for (const tavix::TTransaction& row : cell.transactions)
            ungroupedTransfer |= row.IsTransfer() && row.category == 0;
        bool transferLine = false;
        for (const calendar::TCategoryEntry& line : cell.groupLines) {
            transferLine |= line.name == u"Transfer";
            if (shown.contains(QString::fromStdU16String(line.name))) ++names;
        }
        EXPECT_EQ(transferLine, ungroupedTransfer) << cell.date.Day();
    }
    EXPECT_GT(names, 0u);
    // The account tree beside it shows the demo's names whole as well.
    const PaintedTextList tree = PaintedTexts::Of(*panel.AccountsFrame1->AccountsTree->viewport());
    EXPECT_TRUE(tree.CutTexts().isEmpty()) << tree.CutTexts().join(QStringLiteral(" | ")).toStdString();
    for (const QString& text : tree.Shown())
        if (text.endsWith(QChar(0x2026))) ADD_FAILURE() << "elided: " << text.toStdString();
    const QString folder = QDir(ScreenshotFolder()).absolutePath();
    QDir().mkpath(folder);
    ASSERT_TRUE(panel.grab().toImage().save(folder + QStringLiteral("/calendar_panel_default_size.png")));
}

TEST_F(CalendarPanel, ScreenshotOverTheDemo) {
    ExpectScreenshot(panel, QStringLiteral("calendar_panel.png"));
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    ASSERT_TRUE(SaveScreenshot(panel, "calendar_panel_filters"));
}

} // namespace
