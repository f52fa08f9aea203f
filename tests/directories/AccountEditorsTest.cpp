// The account group editor and the account editor, driven through their real widgets; the
// dialogs they open are answered by the test responder.

#include "AccountTestSupport.h"
#include "AmountEdit.h"
#include "DataBaseAccess.h"
#include "DataBaseSettingsOfShell.h"
#include "FrameAccessRestrictions.h"
#include "LayoutChecks.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "TypedNumbers.h"
#include "UnitEditAccGroup.h"
#include "UnitEditAccount.h"
#include "UnitImagePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace {

// Both helpers first queue a script with the responder and then call Execute, which returns only
// once the form is closed. So each script runs inside Execute, works on the open form and has to
// end by closing it. The tests then read the result from the database, not from the editor.
class AccountEditors : public AccountsTest {
protected:
    // An id of 0 opens the editor for a new group, any other id opens that stored group. The
    // result is the id of the group after an accepted OK and 0 after Cancel.
    std::uint64_t RunGroupEditor(std::uint64_t id, TTestResponder& dialogs,
                                 const std::function<void(TFormEditAccGroup&)>& script) {
        // The answer has to be queued before Execute, because nothing after Execute runs while the
        // form is open. The lambda holds script by reference, which is valid since it is used up
        // before this call returns. The cast is unchecked, so the dialog name and the class must
        // belong together.
        dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"),
                            [&](QDialog& form) { script(static_cast<TFormEditAccGroup&>(form)); });
        // A fresh editor is built for each run, so a later run can only show what reached the
        // database, not what was left in the widgets.
        TFormEditAccGroup editor(nullptr);
        return editor.Execute(id);
    }

    // Works as RunGroupEditor does, for accounts: 0 opens a new account, and the result is the
    // account's id after OK or 0 after Cancel. Scripts may queue further answers on the same
    // responder for windows opened from this form.
    std::uint64_t RunAccountEditor(std::uint64_t id, TTestResponder& dialogs,
                                   const std::function<void(TFormEditAccount&)>& script) {
        dialogs.ExpectModal(QStringLiteral("FormEditAccount"),
                            [&](QDialog& form) { script(static_cast<TFormEditAccount&>(form)); });
        TFormEditAccount editor(nullptr);
        return editor.Execute(id);
    }
};

// Takes one group through adding, editing and a cancelled edit. Each step builds on what the one
// before it stored, so their order matters.
TEST_F(AccountEditors, GroupRoundTripAndCancel) {
    TTestResponder dialogs(FailTheTest());
    const std::uint64_t added = RunGroupEditor(0, dialogs, [](TFormEditAccGroup& form) {
        // A new group starts empty, in the default currency.
        EXPECT_TRUE(form.EdName->text().isEmpty());
        EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Euro"));
        EXPECT_EQ(form.focusWidget(), form.EdName);
        QTest::keyClicks(form.EdName, QStringLiteral("Savings"));
        // Dollar is picked because it differs from the default: a stored dollar proves that the
        // choice was read, while a stored euro could be the preset.
        form.CBCurrency->setCurrentIndex(form.CBCurrency->findText(QStringLiteral("Dollar")));
        QTest::keyClicks(form.MComment, QStringLiteral("long term"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    ASSERT_NE(added, 0u);
    // An added entry leaves undo kind 2 and the edit further down leaves kind 3, so the two checks
    // tell a new entry from an overwritten one.
    EXPECT_EQ(Db().GetUndoKind(), 2);
    auto group = StoredEntry<tavix::TAccGroup>(added);
    EXPECT_EQ(group.name, u"Savings");
    EXPECT_EQ(group.comment, u"long term");
    EXPECT_EQ(group.currencyId, dollar);
    EXPECT_EQ(group.header.owner, 0u);
    EXPECT_EQ(group.header.readOnly, 0);
    EXPECT_EQ(group.header.hidden, 0);

    // Editing shows what was stored and stores the change as an edit step.
    EXPECT_EQ(RunGroupEditor(added, dialogs,
                             [](TFormEditAccGroup& form) {
                                 EXPECT_EQ(form.EdName->text(), QStringLiteral("Savings"));
                                 EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Dollar"));
                                 EXPECT_EQ(form.MComment->toPlainText(), QStringLiteral("long term"));
                                 form.EdName->setText(QStringLiteral("Reserve"));
                                 // Triggering the menu item flips the read-only mark from 0 to 1.
                                 // OK still works in the same window, so setting the mark does not
                                 // lock out the one who sets it.
                                 form.FrameAccessRestrictions1->ReadOnlyItem()->trigger();
                                 form.FrameAccessRestrictions1->OkButton()->click();
                             }),
              added);
    EXPECT_EQ(Db().GetUndoKind(), 3);
    // The local variable is a copy of the entry, so it has to be read again to see what the editor
    // stored.
    group = StoredEntry<tavix::TAccGroup>(added);
    EXPECT_EQ(group.name, u"Reserve");
    EXPECT_EQ(group.header.readOnly, 1);

    // The stamp is kept because the name alone would not show an entry that was written again with
    // the same content.
    const std::uint64_t stamp = group.header.stamp;
    // Cancel gives 0 even though the group exists. The result says whether OK was accepted, not
    // whether there is an entry.
    EXPECT_EQ(RunGroupEditor(added, dialogs,
                             [](TFormEditAccGroup& form) {
                                 form.EdName->setText(QStringLiteral("Changed"));
                                 form.FrameAccessRestrictions1->CancelButton()->click();
                             }),
              0u);
    EXPECT_EQ(StoredEntry<tavix::TAccGroup>(added).name, u"Reserve");
    EXPECT_EQ(StoredEntry<tavix::TAccGroup>(added).header.stamp, stamp);
}

// OK on an account or a group left as it was stores nothing: no undo step, and the change time
// stays, which a merge would otherwise take for a change after the other computer's.
TEST_F(AccountEditors, OkOnAnUnchangedAccountOrGroupStoresNothing) {
    TTestResponder dialogs(FailTheTest());
    // The group has to be stored before the account editor opens, since the account script looks
    // it up by name in the group list.
    const std::uint64_t group = RunGroupEditor(0, dialogs, [](TFormEditAccGroup& form) {
        QTest::keyClicks(form.EdName, QStringLiteral("Savings"));
        QTest::keyClicks(form.MComment, QStringLiteral("long term"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    const std::uint64_t account = RunAccountEditor(0, dialogs, [](TFormEditAccount& form) {
        QTest::keyClicks(form.EdName, QStringLiteral("Checking"));
        form.CBGroup->setCurrentIndex(form.CBGroup->findText(QStringLiteral("Savings")));
        // Setting the index from code does not emit the activated signal that a user's pick emits,
        // so the handler is called by hand to make the editor take the new group.
        form.CBGroupChange();
        form.EdInitialBalance->setText(TypedNumber(QStringLiteral("1234.5")));
        QTest::keyClicks(form.MComment, QStringLiteral("salary"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    // The product is 0 as soon as one of the ids is 0, so one check covers both editors.
    ASSERT_NE(group * account, 0u);
    const std::uint64_t groupStamp = StoredEntry<tavix::TAccGroup>(group).header.stamp;
    const std::uint64_t accountStamp = StoredEntry<tavix::TAccount>(account).header.stamp;
    // The count and the kind are both kept. A further step of the same kind would show only in the
    // count, and a replaced step of another kind only in the kind.
    const std::size_t steps = Db().UndoStepCount();
    const int undo = Db().GetUndoKind();
    // OK without a change still returns the id: the caller sees an accepted window although
    // nothing was written.
    EXPECT_EQ(
        RunGroupEditor(group, dialogs,
                       [](TFormEditAccGroup& form) { form.FrameAccessRestrictions1->OkButton()->click(); }),
        group);
    // The account carries a balance, a group and a comment, so each of these has to go through its
    // widget and come back equal. A balance shown with formatting must not count as a change.
    EXPECT_EQ(
        RunAccountEditor(account, dialogs,
                         [](TFormEditAccount& form) { form.FrameAccessRestrictions1->OkButton()->click(); }),
        account);
    EXPECT_EQ(Db().UndoStepCount(), steps);
    EXPECT_EQ(Db().GetUndoKind(), undo);
    EXPECT_EQ(StoredEntry<tavix::TAccGroup>(group).header.stamp, groupStamp);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(account).header.stamp, accountStamp);
}

// Covers both ends of the same path: the account editor is cancelled after the picker's OK, the
// group editor is accepted. Only the second may reach the database.
TEST_F(AccountEditors, IconComesFromThePickerAndIsStoredOnlyOnOk) {
    const std::uint64_t account = AddAccountIn(u"Cash", 0);
    const std::uint64_t group = AddGroup(u"Bank", euro);
    TTestResponder dialogs(FailTheTest());
    // Starts at -1, so that the check for a positive icon at the end fails if the picker script
    // never ran.
    std::int32_t chosen = -1;
    const auto pickThirdIcon = [&](QDialog& window) {
        auto& picker = static_cast<TFormImagePicker&>(window);
        picker.IconsList->setCurrentRow(2);
        // The row in the list is not the icon's number. The category's Indexes translates it: row
        // 2 is the third entry, and the number found there is what the editors have to store.
        chosen = picker.IconCategories()[0].Indexes[2];
        picker.BtOk->click();
    };
    // Cancel after choosing an icon leaves the entry as it was.
    EXPECT_EQ(RunAccountEditor(account, dialogs,
                               [&](TFormEditAccount& form) {
                                   ASSERT_TRUE(form.BtIcon->isEnabled());
                                   // The picker opens while the account form is still running, so
                                   // its answer is queued from inside the form's script, just
                                   // before the click that opens it.
                                   dialogs.ExpectModal(QStringLiteral("TFormImagePicker"), pickThirdIcon);
                                   form.BtIcon->click();
                                   // The picked icon is already in the editor's working copy here,
                                   // while the database still holds 0, as the check after Cancel
                                   // shows.
                                   EXPECT_EQ(form.WorkingAccount().icon, chosen);
                                   form.FrameAccessRestrictions1->CancelButton()->click();
                               }),
              0u);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(account).icon, 0);
    EXPECT_EQ(RunGroupEditor(group, dialogs,
                             [&](TFormEditAccGroup& form) {
                                 dialogs.ExpectModal(QStringLiteral("TFormImagePicker"), pickThirdIcon);
                                 form.BtIcon->click();
                                 form.FrameAccessRestrictions1->OkButton()->click();
                             }),
              group);
    // A new entry has icon 0, so a picked 0 could not be told from one that was never stored. The
    // comparison below needs a positive number to mean anything.
    EXPECT_GT(chosen, 0);
    EXPECT_EQ(StoredEntry<tavix::TAccGroup>(group).icon, chosen);
}

// The lock needs both conditions: the group belongs to 77 and is read-only, and the user logged in
// is 88. Cancel has to stay usable, or the window could not be left.
TEST_F(AccountEditors, GroupOfAnotherOwnerThatIsReadOnlyCanOnlyBeCancelled) {
    const std::uint64_t locked = AddGroup(u"Locked", euro, 77, true);
    LogIn(88);
    TTestResponder dialogs(FailTheTest());
    EXPECT_EQ(RunGroupEditor(locked, dialogs,
                             [](TFormEditAccGroup& form) {
                                 EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
                                 form.FrameAccessRestrictions1->CancelButton()->click();
                             }),
              0u);
}

// An account in a group hidden from the user: the list has no such group and shows "<none>". A
// change of its name leaves the account in that group; a group picked from the keyboard is taken.
TEST_F(AccountEditors, AnAccountInAGroupHiddenFromTheUserStaysInIt) {
    const std::uint64_t hidden = AddGroup(u"Private", euro);
    auto marked = std::make_unique<tavix::TAccGroup>(StoredEntry<tavix::TAccGroup>(hidden));
    // The 1 in the middle marks the group as hidden, which keeps it out of user 88's list. The
    // mark is set on a copy, so it takes effect only when the copy is stored.
    marked->SetAccess(0, 1, 0);
    ASSERT_TRUE(Db().StoreEntry(marked));
    // Bank and the account belong to 88, so after the login the user can see the one and edit the
    // other. Only the group Private is out of reach.
    const std::uint64_t bank = AddGroup(u"Bank", euro, 88);
    const std::uint64_t account = AddAccountIn(u"Savings", hidden, 0, 0, 88);
    LogIn(88);

    TTestResponder dialogs(FailTheTest());
    EXPECT_EQ(RunAccountEditor(account, dialogs,
                               [](TFormEditAccount& form) {
                                   // The list cannot show the real group, so index 0 stands for
                                   // two cases here: no group, and a group the user may not see.
                                   // The editor must not store what the list shows unless the user
                                   // picked it.
                                   EXPECT_EQ(form.CBGroup->currentText(), QStringLiteral("<none>"));
                                   // The new name makes OK write the account. Left unchanged, it
                                   // would not be stored at all and the group check would prove
                                   // nothing.
                                   form.EdName->setText(QStringLiteral("Savings 2"));
                                   form.FrameAccessRestrictions1->OkButton()->click();
                               }),
              account);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(account).name, u"Savings 2");
    EXPECT_EQ(StoredEntry<tavix::TAccount>(account).groupId, hidden) << "taken out of the group";

    EXPECT_EQ(RunAccountEditor(account, dialogs,
                               [](TFormEditAccount& form) {
                                   form.CBGroup->setFocus();
                                   // Typing "Ba" uses the combo box's own keyboard search, which
                                   // moves to Bank. The handler is not called by hand here, so the
                                   // editor has to notice the pick through the widget's signals.
                                   QTest::keyClicks(form.CBGroup, QStringLiteral("Ba"));
                                   EXPECT_EQ(form.CBGroup->currentText(), QStringLiteral("Bank"));
                                   form.FrameAccessRestrictions1->OkButton()->click();
                               }),
              account);
    // A real pick replaces the hidden group, so the old group is kept only for as long as the user
    // leaves the list alone.
    EXPECT_EQ(StoredEntry<tavix::TAccount>(account).groupId, bank);
}

// Runs one account through four stages: the presets of a new one, storing it, a cancelled edit and
// an edit with a refused amount. Each stage checks the database left by the one before.
TEST_F(AccountEditors, NewAccountDefaultsAndRoundTrip) {
    const std::uint64_t group = AddGroup(u"Bank", euro);
    TTestResponder dialogs(FailTheTest());
    const std::uint64_t added = RunAccountEditor(0, dialogs, [](TFormEditAccount& form) {
        EXPECT_TRUE(form.EdName->text().isEmpty());
        EXPECT_EQ(form.CBGroup->currentIndex(), 0);
        EXPECT_EQ(form.CBGroup->currentText(), QStringLiteral("<none>"));
        EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Euro"));
        EXPECT_FALSE(form.CBHideAccount->isChecked());
        EXPECT_EQ(form.EdInitialBalance->text(), TypedNumber(QStringLiteral("0.00")));
        EXPECT_TRUE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
        QTest::keyClicks(form.EdName, QStringLiteral("Checking"));
        form.CBGroup->setCurrentIndex(form.CBGroup->findText(QStringLiteral("Bank")));
        form.CBGroupChange();
        form.CBCurrency->setCurrentIndex(form.CBCurrency->findText(QStringLiteral("Dollar")));
        form.EdInitialBalance->setText(TypedNumber(QStringLiteral("1234.5")));
        // The box asks whether to hide, the field says whether the account is shown, so the value
        // is inverted on the way: checked is stored as shown = 0.
        form.CBHideAccount->click();
        QTest::keyClicks(form.MComment, QStringLiteral("salary"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    ASSERT_NE(added, 0u);
    EXPECT_EQ(Db().GetUndoKind(), 2);
    const auto account = StoredEntry<tavix::TAccount>(added);
    EXPECT_EQ(account.name, u"Checking");
    EXPECT_EQ(account.groupId, group);
    EXPECT_EQ(account.currencyId, dollar);
    EXPECT_DOUBLE_EQ(account.initialBalance, 1234.5);
    EXPECT_EQ(account.shown, 0);
    EXPECT_EQ(account.header.hidden, 0) << "the hidden-account mark is not the access flag";
    EXPECT_EQ(account.comment, u"salary");

    // The stored account is shown as it was stored; Cancel after changes stores nothing.
    const QString expected = ToQString(Db().FormatAmount(1234.5, dollar, false));
    EXPECT_EQ(RunAccountEditor(added, dialogs,
                               [&](TFormEditAccount& form) {
                                   EXPECT_EQ(form.EdName->text(), QStringLiteral("Checking"));
                                   EXPECT_EQ(form.CBGroup->currentText(), QStringLiteral("Bank"));
                                   EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Dollar"));
                                   // The expected text comes from the database's own formatter for
                                   // 1234.5 in dollars, so the check holds whatever separators are
                                   // set.
                                   EXPECT_EQ(form.EdInitialBalance->text(), expected);
                                   EXPECT_TRUE(form.CBHideAccount->isChecked());
                                   form.CBGroup->setCurrentIndex(0);
                                   // The handler runs before Cancel on purpose: taking the account
                                   // out of its group may change only the editor's working state,
                                   // not the stored entry.
                                   form.CBGroupChange();
                                   form.EdName->setText(QStringLiteral("Other"));
                                   form.FrameAccessRestrictions1->CancelButton()->click();
                               }),
              0u);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).name, u"Checking");
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).groupId, group);

    // Unreadable text is refused at OK, which keeps the window open on the field; cleared, it
    // is 0. "<none>" takes the account out of its group.
    EXPECT_EQ(
        RunAccountEditor(added, dialogs,
                         [&](TFormEditAccount& form) {
                             form.EdInitialBalance->setText(QStringLiteral("abc"));
                             form.CBGroup->setCurrentIndex(0);
                             form.CBGroupChange();
                             // The message opens during the click on OK, so its answer has to be
                             // waiting before the click.
                             dialogs.ExpectMessage(QStringLiteral("is not a number"), MessageButton::Ok);
                             form.FrameAccessRestrictions1->OkButton()->click();
                             EXPECT_TRUE(form.isVisible());
                             EXPECT_EQ(form.focusWidget(), form.EdInitialBalance);
                             // At this point the group is already set to none in the form, but the
                             // refused OK must not have stored anything: the old balance is still
                             // there.
                             EXPECT_DOUBLE_EQ(StoredEntry<tavix::TAccount>(added).initialBalance, 1234.5);
                             form.EdInitialBalance->clear();
                             // The second OK is accepted and closes the window, storing the empty
                             // field as 0 together with the group change made before the refusal.
                             form.FrameAccessRestrictions1->OkButton()->click();
                         }),
        added);
    EXPECT_DOUBLE_EQ(StoredEntry<tavix::TAccount>(added).initialBalance, 0);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).groupId, 0u);
    EXPECT_EQ(Db().GetUndoKind(), 3);
}

// Checks reading and showing apart: each amount is typed into a new account, compared as a number
// in the database, and then compared as text when the account is opened again.
TEST_F(AccountEditors, UnderADecimalCommaTheInitialBalanceReadsAsTyped) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    // The database gets its settings through this call, so it has to come after the separators are
    // changed. Otherwise its formatter would not follow the shell's.
    Db().SetSettings(DataBaseSettingsOfShell());
    TTestResponder dialogs(FailTheTest());
    // The shared cases are extended by two. For example "1234,5" is stored as 1234.5 and comes
    // back as "1.234,50", with the point grouping thousands, the comma before the decimals and two
    // decimals shown.
    std::vector<TCommaTypedAmount> cases = CommaTypedAmounts();
    cases.push_back(
        {"thousands without their marks", QStringLiteral("1234,5"), 1234.5, QStringLiteral("1.234,50")});
    cases.push_back({"an overdrawn start", QStringLiteral("-1.234,5"), -1234.5, QStringLiteral("-1.234,50")});
    for (const TCommaTypedAmount& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t added = RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
            QTest::keyClicks(form.EdName, QStringLiteral("Konto"));
            // A new account starts with a zero amount in the field. It is selected so that the
            // typed text replaces it instead of being added to it.
            form.EdInitialBalance->selectAll();
            // The amount goes in key by key, not through setText, so the field's own key handling
            // takes part. That matters for the leading minus of "-1.234,5".
            QTest::keyClicks(form.EdInitialBalance, c.typed);
            form.FrameAccessRestrictions1->OkButton()->click();
        });
        ASSERT_NE(added, 0u);
        EXPECT_DOUBLE_EQ(StoredEntry<tavix::TAccount>(added).initialBalance, c.stored);
        (void)RunAccountEditor(added, dialogs, [&](TFormEditAccount& form) {
            EXPECT_EQ(form.EdInitialBalance->text(), c.shown);
            form.FrameAccessRestrictions1->CancelButton()->click();
        });
    }
    // A point between 4 and 5 is no grouping mark: refused, not read as 45 or 0.
    EXPECT_EQ(RunAccountEditor(0, dialogs,
                               [&](TFormEditAccount& form) {
                                   form.EdInitialBalance->selectAll();
                                   QTest::keyClicks(form.EdInitialBalance, QStringLiteral("4.5"));
                                   dialogs.ExpectMessage(QStringLiteral("is not a number"),
                                                         MessageButton::Ok);
                                   form.FrameAccessRestrictions1->OkButton()->click();
                                   EXPECT_TRUE(form.isVisible());
                                   // The refusal left the window open, so Cancel is needed to end
                                   // the run, and the result is 0 because no account was stored.
                                   form.FrameAccessRestrictions1->CancelButton()->click();
                               }),
              0u);
}

// An initial balance stored with more decimals than its currency shows stays as stored when the
// user renames the account, and one he types is stored as typed.
TEST_F(AccountEditors, AnInitialBalanceTheUserLeftAloneIsStoredAsItCame) {
    TTestResponder dialogs(FailTheTest());
    const std::uint64_t added = RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
        QTest::keyClicks(form.EdName, QStringLiteral("Imported"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    ASSERT_NE(added, 0u);
    auto account = std::make_unique<tavix::TAccount>(StoredEntry<tavix::TAccount>(added));
    // 10.125 has three decimals where the field shows two, and it is exact in binary. Reading the
    // shown text back would give a different number, so any such detour shows up in the
    // comparison. It is written directly because the point is a value that did not come from
    // typing.
    account->initialBalance = 10.125;
    ASSERT_TRUE(Db().StoreEntry(account));
    // The order counts, as both cases use the same account: the rename has to find 10.125 still in
    // place, before the second case overwrites it with 10.5.
    const struct {
        const char* name;
        const char* typedBalance; // null: the balance is left alone
        double stored;
    } cases[] = {{"renamed", nullptr, 10.125}, {"balance typed", "10.5", 10.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunAccountEditor(added, dialogs,
                                   [&](TFormEditAccount& form) {
                                       // The extra character changes the name in both cases, so OK
                                       // really stores the account. Without it the first case
                                       // would pass simply because nothing was written.
                                       QTest::keyClicks(form.EdName, QStringLiteral("!"));
                                       if (c.typedBalance != nullptr) {
                                           form.EdInitialBalance->selectAll();
                                           QTest::keyClicks(form.EdInitialBalance,
                                                            TypedNumber(QString::fromLatin1(c.typedBalance)));
                                       }
                                       form.FrameAccessRestrictions1->OkButton()->click();
                                   }),
                  added);
        EXPECT_DOUBLE_EQ(StoredEntry<tavix::TAccount>(added).initialBalance, c.stored);
    }
}

// Follows the keyboard focus through real key events, first across the fields by Tab and then away
// to another window and back. The final balance of 12345 shows that no key was lost and none
// replaced the ones before.
TEST_F(AccountEditors, AFastTypistKeepsEveryKeyAndTheFieldBeingTyped) {
    TTestResponder dialogs(FailTheTest());
    QWidget elsewhere; // another window of the desktop, visited while the editor is open
    const std::uint64_t added = RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
        form.activateWindow();
        // Focus and Tab work only in the active window, and activation takes a few turns of the
        // event loop, so the test waits for it before the first key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_EQ(form.focusWidget(), form.EdName);
        QTest::keyClicks(form.EdName, QStringLiteral("Cash"));
        // The Tab order is name, group, currency, initial balance. A new field put between them
        // needs a further Tab here.
        QTest::keyClick(form.EdName, Qt::Key_Tab);
        QTest::keyClick(form.CBGroup, Qt::Key_Tab);
        ASSERT_EQ(form.focusWidget(), form.CBCurrency);
        // The figures typed behind the Tab reach the field before the program has drawn its
        // breath; what follows them must add to them, not replace them.
        QTest::keyClick(form.CBCurrency, Qt::Key_Tab);
        ASSERT_EQ(form.focusWidget(), form.EdInitialBalance);
        QTest::keyClicks(form.EdInitialBalance, QStringLiteral("12"));
        // Runs whatever the editor left queued when the field got the focus. A late select-all
        // would mark "12" here, and the next keys would leave "34" instead of "1234".
        QCoreApplication::processEvents();
        QTest::keyClicks(form.EdInitialBalance, QStringLiteral("34"));
        EXPECT_EQ(form.EdInitialBalance->text(), QStringLiteral("1234"));

        // Back from another window, the keys go on into the field they were going to.
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        // The other window is hidden before the form is activated again, so that it does not stay
        // in front or keep the focus.
        elsewhere.hide();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_EQ(form.focusWidget(), form.EdInitialBalance);
        // The key is sent to whatever widget has the focus, as a keyboard would do. If coming back
        // selected the whole amount, the result would be 5 and not 12345.
        QTest::keyClicks(form.focusWidget(), QStringLiteral("5"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    ASSERT_NE(added, 0u);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).name, u"Cash");
    EXPECT_DOUBLE_EQ(StoredEntry<tavix::TAccount>(added).initialBalance, 12345);
}

// The text is set in one go, as a paste would bring it in, so the limit has to hold for whole
// texts and not just for single keys.
TEST_F(AccountEditors, CommentIsCutAtItsLimit) {
    TTestResponder dialogs(FailTheTest());
    const std::uint64_t added = RunAccountEditor(0, dialogs, [](TFormEditAccount& form) {
        QTest::keyClicks(form.EdName, QStringLiteral("Long"));
        form.MComment->setPlainText(QString(70000, QLatin1Char('x')));
        // The cut is already visible in the field, before OK: of 70000 characters the last 4465
        // are dropped. The user sees exactly what will be stored.
        EXPECT_EQ(form.MComment->toPlainText().size(), 65535);
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    ASSERT_NE(added, 0u);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).comment.size(), 65535u);
}

// An account can be locked for two reasons: it is itself another owner's read-only entry, or it
// lies in such a group. The first loop opens one of each; the last part shows the lock coming and
// going with the group picked.
TEST_F(AccountEditors, ReadOnlyAccountsAndGroupsLockTheEditor) {
    const std::uint64_t lockedGroup = AddGroup(u"Locked", euro, 77, true);
    // Belongs to 77 as well but is not read-only, so it shows that a foreign owner alone does not
    // lock a group.
    AddGroup(u"Open", euro, 77);
    const std::uint64_t othersAccount = AddAccountIn(u"Others", 0, 0, 0, 77, true);
    // The account is 88's own and not read-only. Only the group it is stored in can lock it.
    const std::uint64_t inLocked = AddAccountIn(u"In locked", lockedGroup, 0, 0, 88);
    const std::uint64_t mine = AddAccountIn(u"Mine", 0, 0, 0, 88);
    LogIn(88);
    TTestResponder dialogs(FailTheTest());
    for (std::uint64_t id : {othersAccount, inLocked}) {
        EXPECT_EQ(RunAccountEditor(id, dialogs,
                                   [](TFormEditAccount& form) {
                                       EXPECT_TRUE(form.FrameAccessRestrictions1->IsLocked());
                                       EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
                                       // The read-only item is disabled too, otherwise the user
                                       // could lift the mark and get OK back.
                                       EXPECT_FALSE(
                                           form.FrameAccessRestrictions1->ReadOnlyItem()->isEnabled());
                                       // Choosing another group does not unlock it.
                                       form.CBGroup->setCurrentIndex(0);
                                       // For the account in the locked group this is the telling
                                       // step: the lock follows the group it is stored in, not the
                                       // one picked now. Otherwise picking no group would be a way
                                       // out.
                                       form.CBGroupChange();
                                       EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
                                       form.FrameAccessRestrictions1->CancelButton()->click();
                                   }),
                  0u);
    }
    EXPECT_EQ(
        RunAccountEditor(mine, dialogs,
                         [](TFormEditAccount& form) {
                             QPushButton* ok = form.FrameAccessRestrictions1->OkButton();
                             EXPECT_TRUE(ok->isEnabled());
                             form.CBGroup->setCurrentIndex(form.CBGroup->findText(QStringLiteral("Locked")));
                             // For an account that is free as stored, the handler works out the
                             // lock anew from the picked group, so OK goes off for Locked and
                             // comes back for no group and for Open.
                             form.CBGroupChange();
                             EXPECT_FALSE(ok->isEnabled());
                             form.CBGroup->setCurrentIndex(0);
                             form.CBGroupChange();
                             EXPECT_TRUE(ok->isEnabled());
                             form.CBGroup->setCurrentIndex(form.CBGroup->findText(QStringLiteral("Open")));
                             form.CBGroupChange();
                             EXPECT_TRUE(ok->isEnabled());
                             // Ends on an allowed group, so OK is accepted and the id comes back.
                             ok->click();
                         }),
        mine);
}

// The same key has two meanings, told apart by what stands before the cursor: in an empty field it
// starts a negative number, after a number it opens the calculator.
TEST_F(AccountEditors, MinusIsASignAtTheStartAndOpensTheCalculatorAfterANumber) {
    TTestResponder dialogs(FailTheTest());
    RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
        TAmountEdit* field = form.EdInitialBalance;
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("-5"));
        EXPECT_EQ(field->text(), QStringLiteral("-5"));

        field->setText(QStringLiteral("100"));
        // The cursor is put behind the last digit of "100", so that the minus follows a number. At
        // position 0 it would stand at the start, where it is a sign.
        field->setCursorPosition(3);
        // Queued before the minus is typed, because the calculator opens while that key is being
        // handled.
        dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& calculator) {
            // The calculator got the value and the key: 100 - 30.
            QTest::keyClicks(&calculator, QStringLiteral("30"));
            // Two Returns follow the figures: together they finish the sum and close the
            // calculator with the result.
            QTest::keyClick(&calculator, Qt::Key_Return);
            QTest::keyClick(&calculator, Qt::Key_Return);
        });
        QTest::keyClicks(field, QStringLiteral("-"));
        // Makes sure that the calculator really was opened and answered, before the text is taken
        // for its result.
        dialogs.VerifyAllAnswered();
        // The result is shown as an amount of the chosen currency.
        EXPECT_EQ(field->text(), ToQString(Db().FormatAmount(70, euro, false)));
        form.FrameAccessRestrictions1->CancelButton()->click();
    });
}

// Both buttons open a window on top of the account editor and refill a list afterwards. The checks
// are about what is selected after the refill.
TEST_F(AccountEditors, ButtonsOpenTheGroupEditorAndTheCurrenciesWindow) {
    TTestResponder dialogs(FailTheTest());
    RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
        EXPECT_EQ(form.CBGroup->count(), 1);
        // Here the account editor opens the group editor itself, so the test answers it directly
        // instead of going through RunGroupEditor.
        dialogs.ExpectModal(QStringLiteral("FormEditAccGroup"), [](QDialog& editor) {
            auto& group = static_cast<TFormEditAccGroup&>(editor);
            QTest::keyClicks(group.EdName, QStringLiteral("Cash"));
            group.FrameAccessRestrictions1->OkButton()->click();
        });
        form.CBAddGroup->click();
        // An assertion and not an expectation, since the next line reads item 1. The list grew
        // from one entry, the one for no group, to two.
        ASSERT_EQ(form.CBGroup->count(), 2);
        EXPECT_EQ(form.CBGroup->itemText(1), QStringLiteral("Cash"));
        // The refilled list keeps the account's own group.
        EXPECT_EQ(form.CBGroup->currentIndex(), 0);

        // Dollar is set first so that the selection differs from the account's preset. After the
        // currencies window closes, the refilled list is expected to stand on Euro again.
        form.CBCurrency->setCurrentIndex(form.CBCurrency->findText(QStringLiteral("Dollar")));
        // The window is left without any change in it; the list is refilled all the same.
        dialogs.ExpectModal(QStringLiteral("FormCurrences"), [](QDialog& window) { window.reject(); });
        form.BtCurrency->click();
        EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Euro"));
        form.FrameAccessRestrictions1->CancelButton()->click();
    });
}

// Storing shown = 0 for both currencies leaves the picker with nothing to offer. It then holds a
// single entry for no currency, and the account is stored with currency id 0 instead of an id the
// user never saw.
TEST_F(AccountEditors, WithoutShownCurrenciesTheAccountGetsNone) {
    for (std::uint64_t id : {euro, dollar}) {
        auto currency = std::make_unique<tavix::TCurrency>(StoredEntry<tavix::TCurrency>(id));
        currency->shown = 0;
        ASSERT_TRUE(Db().StoreEntry(currency));
    }
    TTestResponder dialogs(FailTheTest());
    const std::uint64_t added = RunAccountEditor(0, dialogs, [](TFormEditAccount& form) {
        // The entry for no currency is there only because the list would be empty. With Euro and
        // Dollar shown, a new account's list has just those two.
        ASSERT_EQ(form.CBCurrency->count(), 1);
        EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("<none>"));
        form.FrameAccessRestrictions1->OkButton()->click();
    });
    EXPECT_EQ(StoredEntry<tavix::TAccount>(added).currencyId, 0u);
}

// A stored account or group keeps its currency when the pickers no longer offer it: one its
// owner stopped showing, or one hidden from the logged-in user, who sees it unnamed. Before, the
// first offered currency stood in for it and OK moved the entry's amounts into that currency.
TEST_F(AccountEditors, AStoredEntryKeepsACurrencyThePickersNoLongerOffer) {
    struct Case {
        const char* name;
        bool hiddenFromUser; // otherwise no longer shown
        // The text the picker has to show for the kept currency: its name if it is merely no
        // longer shown, nothing if the user may not see it.
        const char* listed;
    };
    const Case cases[] = {{"no longer shown", false, "Krone"}, {"hidden from the user", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round prepares its entries as user 0, whoever was logged in before.
        LogIn(0);
        // Both rounds share one database, so each gets a Krone of its own. The one changed by the
        // first round stays as it is.
        const std::uint64_t krone = AddCurrency(u"Krone", u"DKK");
        auto currency = std::make_unique<tavix::TCurrency>(StoredEntry<tavix::TCurrency>(krone));
        if (c.hiddenFromUser)
            currency->SetAccess(0, 1, 0);
        else
            currency->shown = 0;
        ASSERT_TRUE(Db().StoreEntry(currency));
        // The group and the account are created after the currency has been withdrawn, so both
        // editors meet it already missing from the usual list.
        const std::uint64_t group = AddGroup(u"Abroad", krone);
        const std::uint64_t account = AddAccountIn(u"Copenhagen", 0, 100, krone);
        LogIn(c.hiddenFromUser ? 88 : 0);

        TTestResponder dialogs(FailTheTest());
        EXPECT_EQ(RunAccountEditor(account, dialogs,
                                   [&](TFormEditAccount& form) {
                                       EXPECT_EQ(form.CBCurrency->currentText(), QString::fromUtf8(c.listed));
                                       // A currency that is no longer shown appears in the list
                                       // under its name and is the selected entry. A hidden one
                                       // must not be found by name at all, hence -1.
                                       EXPECT_EQ(form.CBCurrency->findText(QStringLiteral("Krone")),
                                                 c.hiddenFromUser ? -1 : form.CBCurrency->currentIndex());
                                       // The rename forces a write. An unchanged account would
                                       // keep its currency just because OK stores nothing.
                                       form.EdName->setText(QStringLiteral("Aarhus"));
                                       form.FrameAccessRestrictions1->OkButton()->click();
                                   }),
                  account);
        EXPECT_EQ(StoredEntry<tavix::TAccount>(account).name, u"Aarhus");
        EXPECT_EQ(StoredEntry<tavix::TAccount>(account).currencyId, krone);

        EXPECT_EQ(RunGroupEditor(group, dialogs,
                                 [&](TFormEditAccGroup& form) {
                                     EXPECT_EQ(form.CBCurrency->currentText(), QString::fromUtf8(c.listed));
                                     form.EdName->setText(QStringLiteral("Nordic"));
                                     form.FrameAccessRestrictions1->OkButton()->click();
                                 }),
                  group);
        EXPECT_EQ(StoredEntry<tavix::TAccGroup>(group).currencyId, krone);

        // A new account is offered only the shown currencies, and may still pick another for an
        // old one.
        EXPECT_EQ(RunAccountEditor(account, dialogs,
                                   [&](TFormEditAccount& form) {
                                       // The kept currency is not fixed: a real pick replaces it,
                                       // and the account is then stored in dollars.
                                       form.CBCurrency->setCurrentIndex(
                                           form.CBCurrency->findText(QStringLiteral("Dollar")));
                                       form.FrameAccessRestrictions1->OkButton()->click();
                                   }),
                  account);
        EXPECT_EQ(StoredEntry<tavix::TAccount>(account).currencyId, dollar);
        const std::uint64_t added = RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
            // Two entries, Euro and Dollar: the withdrawn currency is added only for an entry that
            // already uses it.
            EXPECT_EQ(form.CBCurrency->count(), 2);
            EXPECT_EQ(form.CBCurrency->currentText(), QStringLiteral("Euro"));
            form.FrameAccessRestrictions1->CancelButton()->click();
        });
        EXPECT_EQ(added, 0u);
    }
}

// Both editors lay their fields out at the user's font and language: every control whole, every
// caption as wide as its text, none on another; a shot of each at the largest form font.
TEST_F(AccountEditors, FieldsAreLaidOutWholeAtEveryFormFontAndLanguage) {
    // The directory and the language file in it are removed when the test ends.
    QTemporaryDir languages;
    const std::filesystem::path language = languages.filePath(QStringLiteral("Long.txt")).toStdString();
    {
        // The stream lives in a block of its own, so the file is closed and fully written before
        // LoadLanguage reads it. Binary mode keeps the line ends as they are written.
        std::ofstream file(language, std::ios::binary);
        // The file starts with the UTF-8 byte order mark, followed by lines of number and text.
        // The two texts are long German captions, which put the most strain on the width of the
        // labels.
        file << "\xEF\xBB\xBF"
             << "6008 = Anfangssaldo am Tag der Kontoeröffnung\n"
             << "6011 = Konto in allen Listen und Übersichten verbergen\n";
    }
    // Shared by both editors. It measures the open form, as the positions and widths exist only
    // once it is laid out, and closes it at the end without storing anything.
    const auto check = [&](QDialog& form, const char* shot) {
        // Faults gives a list of texts, so a failing check prints what is wrong in the layout and
        // for which shot, instead of a bare false.
        EXPECT_EQ(layoutchecks::Faults(form), QStringList()) << shot;
        if (GetSettings()->GetFormFontSize() == 10) {
            EXPECT_TRUE(layoutchecks::SaveShot(form, shot));
        }
        // Has to be the last step and has to run after a failed check too, because the editor
        // waits until its form is closed.
        form.reject();
    };
    // The plain captions come first, because a loaded language stays in force for the rest of the
    // loop.
    for (const bool translated : {false, true}) {
        if (translated) LoadLanguage(language);
        for (const int size : {8, 10}) {
            SCOPED_TRACE(testing::Message() << size << (translated ? " translated" : ""));
            // Set before the editors are built, so that they are laid out with this size from the
            // start.
            GetSettings()->FontSize = size;
            TTestResponder dialogs(FailTheTest());
            RunAccountEditor(0, dialogs, [&](TFormEditAccount& form) {
                check(form, translated ? "account-editor-translated" : "account-editor");
            });
            RunGroupEditor(0, dialogs, [&](TFormEditAccGroup& form) { check(form, "account-group-editor"); });
        }
    }
    // The language outlives the loop, so it is unloaded here; otherwise tests that run later in
    // the same process would find the translated captions.
    UnloadLanguage({});
}

} // namespace
