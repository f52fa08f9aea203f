// The main window's Enter and Delete on the Loans panel, as a household meets them on the demo
// data base: on a repayment picked in the lower list they act on that repayment, as a double-click
// there does, and the loan above it stays as it was.

#include "AppTestSupport.h"

#include "UnitLoansViewFrame.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QApplication>
#include <QDialog>

namespace {

TVTNode* FirstEntryBelow(const TVTNode& parent) {
    for (const auto& child : parent.Children) {
        if (child->Row.Kind == VTUtils::kRowEntry) return child.get();
        if (TVTNode* below = FirstEntryBelow(*child)) return below;
    }
    return nullptr;
}

class LoansPanelKeys : public AppTest {};

TEST_F(LoansPanelKeys, EnterAndDeleteOnARepaymentActOnTheRepayment) {
    TTestResponder dialogs(FailTheTest());
    InstallDemoFolder();
    TFormMain& main = Start({PathToQString(DemoFolder() / "demo_english.lgd")});
    ASSERT_TRUE(Db().IsOpen());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_8, Qt::AltModifier);
    Settle();
    auto* page = main.findChild<TFrameLoansView*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    TVTNode* loanRow = FirstEntryBelow(*page->LoansTree->Nodes().Root());
    ASSERT_NE(loanRow, nullptr);
    const std::uint64_t loan = loanRow->Row.Key;
    page->LoansTree->FocusNode(loanRow);
    Settle();

    TVirtualDrawTree& repayments = page->TransactionsFrame1->Tree();
    const auto pickRepayment = [&]() -> std::uint64_t {
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        TVTNode* row = FirstEntryBelow(*repayments.Nodes().Root());
        if (row == nullptr) return 0;
        repayments.scrollTo(repayments.IndexOf(row));
        QTest::mouseClick(repayments.viewport(), Qt::LeftButton, {},
                          repayments.visualRect(repayments.IndexOf(row)).center());
        Settle();
        return repayments.Nodes().Focused() == row ? static_cast<std::uint64_t>(row->Row.Key) : 0;
    };

    const std::uint64_t edited = pickRepayment();
    ASSERT_NE(edited, 0u);
    bool repaymentEditor = false;
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& editor) {
        repaymentEditor = true;
        editor.reject();
    });
    QTest::keyClick(&repayments, Qt::Key_Return);
    Settle();
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(repaymentEditor);

    const std::uint64_t deleted = pickRepayment();
    ASSERT_NE(deleted, 0u);
    QTest::keyClick(&repayments, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Db().FindEntry(deleted, tavix::kTableTransactions), nullptr);
    EXPECT_NE(Db().FindEntry(loan, tavix::kTableGeneral), nullptr);
}

} // namespace
