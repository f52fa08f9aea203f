// The transaction editor with its real frames: a user types a description and picks a
// suggestion, sets a recurrence, and stores; the editor is rendered with every frame.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "AmountEdit.h"
#include "CollapsiblePanel.h"
#include "EditorTestSupport.h"
#include "FrameSchedule.h"
#include "ScreenshotFolder.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFrames.h"
#include "UnitTransaction.h"

namespace {

// Runs the transaction editor with its real frames on the base fixture's data base and plays the
// user from handlers. A test queues a handler with ExpectModal first and then calls ExecuteNew,
// ExecuteEdit or ExecuteCopy; the handler works on the form while that call runs, and the call
// returns the stored id, or 0 when the form was rejected. The checks after it read the stored
// entries back by that id. The frames maker is shared by the whole program, so it is set on
// construction and cleared on destruction.
class EditorWithFramesTest : public EditorTest {
protected:
    EditorWithFramesTest() {
        // Fixed marks give amounts one known text: 42.5 is compared as "42.50" below.
        UseNumberMarks(u'.', u',');
        InstallTransactionFrames();
    }
    ~EditorWithFramesTest() override {
        SetTransactionFormFramesMaker(nullptr);
        // The base fixture is torn down after this body, so a lookup still running would overlap
        // the end of its data base.
        SuggestionThreads::WaitUntilIdle();
    }
};

TEST_F(EditorWithFramesTest, DescriptionSuggestionFillsTheEditorAndTheEntryIsStored) {
    // Both past descriptions start with the letters typed later, "groc", but differ in amount and
    // category, so the checks can tell which one was taken.
    tavix::TTransaction past = Expense(kEditorToday - 5, cash, 42.5, u"Groceries for the week");
    past.category = groceries;
    EXPECT_NE(db->AddTransaction(past), 0u);
    tavix::TTransaction other = Expense(kEditorToday - 9, cash, 18, u"Groceries & wine");
    other.category = food;
    EXPECT_NE(db->AddTransaction(other), 0u);
    auto savings = std::make_unique<tavix::TAccount>();
    savings->name = u"Savings";
    savings->icon = 2;
    savings->initialBalance = 1250;
    EXPECT_NE(db->AddEntry(savings, tavix::NewEntryId()), 0u);

    TTestResponder dialogs(FailTheTest());
    // A failed ASSERT in here leaves only the handler, not the test body.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        form.resize(960, 720);
        // The cast holds only because the fixture installed the real frames before the form was
        // built.
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        QTest::keyClicks(basic.Description(), QStringLiteral("groc"));
        bool offered = false;
        // Each round lets timers run, waits for the lookup threads and then processes events, so
        // that their result can reach the menu. 150 rounds of 20 ms allow at least 3 s, and the
        // loop ends at the first item offered.
        for (int i = 0; i < 150 && !offered; ++i) {
            QTest::qWait(20);
            SuggestionThreads::WaitUntilIdle();
            QCoreApplication::processEvents();
            offered = !basic.SuggestionMenu()->isEmpty();
        }
        ASSERT_TRUE(offered);
        // The open menu is a window of its own: past descriptions and names with their icons.
        const QString folder = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(basic.SuggestionMenu()->isVisible());
        ASSERT_TRUE(basic.SuggestionMenu()->grab().toImage().save(
            folder + QStringLiteral("/transaction_editor_suggestions.png")));
        QAction* week = nullptr;
        // The text has a second column after the tab, and the whole of it is compared, so
        // "Groceries & wine" cannot match.
        for (QAction* action : basic.SuggestionMenu()->actions())
            if (action->text() == QStringLiteral("Groceries for the week\tGroceries")) week = action;
        ASSERT_NE(week, nullptr);
        week->trigger();
        // Triggering an action from code does not close its menu as a click would.
        basic.SuggestionMenu()->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(basic.Description()->text(), QStringLiteral("Groceries for the week"));
        // Nobody typed an amount; it comes from the past entry.
        EXPECT_EQ(basic.AmountField()->text(), QStringLiteral("42.50"));

        auto* schedule = form.findChild<TFrameSchedule*>();
        ASSERT_NE(schedule, nullptr);
        schedule->TypeList()->setCurrentIndex(2); // monthly
        QCoreApplication::processEvents();
        // Both panels are opened, and events processed, before the grab so that the picture shows
        // their contents laid out.
        form.Panel(TFormTransaction::TagSchedule)->SetCollapsed(false);
        form.Panel(TFormTransaction::TagCurrency)->SetCollapsed(false);
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.grab().toImage().save(folder + QStringLiteral("/transaction_editor_frames.png")));
        // The opened account list is a window of its own: the accounts with icons and balances.
        basic.AccountList()->showPopup();
        QCoreApplication::processEvents();
        ASSERT_TRUE(basic.AccountList()->view()->window()->grab().toImage().save(
            folder + QStringLiteral("/transaction_editor_account_list.png")));
        basic.AccountList()->hidePopup();
        form.accept();
    });
    TFormTransaction form;
    const std::uint64_t id = form.ExecuteNew(true, true, 0, 0, DateTimeOf(kEditorToday), cash);
    ASSERT_NE(id, 0u);
    // The monthly rule makes this a scheduled entry, so the id is looked up among the schedules.
    const tavix::TScheduledTransaction* stored = StoredSchedule(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->recurrence.kind, tavix::TRecurrence::kMonthly);
    EXPECT_DOUBLE_EQ(stored->amountOut, 42.5);
    EXPECT_EQ(stored->category, groceries);
}

// A plain user copies a transfer into an account hidden from him. The original stays locked for
// him, but the copy is his own: it leaves out the hidden account and payee, opens as a transfer
// whose target he must still choose, and stores once he has chosen one.
TEST_F(EditorWithFramesTest, APlainUsersCopyOfATransferIntoAHiddenAccountTakesATargetOfHisOwn) {
    const std::uint64_t vault = AddAccount(u"Vault", 0, {.hidden = 1});
    const std::uint64_t privateBank =
        AddCategoryBelow(*db, tavix::kRootPayees, u"Private bank", {.hidden = 1});
    tavix::TTransaction transfer;
    transfer.date = tavix::ADate{kEditorToday - 7};
    transfer.sourceAccount = cash;
    transfer.targetAccount = vault;
    transfer.amountOut = 150;
    transfer.amountIn = 150;
    transfer.description = u"Put aside";
    transfer.payee = privateBank;
    transfer.familyMember = me;
    const std::uint64_t originalId = db->AddTransaction(transfer);
    ASSERT_NE(originalId, 0u);
    // The switch comes after the set-up, so the original belongs to user 0 while the forms below
    // open for bob.
    ASSERT_TRUE(db->SetCurrentUser(bob));

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.AccessBar().IsLocked());
        EXPECT_FALSE(form.AccessBar().IsOkEnabled());
        form.reject();
    });
    TFormTransaction edit;
    // The handler rejected the form, so no id comes back.
    EXPECT_EQ(edit.ExecuteEdit(false, originalId), 0u);

    // The handler takes dialogs by reference because it queues a further answer while the form is
    // open.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [this, &dialogs](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.TypeButton(2)->isChecked());
        EXPECT_EQ(basic.GetWithdrawAccount(), cash);
        ASSERT_TRUE(basic.TargetAccountList()->isVisibleTo(&basic));
        // Row -1 means nothing is chosen: the vault is not preselected for bob.
        EXPECT_EQ(basic.TargetAccountList()->currentIndex(), -1);
        EXPECT_FALSE(form.AccessBar().IsLocked());
        EXPECT_TRUE(form.AccessBar().IsOkEnabled());
        // Without a target OK asks for one and keeps the editor open.
        dialogs.ExpectMessage(QStringLiteral("Choose the account"), MessageButton::Ok);
        auto* ok = form.findChild<QPushButton*>(QStringLiteral("BtOk"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        // A row may hold more than the account's name, so only its start is matched.
        const int bankRow = basic.TargetAccountList()->findText(QStringLiteral("Bank"), Qt::MatchStartsWith);
        ASSERT_GE(bankRow, 0);
        basic.TargetAccountList()->setCurrentIndex(bankRow);
        QCoreApplication::processEvents();
        EXPECT_EQ(basic.GetTargetAccount(), bank);
        EXPECT_TRUE(form.AccessBar().IsOkEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    TFormTransaction copyForm;
    const std::uint64_t copyId =
        copyForm.ExecuteCopy({.scheduled = false, .sourceId = originalId, .date = DateTimeOf(kEditorToday)});
    ASSERT_NE(copyId, 0u);
    ASSERT_NE(copyId, originalId);
    db->SetCurrentUser(0);

    const tavix::TTransaction copy = StoredTransaction(copyId);
    EXPECT_EQ(copy.sourceAccount, cash);
    EXPECT_EQ(copy.targetAccount, bank);
    EXPECT_DOUBLE_EQ(copy.amountOut, 150);
    EXPECT_DOUBLE_EQ(copy.amountIn, 150);
    EXPECT_EQ(copy.description, u"Put aside");
    // The hidden payee is left out, while the family member, description and both amounts are
    // carried over.
    EXPECT_EQ(copy.payee, 0u);
    EXPECT_EQ(copy.familyMember, me);
    EXPECT_EQ(copy.header.owner, bob);
    // The date is the one passed to ExecuteCopy, not the original's, which lies 7 days earlier.
    EXPECT_EQ(copy.date.count, kEditorToday);

    // Choosing another target in the copy must not write through to the original.
    const tavix::TTransaction original = StoredTransaction(originalId);
    EXPECT_EQ(original.sourceAccount, cash);
    EXPECT_EQ(original.targetAccount, vault);
    EXPECT_EQ(original.payee, privateBank);
    EXPECT_EQ(original.header.owner, 0u);
    EXPECT_EQ(original.date.count, kEditorToday - 7);
}

} // namespace
