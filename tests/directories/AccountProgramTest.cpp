// The accounts windows inside the running program: the user opens the accounts manager from the
// main window, makes a group and an account, moves the account into the group and out again; the
// windows are rendered over the demo data base for people to look at.

#include "AmountEdit.h"
#include "DirectoriesTestSupport.h"
#include "FrameAccessRestrictions.h"
#include "ProgramTestSupport.h"
#include "UnitAccounts.h"
#include "UnitEditAccGroup.h"
#include "UnitEditAccount.h"
#include "UnitSelectAccount.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

using AccountProgram = ProgramWindowsTest;

// Scripts each window through a responder, because a modal window holds up the code that opened
// it: what to do in it is queued before the click that opens it, and an editor's script is queued
// from inside the manager's. The first test works by clicks and drops, then reads the data base to
// see one undo step taken back. The second stores its group and accounts directly through Db(),
// saves a picture of each window and closes the editors with reject, so the prepared entries stay
// as they are.
TEST_F(AccountProgram, UserMakesAGroupAndAnAccountAndMovesItBetweenGroups) {
    TFormMain& main = Start({PathToQString(MakeDataBase(folder / "Home.lgd"))});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_TRUE(main.Action("BtAccounts")->isEnabled());

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormAccounts"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormAccounts&>(dialog);
        // The check below counts from what the data base already shows, so rows it came with do
        // not matter.
        const int before = form.AccountsTree->topLevelItemCount();
        form.BtGroup->trigger();
        dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
            auto& group = static_cast<TFormEditAccGroup&>(editor);
            QTest::keyClicks(group.EdName, QStringLiteral("Everyday"));
            group.FrameAccessRestrictions1->OkButton()->click();
        });
        form.BtAdd->click();
        // Add makes what was last chosen, so the choice goes back to accounts before the loop.
        form.BtAccount->trigger();
        for (const char* name : {"Wallet", "Card"}) {
            dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [name](QDialog& editor) {
                auto& account = static_cast<TFormEditAccount&>(editor);
                QTest::keyClicks(account.EdName, QString::fromLatin1(name));
                account.EdInitialBalance->setText(QStringLiteral("125"));
                account.FrameAccessRestrictions1->OkButton()->click();
            });
            form.BtAdd->click();
        }
        // One group and two accounts, all still at the top level: with 0 rows before, 3 now.
        EXPECT_EQ(form.AccountsTree->topLevelItemCount(), before + 3);
        const QList<QTreeWidgetItem*> found =
            form.AccountsTree->findItems(QStringLiteral("Everyday"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTreeWidgetItem* group = found.front();
        ASSERT_EQ(form.Info(group)->kind, accounts::kGroupRow);
        // The id is kept because a drop may replace the tree's items; from here on the row is
        // found again with NodeOf.
        const std::uint64_t groupId = form.Info(group)->id;

        // Both accounts dragged into the group: it sums them.
        for (const char* name : {"Wallet", "Card"}) {
            // A drop moves the current row, so the account is made current first. The search is
            // recursive because a row inside a group is not at the top level.
            form.AccountsTree->setCurrentItem(form.AccountsTree->findItems(
                QString::fromLatin1(name), Qt::MatchExactly | Qt::MatchRecursive)[0]);
            form.AccountsTreeDragDrop(form.NodeOf(groupId));
        }
        ASSERT_EQ(form.NodeOf(groupId)->childCount(), 2);
        EXPECT_DOUBLE_EQ(form.Info(form.NodeOf(groupId))->amount, 250);

        // And one of them out again, below the rows.
        form.AccountsTree->setCurrentItem(form.NodeOf(groupId)->child(0));
        // No target row means out of any group. Both accounts hold 125, so 125 is left whichever
        // of them was the first child.
        form.AccountsTreeDragDrop(nullptr);
        EXPECT_EQ(form.NodeOf(groupId)->childCount(), 1);
        EXPECT_DOUBLE_EQ(form.Info(form.NodeOf(groupId))->amount, 125);
        form.BtExit->click();
    });
    main.Action("BtAccounts")->trigger();
    dialogs.VerifyAllAnswered();

    // Undo in the main window takes the last move back.
    const auto grouped = [this] {
        // The window is closed by now, so the moves are counted in the data base: an account in no
        // group has groupId 0.
        std::vector<tavix::TAccount> list;
        Db().QueryAccounts(list, 1, false, tavix::ADate::Today());
        int count = 0;
        for (const tavix::TAccount& account : list)
            count += account.groupId != 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(grouped(), 1);
    main.BtUndoClick();
    EXPECT_EQ(grouped(), 2);
}

TEST_F(AccountProgram, WindowsOverTheDemoDataBase) {
    // Start gets no path here, so the demo folder must be in place before it.
    InstallDemoFolder();
    TTestResponder dialogs(FailTheTest());
    Start();
    ASSERT_TRUE(Db().IsOpen());

    // A group with two of the demo's accounts, one of them marked hidden, and one in the red.
    std::vector<tavix::TAccount> list;
    Db().QueryAccounts(list, 1, false, tavix::ADate::Today());
    // The entries at 0, 1 and 2 are used below.
    ASSERT_GE(list.size(), 3u);
    auto group = std::make_unique<tavix::TAccGroup>();
    group->name = u"Everyday money";
    group->comment = u"cash and cards";
    group->currencyId = list[0].currencyId;
    group->icon = 3;
    const std::uint64_t groupId = Db().AddEntry(group, tavix::NewEntryId());
    for (std::size_t i = 0; i < 2; ++i) {
        auto account = std::make_unique<tavix::TAccount>(list[i]);
        account->GetStrings(Db());
        account->groupId = groupId;
        account->shown = i == 1 ? 0 : 1;
        ASSERT_TRUE(Db().StoreEntry(account));
    }
    auto red = std::make_unique<tavix::TAccount>(list[2]);
    red->GetStrings(Db());
    red->initialBalance = -320.5;
    // Set after GetStrings, so that reading the strings cannot put the old comment back.
    red->comment = u"overdrawn";
    ASSERT_TRUE(Db().StoreEntry(red));

    dialogs.ExpectModal(QStringLiteral("FormAccounts"), [&](QDialog& window) {
        auto& form = static_cast<TFormAccounts&>(window);
        form.resize(520, 560);
        form.AccountsTree->setCurrentItem(form.NodeOf(list[2].header.id));
        SavePicture(form, "accounts");
        dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
            SavePicture(editor, "account_editor");
            editor.reject();
        });
        // The current row decides which editor Edit opens: the account's here, the group's further
        // down.
        form.AccountsTree->setCurrentItem(form.NodeOf(list[1].header.id));
        form.BtEdit->click();
        dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
            SavePicture(editor, "account_group_editor");
            editor.reject();
        });
        form.AccountsTree->setCurrentItem(form.NodeOf(groupId));
        form.BtEdit->click();
        form.BtExit->click();
    });
    TFormAccounts manager(nullptr);
    manager.Execute();

    // The picker starts with two accounts chosen; rejecting it makes Execute return false.
    std::set<std::uint64_t> chosen{list[0].header.id, list[2].header.id};
    dialogs.ExpectModal(QStringLiteral("FormSelectAccount"), [](QDialog& window) {
        window.resize(320, 420);
        SavePicture(window, "account_picker");
        window.reject();
    });
    TFormSelectAccount picker(nullptr);
    EXPECT_FALSE(picker.Execute(chosen));
}

} // namespace
