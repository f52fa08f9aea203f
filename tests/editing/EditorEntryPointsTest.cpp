// The editor's three entry points over a small data base: what they store, in which undo step,
// what they remember, and when they refuse.

#include "EditorTestSupport.h"

#include "CollapsiblePanel.h"
#include "UnitTransaction.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the modal transaction editor through ExecuteNew, ExecuteCopy and ExecuteEdit, with scripts
// acting as the user. A script must be registered with the responder before the entry point is
// called, because it runs while that call is still waiting for the dialog. Each entry point
// returns the id of the entry, or 0 when the editor was cancelled, could not be opened or could
// not store. The tests then compare the stored entry, the undo state and the remembered date and
// status. In these checks undo kind 2 follows an added entry and kind 3 an edited one.
class EditorEntryPoints : public EditorTest {
protected:
    // Presses OK of the shown editor after `look` has seen it.
    static TTestResponder::FormScript PressOk(std::function<void(TFormTransaction&)> look = {}) {
        // The cast below is unchecked, so use this script only for a dialog expected as
        // "FormTransaction". `look` is copied into the script and may change the form or the data
        // base before OK is pressed.
        return [look](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            // Lets updates still waiting in the event queue reach the form before it is looked at.
            QCoreApplication::processEvents();
            if (look) look(form);
            auto* ok = form.findChild<QPushButton*>(QStringLiteral("BtOk"));
            ASSERT_NE(ok, nullptr);
            // A click on a disabled button does nothing and the modal call would never return, so
            // the form is rejected instead. The entry point then returns 0, which the test of
            // locked entries relies on.
            if (ok->isEnabled())
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                form.reject();
        };
    }
    static TTestResponder::FormScript PressCancel() {
        return [](QDialog& dialog) {
            auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("BtCancel"));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
    }
};

TEST_F(EditorEntryPoints, NewTransactionsAreAddedInOneStepAndRememberDateAndStatus) {
    // The amount is passed with a sign, while the stored entry holds it positive in one of two
    // fields: -25.5 in the withdraw slot becomes amountOut 25.5 and amountIn 0. `pressedType` is
    // the one type button that must be checked.
    struct Case {
        const char* name;
        bool withdrawSlot;
        double amount;
        std::uint8_t lastStatus;
        int pressedType;
        double out, in;
    };
    const Case cases[] = {
        {"expense", true, -25.5, 0, 0, 25.5, 0},
        {"income", false, 12, 2, 1, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the editor opens, since a new transaction takes its status from here. The two
        // rows use 0 and 2, so a fixed default could not pass both.
        GetSettings()->LastTransactionStatus = c.lastStatus;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([&c](TFormTransaction& form) {
                                for (int type = 0; type < 3; ++type)
                                    EXPECT_EQ(form.TypeButton(type)->isChecked(), type == c.pressedType);
                                EXPECT_FALSE(form.Panel(TFormTransaction::TagCategory)->IsCollapsed());
                                EXPECT_TRUE(form.Panel(TFormTransaction::TagSchedule)->IsCollapsed());
                            }));
        TFormTransaction form;
        const std::uint64_t id =
            form.ExecuteNew(false, c.withdrawSlot, c.amount, carLoan, DateTimeOf(19787), cash);
        ASSERT_NE(id, 0u);
        const tavix::TTransaction stored = StoredTransaction(id);
        // `withdrawSlot` decides which side the cash account is stored on.
        EXPECT_EQ(c.withdrawSlot ? stored.sourceAccount : stored.targetAccount, cash);
        EXPECT_DOUBLE_EQ(stored.amountOut, c.out);
        EXPECT_DOUBLE_EQ(stored.amountIn, c.in);
        EXPECT_EQ(stored.loanId, carLoan);
        EXPECT_EQ(stored.status, c.lastStatus);
        EXPECT_EQ(stored.date.count, 19787);
        EXPECT_EQ(GetSettings()->LastEntryDate, 19787);
        EXPECT_EQ(GetSettings()->LastTransactionStatus, c.lastStatus);
        EXPECT_EQ(db->GetUndoKind(), 2);
        // A single undo must remove the whole entry, which shows that adding it made one step and
        // not several.
        db->Undo();
        EXPECT_EQ(db->FindEntry(id, tavix::kTableTransactions), nullptr);
    }
}

TEST_F(EditorEntryPoints, ANewScheduledTransactionOpensOnItsScheduleAndLeavesTheDate) {
    // A marker value far from the entry's date: it must still be there afterwards, as a schedule
    // does not count as the last entry date.
    GetSettings()->LastEntryDate = 100;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_TRUE(form.RightPanelVisible());
                            // The reverse of a plain new transaction, where the category is open
                            // and the schedule collapsed.
                            EXPECT_FALSE(form.Panel(TFormTransaction::TagSchedule)->IsCollapsed());
                            EXPECT_TRUE(form.Panel(TFormTransaction::TagCategory)->IsCollapsed());
                            EXPECT_EQ(form.Panel(TFormTransaction::TagSchedule)->Caption(),
                                      QStringLiteral("Schedule: Not set"));
                            EXPECT_EQ(form.Panel(TFormTransaction::TagFiles)->Caption(),
                                      QStringLiteral("Files (0)"));
                        }));
    TFormTransaction form;
    const std::uint64_t id = form.ExecuteNew(true, true, -40, 0, DateTimeOf(kEditorToday), bank);
    const tavix::TScheduledTransaction* stored = StoredSchedule(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->sourceAccount, bank);
    // Owner 0 is the administrator, the current user here.
    EXPECT_EQ(stored->header.owner, 0u);
    EXPECT_EQ(GetSettings()->LastEntryDate, 100);
    EXPECT_EQ(db->GetUndoKind(), 2);
}

TEST_F(EditorEntryPoints, CancelOrNoAccountStoresNothing) {
    {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressCancel());
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), cash), 0u);
    }
    EXPECT_EQ(db->UndoStepCount(), stepsBefore);

    // Groups the deletions below under one undo step. The accounts are deleted from a list filled
    // beforehand, so the loop does not walk over data that it changes.
    db->BeginUndoStep(4);
    std::vector<tavix::TAccount> accounts;
    db->GetAccounts(accounts, false);
    for (const tavix::TAccount& account : accounts)
        ASSERT_TRUE(db->DeleteAccount(account.header.id));
    // Counted after the deletions, so that only what the entry points do themselves can alter it.
    const std::size_t steps = db->UndoStepCount();
    TTestResponder dialogs(FailTheTest()); // no editor may be shown
    TFormTransaction newForm;
    // With no account left there is nothing to book on, so both entry points must return 0 without
    // showing a dialog.
    EXPECT_EQ(newForm.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), 0), 0u);
    TFormTransaction copyForm;
    EXPECT_EQ(copyForm.ExecuteCopy({.scheduled = false, .sourceId = 0, .date = DateTimeOf(kEditorToday)}),
              0u);
    EXPECT_EQ(db->UndoStepCount(), steps);
}

TEST_F(EditorEntryPoints, EditingWritesTheEntryBackInPlaceAsOneStep) {
    tavix::TTransaction entry = Expense(kEditorToday - 3, cash, 9.5, u"Bread");
    entry.customText1 = u"old";
    entry.tags = {holiday};
    // Each file name ends with a semicolon, so this text holds two files and the panel says "Files
    // (2)".
    entry.attachedFiles = u".a.pdf;.scans/b.pdf;";
    const std::uint64_t id = db->AddTransaction(entry);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_TRUE(form.Panel(TFormTransaction::TagSchedule)->isHidden());
                            EXPECT_EQ(form.Panel(TFormTransaction::TagFiles)->Caption(),
                                      QStringLiteral("Files (2)"));
                            EXPECT_EQ(form.Custom1Edit()->text(), QStringLiteral("old"));
                            // Just this field is changed. The description, tags and files checked
                            // afterwards must come through the editor untouched.
                            form.Custom1Edit()->setText(QStringLiteral("new"));
                        }));
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteEdit(false, id), id);
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.customText1, u"new");
    EXPECT_EQ(stored.description, u"Bread");
    EXPECT_EQ(stored.tags, std::vector<std::uint64_t>{holiday});
    EXPECT_EQ(stored.attachedFiles, u".a.pdf;.scans/b.pdf;");
    // Editing also moves the remembered date, to that of the edited entry.
    EXPECT_EQ(GetSettings()->LastEntryDate, kEditorToday - 3);
    EXPECT_EQ(db->GetUndoKind(), 3);
    db->Undo();
    EXPECT_EQ(StoredTransaction(id).customText1, u"old");
}

TEST_F(EditorEntryPoints, EditingAScheduleShowsItsRuleAndAccessAndKeepsItsKind) {
    tavix::TScheduledTransaction schedule;
    schedule.sourceAccount = cash;
    schedule.amountOut = 30;
    schedule.description = u"Gym";
    schedule.recurrence.kind = tavix::TRecurrence::kWeekly;
    // The arguments are read-only, hidden and owner; the access bar is expected to show the same
    // two flags.
    schedule.SetAccess(0, 1, bob);
    const std::uint64_t id = db->AddScheduledTransaction(schedule);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_EQ(form.Panel(TFormTransaction::TagSchedule)->Caption(),
                                      QStringLiteral("Schedule: Weekly"));
                            EXPECT_TRUE(form.AccessBar().Hidden());
                            EXPECT_FALSE(form.AccessBar().ReadOnly());
                            // A schedule takes its days from its rule, so the single date field is
                            // hidden and disabled.
                            EXPECT_TRUE(static_cast<TKeptBasicFields&>(form.BasicFields()).IsDateHidden());
                            EXPECT_FALSE(form.BasicFields().IsDateEnabled());
                        }));
    TFormTransaction form;
    // OK without a change still returns the id, although nothing is written.
    EXPECT_EQ(form.ExecuteEdit(true, id), id);
    const tavix::TScheduledTransaction* stored = StoredSchedule(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->recurrence.kind, tavix::TRecurrence::kWeekly);
    EXPECT_EQ(stored->header.hidden, 1);
    EXPECT_EQ(db->GetText(stored->descriptionId), u"Gym");
    // Left as it was, it is not stored again: OK made no undo step.
    EXPECT_NE(db->GetUndoKind(), 3);
}

TEST_F(EditorEntryPoints, EditingTellsTheUserWhenTheEntryIsGoneOrTheChangeIsRefused) {
    {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("no longer exists"), MessageButton::Ok);
        TFormTransaction form;
        // No editor is expected, just the message: an unknown id is noticed before the form is
        // shown.
        EXPECT_EQ(form.ExecuteEdit(false, 987654), 0u);
    }

    const std::uint64_t id = db->AddTransaction(Expense(kEditorToday, cash, 5, u"Tea"));
    ASSERT_TRUE(db->SetCurrentUser(bob));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([this, id](TFormTransaction& form) {
                            // Makes a real change, because an unchanged entry would not be stored
                            // and no refusal could occur.
                            form.CustomCheck()->setChecked(true);
                            // Meanwhile the administrator makes the entry read-only.
                            db->SetCurrentUser(0);
                            auto changed = std::make_unique<tavix::TTransaction>(StoredTransaction(id));
                            changed->SetAccess(1, 0, 0);
                            ASSERT_TRUE(db->StoreEntry(changed));
                            db->SetCurrentUser(bob);
                        }));
    dialogs.ExpectMessage(QStringLiteral("could not be stored"), MessageButton::Ok);
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteEdit(false, id), 0u);

    const std::uint64_t deleted = db->AddTransaction(Expense(kEditorToday, cash, 5, u"Milk"));
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([this, deleted](TFormTransaction&) {
                            // The entry vanishes while its editor is open. The script changes no
                            // field, yet OK must still report that the entry is gone.
                            ASSERT_TRUE(db->DeleteEntry(tavix::kTableTransactions, deleted, true));
                        }));
    dialogs.ExpectMessage(QStringLiteral("no longer exists"), MessageButton::Ok);
    TFormTransaction again;
    EXPECT_EQ(again.ExecuteEdit(false, deleted), 0u);
}

TEST_F(EditorEntryPoints, EntriesTheUserMayOnlyReadOpenLocked) {
    // The first entry carries no flag of its own and is locked only through this category of
    // bob's. The second is locked by its own read-only flag, with bob as owner.
    const std::uint64_t bobsCategory = AddCategory(tavix::kRootExpense, u"Bob's", 0, bob, 1);
    tavix::TTransaction byReference = Expense(kEditorToday, cash, 5, u"Tea");
    byReference.category = bobsCategory;
    const std::uint64_t lockedByReference = db->AddTransaction(byReference);
    tavix::TTransaction own = Expense(kEditorToday, cash, 5, u"Coffee");
    own.SetAccess(1, 0, bob);
    const std::uint64_t lockedItself = db->AddTransaction(own);
    auto user = std::make_unique<tavix::TUser>();
    user->name = u"Cy";
    const std::uint64_t cy = db->AddEntry(user, tavix::NewEntryId());
    // Switched only after both entries are stored. The new user owns neither the category nor the
    // flagged entry, so both must open locked.
    ASSERT_TRUE(db->SetCurrentUser(cy));

    for (std::uint64_t id : {lockedByReference, lockedItself}) {
        SCOPED_TRACE(id);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                                EXPECT_TRUE(form.AccessBar().IsLocked());
                                EXPECT_FALSE(form.AccessBar().IsOkEnabled());
                                // A change normally enables OK; in a locked form it must stay
                                // disabled. PressOk then rejects the form and the edit returns 0.
                                form.CustomCheck()->setChecked(true);
                                QCoreApplication::processEvents();
                                EXPECT_FALSE(form.AccessBar().IsOkEnabled());
                            }));
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(false, id), 0u);
    }
}

TEST_F(EditorEntryPoints, ACopyIsANewClearedEntryOfTheCurrentUserOnTheGivenDay) {
    tavix::TTransaction source = Expense(kEditorToday - 10, cash, 19.9, u"Shoes");
    // The status, both access flags, the owner and the old date are set to values that the copy
    // must not take over, while the tags and texts must be carried across.
    source.status = tavix::kTransactionReconciled;
    source.comment = u"red";
    source.tags = {work};
    source.SetAccess(1, 1, bob);
    const std::uint64_t sourceId = db->AddTransaction(source);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_FALSE(form.AccessBar().ReadOnly());
                            EXPECT_FALSE(form.AccessBar().Hidden());
                            EXPECT_TRUE(form.AccessBar().IsOkEnabled());
                        }));
    TFormTransaction form;
    const std::uint64_t id =
        form.ExecuteCopy({.scheduled = false, .sourceId = sourceId, .date = DateTimeOf(kEditorToday)});
    ASSERT_NE(id, 0u);
    ASSERT_NE(id, sourceId);
    const tavix::TTransaction copy = StoredTransaction(id);
    const tavix::TTransaction original = StoredTransaction(sourceId);
    EXPECT_EQ(copy.status, tavix::kTransactionCleared);
    EXPECT_EQ(copy.date.count, kEditorToday);
    EXPECT_EQ(copy.header.owner, 0u);
    EXPECT_EQ(copy.header.readOnly, 0);
    EXPECT_EQ(copy.tags, std::vector<std::uint64_t>{work});
    EXPECT_EQ(copy.description, u"Shoes");
    // The texts are equal but stored under separate ids, so a later change to the text of one
    // entry need not touch the other.
    EXPECT_NE(copy.descriptionId, original.descriptionId);
    EXPECT_NE(copy.commentId, original.commentId);
    // The new day applies to the copy alone; the source keeps its own.
    EXPECT_EQ(original.date.count, kEditorToday - 10);
    EXPECT_EQ(GetSettings()->LastEntryDate, kEditorToday);
    EXPECT_EQ(db->GetUndoKind(), 2);
}

TEST_F(EditorEntryPoints, CopiesOfAScheduleAndOfRowValues) {
    tavix::TScheduledTransaction schedule;
    schedule.targetAccount = bank;
    schedule.amountIn = 2000;
    schedule.description = u"Pay";
    schedule.recurrence.kind = tavix::TRecurrence::kMonthly;
    const std::uint64_t scheduleId = db->AddScheduledTransaction(schedule);

    TTestResponder dialogs(FailTheTest());
    // The two scripts are used in the order they are registered: this one for the copy of the
    // schedule, the next for the copy made from row values.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_EQ(form.Panel(TFormTransaction::TagSchedule)->Caption(),
                                      QStringLiteral("Schedule: Not set"));
                            EXPECT_TRUE(form.TypeButton(1)->isChecked());
                        }));
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), PressOk([](TFormTransaction& form) {
                            EXPECT_TRUE(form.TypeButton(0)->isChecked());
                        }));
    TFormTransaction fromSchedule;
    // `scheduled` says where the source is found, not what is made: the copy is a plain
    // transaction, and the monthly rule is left behind, so the panel reads "Not set".
    const std::uint64_t plain = fromSchedule.ExecuteCopy(
        {.scheduled = true, .sourceId = scheduleId, .date = DateTimeOf(kEditorToday)});
    const tavix::TTransaction copied = StoredTransaction(plain);
    EXPECT_EQ(copied.header.typeCode, tavix::kTypeTransaction);
    EXPECT_EQ(copied.description, u"Pay");
    EXPECT_DOUBLE_EQ(copied.amountIn, 2000);

    GetSettings()->LastTransactionStatus = 0;
    TFormTransaction fromRow;
    // No source id is given, so the form is filled from the values alone. The withdraw account
    // with -7 makes an expense with amountOut 7, and fields left out, such as the project, stay 0.
    const std::uint64_t prefilled = fromRow.ExecuteCopy(
        {.date = DateTimeOf(kEditorToday - 1),
         .values = {
             .withdrawAccount = cash, .category = food, .familyMember = me, .payee = shop, .amount = -7}});
    const tavix::TTransaction row = StoredTransaction(prefilled);
    EXPECT_EQ(row.sourceAccount, cash);
    EXPECT_EQ(row.targetAccount, 0u);
    EXPECT_EQ(row.category, food);
    EXPECT_EQ(row.familyMember, me);
    EXPECT_EQ(row.payee, shop);
    EXPECT_EQ(row.project, 0u);
    EXPECT_DOUBLE_EQ(row.amountOut, 7);
    // With no source entry the status comes from the remembered setting, made 0 above, as for a
    // new transaction.
    EXPECT_EQ(row.status, 0);
    EXPECT_EQ(row.date.count, kEditorToday - 1);
}

} // namespace
