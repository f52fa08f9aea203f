// The account tree in the Transactions panel over the demo data base: a click on an account
// narrows the register to it through the tree's the Rebuild message to the panel, a key released in the
// tree does the same, the accounts menu selects the tree's row, and the panel detaches the tree
// when it closes; a screenshot.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "NamedChild.h"
#include "PanelTestSupport.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "UnitAccountsFrame.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int CountRows(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + CountRows(model, model.index(row, 0, parent));
    return count;
}

class AccountTreeInPanel : public GuiTest {
protected:
    AccountTreeInPanel() {
        db = OpenDemoDataBase();
        const tavix::ADate today = tavix::ADate::Today();
        db->periodStart = tavix::ADate::FromYmd(static_cast<std::int16_t>(today.Year() - 1), 0, 1);
        db->periodEnd = today;
        GetSettings()->WriteInteger("TransactionsFrame", "AccountsPanelVisible", 1);
        tree = panel.InstallAccountTree();
        ShowPanel(panel, db, "TransactionsFrame", 1280, 720);
    }
    ~AccountTreeInPanel() override {
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    void Click(std::uint64_t id) {
        TVTNode* node = tree->NodeOf(id);
        ASSERT_NE(node, nullptr);
        const QRect rect = tree->AccountsTree->CellRect(node, 0);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree->AccountsTree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        Settle();
    }
    TTransactionsFrame& Register() { return *panel.TransactionsFrame1; }
    int Rows() { return CountRows(*Register().Tree().model()); }
    // The demo's accounts that have transactions in the period, as the menu lists them.
    std::vector<tavix::TAccount> Accounts() {
        std::vector<tavix::TAccount> accounts;
        db->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
        return accounts;
    }

    TDataBase* db = nullptr;
    TTransactionsViewFrame panel;
    TAccountsFrame* tree = nullptr;
};

TEST_F(AccountTreeInPanel, ClickingAnAccountNarrowsTheRegister) {
    ASSERT_TRUE(tree->IsAttached());
    EXPECT_TRUE(tree->isVisible());
    // Overall balance stands for every shown account.
    Click(0);
    const std::set<std::uint64_t> all = Register().Rows().AccountIds;
    EXPECT_GE(all.size(), 2u);
    const int allRows = Rows();
    ASSERT_GT(allRows, 0);

    const std::vector<tavix::TAccount> accounts = Accounts();
    ASSERT_GE(accounts.size(), 2u);
    for (const tavix::TAccount& account : {accounts[0], accounts[1]}) {
        SCOPED_TRACE(std::string(QString::fromStdU16String(account.name).toUtf8()));
        Click(account.header.id);
        EXPECT_EQ(Register().Rows().AccountIds, std::set<std::uint64_t>{account.header.id});
        EXPECT_LT(Rows(), allRows);
    }

    Click(0);
    EXPECT_EQ(Register().Rows().AccountIds, all);
    EXPECT_EQ(Rows(), allRows);
}

TEST_F(AccountTreeInPanel, KeysAndTheAccountsMenuMoveTheChoiceToo) {
    const std::vector<tavix::TAccount> accounts = Accounts();
    ASSERT_GE(accounts.size(), 2u);
    Click(0);
    const std::set<std::uint64_t> all = Register().Rows().AccountIds;
    Click(accounts[0].header.id);
    // Arrow down moves the focus to the next row; its release tells the panel.
    QTest::keyClick(tree->AccountsTree, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Register().Rows().AccountIds.size(), 1u);
    EXPECT_NE(Register().Rows().AccountIds, std::set<std::uint64_t>{accounts[0].header.id});

    // The menu's item of the second account selects its row, and the register follows.
    const QList<QAction*> items = panel.AccountsMenu->actions();
    ASSERT_EQ(items.size(), static_cast<int>(accounts.size()) + 1);
    items[2]->trigger();
    Settle();
    EXPECT_EQ(Register().Rows().AccountIds, std::set<std::uint64_t>{accounts[1].header.id});
    items[0]->trigger();
    Settle();
    EXPECT_EQ(Register().Rows().AccountIds, all);
}

TEST_F(AccountTreeInPanel, ClosingThePanelDetachesTheTree) {
    Click(0);
    const std::set<std::uint64_t> all = Register().Rows().AccountIds;
    const int allRows = Rows();
    panel.SaveState();
    EXPECT_FALSE(tree->IsAttached());
    // A detached tree tells no one.
    Click(Accounts()[1].header.id);
    EXPECT_EQ(Register().Rows().AccountIds, all);
    EXPECT_EQ(Rows(), allRows);
}

TEST_F(AccountTreeInPanel, ScreenshotOverTheDemo) {
    Click(0);
    ExpectScreenshot(panel, QStringLiteral("transactions_panel_tree.png"));
}

} // namespace
