// The Loans tool bar: what its menus store, what it tells the page, and its state getters.
#include "GuiTestSupport.h"
#include "InfraTestSupport.h"

#include "Messages.h"
#include "Settingsstorage.h"
#include "UnitLoansFilters.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

class LoansToolBarTest : public GuiTest {
protected:
    LoansToolBarTest() { CreateSettings(folder / "verodavo.ini"); }
    ~LoansToolBarTest() override { FreeSettings(); }

    // The messages the page received since the last call, with their lParam.
    std::vector<std::pair<unsigned, std::int64_t>> Received() {
        Settle();
        return std::exchange(received, {});
    }
    static int Stored(const char* key) { return GetSettings()->ReadInteger("LoanFilters", key, -1); }

    TemporaryFolder folder;
    std::vector<std::pair<unsigned, std::int64_t>> received;
    TMessageReceiver page{[this](unsigned message, std::int64_t, std::int64_t lParam) {
        received.emplace_back(message, lParam);
        return std::int64_t{0};
    }};
    TFrameLoansFilters bar;
};

TEST_F(LoansToolBarTest, BeforeSetUpChoicesAreStoredButNotTold) {
    bar.BtPayee->trigger();
    bar.BtCompleted->trigger();
    bar.BtCustomizeColumns->trigger();
    EXPECT_EQ(Stored("ViewMode"), 3);
    EXPECT_EQ(Stored("FilterMode"), 2);
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(bar.IsStatusFilterOn());
    EXPECT_TRUE(bar.IsCompletedFilter());
}

TEST_F(LoansToolBarTest, SetUpBringsBackTheStoredChoicesAndTellsThePage) {
    GetSettings()->WriteInteger("LoanFilters", "ViewMode", 4);
    GetSettings()->WriteInteger("LoanFilters", "FilterMode", 1);
    bar.Attach(page.Handle());
    EXPECT_TRUE(bar.BtProjects->isChecked());
    EXPECT_TRUE(bar.BtInProgress->isChecked());
    EXPECT_TRUE(bar.IsStatusFilterOn());
    EXPECT_FALSE(bar.IsCompletedFilter());

    using Messages = std::vector<std::pair<unsigned, std::int64_t>>;
    // Every choice stores both modes and asks for a rebuild, also one that leaves the bar empty.
    bar.BtLoansCredits->trigger();
    bar.BtTotal->trigger();
    EXPECT_EQ(Received(), (Messages{{FrameMessage::Rebuild, 0}, {FrameMessage::Rebuild, 0}}));
    EXPECT_FALSE(bar.BtLoansCredits->isChecked());
    bar.BtCustomizeColumns->trigger();
    EXPECT_EQ(Received(), (Messages{{FrameMessage::CustomizeColumns, 0}}));

    // While the quick-filter bar is shown, the menu's state does not apply and is not stored.
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    EXPECT_EQ(Received(), (Messages{{FrameMessage::QuickFilterShown, 1}}));
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_FALSE(bar.IsStatusFilterOn());
    bar.BtCompleted->trigger();
    EXPECT_EQ(Stored("FilterMode"), 1);
    QTest::mouseClick(bar.BtFilters, Qt::LeftButton);
    EXPECT_EQ(Received(), (Messages{{FrameMessage::Rebuild, 0}, {FrameMessage::QuickFilterShown, 0}}));
    EXPECT_EQ(Stored("FilterMode"), 2);
    EXPECT_TRUE(bar.IsStatusFilterOn());

    // Previous and next period mean nothing here; the Actions button hides and shows the buttons.
    bar.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    bar.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    EXPECT_TRUE(Received().empty());
    ASSERT_TRUE(bar.BtActions->isChecked());
    QTest::mouseClick(bar.BtActions, Qt::LeftButton);
    EXPECT_EQ(Received(), (Messages{{FrameMessage::ButtonsPanelShown, 0}}));
    QTest::mouseClick(bar.BtActions, Qt::LeftButton);
    EXPECT_EQ(Received(), (Messages{{FrameMessage::ButtonsPanelShown, 1}}));
}

} // namespace
