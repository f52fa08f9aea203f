// The accounts manager and the account picker, driven through their real widgets; editors and
// questions are answered by the test responder.

#include "AccountTestSupport.h"
#include "DataBaseAccess.h"
#include "FrameAccessRestrictions.h"
#include "LayoutChecks.h"
#include "UnitAccounts.h"
#include "UnitEditAccGroup.h"
#include "UnitEditAccount.h"
#include "UnitSelectAccount.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

// Works the manager and the picker over a small data base, then compares the tree with the stored
// entries. AccountsManager writes the tree as one string with Shape and moves the focus by entry
// id; OrderedAccounts adds groups and accounts at positions 1 to 6, AccountPicker five accounts
// outside any group. A test either drives the window from OpenManager directly, or runs Execute
// with its steps in a handler queued with the responder beforehand. Changes made past the window,
// such as UndoStep, need a Rebuild before the tree is read again.
class AccountsManager : public AccountsTest {
protected:
    // The window shown without its modal run, so the test drives it directly.
    std::unique_ptr<TFormAccounts> OpenManager() {
        auto form = std::make_unique<TFormAccounts>(nullptr);
        form->resize(500, 500);
        // Execute is not run here, so the rows are filled by hand before the window shows.
        form->Rebuild();
        form->show();
        return form;
    }

    // Names in tree order, a group's accounts in brackets.
    std::string Shape(const TFormAccounts& form, const QTreeWidgetItem* parent = nullptr) const {
        std::string text;
        const int count = parent != nullptr ? parent->childCount() : form.AccountsTree->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            const QTreeWidgetItem* item =
                parent != nullptr ? parent->child(i) : form.AccountsTree->topLevelItem(i);
            if (!text.empty()) text += ' ';
            text += item->text(0).toStdString();
            // The kind decides, not the children, so an empty group still shows as "G1[]".
            if (form.Info(item)->kind == accounts::kGroupRow) text += '[' + Shape(form, item) + ']';
        }
        return text;
    }

    // The buttons, keys and drops act on the current row. An id without a row makes NodeOf null,
    // which leaves no row current.
    void Focus(TFormAccounts& form, std::uint64_t id) { form.AccountsTree->setCurrentItem(form.NodeOf(id)); }
};

// Two groups G1 (a, b) and G2 (c) and a loose account d, made in that order.
class OrderedAccounts : public AccountsManager {
protected:
    // b holds 50 dollars, worth 100 euros, so G1 sums to 200 euros.
    OrderedAccounts() {
        g1 = AddGroup(u"G1", euro);
        g2 = AddGroup(u"G2", euro);
        a = AddAccountIn(u"a", g1, 100);
        b = AddAccountIn(u"b", g1, 50, dollar);
        c = AddAccountIn(u"c", g2);
        d = AddAccountIn(u"d", 0);
        // The order the user set before: groups first, accounts in making order.
        std::uint32_t position = 1;
        // Accounts come before their group, as BuildAccountRows numbers them: a 1, b 2, g1 3, c 4,
        // g2 5, d 6. Opening the manager therefore changes no position.
        for (std::uint64_t id : {a, b, g1, c, g2, d})
            Db().SetSortOrder(id, position++, true);
    }

    std::vector<std::uint32_t> Positions() {
        std::vector<std::uint32_t> positions;
        // Read in this fixed order whatever the tree shows, so each place in the result belongs to
        // the same entry.
        for (std::uint64_t id : {a, b, g1, c, g2, d})
            positions.push_back(Position(id));
        return positions;
    }

    std::uint64_t g1 = 0, g2 = 0, a = 0, b = 0, c = 0, d = 0;
};

TEST_F(AccountsManager, EmptyDataBaseShowsNoRowsAndDisablesTheRowCommands) {
    auto form = OpenManager();
    EXPECT_EQ(form->AccountsTree->topLevelItemCount(), 0);
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{form->BtEdit, form->BtDel, form->BtUp, form->BtDown})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(form->BtAdd->isEnabled());
    // Nothing happens without a focused row, not even a question.
    TTestResponder dialogs(FailTheTest());
    // The handlers are called directly because click() does nothing on a disabled button.
    form->BtDelClick();
    form->BtEditClick();
}

TEST_F(OrderedAccounts, PositionsAreRenumberedChildrenFirstAndUpMovesARow) {
    auto form = OpenManager();
    EXPECT_EQ(Shape(*form), "G1[a b] G2[c] d");
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    const std::uint32_t step = Db().CurrentUndoStep();

    Focus(*form, d);
    EXPECT_TRUE(form->BtUp->isEnabled());
    EXPECT_FALSE(form->BtDown->isEnabled());
    form->BtUp->click();
    EXPECT_EQ(Shape(*form), "G1[a b] d G2[c]");
    // The numbers follow the tree's new order: d now takes 4, c 5 and g2 6, which read as a, b,
    // g1, c, g2, d gives 1, 2, 3, 5, 6, 4.
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{1, 2, 3, 5, 6, 4}));
    EXPECT_EQ(form->Info(form->AccountsTree->currentItem())->id, d) << "the focus stays on the moved row";

    // A group moves with its accounts; the first row of a level cannot go up.
    Focus(*form, g1);
    EXPECT_FALSE(form->BtUp->isEnabled());
    form->BtDown->click();
    EXPECT_EQ(Shape(*form), "d G1[a b] G2[c]");
    Focus(*form, a);
    // The first account of a group has nowhere to go up, though rows stand above it: Up and Down
    // work within one level.
    EXPECT_FALSE(form->BtUp->isEnabled());
    EXPECT_TRUE(form->BtDown->isEnabled());
    form->BtDownClick();
    EXPECT_EQ(Shape(*form), "d G1[b a] G2[c]");
    EXPECT_EQ(Db().CurrentUndoStep(), step) << "re-ordering is not undone";
}

TEST_F(OrderedAccounts, PositionsAreKeptPerUser) {
    LogIn(0);
    OpenManager();
    LogIn(5);
    {
        // Another user has no order of his own yet: every row counts as 0 and keeps the list order.
        auto form = OpenManager();
        Focus(*form, d);
        // There are three rows at the top level, so two moves up bring d to the front wherever it
        // starts.
        form->BtUpClick();
        form->BtUpClick();
        EXPECT_EQ(Shape(*form).substr(0, 1), "d");
    }
    // Taken while user 5 is logged in; LogIn clears the cached orders, so the later readings come
    // from the data base.
    const std::uint32_t hisD = Position(d);
    LogIn(0);
    EXPECT_EQ(Positions(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Shape(*OpenManager()), "G1[a b] G2[c] d");
    LogIn(5);
    EXPECT_EQ(Position(d), hisD);
}

TEST_F(OrderedAccounts, GroupSumsAreConvertedAtTheRate) {
    const std::uint64_t empty = AddGroup(u"Empty", dollar);
    auto form = OpenManager();
    EXPECT_DOUBLE_EQ(form->Info(form->NodeOf(g1))->amount, 200); // 100 + 50 dollars at 2
    EXPECT_DOUBLE_EQ(form->Info(form->NodeOf(b))->amount, 50);
    EXPECT_DOUBLE_EQ(form->Info(form->NodeOf(empty))->amount, 0);
    EXPECT_EQ(form->Info(form->NodeOf(empty))->currency, dollar);

    // Changing the group's currency changes its sum: 100 euros are 50 dollars.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
        auto& group = static_cast<TFormEditAccGroup&>(editor);
        group.CBCurrency->setCurrentIndex(group.CBCurrency->findText(QStringLiteral("Dollar")));
        group.FrameAccessRestrictions1->OkButton()->click();
    });
    Focus(*form, g1);
    form->BtEdit->click();
    // 100 euros are 50 dollars, and b adds its own 50. The row is looked up again because storing
    // the group may have rebuilt the tree.
    EXPECT_DOUBLE_EQ(form->Info(form->NodeOf(g1))->amount, 100);
}

TEST_F(OrderedAccounts, DragIntoAndOutOfGroupsWithUndo) {
    auto form = OpenManager();
    // Only drags of this tree, onto group rows or below the rows.
    EXPECT_TRUE(form->AccountsTreeDragOver(form->AccountsTree, form->NodeOf(g2)));
    EXPECT_TRUE(form->AccountsTreeDragOver(form->AccountsTree, nullptr));
    EXPECT_FALSE(form->AccountsTreeDragOver(form->AccountsTree, form->NodeOf(c)));
    // A drag from any other widget carries no account row, so it is refused even over a valid
    // group.
    QLineEdit elsewhere;
    EXPECT_FALSE(form->AccountsTreeDragOver(&elsewhere, form->NodeOf(g2)));
    EXPECT_FALSE(form->NodeOf(g1)->flags().testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(form->NodeOf(a)->flags().testFlag(Qt::ItemIsDragEnabled));

    // The drop takes the current row as the one dragged, and its only argument is the target.
    Focus(*form, a);
    form->AccountsTreeDragDrop(form->NodeOf(g2));
    EXPECT_EQ(Shape(*form), "G1[b] G2[a c] d") << "a keeps its position and lands first";
    EXPECT_EQ(StoredEntry<tavix::TAccount>(a).groupId, g2);
    EXPECT_DOUBLE_EQ(form->Info(form->NodeOf(g1))->amount, 100);
    EXPECT_EQ(Db().GetUndoKind(), 3);

    Focus(*form, c);
    // Since the first drop the numbering is b 1, g1 2, a 3, c 4, g2 5, d 6. At the top level c's 4
    // falls between 2 and 5, so it stands between the groups.
    form->AccountsTreeDragDrop(nullptr);
    EXPECT_EQ(Shape(*form), "G1[b] c G2[a] d") << "c lands among the groups by its position";
    EXPECT_EQ(StoredEntry<tavix::TAccount>(c).groupId, 0u);

    // One undo for each drop. Both are done in the data base, past the window, so the tree has to
    // be rebuilt.
    UndoStep(Db());
    UndoStep(Db());
    form->Rebuild();
    // The second drop had renumbered b 1, g1 2, c 3, a 4; back in G1, a's 4 now comes after b's 1.
    EXPECT_EQ(Shape(*form), "G1[b a] G2[c] d") << "the accounts are back; positions are not undone";

    // A group row is not dragged; dropped on its own group, an account is not stored again: a new
    // stamp would make a merge take this untouched copy for the later change.
    Focus(*form, g1);
    form->AccountsTreeDragDrop(form->NodeOf(g2));
    EXPECT_EQ(Shape(*form), "G1[b a] G2[c] d");
    Focus(*form, c);
    const std::uint64_t stamp = StoredEntry<tavix::TAccount>(c).header.stamp;
    const std::uint32_t step = Db().CurrentUndoStep();
    form->AccountsTreeDragDrop(form->NodeOf(g2));
    EXPECT_EQ(StoredEntry<tavix::TAccount>(c).header.stamp, stamp);
    EXPECT_EQ(Db().CurrentUndoStep(), step);
    EXPECT_EQ(Shape(*form), "G1[b a] G2[c] d");
}

TEST_F(OrderedAccounts, DropOnAGroupReadOnlyForTheUserIsIgnored) {
    const std::uint64_t locked = AddGroup(u"Locked", euro, 77, true);
    // The account is user 88's own and stands in no group, so only the mark on the target can
    // refuse the drop.
    const std::uint64_t mine = AddAccountIn(u"mine", 0, 0, 0, 88);
    LogIn(88);
    auto form = OpenManager();
    const std::string before = Shape(*form);
    const std::uint32_t step = Db().CurrentUndoStep();
    Focus(*form, mine);
    form->AccountsTreeDragDrop(form->NodeOf(locked));
    EXPECT_EQ(Shape(*form), before);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(mine).groupId, 0u);
    EXPECT_EQ(Db().CurrentUndoStep(), step);
}

TEST_F(OrderedAccounts, DeletingAGroupAfterYesLeavesItsAccountsAndUndoRestoresIt) {
    auto form = OpenManager();
    TTestResponder dialogs(FailTheTest());
    Focus(*form, g1);
    dialogs.ExpectMessage(QStringLiteral("Delete selected item(s)?"), MessageButton::No);
    form->BtDel->click();
    EXPECT_EQ(Shape(*form), "G1[a b] G2[c] d");

    dialogs.ExpectMessage(QStringLiteral("Delete selected item(s)?"), MessageButton::Yes);
    form->BtDel->click();
    // With No as the default, a bare Enter deletes nothing.
    EXPECT_EQ(dialogs.Asked().back().defaultButton, MessageButton::No);
    // a and b keep positions 1 and 2 and so take the place of their group, ahead of G2 at 5.
    EXPECT_EQ(Shape(*form), "a b G2[c] d");
    EXPECT_EQ(StoredEntry<tavix::TAccount>(a).groupId, 0u); // out of the group that is gone
    EXPECT_EQ(Db().GetUndoKind(), 4);
    UndoStep(Db());
    form->Rebuild();
    EXPECT_EQ(Shape(*form).substr(0, 7), "G1[a b]");
    EXPECT_EQ(StoredEntry<tavix::TAccount>(a).groupId, g1);

    Focus(*form, d);
    // Part of the question is enough for a match; the full text for an account is checked in the
    // next test.
    dialogs.ExpectMessage(QStringLiteral("Delete"), MessageButton::Yes);
    form->BtDel->click();
    EXPECT_EQ(form->NodeOf(d), nullptr);
    EXPECT_EQ(Db().FindEntry(d, tavix::kTableGeneral), nullptr);
}

// Deleting an account takes its transactions with it: the question names the account and says
// how many it holds; a transfer from another account counts too.
TEST_F(OrderedAccounts, DeletingAnAccountSaysHowManyTransactionsItHolds) {
    const auto add = [this](std::uint64_t from, std::uint64_t to) {
        tavix::TTransaction t;
        t.sourceAccount = from;
        t.targetAccount = to;
        t.amountOut = t.amountIn = 10;
        ASSERT_NE(Db().AddTransaction(t), 0u);
    };
    // a takes part in three of the four: as source, as target and as target of a transfer from c.
    // The last one does not touch it and must not be counted.
    add(a, 0);
    add(0, a);
    add(c, a);
    add(c, 0);
    auto form = OpenManager();
    TTestResponder dialogs(FailTheTest());
    const struct {
        std::uint64_t account;
        const char* question;
    } cases[] = {{a, "Delete account \"a\"?\n\nIt holds 3 transaction(s)"},
                 {d, "Delete account \"d\"?\n\nIt holds no transactions."}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.question);
        Focus(*form, row.account);
        dialogs.ExpectMessage(QString::fromLatin1(row.question), MessageButton::No);
        form->BtDel->click();
        EXPECT_EQ(dialogs.Asked().back().defaultButton, MessageButton::No);
    }
    std::vector<tavix::TTransaction> kept;
    Db().GetTransactions(kept, false);
    EXPECT_EQ(kept.size(), 4u) << "No deletes nothing";
}

// A row closed to the plain user by its marks offers no Delete, by button or key, so he is never
// asked to confirm what would be refused; one he may delete but that is still in use asks, then
// says it was refused, naming and counting nothing hidden from him. Nothing changes either way.
TEST_F(AccountsManager, RefusedDeleteChangesNothingAndSaysSo) {
    const std::uint64_t locked = AddGroup(u"Locked", euro, 77, true);
    const std::uint64_t inLocked = AddAccountIn(u"in locked", locked, 0, 0, 88);
    const std::uint64_t lockedAccount = AddAccountIn(u"locked account", 0, 0, 0, 77, true);
    const std::uint64_t holdsHidden = AddAccountIn(u"holds a hidden one", 0, 0, 0, 88);
    // Deleting his group would take another's account out of it, which is not his to change.
    const std::uint64_t shared = AddGroup(u"Shared", euro, 88);
    // The group is user 88's own; it is this account's read-only mark that closes it to deletion.
    const std::uint64_t othersInShared = AddAccountIn(u"another's in shared", shared, 0, 0, 77, true);
    tavix::TTransaction hidden;
    hidden.targetAccount = holdsHidden;
    hidden.amountIn = 12;
    // Hidden by owner 77, so the Delete button stays enabled for user 88 and the deletion is
    // refused only when tried.
    hidden.SetAccess(0, 1, 77);
    const std::uint64_t hiddenId = Db().AddTransaction(hidden);
    ASSERT_NE(hiddenId, 0u);
    LogIn(88);
    auto form = OpenManager();
    const std::uint32_t step = Db().CurrentUndoStep();
    TTestResponder dialogs(FailTheTest());
    const struct {
        const char* name;
        std::uint64_t id;
        bool offered;
    } cases[] = {{"read-only group", locked, false},
                 {"account in a read-only group", inLocked, false},
                 {"read-only account", lockedAccount, false},
                 {"his group holding another's read-only account", shared, false},
                 {"account holding a hidden transaction", holdsHidden, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Focus(*form, row.id);
        EXPECT_EQ(form->BtDel->isEnabled(), row.offered);
        EXPECT_TRUE(form->BtEdit->isEnabled());
        // A row not offered gets no expected message, so a question raised by the key would have
        // no answer waiting.
        if (row.offered) {
            dialogs.ExpectMessage(QStringLiteral("Delete"), MessageButton::Yes);
            dialogs.ExpectMessage(
                QStringLiteral("It could not be deleted: it is read-only for you or still in use."),
                MessageButton::Ok);
        }
        // An earlier round's message box may have taken the activation, and the tree has the focus
        // only in the active window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->AccountsTree->setFocus();
        // The key goes to the tree, not to the button, so it needs the same check that disables
        // the button.
        QTest::keyClick(form->AccountsTree, Qt::Key_Delete);
        dialogs.VerifyAllAnswered();
        if (row.offered) {
            EXPECT_EQ(dialogs.Asked().back().messageKind, MessageKind::Warning);
        }
        EXPECT_NE(form->NodeOf(row.id), nullptr);
        EXPECT_NE(Db().FindEntry(row.id, tavix::kTableGeneral), nullptr);
    }
    // No part of a refused deletion may have been done: the transaction stays, the other account
    // keeps its group and no undo step is added.
    EXPECT_NE(Db().FindEntry(hiddenId, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(othersInShared).groupId, shared);
    EXPECT_EQ(Db().CurrentUndoStep(), step);
}

// A typist reaches the row commands from the tree as in the other lists: Enter opens a group or
// edits the row, Insert adds, Delete asks what the Delete button asks.
TEST_F(OrderedAccounts, TheTreesKeysEditAddAndDelete) {
    auto form = OpenManager();
    TTestResponder dialogs(FailTheTest());
    // The keys go to the tree as they do for a user back from each editor.
    const auto keyInTree = [&form](Qt::Key key) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->AccountsTree->setFocus();
        ASSERT_TRUE(form->AccountsTree->hasFocus());
        QTest::keyClick(form->AccountsTree, key);
    };
    Focus(*form, g2);
    // Collapsed first, since Enter on a collapsed group expands it; no editor is expected here.
    form->AccountsTree->currentItem()->setExpanded(false);
    keyInTree(Qt::Key_Return);
    EXPECT_TRUE(form->NodeOf(g2)->isExpanded());
    Focus(*form, d);
    dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
        auto& account = static_cast<TFormEditAccount&>(editor);
        // Selected so that typing replaces the name: without it the e would be added to the d.
        account.EdName->selectAll();
        QTest::keyClicks(account.EdName, QStringLiteral("e"));
        account.FrameAccessRestrictions1->OkButton()->click();
    });
    keyInTree(Qt::Key_Return);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Shape(*form), "G1[a b] G2[c] e");
    dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
        auto& account = static_cast<TFormEditAccount&>(editor);
        QTest::keyClicks(account.EdName, QStringLiteral("new"));
        account.FrameAccessRestrictions1->OkButton()->click();
    });
    // No choice was made in the Add menu, so Insert makes an account. It has no position, counts
    // as 0 and comes first.
    keyInTree(Qt::Key_Insert);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Shape(*form), "new G1[a b] G2[c] e");
    Focus(*form, c);
    dialogs.ExpectMessage(QStringLiteral("Delete"), MessageButton::Yes);
    keyInTree(Qt::Key_Delete);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Db().FindEntry(c, tavix::kTableGeneral), nullptr);
}

TEST_F(OrderedAccounts, TheKeysStartOnTheFirstRowAndGoOnFromTheRowAfterADelete) {
    TTestResponder dialogs(FailTheTest());
    // Execute holds the test until the window closes, so all steps run in this handler and it ends
    // with reject.
    dialogs.ExpectModal(QStringLiteral("TFormAccounts"), [this, &dialogs](QDialog& window) {
        auto& form = static_cast<TFormAccounts&>(window);
        // A widget has the focus only once its window is active, which a window system may grant
        // with a delay.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
        QTreeWidget& tree = *form.AccountsTree;
        ASSERT_TRUE(tree.hasFocus());
        EXPECT_EQ(tree.currentItem(), form.NodeOf(g1)) << "the first row, before any key";
        QTest::keyClick(&tree, Qt::Key_Down);
        EXPECT_EQ(tree.currentItem(), form.NodeOf(a)) << "the first Down goes to the second row";
        // The steps build on one another. After a and b are gone, G1 is empty and G2 is next;
        // deleting G2 frees c to the top level, and the focus passes over it to d; d is last, so
        // it goes back up to c.
        const struct {
            const char* name;
            std::uint64_t deleted;
            std::uint64_t next;
        } steps[] = {
            {"the row below takes its place", a, b},
            {"out of the group, onto the next row", b, g2},
            {"past the rows inside the group", g2, d},
            {"at the end, the row above", d, c},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            tree.setCurrentItem(form.NodeOf(step.deleted));
            dialogs.ExpectMessage(QStringLiteral("Delete"), MessageButton::Yes);
            QTest::keyClick(&tree, Qt::Key_Delete);
            EXPECT_EQ(form.NodeOf(step.deleted), nullptr);
            ASSERT_NE(tree.currentItem(), nullptr);
            EXPECT_EQ(tree.currentItem(), form.NodeOf(step.next));
            EXPECT_TRUE(tree.currentItem()->isSelected());
        }
        window.reject();
    });
    TFormAccounts form(nullptr);
    form.Execute();
    dialogs.VerifyAllAnswered();
}

// Tab walks the tree and the buttons in the order they stand; Enter presses the button that has
// the keys, not the window's default one (Add had opened the first row's group for editing).
TEST_F(OrderedAccounts, TabWalksTheButtonsAndEnterPressesTheOneWithTheKeys) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormAccounts"), [this, &dialogs](QDialog& window) {
        auto& form = static_cast<TFormAccounts&>(window);
        ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
        ASSERT_TRUE(form.AccountsTree->hasFocus());
        // The tree has the focus first, so the first Tab lands on Add. The walk passes over Up and
        // Down and goes from Exit round to the tree and back to Add.
        const QWidget* order[] = {form.BtAdd,  form.BtEdit,       form.BtDel,
                                  form.BtExit, form.AccountsTree, form.BtAdd};
        for (const QWidget* next : order) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(window.focusWidget(), next) << next->objectName().toStdString();
        }
        // Return and the Enter of the number pad are separate keys in Qt.
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
                auto& account = static_cast<TFormEditAccount&>(editor);
                EXPECT_TRUE(account.EdName->text().isEmpty()) << "a new account, not the current row's";
                account.FrameAccessRestrictions1->CancelButton()->click();
            });
            QTest::keyClick(form.BtAdd, enter);
        }
        EXPECT_EQ(Shape(form), "G1[a b] G2[c] d");
        window.reject();
    });
    TFormAccounts form(nullptr);
    form.Execute();
    dialogs.VerifyAllAnswered();
}

TEST_F(OrderedAccounts, AddMenuChoosesWhatAddCreatesAndDoubleClickEditsOrExpands) {
    auto form = OpenManager();
    TTestResponder dialogs(FailTheTest());
    EXPECT_FALSE(form->BtAccount->isChecked());
    EXPECT_FALSE(form->BtGroup->isChecked());
    // Without a choice Add makes an account; the new row comes first and is the one selected.
    Focus(*form, c);
    dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
        auto& account = static_cast<TFormEditAccount&>(editor);
        QTest::keyClicks(account.EdName, QStringLiteral("new"));
        account.FrameAccessRestrictions1->OkButton()->click();
    });
    form->BtAdd->click();
    // The new account has no position, counts as 0 and stands at the top level, though the focus
    // was on c inside G2.
    EXPECT_EQ(Shape(*form), "new G1[a b] G2[c] d");
    ASSERT_NE(form->AccountsTree->currentItem(), nullptr);
    EXPECT_EQ(form->AccountsTree->currentItem()->text(0), QStringLiteral("new"));
    EXPECT_TRUE(form->AccountsTree->currentItem()->isSelected());

    form->BtGroup->trigger();
    EXPECT_TRUE(form->BtGroup->isChecked());
    EXPECT_FALSE(form->BtAccount->isChecked());
    dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
        static_cast<TFormEditAccGroup&>(editor).FrameAccessRestrictions1->CancelButton()->click();
    });
    form->BtAdd->click();
    EXPECT_EQ(Shape(*form), "new G1[a b] G2[c] d") << "a cancelled editor changes nothing";

    // A collapsed group with accounts expands; an expanded one opens its editor.
    QTreeWidgetItem* group = form->NodeOf(g1);
    group->setExpanded(false);
    form->AccountsTree->setCurrentItem(group);
    form->AccountsTreeDblClick();
    EXPECT_TRUE(group->isExpanded());
    dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
        auto& edit = static_cast<TFormEditAccGroup&>(editor);
        EXPECT_EQ(edit.EdName->text(), QStringLiteral("G1"));
        edit.FrameAccessRestrictions1->CancelButton()->click();
    });
    form->AccountsTreeDblClick();
    Focus(*form, b);
    dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
        auto& edit = static_cast<TFormEditAccount&>(editor);
        EXPECT_EQ(edit.EdName->text(), QStringLiteral("b"));
        edit.FrameAccessRestrictions1->CancelButton()->click();
    });
    form->AccountsTreeDblClick();

    // A collapsed group stays collapsed through a rebuild.
    group->setExpanded(false);
    // The item pointer is not used after this: the row is found again by id.
    form->Rebuild();
    EXPECT_FALSE(form->NodeOf(g1)->isExpanded());
}

TEST_F(AccountsManager, AmountsBelowHalfAThousandthAreDrawnInMaroon) {
    // At three decimals -0.0004 rounds to zero and -0.0006 to -0.001, so the first must not look
    // negative.
    const std::uint64_t nearlyZero = AddAccountIn(u"nearly zero", 0, -0.0004);
    const std::uint64_t negative = AddAccountIn(u"negative", 0, -0.0006);
    auto form = OpenManager();
    // Lets the shown window lay itself out before it is drawn into the picture.
    QCoreApplication::processEvents();
    // The viewport is grabbed because visualItemRect gives coordinates inside it, not inside the
    // whole tree.
    const QImage picture = form->AccountsTree->viewport()->grab().toImage();
    const auto maroonPixels = [&](std::uint64_t id) {
        const QRect row = form->AccountsTree->visualItemRect(form->NodeOf(id));
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                // Counts dark red only: maroon is (128, 0, 0), while the softened edges of letters
                // mix in the light background and raise green and blue.
                count += colour.red() > 90 && colour.green() < 40 && colour.blue() < 40 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(maroonPixels(nearlyZero), 0);
    EXPECT_GT(maroonPixels(negative), 0);
}

TEST_F(AccountsManager, WindowSizeIsClampedAndKeptInItsSection) {
    // The width is stored below the least allowed and comes up as 400; no height is stored, so it
    // starts at 500.
    GetSettings()->WriteInteger("Accounts", "WindowWidth", 200);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormAccounts"), [](QDialog& window) {
        EXPECT_EQ(window.width(), 400);
        EXPECT_EQ(window.height(), 500);
        window.resize(620, 410);
        static_cast<TFormAccounts&>(window).BtExit->click();
    });
    TFormAccounts form(nullptr);
    form.Execute();
    EXPECT_EQ(GetSettings()->ReadInteger("Accounts", "WindowWidth", 0), 620);
    EXPECT_EQ(GetSettings()->ReadInteger("Accounts", "WindowHeight", 0), 410);
    // The default passed in differs from the expected value, so a missing entry fails the check.
    EXPECT_EQ(GetSettings()->ReadInteger("Accounts", "WindowMaximized", 1), 0);
}

// Five accounts outside any group. The picker lists them in the order they were made, so list row
// n is ids[n].
class AccountPicker : public AccountsManager {
protected:
    AccountPicker() {
        for (const char16_t* name : {u"one", u"two", u"three", u"four", u"five"})
            ids.push_back(AddAccountIn(name, 0));
    }

    // Queues the script, opens a new picker and returns what Execute gives: true for OK. chosen
    // goes in as the starting choice and comes back changed on OK. A new window each time means
    // nothing is carried over except through the set and the settings. The script is held by
    // reference, which is enough as it runs before Execute returns.
    bool Pick(std::set<std::uint64_t>& chosen, TTestResponder& dialogs,
              const std::function<void(TFormSelectAccount&)>& script) {
        dialogs.ExpectModal(QStringLiteral("FormSelectAccount"),
                            [&](QDialog& form) { script(static_cast<TFormSelectAccount&>(form)); });
        TFormSelectAccount form(nullptr);
        return form.Execute(chosen);
    }

    std::vector<std::uint64_t> ids;
};

TEST_F(AccountPicker, ChosenAccountsComeBackOnOkOnly) {
    TTestResponder dialogs(FailTheTest());
    // 999 names no account, so two rows start selected.
    std::set<std::uint64_t> chosen{ids[1], ids[3], 999};
    EXPECT_TRUE(Pick(chosen, dialogs, [](TFormSelectAccount& form) {
        ASSERT_EQ(form.LBAccounts->count(), 5);
        EXPECT_EQ(form.LBAccounts->selectedItems().size(), 2);
        EXPECT_TRUE(form.LBAccounts->item(1)->isSelected());
        EXPECT_TRUE(form.LBAccounts->item(3)->isSelected());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select accounts..."));
        // The list and the buttons follow the window's size.
        form.resize(300, 420);
        EXPECT_EQ(layoutchecks::Faults(form), QStringList());
        EXPECT_GT(form.LBAccounts->height(), 300);
        EXPECT_TRUE(layoutchecks::SaveShot(form, "account-picker"));
        form.BtOK->click();
    }));
    EXPECT_EQ(chosen, (std::set<std::uint64_t>{ids[1], ids[3]})) << "an unlisted id leaves on OK";

    // OK with nothing selected still returns true and empties the set; the return value tells it
    // from a cancel.
    EXPECT_TRUE(Pick(chosen, dialogs, [](TFormSelectAccount& form) {
        form.LBAccounts->clearSelection();
        form.BtOK->click();
    }));
    EXPECT_TRUE(chosen.empty());

    // Ctrl-click adds to the choice; a double click confirms it.
    EXPECT_TRUE(Pick(chosen, dialogs, [](TFormSelectAccount& form) {
        QListWidget* list = form.LBAccounts;
        QCoreApplication::processEvents();
        // The clicks are aimed by row rectangles, which are right only once the items are laid
        // out.
        list->doItemsLayout();
        // The plain click selects row 0 alone, and Ctrl adds row 4. Row 2 is toggled by its
        // clicks, so whether it ends up chosen is left unchecked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(4)).center());
        const QPoint third = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
        // If the double click failed to close the window, reject ends it: Pick then returns false
        // and the test fails instead of hanging.
        if (form.isVisible()) form.reject();
    }));
    EXPECT_EQ(chosen.count(ids[0]) + chosen.count(ids[4]), 2u);
    EXPECT_EQ(chosen.count(ids[1]) + chosen.count(ids[3]), 0u);
}

TEST_F(AccountPicker, CancelKeepsTheSetAndTheStoredSize) {
    TTestResponder dialogs(FailTheTest());
    std::set<std::uint64_t> chosen{ids[0]};
    EXPECT_FALSE(Pick(chosen, dialogs, [](TFormSelectAccount& form) {
        // The first opening asks for 950 x 500, kept within the screen.
        EXPECT_LE(form.width(), 950);
        EXPECT_GE(form.width(), 217);
        form.resize(300, 300);
        // All five are selected and then dropped by Cancel: the set keeps ids[0] alone.
        form.LBAccounts->selectAll();
        form.BtCancel->click();
    }));
    EXPECT_EQ(chosen, (std::set<std::uint64_t>{ids[0]}));
    // Reading 0, the default given, shows that Cancel stored no size; the OK below stores 300 x
    // 320.
    EXPECT_EQ(GetSettings()->ReadInteger("SelectAccountWindow", "WindowWidth", 0), 0);
    EXPECT_TRUE(Pick(chosen, dialogs, [](TFormSelectAccount& form) {
        form.resize(300, 320);
        form.BtOK->click();
    }));
    EXPECT_EQ(GetSettings()->ReadInteger("SelectAccountWindow", "WindowWidth", 0), 300);
    EXPECT_EQ(GetSettings()->ReadInteger("SelectAccountWindow", "WindowHeight", 0), 320);
}

TEST_F(AccountsManager, PickerWithoutVisibleAccountsDoesNotOpen) {
    TTestResponder dialogs(FailTheTest());
    // 42 names no account. OK would drop it, but a picker that does not open leaves the set as it
    // was.
    std::set<std::uint64_t> chosen{42};
    TFormSelectAccount empty(nullptr);
    EXPECT_FALSE(empty.Execute(chosen));
    EXPECT_EQ(chosen, (std::set<std::uint64_t>{42}));

    // Accounts another owner hid are not offered to this user.
    auto hidden = std::make_unique<tavix::TAccount>();
    hidden->name = std::u16string(u"secret"); // see cmake/PrecompiledHeaders.cmake
    hidden->SetAccess(0, 1, 77);
    EXPECT_NE(Db().AddEntry(hidden, tavix::NewEntryId()), 0u);
    // For user 88 the only account is hidden, so the list is as empty as before.
    LogIn(88);
    TFormSelectAccount none(nullptr);
    EXPECT_FALSE(none.Execute(chosen));
    // Checked once for both attempts: neither of them asked the user anything.
    EXPECT_EQ(dialogs.Asked().size(), 0u);
}

} // namespace
