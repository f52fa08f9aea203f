// The Transactions panel over the demo data base: activation fills the register for the shared
// period, the relays of the Rebuild message from the period selector and the quick-filter bar reach the
// panel and rebuild it, the side panel and its splitter, the accounts menu, and a screenshot.

#include "AccountsSidePanel.h"
#include "DataBase.h"
#include "DemoDataBase.h"
#include "FreshSettings.h"
#include "GuiTestSupport.h"
#include "NamedChild.h"
#include "RuntimeMenus.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A stand-in for the account tree: a fixed choice, and what the panel asked of it.
class FixedAccounts final : public IAccountSelection {
public:
    void Attach(const WindowHandle& panel) override { owner = panel; }
    void Localize() override {}
    void Detach() override { owner.clear(); }
    void GetSelectedAccounts(std::set<std::uint64_t>& accounts, std::uint64_t& currencyId) override {
        accounts = chosen;
        if (currency != 0) currencyId = currency;
    }
    void SelectAccount(std::uint64_t accountId) override { selected.push_back(accountId); }
    // The real tree rebuilds its rows as it is activated and then asks the panel for the register.
    void Activate(bool) override {
        ++activations;
        if (asksOnActivation) PostWindowMessage(owner, FrameMessage::Rebuild, 1, 1);
    }
    // Called once at the end of every rebuild of the panel.
    void SetBalanceDate(bool, tavix::ADate balanceDate) override {
        refreshedTo = balanceDate;
        ++rebuilds;
    }

    WindowHandle owner;
    std::set<std::uint64_t> chosen;
    std::uint64_t currency = 0;
    std::vector<std::uint64_t> selected;
    bool asksOnActivation = false;
    int activations = 0;
    int rebuilds = 0;
    tavix::ADate refreshedTo;
};

int CountRows(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + CountRows(model, model.index(row, 0, parent));
    return count;
}

// The panel stores its grouping and layout when it closes: each test starts from a store of its own.
class TransactionsPanel : public GuiTest, protected FreshSettings {
protected:
    TransactionsPanel() {
        db = OpenDemoDataBase();
        // A whole year back to today: the demo's transactions lie there.
        const tavix::ADate today = tavix::ADate::Today();
        db->periodStart = tavix::ADate::FromYmd(today.Year(), 0, 1);
        db->periodEnd = today;
        GetSettings()->WriteInteger("TransactionsFrame", "AccountsPanelVisible", 1);
        panel.resize(1280, 720);
        panel.Attach({}, db, "TransactionsFrame");
        panel.Localize();
        panel.show();
    }
    ~TransactionsPanel() override {
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    TTransactionsFrame& Register() { return *panel.TransactionsFrame1; }
    int Rows() { return CountRows(*Register().Tree().model()); }

    TDataBase* db = nullptr;
    // Outlives the panel, which may still detach it.
    FixedAccounts tree;
    TTransactionsViewFrame panel;
};

TEST_F(TransactionsPanel, ActivationFillsTheRegisterForTheSharedPeriod) {
    panel.Activate();
    Settle();
    EXPECT_EQ(Register().Rows().DateFrom, db->periodStart);
    EXPECT_EQ(Register().Rows().DateTo, db->periodEnd);
    EXPECT_GT(Rows(), 3);
    EXPECT_TRUE(Register().Rows().Content.IncomeExpenseSections);
    EXPECT_TRUE(Register().Rows().Grouping.ByCategory);
    EXPECT_TRUE(panel.BtAccounts->isChecked());
    EXPECT_FALSE(panel.LeftPanel->isHidden());
}

TEST_F(TransactionsPanel, PeriodStepsRelayUpToThePanel) {
    panel.Activate();
    Settle();
    const tavix::ADate first = db->periodStart;
    panel.FrameTransactionsFilters1->DateFrame1->BtMonth->trigger();
    Settle();
    const tavix::ADate month = Register().Rows().DateFrom;
    EXPECT_EQ(month.Day(), 1);
    EXPECT_EQ(db->periodStart, month) << "the tool bar shares the period";
    panel.ExecuteCommand(5);
    Settle();
    EXPECT_EQ(Register().Rows().DateFrom, db->periodStart);
    EXPECT_LT(Register().Rows().DateFrom, month);
    EXPECT_NE(first, month);
}

TEST_F(TransactionsPanel, QuickFilterRelaysThroughTheRegister) {
    panel.Activate();
    Settle();
    const int all = Rows();
    panel.ExecuteCommand(7);
    Settle();
    ASSERT_FALSE(Named<QWidget>(Register(), "FilterPanel")->isHidden());
    TFrameFilters& bar = *panel.FrameFilters1;
    EXPECT_TRUE(bar.IsAttached());
    // The stand-in tree counts the panel's rebuilds.
    panel.SetAccountSelection(&tree);
    // Typing a text that no transaction holds: one rebuild, once the delay after the last key runs out.
    for (const QChar key : QStringLiteral("zqx")) {
        QTest::keyClick(bar.EdSearch, key.toLatin1());
        Settle();
    }
    EXPECT_EQ(tree.rebuilds, 0);
    EXPECT_TRUE(Register().Rows().SearchText.empty());
    QMetaObject::invokeMethod(bar.SearchTimer, "timeout");
    Settle();
    EXPECT_EQ(tree.rebuilds, 1);
    EXPECT_EQ(Register().Rows().SearchText, u"ZQX");
    EXPECT_LT(Rows(), all);
    // Emptying the box rebuilds at once; hiding the bar drops every quick filter.
    bar.EdSearch->clear();
    Settle();
    EXPECT_EQ(Rows(), all);
    // The bar's status dimension narrows the query to the demo's recent, uncleared transactions.
    FindMenuItemByName(*bar.Menus[TFrameFilters::kTransactionStatus], QStringLiteral("BtUncleared"))
        ->trigger();
    Settle();
    EXPECT_LT(Rows(), all);
    EXPECT_GT(Rows(), 0);
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_TRUE(Named<QWidget>(Register(), "FilterPanel")->isHidden());
    EXPECT_TRUE(Register().Rows().SearchText.empty());
    EXPECT_EQ(Rows(), all);
}

TEST_F(TransactionsPanel, ActivationFillsTheRegisterOnceThoughTheTreeAsksAgain) {
    tree.asksOnActivation = true;
    panel.SetAccountSelection(&tree);
    for (int activation = 1; activation <= 2; ++activation) {
        panel.Activate();
        Settle();
        EXPECT_EQ(tree.rebuilds, 2 * activation - 1) << "activation " << activation;
        // What the tree asks for once the panel is shown is carried out.
        PostWindowMessage(tree.owner, FrameMessage::Rebuild, 1, 1);
        Settle();
        EXPECT_EQ(tree.rebuilds, 2 * activation) << "activation " << activation;
    }
}

// The register is filled anew after every change and every step of the period; a planned occurrence
// the user picked stays picked and focused, as a stored entry does.
TEST_F(TransactionsPanel, APlannedRowStaysSelectedWhenTheRegisterIsFilledAgain) {
    db->periodEnd = tavix::ADate{tavix::ADate::Today().count + 62};
    panel.Activate();
    Settle();
    TVirtualDrawTree& list = Register().Tree();
    const auto planned = [&list] {
        std::vector<TVTNode*> found;
        std::vector<TVTNode*> pending{list.Nodes().Root()};
        while (!pending.empty()) {
            TVTNode* node = pending.back();
            pending.pop_back();
            if (node->Row.Kind == VTUtils::kRowEntry && node->Row.OwnerFlag) found.push_back(node);
            for (const auto& child : node->Children)
                pending.push_back(child.get());
        }
        return found;
    };
    const std::vector<TVTNode*> before = planned();
    ASSERT_FALSE(before.empty()) << "the demo plans nothing in the next two months";
    const std::uint64_t picked = before.front()->Row.Key;
    list.FocusNode(before.front());
    ASSERT_EQ(list.Nodes().Focused(), before.front());

    PostWindowMessage(panel.Handle(), FrameMessage::Rebuild, 1, 1);
    Settle();
    std::vector<std::uint64_t> keys;
    for (const TVTNode* node : planned())
        keys.push_back(node->Row.Key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), picked), keys.end()) << "the row was made anew";
    ASSERT_NE(list.Nodes().Focused(), nullptr);
    EXPECT_EQ(list.Nodes().Focused()->Row.Key, picked);
    EXPECT_EQ(list.Nodes().SelectedCount(), 1u);
    EXPECT_TRUE(list.Nodes().Focused()->Selected);
}

TEST_F(TransactionsPanel, AccountChoiceComesFromTheTree) {
    std::vector<tavix::TAccount> accounts;
    db->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    ASSERT_GE(accounts.size(), 2u);
    tree.chosen = {accounts[1].header.id};
    panel.SetAccountSelection(&tree);
    panel.Activate();
    EXPECT_EQ(tree.activations, 1);
    // The tree's selection change travels to the panel that attached it.
    ASSERT_FALSE(tree.owner.isNull());
    PostWindowMessage(tree.owner, FrameMessage::Rebuild, 1, 1);
    Settle();
    EXPECT_EQ(Register().Rows().AccountIds, tree.chosen);
    EXPECT_EQ(tree.refreshedTo, db->periodEnd);

    // The accounts menu: "<all>" first, then every account in the query's order.
    QList<QAction*> items = panel.AccountsMenu->actions();
    ASSERT_EQ(items.size(), static_cast<int>(accounts.size()) + 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("<all>"));
    EXPECT_EQ(items[2]->text(), QString::fromStdU16String(accounts[1].name));
    items[2]->trigger();
    items[0]->trigger();
    EXPECT_EQ(tree.selected, (std::vector<std::uint64_t>{accounts[1].header.id, 0}));
    panel.SaveState();
    EXPECT_TRUE(tree.owner.isNull()) << "the panel detaches the tree with its other children";
}

TEST_F(TransactionsPanel, GroupingBySplitsHangsThePartsUnderTheirSplit) {
    // A split of two parts in the demo's first account, dated today.
    std::vector<tavix::TAccount> accounts;
    db->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    ASSERT_FALSE(accounts.empty());
    tavix::TSplit split;
    split.date = tavix::ADate::Today();
    split.description = u"Weekly shop";
    for (const double amount : {12.5, 7.25}) {
        tavix::TTransaction part;
        part.date = split.date;
        part.sourceAccount = accounts.front().header.id;
        part.amountOut = amount;
        part.description = u"Part";
        split.parts.push_back(part);
    }
    db->BeginUndoStep(tavix::kUndoAdd);
    ASSERT_TRUE(db->AddSplit(split));
    const std::uint64_t splitId = split.parts.front().splitId;
    ASSERT_NE(splitId, 0u);
    panel.Activate();
    Settle();
    EXPECT_FALSE(Register().Rows().Grouping.BySplit);

    panel.FrameTransactionsFilters1->BtSplit->trigger();
    Settle();
    EXPECT_TRUE(Register().Rows().Grouping.BySplit);
    // The split's row holds its two parts.
    std::vector<const TVTNode*> pending{Register().Tree().Nodes().Root()};
    const TVTNode* splitRow = nullptr;
    while (!pending.empty() && splitRow == nullptr) {
        const TVTNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            if (child->Row.Kind == VTUtils::kRowSplit && child->Row.Key == splitId) splitRow = child.get();
            pending.push_back(child.get());
        }
    }
    ASSERT_NE(splitRow, nullptr);
    EXPECT_EQ(splitRow->ChildCount(), 2);
}

TEST(AccountsSidePanel, TheDefaultWidthFitsTheContentUpToTheLimit) {
    const struct {
        const char* name;
        bool chosen;
        int width, content, expected;
    } cases[] = {
        {"content wider than the default", false, 250, 320, 320},
        {"content wider than the limit", false, 250, 900, accountspanel::kMaxWidth},
        {"content narrower than the default", false, 250, 180, 250},
        {"a width the user chose stays", true, 260, 320, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accountspanel::PanelWidth(c.chosen, c.width, c.content), c.expected);
    }
}

TEST_F(TransactionsPanel, SidePanelAndSplitter) {
    panel.Activate();
    Settle();
    panel.BtAccounts->click();
    Settle();
    EXPECT_TRUE(panel.LeftPanel->isHidden());
    EXPECT_FALSE(panel.BtAccounts->isChecked());
    EXPECT_EQ(panel.Panel1->width(), 16);
    panel.BtAccounts->click();
    Settle();
    EXPECT_FALSE(panel.LeftPanel->isHidden());
    EXPECT_GE(panel.Panel1->width(), 16);

    const struct {
        int asked;
        bool accepted;
        int kept;
    } cases[] = {{300, true, 300}, {450, false, 300}, {400, true, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        int width = c.asked;
        EXPECT_EQ(panel.LeftSplitterCanResize(width), c.accepted);
        EXPECT_LE(width, TTransactionsViewFrame::kMaxAccountsPanelWidth);
        EXPECT_EQ(GetSettings()->AccountsPanelWidth, c.kept);
    }
    GetSettings()->AccountsPanelWidth = 250;
}

TEST_F(TransactionsPanel, ScreenshotOverTheDemo) {
    panel.Activate();
    Settle();
    panel.FrameTransactionsFilters1->DateFrame1->BtYear->trigger();
    Settle();
    ExpectScreenshot(panel, QStringLiteral("transactions_panel.png"));
    panel.ExecuteCommand(7);
    Settle();
    ASSERT_TRUE(SaveScreenshot(panel, "transactions_panel_filters"));
}

} // namespace
