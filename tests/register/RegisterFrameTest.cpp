// The register frame driven offscreen over a small data base: the rows it shows for its content
// flags and groupings, sorting by a header click, and the messages it posts to its owner. Qt's
// item-model checks watch the tree's model while the rows change.

#include "GuiTestSupport.h"
#include "ModelCheck.h"
#include "NamedChild.h"
#include "ProgramWindows.h"
#include "RegisterFixture.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

#include <QDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Posted {
    unsigned message;
    std::int64_t wParam;
    std::int64_t lParam;
};

class RegisterFrame : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterFrame()
        : owner([this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
              posted.push_back({message, wParam, lParam});
              return std::int64_t{0};
          }) {
        // Each test keeps its layout in a section of its own.
        section =
            std::string("RegisterTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Add(-2, 0, bank, 100, u"Salary", salary);
        foodId = Add(-1, cash, 0, 30, u"Market", groceries);
        Add(-1, cash, bank, 50, u"To the bank");
        frame.resize(900, 500);
        frame.Attach(owner.Handle(), section);
        frame.Localize();
        frame.show();
    }
    ~RegisterFrame() override { frame.Detach(); }

    void Show() { frame.ShowAccounts({}, false, Day(-5), Day(0), eur, 0); }
    std::vector<unsigned> Messages() {
        QCoreApplication::processEvents();
        std::vector<unsigned> numbers;
        for (const Posted& each : posted)
            numbers.push_back(each.message);
        posted.clear();
        return numbers;
    }
    QAbstractItemModel& Model() { return *frame.Tree().model(); }
    QString TopCaption(int row) { return Model().index(row, 0).data().toString(); }
    // A date row's caption after the fixture's year-first date pattern: the day, then the month as
    // the system's language names it.
    static QString June(int day) {
        return QString::number(day) + u' ' + QLocale().standaloneMonthName(6, QLocale::LongFormat);
    }
    std::vector<QString> TopCaptions() {
        std::vector<QString> captions;
        for (int row = 0; row < Model().rowCount(); ++row)
            captions.push_back(TopCaption(row));
        return captions;
    }

    TMessageReceiver owner;
    std::vector<Posted> posted;
    std::string section;
    std::uint64_t foodId = 0;
    TTransactionsFrame frame;
};

TEST_F(RegisterFrame, ShowsTheRowsOfEachContentChoice) {
    TModelCheck check(&Model());
    const struct {
        const char* name;
        bool dateRows, incomeExpense, transfers, total;
        bool byCategory;
        std::vector<QString> top;
    } cases[] = {
        {"sections and total", false, true, true, true, false, {"Income", "Expenses", "Transfers", "Total"}},
        {"days", true, false, false, false, false, {June(14), June(13)}},
        {"groups only", false, false, false, false, true, {"Salary", "Food", "To the bank"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.SetContentFlags({.DateRows = c.dateRows,
                               .IncomeExpenseSections = c.incomeExpense,
                               .TransfersSection = c.transfers,
                               .TotalRow = c.total});
        frame.SetGrouping({.ByCategory = c.byCategory});
        Show();
        EXPECT_EQ(TopCaptions(), c.top);
    }
    // Sections open by themselves and the view shows what lies in them.
    frame.SetContentFlags({.IncomeExpenseSections = true});
    frame.SetGrouping({.ByCategory = true});
    Show();
    const QModelIndex expenses = Model().index(1, 0);
    EXPECT_TRUE(frame.Tree().isExpanded(expenses));
    const QModelIndex food = Model().index(0, 0, expenses);
    EXPECT_EQ(food.data().toString(), "Food");
    EXPECT_FALSE(frame.Tree().visualRect(food).isEmpty());
    EXPECT_FALSE(frame.Tree().rootIsDecorated());
}

// A day's row reads in the order of the user's date pattern, as the program's other dates do: a
// German user reads "14. Juni", never the English order "Juni, 14".
TEST_F(RegisterFrame, DateRowsReadInTheOrderOfTheUsersDatePattern) {
    const QString june = QLocale().standaloneMonthName(6, QLocale::LongFormat);
    struct Case {
        std::u16string pattern;
        QString caption;
    };
    std::vector<Case> cases{{u"MM/dd/yyyy", june + ", 14"}, {u"dd.MM.yyyy", "14. " + june}};
    // A new user's pattern is his locale's.
    if (QLocale().language() == QLocale::German)
        cases.push_back({GetSettings()->LocaleFormats().ShortDatePattern, "14. " + june});
    frame.SetContentFlags({.DateRows = true});
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.pattern).toStdString());
        UseLocaleNumberFormats(c.pattern);
        Show();
        EXPECT_EQ(TopCaption(0), c.caption);
    }
}

TEST_F(RegisterFrame, PostsSelectionChecksAndLayoutChanges) {
    TModelCheck check(&Model());
    frame.SetContentFlags({.IncomeExpenseSections = true});
    frame.SetViewOptions({.checkBoxes = true});
    Show();
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::SelectionChanged})
        << "every rebuild reports the selection";

    TVirtualDrawTree& tree = frame.Tree();
    const QModelIndex income = Model().index(0, 0);
    const QModelIndex salaryRow = Model().index(0, 0, income);
    const QRect rect = tree.visualRect(salaryRow);
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    const std::vector<unsigned> afterClick = Messages();
    ASSERT_FALSE(afterClick.empty());
    EXPECT_EQ(afterClick.back(), FrameMessage::SelectionChanged);
    ASSERT_NE(tree.Nodes().Focused(), nullptr);
    EXPECT_EQ(tree.Nodes().Focused()->Row.Key,
              salaryRow.internalId() ? tree.NodeAt(salaryRow)->Row.Key.get() : 0);

    // The check box at the row's left edge.
    EXPECT_EQ(salaryRow.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    const std::vector<unsigned> afterCheck = Messages();
    EXPECT_NE(std::find(afterCheck.begin(), afterCheck.end(), FrameMessage::CheckChanged), afterCheck.end());
    EXPECT_EQ(salaryRow.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // A right click on the header opens the column chooser; its OK changes the layout.
    frame.SetServices(ProgramRegisterServices());
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal("TFormColumns", [](QDialog& form) { form.accept(); });
    QHeaderView* header = tree.header();
    Q_EMIT header->customContextMenuRequested(QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
}

TEST_F(RegisterFrame, HeaderClicksSortAndRememberTheOrder) {
    frame.SetGrouping({});
    Show();
    TVirtualDrawTree& tree = frame.Tree();
    // Default layout: Name, Date, Amount, Category, Family member; sorted by Name descending.
    const int amountColumn = 2;
    ASSERT_EQ(tree.Nodes().Columns()[amountColumn].Tag, 3);
    QHeaderView* header = tree.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amountColumn) + 10, header->height() / 2));
    EXPECT_EQ(tree.Nodes().SortColumn(), amountColumn);
    EXPECT_FALSE(tree.Nodes().SortAscending()) << "another column keeps the direction";
    EXPECT_EQ(TopCaption(0), "Salary");
    EXPECT_EQ(TopCaption(2), "Market");
    const std::string layout = frame.LayoutSection();
    EXPECT_EQ(GetSettings()->ReadInteger(layout, "SortIndex", -1), 3);
    EXPECT_EQ(GetSettings()->ReadInteger(layout, "SortOrder", -1), 0);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amountColumn) + 10, header->height() / 2));
    EXPECT_TRUE(tree.Nodes().SortAscending());
    EXPECT_EQ(TopCaption(0), "Market");
    EXPECT_EQ(GetSettings()->ReadInteger(layout, "SortOrder", -1), 1);

    // The next fill keeps the order, and a new register reads it back.
    Show();
    EXPECT_EQ(TopCaption(0), "Market");
    EXPECT_EQ(header->sortIndicatorSection(), amountColumn);
}

TEST_F(RegisterFrame, DetachedRegisterShowsNothing) {
    frame.Detach();
    Show();
    frame.ShowScheduled(false, true);
    frame.ShowList(Query(Day(-5), Day(0)), eur);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_TRUE(Messages().empty());
    // Commands whose windows the program does not have yet stay disabled.
    EXPECT_FALSE(Named<QPushButton>(frame, "BtEdit")->isEnabled());
    EXPECT_FALSE(Named<QPushButton>(frame, "BtDelete")->isEnabled());
}

// The actions panel changes the selected rows: with none, Check and the rest stay off.
TEST_F(RegisterFrame, ActionsPanelIsOnOnlyWithARowToChange) {
    QToolButton* check = Named<QToolButton>(frame, "BtFavorites");
    frame.ShowAccounts({}, false, Day(-30), Day(-20), eur, 0);
    ASSERT_EQ(Model().rowCount(), 0);
    EXPECT_FALSE(check->isEnabled()) << "an empty list";

    frame.SetGrouping({});
    Show();
    TVirtualDrawTree& tree = frame.Tree();
    const QRect rect = tree.visualRect(Model().index(0, 0));
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    Messages();
    EXPECT_TRUE(check->isEnabled()) << "a row chosen";

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    Messages();
    ASSERT_EQ(tree.Nodes().SelectedCount(), 0);
    EXPECT_FALSE(check->isEnabled()) << "the row chosen again, so none is";
}

TEST_F(RegisterFrame, CommandColumnFollowsItsCaptions) {
    // Short captions would give the narrowest column, but the actions panel's buttons are wider.
    EXPECT_EQ(Named<QWidget>(frame, "ButtonsPanel")->width(),
              Named<TFrameActions>(frame, "FrameActions1")->BtCategorize->width());
    EXPECT_GE(Named<QWidget>(frame, "ButtonsPanel")->width(), 140);
    frame.Detach();
    frame.Attach(owner.Handle(), section, {.hideButtons = true});
    EXPECT_FALSE(Named<QWidget>(frame, "ButtonsPanel")->isVisible()) << "hidden buttons";
    EXPECT_FALSE(Named<QWidget>(frame, "FilterPanel")->isVisible());
    frame.ShowFilterPanel(true);
    EXPECT_TRUE(Named<QWidget>(frame, "FilterPanel")->isVisible());
    frame.SetViewOptions({.thirtyColumns = true});
    EXPECT_EQ(frame.ColumnCount(), 15) << "without the wide layout always 15 columns";
    frame.SetViewOptions({.wideLayout = true});
    EXPECT_EQ(frame.ColumnCount(), 29);
}

} // namespace
