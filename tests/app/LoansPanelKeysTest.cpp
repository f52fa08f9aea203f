// The main window's Enter and Delete on the Loans panel, as a household meets them on the demo
// data base: on a repayment picked in the lower list they act on that repayment, as a double-click
// there does, and the loan above it stays as it was.

#include "AppTestSupport.h"

#include "TreeRows.h"
#include "UnitLoansViewFrame.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QApplication>
#include <QDialog>

namespace {

class LoansPanelKeys : public AppTest {};

TEST_F(LoansPanelKeys, EnterAndDeleteOnARepaymentActOnTheRepayment) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    QTest::keyClick(&main, Qt::Key_8, Qt::AltModifier);
    Settle();
    auto* page = main.findChild<TFrameLoansView*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    TVTNode* loanRow = FirstRowBelow(page->LoansTree->Nodes().Root(), VTUtils::kRowEntry);
    ASSERT_NE(loanRow, nullptr);
    const std::uint64_t loan = loanRow->Row.Key;
    page->LoansTree->FocusNode(loanRow);
    Settle();

    TVirtualDrawTree& repayments = page->TransactionsFrame1->Tree();
    const auto pickRepayment = [&]() -> std::uint64_t {
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        TVTNode* row = FirstRowBelow(repayments.Nodes().Root(), VTUtils::kRowEntry);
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
