// The calendar grid driven as its hosts drive it: a fixture month with its weekday captions,
// cells, layout and scroll bar, the day a double click opens, the message to the host, the filter
// panel and its search, and pictures over the fixture and the demo data base.

#include "AccountTreeFixture.h"
#include "CalendarGrid.h"
#include "ImageList.h"
#include "LocaleAmounts.h"
#include "NewTransaction.h"
#include "NumberFormatting.h"
#include "ScreenshotFolder.h"
#include "SymbolicIcons.h"
#include "UnitCalendarFrame.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

namespace {

using namespace viewstest;

ADate Ymd(int year, int month, int day) {
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month - 1),
                          static_cast<int16_t>(day));
}

// The account fixture with a June of transactions and events around Saturday 15 June 2024.
class CalendarFrameTest : public GuiTest, public AccountData {
protected:
    CalendarFrameTest() : icons(QSize(24, 24)) {
        for (const char* name : {"folder-symbolic", "emoji-food-symbolic", "user-home-symbolic"})
            icons.Add(SymbolicIcon(QString::fromLatin1(name)));
        GetSettings()->CategoriesIcons24 = &icons;
        food = AddCategory(kRootExpense, u"Food", 1);
        salary = AddCategory(kRootIncome, u"Salary", 2);
        Spend(Ymd(2024, 6, 3), 12.5, food, u"Bakery");
        Spend(Ymd(2024, 6, 3), 40, food, u"Groceries");
        Spend(Ymd(2024, 6, 3), 8, food, u"Morning coffee");
        Earn(Ymd(2024, 6, 5), 1500, salary, u"June salary");
        Spend(Ymd(2024, 6, 14), 20, food, u"Market", kTransactionUncleared);
        Spend(Ymd(2024, 6, 18), 35, food, u"Dinner out", kTransactionUncleared);
        TTransaction transfer;
        transfer.date = Ymd(2024, 6, 10);
        transfer.sourceAccount = cash;
        transfer.targetAccount = bank;
        transfer.amountOut = transfer.amountIn = 50;
        transfer.description = u"To the bank";
        db->AddTransaction(transfer);
        AddEvent(Ymd(2024, 6, 12), u"Dentist", 0, kTaskInProgress);
        AddEvent(Ymd(2024, 6, 12), u"Pay the rent", 1, kTaskCompleted);
        AddEvent(Ymd(2024, 6, 20), u"Call the plumber", 1, kTaskInProgress);

        frame.resize(7 * 130, 22 + 5 * 120);
        frame.Attach(owner.Handle(), false);
        frame.Localize();
        frame.show();
    }
    ~CalendarFrameTest() override { GetSettings()->CategoriesIcons24 = nullptr; }

    std::uint64_t AddCategory(std::uint64_t parent, const char16_t* name, std::int32_t icon) {
        return AddCategoryBelow(*db, parent, name, {.icon = icon});
    }
    void Book(ADate date, std::uint64_t from, std::uint64_t to, double amount, std::uint64_t category,
              const char16_t* description, std::uint8_t status) {
        TTransaction row = NewTransaction(date, from, to, amount);
        row.category = category;
        row.description = description;
        row.status = status;
        db->AddTransaction(row);
    }
    void Spend(ADate date, double amount, std::uint64_t category, const char16_t* description,
               std::uint8_t status = kTransactionCleared) {
        Book(date, cash, 0, amount, category, description, status);
    }
    void Earn(ADate date, double amount, std::uint64_t category, const char16_t* description) {
        Book(date, 0, bank, amount, category, description, kTransactionCleared);
    }
    void AddEvent(ADate date, const char16_t* title, std::uint8_t task, std::uint8_t status) {
        TEvent event;
        event.date = date;
        event.title = title;
        event.task = task;
        event.status = status;
        db->AddEvent(event);
    }
    void FillJune(bool transactions = true) {
        frame.SetViewOptions({.showTransactions = transactions,
                              .showEvents = !transactions,
                              .runningBalance = true,
                              .cashFlow = true,
                              .minimumCellHeight = 100});
        frame.Fill({cash, bank}, false, Ymd(2024, 6, 1), Ymd(2024, 6, 30), eur, 0, false, 0);
    }
    const calendar::TCalendarCell& CellOf(ADate date) {
        const auto& cells = frame.Cells();
        const auto found =
            std::find_if(cells.begin(), cells.end(), [&](const auto& cell) { return cell.date == date; });
        EXPECT_NE(found, cells.end());
        return *found;
    }
    // Double-clicks the cell of the date (or the header's first cell for an invalid date).
    void DoubleClick(std::optional<ADate> date) {
        int column = 0;
        int row = 0;
        if (date) {
            const auto& cells = frame.Cells();
            const auto at =
                std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.date == *date; });
            ASSERT_NE(at, cells.end());
            const int index = static_cast<int>(at - cells.begin());
            column = index % 7;
            row = index / 7 + 1;
        }
        const QRect rect = frame.CalendarGrid->CellRect(column, row);
        QTest::mouseDClick(frame.CalendarGrid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    ImageList icons;
    std::uint64_t food = 0, salary = 0;
    RecordingOwner owner;
    TCalendarFrame frame;
};

TEST_F(CalendarFrameTest, ShowsAFixtureMonth) {
    FillJune();
    // June 2024 in weeks from Monday: 27 May to 30 June, five rows under the header.
    ASSERT_EQ(frame.Cells().size(), 35u);
    // Days and months are named as the system's language names them.
    const QLocale system = QLocale::system();
    EXPECT_EQ(frame.WeekdayCaptions()[0], system.dayName(1, QLocale::LongFormat)); // Monday
    EXPECT_EQ(frame.WeekdayCaptions()[6], system.dayName(7, QLocale::LongFormat));
    EXPECT_EQ(frame.CalendarGrid->RowCount(), 6);
    EXPECT_EQ(frame.CalendarGrid->RowHeights(), (std::vector<int>{22, 120, 120, 120, 120, 120}));
    EXPECT_FALSE(frame.CalendarGrid->verticalScrollBar()->isVisible());

    const auto& payday = CellOf(Ymd(2024, 6, 3));
    EXPECT_EQ(payday.transactions.size(), 3u);
    EXPECT_EQ(payday.flowText, Shown(u"-60.50"));
    EXPECT_EQ(CellOf(Ymd(2024, 6, 5)).flowText, Shown(u"+1,500.00"));
    EXPECT_EQ(CellOf(Ymd(2024, 6, 5)).balanceText, Shown(u"EUR1,439.50"));
    // A transfer between two chosen accounts moves nothing in total.
    EXPECT_EQ(CellOf(Ymd(2024, 6, 10)).flowText, Shown(u"0.00"));
    EXPECT_EQ(CellOf(Ymd(2024, 6, 1)).monthCaption, system.standaloneMonthName(6).toStdU16String());
    EXPECT_EQ(frame.Cells().front().monthCaption, system.standaloneMonthName(5).toStdU16String());

    // Grouped by category: one line per top-level category, the largest total first.
    frame.SetGrouping(calendar::TGrouping::Category);
    FillJune();
    ASSERT_EQ(CellOf(Ymd(2024, 6, 3)).groupLines.size(), 1u);
    EXPECT_EQ(CellOf(Ymd(2024, 6, 3)).groupLines[0].name, u"Food");
    EXPECT_DOUBLE_EQ(CellOf(Ymd(2024, 6, 3)).groupLines[0].amount, -60.5);
    EXPECT_EQ(CellOf(Ymd(2024, 6, 3)).groupLines[0].image, 1);
}

// Amounts converted at rates of four decimals leave parts of a cent: 10 francs at 1.2345 are
// 12.345 euros and 50 pounds at 0.3333 are 16.665, which the rows show as 12.35 and 16.67. The
// balance at a day's foot is the accounts' balance converted, rounded once, and the flow above it is
// how far that balance moved: a day's balance plus the next day's flow is the next day's balance,
// to the cent, whatever the rows' parts of a cent add up to.
TEST_F(CalendarFrameTest, CashFlowIsTheChangeOfTheBalancesShown) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    const std::uint64_t pounds = AddCurrency(u"GBP");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    ASSERT_TRUE(db->SetExRate(pounds, eur, 0.3333));
    const std::uint64_t zurich = AddAccount(u"Zurich", francs, 0, 50, u"");
    const std::uint64_t london = AddAccount(u"London", pounds, 0, 60, u"");
    const auto book = [&](ADate date, std::uint64_t from, std::uint64_t to, double amount) {
        db->AddTransaction(NewTransaction(date, from, to, amount));
    };
    book(Ymd(2024, 5, 20), zurich, 0, 10); // before the grid: -12.345, shown -12.35
    book(Ymd(2024, 5, 28), zurich, 0, 10); // in the grid's first week: -24.69
    for (int i = 0; i < 3; ++i)
        book(Ymd(2024, 6, 4), zurich, 0, 10); // -12.35 each as shown
    book(Ymd(2024, 6, 6), zurich, 0, 10);     // -12.35
    book(Ymd(2024, 6, 6), 0, zurich, 10);     // +12.35
    book(Ymd(2024, 6, 6), london, 0, 50);     // -16.67
    for (int i = 0; i < 3; ++i)
        book(Ymd(2024, 6, 7), 0, london, 50); // +16.67 each
    book(Ymd(2024, 6, 11), 0, zurich, 10);    // +12.35
    book(Ymd(2024, 6, 11), 0, london, 50);    // +16.67
    book(Ymd(2024, 6, 11), london, 0, 87.07); // -29.02: the rows shown net to nothing

    frame.SetViewOptions(
        {.showTransactions = true, .showEvents = false, .runningBalance = true, .cashFlow = true});
    frame.Fill({zurich, london}, false, Ymd(2024, 6, 1), Ymd(2024, 6, 30), eur, 0, false, 0);
    struct Case {
        ADate day;
        std::u16string flow;
        std::u16string balance;
    };
    const Case cases[] = {
        {Ymd(2024, 5, 28), Shown(u"-12.34"), Shown(u"EUR-24.69")}, // a row shown as -12.35
        {Ymd(2024, 6, 4), Shown(u"-37.04"), Shown(u"EUR-61.73")},  // -61.725
        {Ymd(2024, 6, 6), Shown(u"-16.66"), Shown(u"EUR-78.39")},  // -78.39
        {Ymd(2024, 6, 7), Shown(u"+49.99"), Shown(u"EUR-28.40")},  // -28.395
        {Ymd(2024, 6, 11), Shown(u"-0.01"), Shown(u"EUR-28.41")},  // -28.405431: rows shown net to 0.00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.Day());
        EXPECT_EQ(CellOf(c.day).flowText, c.flow);
        EXPECT_EQ(CellOf(c.day).balanceText, c.balance);
    }
    // Every day of the grid, moved or not, takes the balance of the day before on by its flow.
    const std::vector<calendar::TCalendarCell>& cells = frame.Cells();
    for (std::size_t i = 1; i < cells.size(); ++i) {
        SCOPED_TRACE(cells[i].date.Day());
        EXPECT_EQ(Settings::RoundAsWritten(cells[i - 1].balance + cells[i].flow, 2), cells[i].balance);
    }
}

TEST_F(CalendarFrameTest, FirstDayOfWeekSundayAndAYearOfWeeks) {
    db->SetFirstDayOfWeek(6);
    FillJune();
    EXPECT_EQ(frame.WeekdayCaptions()[0], QLocale::system().dayName(7, QLocale::LongFormat)); // Sunday
    EXPECT_EQ(frame.Cells().front().date, Ymd(2024, 5, 26));
    EXPECT_EQ(frame.Cells().size(), 42u);

    // A year yields 53 week rows that keep their minimum height and scroll.
    frame.Fill({}, false, Ymd(2024, 1, 1), Ymd(2024, 12, 31), eur, 0, false, 0);
    EXPECT_EQ(frame.CalendarGrid->RowCount(), 54);
    const auto& heights = frame.CalendarGrid->RowHeights();
    EXPECT_EQ(*std::min_element(heights.begin() + 1, heights.end()), 100);
    EXPECT_TRUE(frame.CalendarGrid->verticalScrollBar()->isVisible());

    // The compact presentation names the days short.
    TCalendarFrame compact;
    compact.Attach(WindowHandle(), true, "TodayView");
    compact.SetViewOptions({.showTransactions = true, .showEvents = true, .minimumCellHeight = 40});
    compact.Fill({}, false, Ymd(2024, 6, 1), Ymd(2024, 6, 30), eur, 0, false, 0);
    EXPECT_EQ(compact.WeekdayCaptions()[0], QLocale::system().dayName(7, QLocale::ShortFormat));
    // Both queries run in the compact presentation.
    const auto& cells = compact.Cells();
    const auto day =
        std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.date == Ymd(2024, 6, 12); });
    ASSERT_NE(day, cells.end());
    EXPECT_EQ(day->events.size(), 2u);
}

TEST_F(CalendarFrameTest, DoubleClickOpensTheDayInThePeriodOnly) {
    FillJune();
    struct Opened {
        bool transactions;
        ADate day;
        std::set<std::uint64_t> accounts;
    };
    std::vector<Opened> opened;
    frame.SetDayOpener([&](QWidget*, bool transactions, ADate day, const std::set<std::uint64_t>& accounts,
                           std::uint64_t currency) {
        EXPECT_EQ(currency, eur);
        opened.push_back({transactions, day, accounts});
    });
    owner.Drain();

    DoubleClick(Ymd(2024, 5, 28)); // before the period
    DoubleClick(std::nullopt);     // the header
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(owner.Drain().empty());

    DoubleClick(Ymd(2024, 6, 3));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].transactions);
    EXPECT_EQ(opened[0].day, Ymd(2024, 6, 3));
    EXPECT_EQ(opened[0].accounts, (std::set<std::uint64_t>{cash, bank}));
    // The grid tells itself, and so its host, to refill.
    const auto messages = owner.Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, FrameMessage::Rebuild);
    EXPECT_EQ(messages[0].wParam, 0);

    // Edit opens the selected day as well; in events mode the Events window.
    FillJune(false);
    frame.ExecuteCommand(3);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(opened[1].transactions);
    EXPECT_EQ(opened[1].day, Ymd(2024, 6, 3));
    frame.ExecuteCommand(4);
    EXPECT_EQ(opened.size(), 2u);
    // The arrows move the day that Edit opens.
    QTest::keyClick(frame.CalendarGrid, Qt::Key_Down);
    QTest::keyClick(frame.CalendarGrid, Qt::Key_Right);
    frame.ExecuteCommand(3);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].day, Ymd(2024, 6, 11));

    // Without a window to open nothing happens.
    owner.Drain();
    frame.SetDayOpener(nullptr);
    DoubleClick(Ymd(2024, 6, 4));
    EXPECT_TRUE(owner.Drain().empty());
}

TEST_F(CalendarFrameTest, DetachedGridFillsNothingAndPostsNothing) {
    FillJune();
    frame.Detach();
    frame.Fill({}, false, Ymd(2024, 1, 1), Ymd(2024, 1, 31), eur, 0, false, 0);
    EXPECT_EQ(frame.Cells().size(), 35u);
    EXPECT_EQ(frame.Cells().front().date, Ymd(2024, 5, 27));
    PostWindowMessage(frame.Handle(), FrameMessage::Rebuild);
    EXPECT_TRUE(owner.Drain().empty());
}

TEST_F(CalendarFrameTest, FilterPanelSearchesAndRelaysTheBar) {
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("SearchBox"));
    bool focused = false;
    std::vector<bool> contexts;
    frame.SetFilterBar({search, [&](bool transactions) { contexts.push_back(transactions); },
                        [search] {
                            TCalendarFilterValues values;
                            values.search = search->text().toStdU16String();
                            return values;
                        },
                        [&] { focused = true; }});
    EXPECT_FALSE(frame.FilterPanel->isVisible());
    EXPECT_EQ(frame.FilterSection(), "CalendarView_Filters");

    // Hidden, the bar's text does not filter.
    search->setText(QStringLiteral("COFFEE"));
    FillJune();
    EXPECT_EQ(CellOf(Ymd(2024, 6, 3)).transactions.size(), 3u);

    frame.ShowFilterPanel(true);
    EXPECT_TRUE(frame.FilterPanel->isVisible());
    EXPECT_TRUE(focused);
    search->setText(QStringLiteral("coffee"));
    FillJune();
    ASSERT_EQ(CellOf(Ymd(2024, 6, 3)).transactions.size(), 1u);
    EXPECT_EQ(CellOf(Ymd(2024, 6, 3)).transactions[0].description, u"Morning coffee");
    // The strips still count the whole day.
    EXPECT_EQ(CellOf(Ymd(2024, 6, 3)).flowText, Shown(u"-60.50"));
    EXPECT_EQ(contexts.back(), true);

    // The bar's own message reaches the host through the grid.
    owner.Drain();
    PostWindowMessage(frame.Handle(), FrameMessage::Rebuild);
    EXPECT_EQ(owner.Drain().size(), 1u);
}

TEST_F(CalendarFrameTest, WithTheFilterBarShownAnEventsDayOpensOnTheEventsOfItsCell) {
    auto* search = new QLineEdit;
    frame.SetFilterBar({search, [](bool) {},
                        [search] {
                            TCalendarFilterValues values;
                            values.search = search->text().toStdU16String();
                            return values;
                        },
                        [] {}});
    std::vector<ADate> days;
    std::vector<std::vector<std::u16string>> lists;
    frame.SetDayOpener([&](QWidget*, bool, ADate day, const std::set<std::uint64_t>&, std::uint64_t) {
        days.push_back(day);
    });
    frame.SetEventListOpener([&](QWidget*, const std::vector<TEvent>& events) {
        std::vector<std::u16string> titles;
        for (const TEvent& event : events)
            titles.push_back(event.title);
        lists.push_back(titles);
    });
    const struct {
        bool transactions;
        bool filterBar;
        std::size_t days;
        std::size_t lists;
    } cases[] = {
        {false, false, 1, 0}, // the whole day, as without a bar
        {false, true, 1, 1},  // the cell's events, which the bar filtered
        {true, true, 2, 1},   // transactions always open the day
    };
    search->setText(QStringLiteral("dent"));
    for (const auto& c : cases) {
        frame.ShowFilterPanel(c.filterBar);
        FillJune(c.transactions);
        DoubleClick(Ymd(2024, 6, 12));
        EXPECT_EQ(days.size(), c.days) << c.transactions << c.filterBar;
        EXPECT_EQ(lists.size(), c.lists) << c.transactions << c.filterBar;
    }
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], std::vector<std::u16string>{u"Dentist"});
    EXPECT_EQ(days.back(), Ymd(2024, 6, 12));
    frame.SetDayOpener(nullptr);
    frame.SetEventListOpener(nullptr);
}

TEST_F(CalendarFrameTest, TodayAndOverdueAreDrawn) {
    FillJune();
    QCoreApplication::processEvents();
    const QImage image = frame.CalendarGrid->viewport()->grab().toImage();
    // Saturday 15 June: its day strip in the highlight colour; Friday 14 June in the button face.
    const QRect today = frame.CalendarGrid->CellRect(5, 3);
    const QRect friday = frame.CalendarGrid->CellRect(4, 3);
    EXPECT_EQ(image.pixelColor(today.left() + 3, today.top() + 3),
              frame.palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(friday.left() + 3, friday.top() + 3), frame.palette().color(QPalette::Button));
    // Outside the period no strip: the cell is the button face down to its foot.
    const QRect may = frame.CalendarGrid->CellRect(0, 1);
    EXPECT_EQ(image.pixelColor(may.left() + 3, may.bottom() - 5), frame.palette().color(QPalette::Button));
    ExpectScreenshot(frame, QStringLiteral("calendar_grid.png"));

    frame.SetGrouping(calendar::TGrouping::Category);
    FillJune();
    QCoreApplication::processEvents();
    ExpectScreenshot(frame, QStringLiteral("calendar_grid_groups.png"));
}

// The arrows choose the day that Enter opens, starting from today (or the period's first day when
// today is not shown), where the user looks; while the grid has the keys that day is framed in the
// highlight colour, since the cells show no choice of their own.
TEST_F(CalendarFrameTest, TheDayTheArrowsChoseIsFramedWhileTheGridHasTheKeys) {
    std::vector<ADate> opened;
    frame.SetDayOpener([&](QWidget*, bool, ADate day, const std::set<std::uint64_t>&, std::uint64_t) {
        opened.push_back(day);
    });
    const auto dayOf = [this](const TCalendarGrid& grid) {
        const int index = (grid.SelectedRow() - 1) * 7 + grid.SelectedColumn();
        return grid.SelectedRow() < 1 ? ADate{} : frame.Cells()[static_cast<std::size_t>(index)].date;
    };
    FillJune();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    TCalendarGrid& grid = *frame.CalendarGrid;
    grid.setFocus();
    EXPECT_EQ(dayOf(grid), Ymd(2024, 6, 15)) << "today, before any key";
    frame.ExecuteCommand(3);
    EXPECT_EQ(opened, std::vector<ADate>{Ymd(2024, 6, 15)});
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_EQ(dayOf(grid), Ymd(2024, 6, 23));
    const int column = grid.SelectedColumn();
    const int row = grid.SelectedRow();
    const QColor highlight = frame.palette().color(QPalette::Highlight);
    const auto edgeOf = [&grid](const QImage& image, int column, int row) {
        const QRect cell = grid.CellRect(column, row);
        return image.pixelColor(cell.left() + 2, cell.center().y());
    };
    const QImage focused = grid.viewport()->grab().toImage();
    EXPECT_EQ(edgeOf(focused, column, row), highlight);
    EXPECT_NE(edgeOf(focused, (column + 1) % 7, row), highlight);
    EXPECT_NE(edgeOf(focused, column, row - 1), highlight);

    grid.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_NE(edgeOf(grid.viewport()->grab().toImage(), column, row), highlight);

    // A period without today starts on its first day.
    grid.SelectCell(-1, -1);
    frame.Fill({cash, bank}, false, Ymd(2024, 8, 1), Ymd(2024, 8, 31), eur, 0, false, 0);
    grid.setFocus();
    EXPECT_EQ(dayOf(grid), Ymd(2024, 8, 1));
    // A grid that has the keys before it is filled (a panel opened by its key) starts on today too.
    grid.SelectCell(-1, -1);
    ASSERT_TRUE(grid.hasFocus());
    FillJune();
    EXPECT_EQ(dayOf(grid), Ymd(2024, 6, 15));
    grid.SelectCell(-1, -1);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(dayOf(grid), Ymd(2024, 6, 16)) << "an arrow with no day chosen moves from today";
    frame.SetDayOpener(nullptr);
}

// An uncleared row dated up to today is pending: it counts in no balance and no flow, yet the day
// lists it, struck out and grey, so that a day with rows and no cash flow reads as such.
TEST_F(CalendarFrameTest, PendingRowsAreListedStruckOutAndGrey) {
    Spend(Ymd(2024, 6, 11), 25, food, u"Flowers", kTransactionUncleared);
    FillJune();
    const auto& pending = CellOf(Ymd(2024, 6, 11));
    ASSERT_EQ(pending.transactions.size(), 1u);
    EXPECT_EQ(pending.transactions[0].description, u"Flowers");
    EXPECT_FALSE(pending.moved);
    EXPECT_EQ(pending.flowText, u"");
    EXPECT_EQ(pending.balanceText, CellOf(Ymd(2024, 6, 10)).balanceText);
    QCoreApplication::processEvents();
    const QImage image = frame.CalendarGrid->viewport()->grab().toImage();
    struct Ink {
        int maroon = 0;
        int longestDarkRun = 0; // a strike-out line runs across the whole text
    };
    // The first line of the cell, from the description's start to the right edge.
    const auto inkOfFirstLine = [&](int column, int row) {
        const QRect cell = frame.CalendarGrid->CellRect(column, row);
        Ink ink;
        for (int y = cell.top() + 25; y < cell.top() + 25 + 23; ++y) {
            int run = 0;
            for (int x = cell.left() + 20; x < cell.right() - 4; ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.red() > 0x60 && colour.green() < 0x30 && colour.blue() < 0x30) ++ink.maroon;
                run = colour.lightness() < 0xC0 ? run + 1 : 0;
                ink.longestDarkRun = std::max(ink.longestDarkRun, run);
            }
        }
        return ink;
    };
    const Ink flowers = inkOfFirstLine(1, 3); // Tuesday 11 June
    const Ink bakery = inkOfFirstLine(0, 2);  // Monday 3 June: a counted expense
    EXPECT_EQ(flowers.maroon, 0) << "a pending row's amount is grey";
    EXPECT_GT(bakery.maroon, 0);
    EXPECT_GE(flowers.longestDarkRun, 20) << "struck out";
    EXPECT_LT(bakery.longestDarkRun, 20);
}

TEST_F(CalendarFrameTest, CompactPresentationForTheTodayPanel) {
    TCalendarFrame compact;
    compact.resize(420, 22 + 5 * 60);
    compact.Attach(WindowHandle(), true, "TodayView");
    compact.Localize();
    compact.show();
    compact.SetViewOptions({.showTransactions = true, .showEvents = true, .minimumCellHeight = 40});
    compact.Fill({}, false, Ymd(2024, 6, 1), Ymd(2024, 6, 30), eur, 0, false, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(compact.CalendarGrid->RowHeights(), (std::vector<int>{22, 60, 60, 60, 60, 60}));
    const QImage image = compact.CalendarGrid->viewport()->grab().toImage();
    // In the compact presentation the whole of today's cell is highlighted, weekends are tinted.
    const QRect today = compact.CalendarGrid->CellRect(5, 3);
    const QRect sunday = compact.CalendarGrid->CellRect(6, 3);
    EXPECT_EQ(image.pixelColor(today.center()), compact.palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(sunday.center()), QColor(0xF9, 0xD4, 0xD4));
    ExpectScreenshot(compact, QStringLiteral("calendar_grid_compact.png"));
}

TEST_F(CalendarFrameTest, OverTheDemo) {
    ReleaseDataBaseHolder();
    db = CreateDataBaseHolder();
    ASSERT_EQ(db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd"),
              DataBaseResult::Done);
    ASSERT_TRUE(db->SetCurrentUser(0));
    ReleaseFixedToday();
    TCalendarFrame demo;
    demo.resize(1000, 700);
    demo.Attach(owner.Handle(), false);
    demo.Localize();
    demo.show();
    demo.SetViewOptions(
        {.showTransactions = true, .runningBalance = true, .cashFlow = true, .minimumCellHeight = 100});
    const ADate today = ADate::Today();
    const ADate first = ADate::FromYmd(today.Year(), static_cast<int16_t>(today.Month()), 1);
    const ADate last{first.count + ADate::DaysInMonth(today.Year(), today.Month()) - 1};
    demo.Fill({}, false, first, last, db->defaultCurrency, 0, false, 0);
    QCoreApplication::processEvents();
    EXPECT_GE(demo.Cells().size(), 28u);
    ExpectScreenshot(demo, QStringLiteral("calendar_grid_demo.png"));
}

} // namespace
