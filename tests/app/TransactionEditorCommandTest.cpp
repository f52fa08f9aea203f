// While no register fills the transactions panel, the main window's Add command opens the
// transaction editor and the new transaction is stored as one undo step.

#include "AppTestSupport.h"

#include "UnitTransaction.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

namespace {

class TransactionEditorCommand : public AppTest {
protected:
    std::filesystem::path MakeDataBaseWithAccount() {
        const std::filesystem::path path = MakeDataBase(folder / "Home.lgd");
        TDataBase db;
        EXPECT_EQ(db.Open(path), DataBaseResult::Done);
        db.SetCurrentUser(0);
        auto account = std::make_unique<tavix::TAccount>();
        account->name = std::u16string(u"Wallet"); // see cmake/PrecompiledHeaders.cmake
        wallet = db.AddEntry(account, tavix::NewEntryId());
        EXPECT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_EQ(db.Close(true), DataBaseResult::Done);
        return path;
    }
    // An entry without an amount is refused: the user gives one and books it.
    static void BookWithAnAmount(QDialog& form) {
        static_cast<TFormTransaction&>(form).BasicFields().SetAmount(12);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    }
    std::vector<tavix::TTransaction> Stored() {
        std::vector<tavix::TTransaction> stored;
        Db().GetTransactions(stored, false);
        return stored;
    }
    std::uint64_t wallet = 0;
};

TEST_F(TransactionEditorCommand, AddOpensTheEditorAndStoresTheNewTransaction) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(MakeDataBaseWithAccount())});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_EQ(main.ActivePanel(), 1);
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
        QCoreApplication::processEvents();
        BookWithAnAmount(form);
    });
    main.Action("BtAddEntry")->trigger();

    const std::vector<tavix::TTransaction> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const tavix::TBaseEntry* account = Db().FindEntry(stored.front().sourceAccount, tavix::kTableGeneral);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->header.typeCode, tavix::kTypeAccount);
    EXPECT_EQ(stored.front().date, tavix::MakeDate(TestToday()));
    EXPECT_EQ(Db().GetUndoKind(), 2);
}

// Another program deletes the accounts and saves while the editor is open. The auto-save that
// falls due meanwhile would merge that deletion under the editor, which would then book into an
// account that is gone; it waits until the editor is closed, and its merge then keeps the account
// the new transaction is booked into.
TEST_F(TransactionEditorCommand, AnAutoSaveDueWhileTheEditorIsOpenWaitsForIt) {
    TTestResponder dialogs(FailTheTest());
    const std::filesystem::path path = MakeDataBaseWithAccount();
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(path, [](TDataBase& other) {
        other.BeginUndoStep(tavix::kUndoDelete);
        std::vector<tavix::TAccount> accounts;
        other.QueryAccounts(accounts, 0, false, tavix::MakeDate(TestToday()));
        ASSERT_FALSE(accounts.empty());
        for (const tavix::TAccount& account : accounts)
            ASSERT_TRUE(other.DeleteAccount(account.header.id));
    }));
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&main](QDialog& form) {
        QCoreApplication::processEvents();
        main.AutoSaveTimer->setInterval(1);
        QTest::qWait(200);
        main.AutoSaveTimer->setInterval(900000);
        BookWithAnAmount(form);
    });
    main.Action("BtAddEntry")->trigger();

    const std::vector<tavix::TTransaction> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const std::uint64_t account = stored.front().sourceAccount;
    ASSERT_NE(account, 0u);
    EXPECT_NE(Db().FindEntry(account, tavix::kTableGeneral), nullptr);
    // The waiting save comes once the editor is closed and writes both.
    const auto fileHoldsBoth = [&] {
        TDataBase written;
        return written.Open(path) == DataBaseResult::Done &&
               written.FindEntry(account, tavix::kTableGeneral) != nullptr &&
               written.FindEntry(stored.front().header.id, tavix::kTableTransactions) != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fileHoldsBoth(), 10000);
    EXPECT_NE(Db().FindEntry(account, tavix::kTableGeneral), nullptr);
}

} // namespace
