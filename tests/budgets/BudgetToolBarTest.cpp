// The budget tool bar on its own: what it reports to its owner, the status filter under the
// quick-filter bar, the period steps and the choices it stores.

#include "BudgetGuiSupport.h"
#include "Settingsstorage.h"
#include "UnitBudgetFiltersFrame.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Drives one bar whose owner is a receiver that only records messages. Members are destroyed in
// reverse order, so the bar goes before the receiver it posts to, and the receiver before the list
// its callback fills.
class BudgetToolBar : public GuiTest {
protected:
    BudgetToolBar()
        : owner([this](unsigned message, std::int64_t, std::int64_t lParam) {
              posted.emplace_back(message, lParam);
              return std::int64_t{0};
          }) {
        // The choices are reset before Attach, because a bar takes its state from the stored
        // section and a test could otherwise start with what an earlier one left there.
        for (const char* key : {"ViewMode", "FilterMode", "ShowAllBudgets"})
            GetSettings()->WriteInteger(kSection, key, 0);
        GetSettings()->WriteInteger(kSection, "GroupMode", 1);
        bar.Attach(owner.Handle(), kSection);
        bar.show();
    }
    // Lets pending messages arrive, then hands over the list and leaves it empty, so each
    // expectation sees just what came since the previous call.
    std::vector<std::pair<unsigned, std::int64_t>> Take() {
        Settle();
        return std::exchange(posted, {});
    }
    // The default of -1 is none of the values expected here, so a key that was never written
    // cannot pass for a stored 0.
    int Stored(const char* key) const { return GetSettings()->ReadInteger(kSection, key, -1); }

    static constexpr const char* kSection = "BudgetToolBarTest";
    std::vector<std::pair<unsigned, std::int64_t>> posted;
    TMessageReceiver owner;
    TFrameBudgetFilters bar;
};

TEST_F(BudgetToolBar, StatusChoicesAndTheQuickFilterBar) {
    struct Case {
        const char* name;
        QAction* TFrameBudgetFilters::*item;
        bool on, completed;
        int stored;
    };
    const Case cases[] = {
        {"in progress", &TFrameBudgetFilters::BtInProgress, true, false, 1},
        {"completed", &TFrameBudgetFilters::BtCompleted, true, true, 2},
        {"none", &TFrameBudgetFilters::BtFilterNone, false, false, 0},
    };
    // The cases run on one bar without a reset, so each starts from the status the one before it
    // left. Each trigger must post exactly one Rebuild.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (bar.*c.item)->trigger();
        EXPECT_EQ(bar.IsStatusFilterOn(), c.on);
        EXPECT_EQ(bar.IsCompletedFilter(), c.completed);
        EXPECT_EQ(Stored("FilterMode"), c.stored);
        EXPECT_EQ(Take(), (std::vector<std::pair<unsigned, std::int64_t>>{{FrameMessage::Rebuild, 0}}));
    }
    // With the quick-filter bar shown the status menu has no say and is not stored.
    bar.BtInProgress->trigger();
    // Drops the Rebuild of the trigger above, so that the next check can demand QuickFilterShown
    // as the single message.
    Take();
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    EXPECT_EQ(Take(), (std::vector<std::pair<unsigned, std::int64_t>>{{FrameMessage::QuickFilterShown, 1}}));
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_FALSE(bar.IsStatusFilterOn());
    bar.BtCompleted->trigger();
    // Still 1 from BtInProgress: the choice of BtCompleted (2) is held back while the quick-filter
    // bar is shown.
    EXPECT_EQ(Stored("FilterMode"), 1);
    Take();
    QTest::mouseClick(bar.BtFilters, Qt::LeftButton);
    // Looks at the first message alone; what may follow it when the bar is hidden is left open.
    EXPECT_EQ(Take().front(), (std::pair<unsigned, std::int64_t>{FrameMessage::QuickFilterShown, 0}));
    EXPECT_TRUE(bar.IsStatusFilterOn());
    EXPECT_EQ(Stored("FilterMode"), 2) << "hiding the bar writes the status again";
}

TEST_F(BudgetToolBar, PeriodStepsCommandsAndChoices) {
    QTest::mouseClick(bar.BtPrev, Qt::LeftButton);
    bar.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    QTest::mouseClick(bar.BtPrev, Qt::LeftButton);
    bar.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    // Three steps back and one forward: -1, -2, -1, -2 is not the order pressed, but -1, -2, -3,
    // -2 is, so the offset ends at -2.
    EXPECT_EQ(bar.PeriodOffset(), -2);
    QTest::mouseClick(bar.BtToday, Qt::LeftButton);
    QTest::mouseClick(bar.BtToday, Qt::LeftButton);
    EXPECT_EQ(bar.PeriodOffset(), 0);
    // Six messages: four steps and two presses of BtToday, the second of which goes from 0 to 0.
    const std::vector<std::pair<unsigned, std::int64_t>> moves(6, {FrameMessage::BudgetPeriodMoved, 0});
    EXPECT_EQ(Take(), moves) << "every press posts, even when the offset stays";
    // A command the bar has no use for must not reach the owner as a message.
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Copy));
    EXPECT_TRUE(Take().empty());

    bar.BtSavings->trigger();
    EXPECT_EQ(Stored("ViewMode"), 1);
    EXPECT_EQ(bar.BtView->text(), QStringLiteral("Savings"));
    EXPECT_FALSE(bar.BudgetsWanted());
    bar.BtPayee->trigger();
    EXPECT_EQ(Stored("GroupMode"), 3);
    bar.BtShowAll->trigger();
    EXPECT_EQ(Stored("ShowAllBudgets"), 1);
    EXPECT_TRUE(bar.ShowAll());
    bar.BtCustomizeColumns->trigger();
    QTest::mouseClick(bar.BtActions, Qt::LeftButton);
    // The three choices above post a Rebuild each, in the order made; the last two presses change
    // no stored choice here and only notify the owner.
    EXPECT_EQ(Take(), (std::vector<std::pair<unsigned, std::int64_t>>{{FrameMessage::Rebuild, 0},
                                                                      {FrameMessage::Rebuild, 0},
                                                                      {FrameMessage::Rebuild, 0},
                                                                      {FrameMessage::CustomizeColumns, 0},
                                                                      {FrameMessage::ButtonsPanelShown, 0}}));

    // A second tool bar on the same section comes up with the stored choices.
    TFrameBudgetFilters again;
    // The section name is first given here, so the stored choices can only be taken over from this
    // call on.
    again.Attach(owner.Handle(), kSection);
    EXPECT_TRUE(again.BtSavings->isChecked());
    EXPECT_TRUE(again.BtPayee->isChecked());
    EXPECT_TRUE(again.BtShowAll->isChecked());
    EXPECT_EQ(again.BtView->text(), QStringLiteral("Savings"));
}

} // namespace
