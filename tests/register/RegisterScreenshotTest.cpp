// Renders the Transactions panel's register over the demo data base for people to look at.

#include "DataBase.h"
#include "DemoScreenshotTest.h"
#include "NamedChild.h"
#include "ProgramWindows.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include <QHelpEvent>

#include <gtest/gtest.h>

namespace {

// The panel shows the data base's shared period: a whole year back to today holds the demo's entries.
void ShowTheDemoYear(TDataBase& db) {
    const tavix::ADate today = tavix::ADate::Today();
    db.periodStart = tavix::ADate::FromYmd(today.Year(), 0, 1);
    db.periodEnd = today;
}

using RegisterScreenshot = DemoScreenshotTest;

TEST_F(RegisterScreenshot, TransactionsPanelOverTheDemo) {
    ASSERT_EQ(OpenDemo(), DataBaseResult::Done);
    ShowTheDemoYear(*db);
    TTransactionsViewFrame view;
    view.resize(1100, 650);
    view.Attach({}, db, "RegisterScreenshot");
    view.Activate();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GT(view.TransactionsFrame1->Tree().model()->rowCount(), 0);
    Save(view, "register.png");

    // The same register by days, with running balances on the date rows.
    TTransactionsFrame& frame = *view.TransactionsFrame1;
    frame.SetContentFlags({.DateRows = true, .TotalRow = true});
    frame.SetGrouping({});
    frame.ShowAccounts({}, false, db->GetFirstTransactionDate(), tavix::ADate::Today(), db->defaultCurrency,
                       0);
    QCoreApplication::processEvents();
    Save(view, "register_days.png");

    // The hint of an entry row, drawn by the register.
    TVirtualDrawTree& tree = frame.Tree();
    // The first date row: after the awaiting-approval and Total rows.
    QModelIndex day;
    for (int row = 0; row < tree.model()->rowCount() && !day.isValid(); ++row)
        if (tree.NodeAt(tree.model()->index(row, 0))->Row.GroupType == VTUtils::kGroupDate)
            day = tree.model()->index(row, 0);
    ASSERT_TRUE(day.isValid());
    const QModelIndex entry = tree.model()->index(0, 0, day);
    // Only a selected entry row has a card.
    tree.FocusNode(tree.NodeAt(entry));
    const QRect rect = tree.visualRect(entry);
    ASSERT_FALSE(rect.isEmpty());
    QHelpEvent help(QEvent::ToolTip, rect.center(), tree.viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(tree.viewport(), &help);
    ASSERT_TRUE(tree.HintWindow()->isVisible());
    EXPECT_GT(tree.HintWindow()->height(), 40);
    Save(*tree.HintWindow(), "register_hint.png");
}

// The panel's register over the demo: a delete, a bulk action and a drop each show after the
// panel's refill, and one Undo each takes them back.
TEST_F(RegisterScreenshot, CommandsOverTheDemoShowAndUndo) {
    ASSERT_EQ(OpenDemo(), DataBaseResult::Done);
    ShowTheDemoYear(*db);
    TTransactionsViewFrame view;
    view.resize(1100, 650);
    view.Attach({}, db, "RegisterCommandsDemo");
    // The drop below needs the Transfers section.
    view.FrameTransactionsFilters1->BtTransfers->setChecked(true);
    view.Activate();
    view.show();
    QCoreApplication::processEvents();
    TTransactionsFrame& frame = *view.TransactionsFrame1;
    TVirtualDrawTree& tree = frame.Tree();
    const auto firstEntry = [&](std::uint64_t key = 0) -> TVTNode* {
        std::vector<TVTNode*> pending{tree.Nodes().Root()};
        while (!pending.empty()) {
            TVTNode* node = pending.back();
            pending.pop_back();
            if (node->Row.Kind == VTUtils::kRowEntry && !node->Row.OwnerFlag &&
                (key == 0 || node->Row.Key == key))
                return node;
            for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
                pending.push_back(it->get());
        }
        return nullptr;
    };
    const auto transaction = [&](std::uint64_t id) {
        return static_cast<const tavix::TTransaction*>(db->FindEntry(id, tavix::kTableTransactions));
    };
    const auto entryRows = [&] {
        std::size_t count = 0;
        std::vector<TVTNode*> pending{tree.Nodes().Root()};
        while (!pending.empty()) {
            TVTNode* node = pending.back();
            pending.pop_back();
            count += node->Row.Kind == VTUtils::kRowEntry ? 1 : 0;
            for (const auto& child : node->Children)
                pending.push_back(child.get());
        }
        return count;
    };
    const auto undo = [&] {
        db->Undo();
        view.Activate();
        QCoreApplication::processEvents();
    };

    TVTNode* node = firstEntry();
    ASSERT_NE(node, nullptr);
    const std::uint64_t id = node->Row.Key;
    const std::size_t rows = entryRows();
    tree.FocusNode(node);
    view.ExecuteCommand(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(transaction(id), nullptr);
    EXPECT_EQ(entryRows(), rows - 1) << "the panel filled the register again";
    undo();
    ASSERT_NE(transaction(id), nullptr);
    EXPECT_EQ(entryRows(), rows);

    ASSERT_NE(firstEntry(id), nullptr);
    tree.FocusNode(firstEntry(id));
    Named<TFrameActions>(frame, "FrameActions1")->ChosenText = u"Renamed";
    PostWindowMessage(frame.Handle(), TFrameActions::kActionMessage, 7, 7);
    QCoreApplication::processEvents();
    tavix::TTransaction renamed = *transaction(id);
    renamed.GetStrings(*db);
    EXPECT_EQ(renamed.description, u"Renamed");
    const std::uint64_t category = renamed.category;
    undo();
    tavix::TTransaction back = *transaction(id);
    back.GetStrings(*db);
    EXPECT_NE(back.description, u"Renamed");

    // Dropped on the Transfers row, the entry loses its category.
    ASSERT_NE(frame.Rows().TransfersNode, nullptr);
    tree.FocusNode(firstEntry(id));
    frame.DropOnNode(frame.Rows().TransfersNode);
    QCoreApplication::processEvents();
    EXPECT_EQ(transaction(id)->category, 0u);
    undo();
    EXPECT_EQ(transaction(id)->category, category);
}

} // namespace
