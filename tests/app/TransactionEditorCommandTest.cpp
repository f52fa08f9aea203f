// While no register fills the transactions panel, the main window's Add command opens the
// transaction editor and the new transaction is stored as one undo step.

#include "AppTestSupport.h"

#include "UnitTransaction.h"

#include <QAction>
#include <QPushButton>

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
    std::uint64_t wallet = 0;
};

TEST_F(TransactionEditorCommand, AddOpensTheEditorAndStoresTheNewTransaction) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(MakeDataBaseWithAccount())});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_EQ(main.ActivePanel(), 1);
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
        QCoreApplication::processEvents();
        // An entry without an amount is refused: the user gives one.
        static_cast<TFormTransaction&>(form).BasicFields().SetAmount(12);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    main.Action("BtAddEntry")->trigger();

    std::vector<tavix::TTransaction> stored;
    Db().GetTransactions(stored, false);
    ASSERT_EQ(stored.size(), 1u);
    const tavix::TBaseEntry* account = Db().FindEntry(stored.front().sourceAccount, tavix::kTableGeneral);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->header.typeCode, tavix::kTypeAccount);
    EXPECT_EQ(stored.front().date, tavix::MakeDate(TestToday()));
    EXPECT_EQ(Db().GetUndoKind(), 2);
}

} // namespace
