// A new user's first use, end to end through the real windows: start on the demo data base,
// add an account in the accounts window, enter a transaction in the editor, find it in the register
// and in the account's balance, save, start again and find it there still.

#include "AppTestSupport.h"
#include "NamedChild.h"

#include "AmountEdit.h"
#include "FrameAccessRestrictions.h"
#include "ProgramWindows.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFormSlots.h"
#include "TransactionFrames.h"
#include "Transactionstreeutils.h"
#include "TypedNumbers.h"
#include "UnitAccounts.h"
#include "UnitAccountsFrame.h"
#include "UnitEditAccount.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr const char16_t* kAccountName = u"Travel fund";
constexpr const char16_t* kDescription = u"Ferry tickets";

class FirstUseEndToEnd : public AppTest {
protected:
    // The windows the program installs at start-up.
    FirstUseEndToEnd() : previous_(InstallShellWindows(&programWindows_)) { InstallTransactionFrames(); }
    ~FirstUseEndToEnd() override {
        window.reset();
        SuggestionThreads::WaitUntilIdle();
        SetTransactionFormFramesMaker(nullptr);
        InstallShellWindows(previous_);
    }

    // The descriptions (upper-cased) of the register's shown entries.
    static std::vector<std::u16string> RegisterEntries(TFormMain& main) {
        auto* panel = main.findChild<TTransactionsViewFrame*>();
        std::vector<std::u16string> found;
        if (panel == nullptr) return found;
        Collect(*panel->TransactionsFrame1->Tree().Nodes().Root(), found);
        return found;
    }
    static void Collect(const TVTNode& node, std::vector<std::u16string>& out) {
        for (const auto& child : node.Children) {
            if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Present)
                out.push_back(child->Row.MatchText.str());
            Collect(*child, out);
        }
    }
    static bool Holds(const std::vector<std::u16string>& entries, std::u16string_view part) {
        return std::any_of(entries.begin(), entries.end(), [&](const std::u16string& text) {
            return text.find(part) != std::u16string::npos;
        });
    }
    std::uint64_t AccountId() {
        std::vector<tavix::TAccount> accounts;
        Db().QueryAccounts(accounts, 0, false, tavix::MakeDate(TestToday()));
        for (const tavix::TAccount& account : accounts)
            if (account.name == kAccountName) return account.header.id;
        return 0;
    }
    double Balance(std::uint64_t id) {
        std::vector<tavix::TAccount> accounts;
        Db().QueryAccounts(accounts, 0, true, tavix::MakeDate(TestToday()));
        for (const tavix::TAccount& account : accounts)
            if (account.header.id == id) return account.balance;
        return -1;
    }
    // The Transactions panel's account tree: the account's row must show the balance the query gives.
    static void ExpectTreeBalance(TFormMain& main, std::uint64_t id, double balance) {
        auto* tree = main.findChild<TAccountsFrame*>();
        ASSERT_NE(tree, nullptr) << "the Transactions panel holds the account tree";
        const TAccountsFrame::TNodeData* row = tree->Data(tree->NodeOf(id));
        ASSERT_NE(row, nullptr) << "the new account has a row in the tree";
        EXPECT_DOUBLE_EQ(row->balance, balance);
    }

    // The user picks an account in the Transactions panel's tree; the register follows it.
    static void PickAccount(TFormMain& main, std::uint64_t id) {
        auto* tree = main.findChild<TAccountsFrame*>();
        ASSERT_NE(tree, nullptr) << "the Transactions panel holds the account tree";
        ASSERT_NE(tree->NodeOf(id), nullptr);
        tree->SelectAccount(id);
        Settle();
    }

    TProgramWindows programWindows_;
    IShellWindows* previous_ = nullptr;
};

TEST_F(FirstUseEndToEnd, AccountAndTransactionSurviveASaveAndANewStart) {
    InstallDemoFolder();
    const std::filesystem::path path = folder / "Home.lgd";
    std::filesystem::copy_file(DemoFolder() / "demo_english.lgd", path);
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    if (main.ActivePanel() != 1) main.Action("BtTransactions")->trigger();
    ASSERT_EQ(main.ActivePanel(), 1);
    // The month of the user's today, as the period selector would show it.
    Db().periodStart = tavix::MakeDate(Ymd(kTestYear, 3, 1));
    Db().periodEnd = tavix::MakeDate(Ymd(kTestYear, 3, 31));
    main.RefreshActivePanel();
    Settle();
    EXPECT_FALSE(Holds(RegisterEntries(main), u"FERRY"));

    // The accounts window: a new account with an opening balance.
    dialogs.ExpectModal(QStringLiteral("FormAccounts"), [&](QDialog& window) {
        auto& form = static_cast<TFormAccounts&>(window);
        form.BtAccount->trigger();
        dialogs.ExpectModal(QStringLiteral("FormEditAccount"), [](QDialog& editor) {
            auto& account = static_cast<TFormEditAccount&>(editor);
            QTest::keyClicks(account.EdName, QString::fromStdU16String(kAccountName));
            account.EdInitialBalance->setText(QStringLiteral("500"));
            account.FrameAccessRestrictions1->OkButton()->click();
        });
        form.BtAdd->click();
        form.BtExit->click();
    });
    main.Action("BtAccounts")->trigger();
    const std::uint64_t account = AccountId();
    ASSERT_NE(account, 0u) << "the accounts window stored the account";
    EXPECT_DOUBLE_EQ(Balance(account), 500);

    // The editor, opened by the Add command on the Transactions panel.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        QCoreApplication::processEvents();
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        QComboBox* accounts = basic.AccountList();
        // Each account is offered with its balance after its name.
        const int row = accounts->findText(QString::fromStdU16String(kAccountName), Qt::MatchStartsWith);
        QStringList offered;
        for (int i = 0; i < accounts->count(); ++i)
            offered << accounts->itemText(i);
        ASSERT_GE(row, 0) << "the new account is offered among "
                          << offered.join(QStringLiteral(", ")).toStdString();
        accounts->setCurrentIndex(row);
        basic.Description()->setText(QString::fromStdU16String(kDescription));
        basic.AmountField()->selectAll();
        QTest::keyClicks(basic.AmountField(), TypedNumber(QStringLiteral("42.50")));
        QCoreApplication::processEvents();
        SuggestionThreads::WaitUntilIdle();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    PickAccount(main, account);
    main.Action("BtAddEntry")->trigger();
    Settle();
    EXPECT_TRUE(Holds(RegisterEntries(main), u"FERRY TICKETS")) << "the register shows the new transaction";
    EXPECT_DOUBLE_EQ(Balance(account), 457.5);
    ExpectTreeBalance(main, account, 457.5);

    // Save, close and start again on the same file.
    main.Action("BtSave")->trigger();
    Settle();
    window.reset();
    SuggestionThreads::WaitUntilIdle();
    TFormMain& again = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    if (again.ActivePanel() != 1) again.Action("BtTransactions")->trigger();
    Settle();
    EXPECT_EQ(Db().periodStart, tavix::MakeDate(Ymd(kTestYear, 3, 1)))
        << "the period was saved with the file";
    const std::uint64_t reopened = AccountId();
    EXPECT_EQ(reopened, account);
    PickAccount(again, reopened);
    EXPECT_TRUE(Holds(RegisterEntries(again), u"FERRY TICKETS"));
    EXPECT_DOUBLE_EQ(Balance(reopened), 457.5);
    ExpectTreeBalance(again, reopened, 457.5);
}

} // namespace
