// The Loans panel as a plain user of a shared data base: for every way a loan can be closed to
// him (its own flags or any of its references, hidden or read-only), Delete and the bulk actions
// leave it as it was and still change the loan he may change.
#include "LoansTestSupport.h"
#include "LoansWindowKeys.h"

#include "FrameAccessRestrictions.h"
#include "PlainUserBase.h"
#include "ProgramWindows.h"
#include "QtStrings.h"
#include "StoredTransactionEdits.h"
#include "SuggestionThreads.h"
#include "TransactionFormSlots.h"
#include "TransactionFrames.h"
#include "TreeRows.h"
#include "UnitEditLoan.h"
#include "UnitFrameActions.h"
#include "UnitLoansViewFrame.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using tavix::testing::TClosedCase;

class LoansPagePlainUser : public LoansTest {
protected:
    LoansPagePlainUser() {
        base = tavix::testing::AddPlainUserBase(*db, home, tavix::ADate{kLoansToday});
        openLoan = AddLoan({.name = u"Open"});
        for (const TClosedCase& closed : base.closed) {
            tavix::TLoan loan = Loaded(AddLoan({.name = u"Closed"}));
            closed.CloseEntry(loan);
            loan.accountId = closed.account;
            auto copy = std::make_unique<tavix::TLoan>(loan);
            EXPECT_TRUE(db->StoreEntry(copy)) << closed.name;
            closedLoans.push_back(loan.header.id);
        }
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        page.resize(1100, 700);
        page.Initialize();
        page.show();
        Settle();
    }

    // Selects every loan row the panel shows.
    int SelectAllLoans() {
        TVTNodeTree& nodes = page.LoansTree->Nodes();
        nodes.ClearSelection();
        int count = 0;
        const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
            for (const auto& child : node->Children) {
                if (child->Row.Kind == VTUtils::kRowEntry) {
                    nodes.SetSelected(child.get(), true);
                    if (count++ == 0) nodes.SetFocused(child.get());
                }
                walk(child.get());
            }
        };
        walk(nodes.Root());
        page.UpdateButtons();
        return count;
    }

    // Selects the loan's row alone, as a click would; false when the panel shows no such row.
    bool SelectLoan(std::uint64_t id) {
        TVTNodeTree& nodes = page.LoansTree->Nodes();
        TVTNode* row = FindRowBelow(nodes.Root(), VTUtils::kRowEntry, id);
        if (row == nullptr) return false;
        nodes.ClearSelection();
        nodes.SetSelected(row, true);
        nodes.SetFocused(row);
        page.UpdateButtons();
        return true;
    }

    // A copy of the stored loan with its texts and tags.
    tavix::TLoan Loaded(std::uint64_t id) {
        tavix::TLoan copy = *StoredLoan(id);
        copy.GetStrings(*db);
        return copy;
    }

    tavix::testing::TPlainUserBase base;
    TFrameLoansView page;
    std::uint64_t openLoan = 0;
    std::vector<std::uint64_t> closedLoans;
};

TEST_F(LoansPagePlainUser, DeleteTakesOnlyTheLoanHeMayChange) {
    // The read-only ones show and can be selected; the hidden ones do not show.
    EXPECT_EQ(SelectAllLoans(), 1 + static_cast<int>(base.closed.size() / 2));
    QTest::mouseClick(page.BtDelete, Qt::LeftButton);
    Settle();
    EXPECT_EQ(StoredLoan(openLoan), nullptr);
    for (std::size_t i = 0; i < base.closed.size(); ++i)
        EXPECT_NE(StoredLoan(closedLoans[i]), nullptr) << base.closed[i].name;
}

// Delete, its menu item and the window's command are on only while a loan he may delete is picked:
// on one he may only read it would do nothing and tell nothing. Edit stays on and opens the loan
// to read. On his own repayment of such a loan, the window's Delete takes the repayment.
TEST_F(LoansPagePlainUser, DeleteIsOnOnlyForALoanHeMayDelete) {
    const auto deleteOn = [&] {
        const bool button = page.BtDelete->isEnabled();
        EXPECT_EQ(page.BtMenuDelete->isEnabled(), button);
        EXPECT_EQ(page.CommandAvailable(static_cast<int>(PanelCommand::Delete)), button);
        // The actions panel changes what Delete would take: with nothing of that, it is off.
        EXPECT_EQ(page.FrameActions1->isEnabled(), button);
        return button;
    };
    page.LoansTree->Nodes().ClearSelection();
    page.UpdateButtons();
    EXPECT_FALSE(deleteOn()) << "nothing picked";
    ASSERT_TRUE(SelectLoan(openLoan));
    EXPECT_TRUE(deleteOn());
    std::uint64_t readOnlyLoan = 0;
    for (std::size_t i = 0; i < base.closed.size(); ++i) {
        if (base.closed[i].hidden) continue;
        SCOPED_TRACE(base.closed[i].name);
        ASSERT_TRUE(SelectLoan(closedLoans[i]));
        EXPECT_FALSE(deleteOn());
        EXPECT_TRUE(page.BtEdit->isEnabled());
        readOnlyLoan = closedLoans[i];
    }
    // With a loan he may delete among those picked, Delete takes that one.
    EXPECT_GT(SelectAllLoans(), 1);
    EXPECT_TRUE(deleteOn());

    ASSERT_TRUE(db->SetCurrentUser(0));
    const std::uint64_t his = AddRepayment(readOnlyLoan, false, 5, kLoansToday - 1, base.openAccount);
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    TWindowKeysAroundPage window(page);
    page.Refresh();
    ASSERT_TRUE(SelectLoan(readOnlyLoan));
    page.LoansTree->FocusNode(FindRowBelow(page.LoansTree->Nodes().Root(), VTUtils::kRowEntry, readOnlyLoan));
    Settle();
    EXPECT_FALSE(deleteOn());
    TTestResponder dialogs(FailTheTest());
    ASSERT_TRUE(window.FocusRepayment(his));
    EXPECT_TRUE(page.CommandAvailable(static_cast<int>(PanelCommand::Delete)));
    window.Press(Qt::Key_Delete);
    EXPECT_EQ(StoredTransaction(his), nullptr);
    EXPECT_NE(StoredLoan(readOnlyLoan), nullptr);
}

// Delete on a focused repayment is that repayment's, never the loan's above it: one he may only
// read stays, with the loan; one of his own goes, and the loan stays.
TEST_F(LoansPagePlainUser, DeleteOnARepaymentLeavesTheLoanAndWhatHeMayOnlyRead) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    std::vector<std::uint64_t> readOnly;
    for (const TClosedCase& closed : base.closed)
        if (!closed.hidden) readOnly.push_back(closed.transaction);
    for (const std::uint64_t id : readOnly) {
        ASSERT_TRUE(StoreChangedTransaction(*db, id, [&](tavix::TTransaction& t) { t.loanId = openLoan; }));
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    const std::uint64_t his = AddRepayment(openLoan, false, 5, kLoansToday - 1, base.openAccount);
    TWindowKeysAroundPage window(page);
    page.Refresh();
    TVTNode* loanRow = FindRowBelow(page.LoansTree->Nodes().Root(), VTUtils::kRowEntry, openLoan);
    ASSERT_NE(loanRow, nullptr);
    page.LoansTree->FocusNode(loanRow);
    Settle();
    TTestResponder dialogs(FailTheTest());

    for (const std::uint64_t id : readOnly) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(window.FocusRepayment(id));
        window.Press(Qt::Key_Delete);
        EXPECT_NE(StoredTransaction(id), nullptr);
        ASSERT_NE(StoredLoan(openLoan), nullptr);
    }
    ASSERT_TRUE(window.FocusRepayment(his));
    window.Press(Qt::Key_Delete);
    EXPECT_EQ(StoredTransaction(his), nullptr);
    EXPECT_NE(StoredLoan(openLoan), nullptr);
}

TEST_F(LoansPagePlainUser, BulkActionsLeaveTheClosedLoansAsTheyWere) {
    struct Case {
        const char* name;
        int action;
        std::function<void(TFrameActions&)> choose;
        std::function<bool(const tavix::TLoan&)> changed;
    };
    const Case cases[] = {
        {"name", TFrameActions::kRenameDescription,
         [](TFrameActions& panel) { panel.ChosenText = u"Renamed"; },
         [](const tavix::TLoan& l) { return l.name == u"Renamed"; }},
        {"payee", TFrameActions::kPayee, [&](TFrameActions& panel) { panel.ChosenPayeeId = shop; },
         [&](const tavix::TLoan& l) { return l.payee == shop; }},
        {"tags", TFrameActions::kTags, [&](TFrameActions& panel) { panel.ChosenTagIds = {work}; },
         [&](const tavix::TLoan& l) { return !l.tags.empty() && l.tags.back() == work; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectAllLoans();
        c.choose(*page.FrameActions1);
        page.ApplyAction(c.action);
        Settle();
        EXPECT_TRUE(c.changed(Loaded(openLoan)));
        for (std::size_t i = 0; i < base.closed.size(); ++i)
            EXPECT_FALSE(c.changed(Loaded(closedLoans[i]))) << base.closed[i].name;
    }
}

// The editor opens each read-only loan locked; OK, clicked all the same, stores nothing.
TEST_F(LoansPagePlainUser, TheEditorsOkLeavesAClosedLoanAsItWas) {
    for (std::size_t i = 0; i < base.closed.size(); ++i) {
        if (base.closed[i].hidden) continue;
        SCOPED_TRACE(base.closed[i].name);
        const std::uint64_t stamp = StoredLoan(closedLoans[i])->header.stamp;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto& form = static_cast<TFormEditLoan&>(dialog);
            EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
            QTest::mouseClick(form.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
            if (dialog.isVisible()) dialog.reject();
        });
        TFormEditLoan form;
        EXPECT_FALSE(form.Execute(closedLoans[i]));
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(StoredLoan(closedLoans[i])->header.stamp, stamp);
    }
}

// The editor offers only the accounts he may enter into; a stored loan locked by its account still
// shows that account.
TEST_F(LoansPagePlainUser, TheEditorOffersTheAccountsHeMayUse) {
    const auto offered = [&](std::uint64_t loanId) {
        QStringList names;
        QString chosen;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto& form = static_cast<TFormEditLoan&>(dialog);
            for (int i = 1; i < form.CBAccount->count(); ++i)
                names.push_back(form.CBAccount->itemText(i));
            chosen = form.CBAccount->currentText();
            dialog.reject();
        });
        TFormEditLoan form;
        EXPECT_FALSE(form.Execute(loanId));
        dialogs.VerifyAllAnswered();
        names.sort();
        return std::make_pair(names.join(QStringLiteral(", ")).toStdString(), chosen);
    };
    // The new data base's own account, the fixture's two and the plain-user base's two open ones.
    const QStringList open{QStringLiteral("Bob's own"), QStringLiteral("Cash"), QStringLiteral("Euros"),
                           QStringLiteral("Main"), QStringLiteral("Shared")};
    EXPECT_EQ(offered(0).first, open.join(QStringLiteral(", ")).toStdString());

    // A loan he may change, moved to an account he may use, is stored with it.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        auto& form = static_cast<TFormEditLoan&>(dialog);
        form.CBAccount->setCurrentIndex(form.CBAccount->findText(QStringLiteral("Shared")));
        QTest::mouseClick(form.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    TFormEditLoan form;
    EXPECT_TRUE(form.Execute(openLoan));
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(StoredLoan(openLoan)->accountId, base.openAccount);

    for (std::size_t i = 0; i < base.closed.size(); ++i) {
        const TClosedCase& closed = base.closed[i];
        if (closed.hidden || closed.account == base.openAccount) continue;
        SCOPED_TRACE(closed.name);
        const auto [names, chosen] = offered(closedLoans[i]);
        QStringList withOwn = open;
        withOwn.push_back(chosen);
        withOwn.sort();
        EXPECT_EQ(names, withOwn.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(ToU16(chosen), db->GetAccountName(closed.account));
    }
}

// A repayment is a new entry of his own in an account: it writes nothing into the loan, so a loan he
// may only read takes one from an account he may use. Through an account he may only read, the
// editor opens on it with OK off until he picks another.
TEST_F(LoansPagePlainUser, ARepaymentOfALoanHeMayOnlyReadLeavesTheLoanAsItWas) {
    InstallTransactionFrames();
    for (std::size_t i = 0; i < base.closed.size(); ++i) {
        const TClosedCase& closed = base.closed[i];
        if (closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        const std::uint64_t id = closedLoans[i];
        const std::uint64_t stamp = StoredLoan(id)->header.stamp;
        ASSERT_TRUE(SelectLoan(id));
        ASSERT_TRUE(page.BtAddRepayment->isEnabled());

        const bool openAccount = closed.account == base.openAccount;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BtOk"));
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->isEnabled(), openAccount);
            QTest::mouseClick(ok, Qt::LeftButton);
            if (dialog.isVisible()) dialog.reject();
        });
        QTest::mouseClick(page.BtAddRepayment, Qt::LeftButton);
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(StoredLoan(id)->header.stamp, stamp);
        std::vector<tavix::TTransaction> stored;
        db->GetTransactions(stored, false);
        const auto repayments = std::count_if(stored.begin(), stored.end(),
                                              [id](const tavix::TTransaction& t) { return t.loanId == id; });
        EXPECT_EQ(repayments, openAccount ? 1 : 0);
    }
    SetTransactionFormFramesMaker(nullptr);
    SuggestionThreads::WaitUntilIdle();
}

// A repayment added from the + button leaves the keys in the repayments list, on the new repayment,
// as an edit there does: a second Enter typed at once opens that repayment, not another new one.
TEST_F(LoansPagePlainUser, AfterARepaymentTheKeysAreOnItInTheRepaymentsList) {
    InstallTransactionFrames();
    page.SetRegisterServices(ProgramRegisterServices());
    TWindowKeysAroundPage window(page);
    page.Refresh();
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(SelectLoan(openLoan));
    page.BtAddRepayment->setFocus();
    Settle();
    const auto repayments = [&] {
        std::vector<tavix::TTransaction> stored;
        db->GetTransactions(stored, false);
        std::vector<std::uint64_t> ids;
        for (const tavix::TTransaction& t : stored)
            if (t.loanId == openLoan) ids.push_back(t.header.id);
        return ids;
    };
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        if (dialog.isVisible()) dialog.reject();
    });
    window.Press(Qt::Key_Return);
    dialogs.VerifyAllAnswered();
    const std::vector<std::uint64_t> added = repayments();
    ASSERT_EQ(added.size(), 1u);
    ASSERT_TRUE(window.Activate());
    TVirtualDrawTree& list = page.TransactionsFrame1->Tree();
    EXPECT_TRUE(list.hasFocus());
    const TVTNode* focused = list.Nodes().Focused();
    EXPECT_TRUE(focused != nullptr && focused->Row.Key == added.front());

    std::uint64_t opened = 0;
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        opened = static_cast<TFormTransaction&>(dialog).WorkingTransaction().header.id;
        dialog.reject();
    });
    window.Press(Qt::Key_Return);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(opened, added.front());
    EXPECT_EQ(repayments(), added);
    page.SetRegisterServices({});
    SetTransactionFormFramesMaker(nullptr);
    SuggestionThreads::WaitUntilIdle();
}

// A loan without an account is repaid through the default account only when he may enter into it:
// one he may only read is not offered, and the editor opens ready for OK.
TEST_F(LoansPagePlainUser, ARepaymentWithoutAnAccountIsNotOfferedALockedDefault) {
    InstallTransactionFrames();
    db->defaultAccount = base.readOnlyAccount;
    page.Refresh();
    ASSERT_TRUE(SelectLoan(openLoan));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        auto* accounts = dialog.findChild<QComboBox*>(QStringLiteral("CBAccount"));
        ASSERT_NE(accounts, nullptr);
        EXPECT_FALSE(accounts->currentText().startsWith(QStringLiteral("Locked account")));
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("BtOk"))->isEnabled());
        dialog.reject();
    });
    QTest::mouseClick(page.BtAddRepayment, Qt::LeftButton);
    dialogs.VerifyAllAnswered();
    SetTransactionFormFramesMaker(nullptr);
    SuggestionThreads::WaitUntilIdle();
}

// With every income of the shared base a repayment of the open loan, the loan's paid amount and
// remainder count the repayments he may see and none he may not.
TEST_F(LoansPagePlainUser, FiguresCountOnlyTheRepaymentsHeMaySee) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    std::vector<std::uint64_t> repayments = base.ChangeableTransactions();
    for (const TClosedCase& closed : base.closed)
        repayments.push_back(closed.transaction);
    for (const std::uint64_t id : repayments) {
        ASSERT_TRUE(StoreChangedTransaction(*db, id, [&](tavix::TTransaction& t) { t.loanId = openLoan; }));
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));

    double visible = base.openAmount + base.hisAmount;
    for (const TClosedCase& closed : base.closed)
        if (!closed.hidden) visible += closed.amount;
    bool found = false;
    for (const tavix::TLoan& loan : Figures()) {
        if (loan.header.id != openLoan) continue;
        found = true;
        EXPECT_DOUBLE_EQ(loan.paidAmount, visible);
        EXPECT_DOUBLE_EQ(loan.remainder, std::max(0.0, 1000 - visible)); // overpaid: nothing left
    }
    EXPECT_TRUE(found);
}

// A loan he may see, figured from the money its account paid out, whose opening booking is closed
// to him (by its own flag, its account or a reference): it still owes its own amount less the
// repayment he sees, rather than reading as repaid, and the booking stays out of its list.
TEST_F(LoansPagePlainUser, ALoanOpenedByABookingHeMayNotSeeStillOwesItsAmount) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    struct Opened {
        const char* name;
        std::uint64_t loan, opening;
    };
    std::vector<Opened> loans;
    for (const TClosedCase& closed : base.closed) {
        if (!closed.hidden) continue;
        auto loan = std::make_unique<tavix::TLoan>();
        loan->name = u"Opened";
        loan->amount = loan->totalToPay = 1000;
        loan->borrowed = 0;
        loan->fixed = 0;
        loan->accountId = base.openAccount;
        loan->currencyId = home;
        loan->date = tavix::ADate{kLoansToday - 30};
        loan->repaymentDate = tavix::ADate{kLoansToday + 100};
        const std::uint64_t id = tavix::NewEntryId();
        const auto booking = [&](std::uint64_t account, bool out, double amount, std::int32_t day) {
            tavix::TTransaction t;
            t.loanId = id;
            t.date = tavix::ADate{day};
            t.status = tavix::kTransactionCleared;
            (out ? t.sourceAccount : t.targetAccount) = account;
            (out ? t.amountOut : t.amountIn) = amount;
            return t;
        };
        const bool byAccount = closed.barrier == tavix::testing::TBarrier::Account ||
                               closed.barrier == tavix::testing::TBarrier::AccountGroup;
        // Paid out at more than the loan says: he sees the loan's own amount, never the closed
        // booking's figure.
        tavix::TTransaction opening =
            booking(byAccount ? closed.account : base.openAccount, true, 1200, kLoansToday - 30);
        closed.CloseEntry(opening);
        loan->payoutTransactionId = db->AddTransaction(opening);
        ASSERT_NE(loan->payoutTransactionId, 0u) << closed.name;
        ASSERT_NE(db->AddTransaction(booking(base.openAccount, false, 250, kLoansToday - 10)), 0u);
        loans.push_back({closed.name, id, loan->payoutTransactionId});
        ASSERT_EQ(db->AddEntry(loan, id), id) << closed.name;
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    page.Refresh();
    Settle();

    const std::vector<tavix::TLoan> figures = Figures();
    for (const Opened& opened : loans) {
        SCOPED_TRACE(opened.name);
        TVTNode* row = FindRowBelow(page.LoansTree->Nodes().Root(), VTUtils::kRowEntry, opened.loan);
        ASSERT_NE(row, nullptr);
        const auto cell = [&](int tag) {
            const VTUtils::VTColumn* found = row->Row.CellOf(tag);
            return found != nullptr ? found->Text.str() : u"<no cell>";
        };
        EXPECT_EQ(cell(kLoanColToRepay), db->FormatAmount(1000, home, true));
        EXPECT_EQ(cell(kLoanColPaid), db->FormatAmount(250, home, true));
        EXPECT_EQ(cell(kLoanColRemainder), db->FormatAmount(750, home, true));
        const auto loan = std::find_if(figures.begin(), figures.end(),
                                       [&](const tavix::TLoan& l) { return l.header.id == opened.loan; });
        ASSERT_NE(loan, figures.end());
        EXPECT_EQ(loan->transactions.size(), 1u);
        for (const tavix::TTransaction& listed : loan->transactions)
            EXPECT_NE(listed.header.id, opened.opening) << "closed to him, the booking is not listed";
    }
}

} // namespace
