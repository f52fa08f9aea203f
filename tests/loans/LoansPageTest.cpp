// The Loans panel through its real widgets: debtors, creditors and the Total in the view currency,
// grouping, order and column layout, each command with its rights, and a repayment.
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "HiddenTagCases.h"
#include "LoansTestSupport.h"
#include "LoansWindowKeys.h"
#include "NamedChild.h"
#include "ProgramWindows.h"

#include "AmountEdit.h"
#include "FrameAccessRestrictions.h"
#include "LoanRows.h"
#include "QtStrings.h"
#include "ScreenshotFolder.h"
#include "StoredTransactionEdits.h"
#include "SuggestionThreads.h"
#include "TodaySummary.h"
#include "TransactionFormSlots.h"
#include "TransactionFrames.h"
#include "UnitEditLoan.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "UnitLoansFilters.h"
#include "UnitLoansViewFrame.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace VTUtils;

class LoansPageTest : public LoansTest {
protected:
    void Show() {
        page.resize(1100, 700);
        page.Initialize();
        page.show();
        Settle();
    }

    TVTNodeTree& Nodes() { return page.LoansTree->Nodes(); }

    TVTNode* Find(std::uint64_t key, std::int32_t kind, TVTNode* under = nullptr) {
        TVTNode* start = under != nullptr ? under : Nodes().Root();
        for (const auto& child : start->Children) {
            if (child->Row.Key == key && child->Row.Kind == kind) return child.get();
            if (TVTNode* deeper = Find(key, kind, child.get())) return deeper;
        }
        return nullptr;
    }

    // The text and the value of a cell of a row.
    std::u16string CellText(const TVTNode* node, int tag) {
        const VTColumn* cell = node != nullptr ? node->Row.CellOf(tag) : nullptr;
        return cell != nullptr ? cell->Text.str() : u"<no cell>";
    }
    double CellValue(const TVTNode* node, int tag) {
        const VTColumn* cell = node != nullptr ? node->Row.CellOf(tag) : nullptr;
        return cell != nullptr ? cell->Value.get() : -999999;
    }

    // The three figures a row shows, in the home currency as the page writes them.
    struct ShownFigures {
        const char* name;
        const TVTNode* row;
        double toRepay, paid, remainder;
    };
    void ExpectShown(std::initializer_list<ShownFigures> rows) {
        for (const ShownFigures& shown : rows) {
            SCOPED_TRACE(shown.name);
            ASSERT_NE(shown.row, nullptr);
            EXPECT_EQ(CellText(shown.row, kLoanColToRepay), db->FormatAmount(shown.toRepay, home, true));
            EXPECT_EQ(CellText(shown.row, kLoanColPaid), db->FormatAmount(shown.paid, home, true));
            EXPECT_EQ(CellText(shown.row, kLoanColRemainder), db->FormatAmount(shown.remainder, home, true));
        }
    }

    // The keys of a node's children, in tree order.
    std::vector<std::uint64_t> Keys(const TVTNode* node) {
        std::vector<std::uint64_t> keys;
        for (const auto& child : node->Children)
            keys.push_back(child->Row.Key);
        return keys;
    }

    void Select(std::initializer_list<TVTNode*> nodes) {
        Nodes().ClearSelection();
        for (TVTNode* node : nodes)
            Nodes().SetSelected(node, true);
        Nodes().SetFocused(*nodes.begin());
        page.UpdateButtons();
    }

    void Choose(QAction* item) {
        item->trigger();
        Settle();
    }

    TFrameLoansView page;
};

TEST_F(LoansPageTest, DebtorsCreditorsAndTotalInTheViewCurrency) {
    const std::uint64_t lent = AddLoan({.name = u"Lent", .toPay = 1000, .account = cash});
    AddRepayment(lent, false, 300, kLoansToday - 3);
    // 500 euros borrowed, worth 1000 at home; 100 euros of it repaid from the euro account.
    const std::uint64_t borrowed =
        AddLoan({.name = u"Borrowed", .borrowed = true, .toPay = 500, .account = euros, .currency = euro});
    AddRepayment(borrowed, true, 100, kLoansToday - 2, euros);
    Show();

    TVTNode* debtors = Find(kLoanKeyDebtors, kRowSection);
    TVTNode* creditors = Find(kLoanKeyCreditors, kRowSection);
    TVTNode* total = Find(kLoanKeyTotal, kRowSection);
    ASSERT_NE(debtors, nullptr);
    ASSERT_NE(creditors, nullptr);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(Keys(Nodes().Root()),
              (std::vector<std::uint64_t>{kLoanKeyDebtors, kLoanKeyCreditors, kLoanKeyTotal}));
    EXPECT_EQ(CellText(debtors, kLoanColName), u"Debtors");
    EXPECT_EQ(CellText(creditors, kLoanColName), u"Credits taken");

    // The borrowed loan's own cells keep its currency; its section and the total add it converted.
    const TVTNode* borrowedRow = Find(borrowed, kRowEntry);
    EXPECT_DOUBLE_EQ(CellValue(borrowedRow, kLoanColRemainder), -400);
    EXPECT_NE(CellText(borrowedRow, kLoanColRemainder).find(Shown(u"400.00")), std::u16string::npos);
    EXPECT_DOUBLE_EQ(CellValue(borrowedRow, kLoanColProgress), 0.2);
    EXPECT_DOUBLE_EQ(CellValue(debtors, kLoanColRemainder), 700);
    EXPECT_DOUBLE_EQ(CellValue(creditors, kLoanColRemainder), -800);
    EXPECT_DOUBLE_EQ(CellValue(creditors, kLoanColPaid), -200);
    EXPECT_DOUBLE_EQ(CellValue(total, kLoanColToRepay), 0);
    EXPECT_DOUBLE_EQ(CellValue(total, kLoanColPaid), 100);
    EXPECT_DOUBLE_EQ(CellValue(total, kLoanColRemainder), -100);
    EXPECT_EQ(CellText(total, kLoanColRemainder), db->FormatAmount(-100, home, true));

    // Once its last loan is gone, a section stays and reads zero.
    ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, borrowed, true));
    page.Refresh();
    creditors = Find(kLoanKeyCreditors, kRowSection);
    ASSERT_NE(creditors, nullptr);
    EXPECT_TRUE(creditors->Children.empty());
    EXPECT_DOUBLE_EQ(CellValue(creditors, kLoanColRemainder), 0);
    EXPECT_DOUBLE_EQ(CellValue(Find(kLoanKeyTotal, kRowSection), kLoanColRemainder), 700);
}

// Repayments in euros at a rate of four decimals leave parts of a cent. A household adds up the
// figures it sees: a row's remainder is what it shows to repay less what it shows paid, and a
// section and the Total hold the sums of the rows as shown.
TEST_F(LoansPageTest, ConvertedRepaymentsAddUpAsTheRowsShowThem) {
    ASSERT_TRUE(db->SetExRate(euro, home, 1.2345));
    const std::uint64_t first = AddLoan({.name = u"First", .toPay = 100});
    const std::uint64_t second = AddLoan({.name = u"Second", .toPay = 50});
    AddRepayment(first, false, 10, kLoansToday, euros); // 12.345 at home
    AddRepayment(second, false, 10, kLoansToday, euros);
    Show();

    ExpectShown({
        {"first", Find(first, kRowEntry), 100, 12.35, 87.65},
        {"second", Find(second, kRowEntry), 50, 12.35, 37.65},
        {"debtors", Find(kLoanKeyDebtors, kRowSection), 150, 24.70, 125.30},
        {"total", Find(kLoanKeyTotal, kRowSection), 150, 24.70, 125.30},
    });
    EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, tavix::ADate::Today()).loans, 125.30) << "the Overview's Loans";
}

// Owed as much as owing: 3.30 lent, 1.10 and 2.20 borrowed. Held in binary, 1.10 + 2.20 is a
// little more than 3.30: the Total must read nothing left to repay, not a loss of nothing.
TEST_F(LoansPageTest, SumsOfCentsNetToNothingWithoutALoss) {
    AddLoan({.name = u"Lent", .toPay = 3.30});
    AddLoan({.name = u"Small", .borrowed = true, .toPay = 1.10});
    AddLoan({.name = u"Larger", .borrowed = true, .toPay = 2.20});
    Show();

    struct Case {
        const char* name;
        const TVTNode* row;
        int tag;
        double value;
    };
    const Case cases[] = {
        {"the creditors' remainder", Find(kLoanKeyCreditors, kRowSection), kLoanColRemainder, -3.30},
        {"the total remainder", Find(kLoanKeyTotal, kRowSection), kLoanColRemainder, 0},
        {"the total to repay", Find(kLoanKeyTotal, kRowSection), kLoanColToRepay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.row, nullptr);
        EXPECT_EQ(CellValue(c.row, c.tag), c.value);
        EXPECT_EQ(CellText(c.row, c.tag), db->FormatAmount(c.value, home, true));
        EXPECT_EQ(c.row->Row.CellOf(c.tag)->Negative, c.value < 0) << "drawn as a loss";
    }
    EXPECT_EQ(ComputeTodayTotals(*db, tavix::ADate::Today()).loans, 0) << "the Overview's Loans";
}

// 10 euros lent and 3 repaid: 12.35 and 3.70 at home as the section shows them, where the 7 euros
// left are 8.6415. The section's remainder is what it shows to repay less what it shows paid.
TEST_F(LoansPageTest, ASectionsRemainderIsItsFiguresDifferenceAsShown) {
    ASSERT_TRUE(db->SetExRate(euro, home, 1.2345));
    const std::uint64_t lent = AddLoan({.name = u"Lent", .toPay = 10, .currency = euro});
    AddRepayment(lent, false, 3, kLoansToday, euros);
    Show();

    ExpectShown({
        {"debtors", Find(kLoanKeyDebtors, kRowSection), 12.35, 3.70, 8.65},
        {"total", Find(kLoanKeyTotal, kRowSection), 12.35, 3.70, 8.65},
    });
    EXPECT_EQ(ComputeTodayTotals(*db, tavix::ADate::Today()).loans, 8.65) << "the Overview's Loans";
}

TEST_F(LoansPageTest, LoansHiddenFromTheUserAreNeitherShownNorCounted) {
    const std::uint64_t shown = AddLoan({.name = u"Shown", .toPay = 100});
    const std::uint64_t hidden = AddLoan({.name = u"Hidden", .toPay = 5000, .hidden = 1});
    ASSERT_TRUE(db->SetCurrentUser(bob));
    Show();
    EXPECT_NE(Find(shown, kRowEntry), nullptr);
    EXPECT_EQ(Find(hidden, kRowEntry), nullptr);
    EXPECT_DOUBLE_EQ(CellValue(Find(kLoanKeyTotal, kRowSection), kLoanColRemainder), 100);
}

// A tag hidden from a plain user stays off his rows, by name and by icon; a tag he may only read
// shows as any other.
TEST_F(LoansPageTest, TagsHiddenFromThePlainUserStayOffHisRows) {
    const std::uint64_t secret = AddCategory(tavix::kRootTags, u"Secret", 0, 0, 1);
    const std::uint64_t locked = AddCategory(tavix::kRootTags, u"Locked", 0, 1, 0);
    const std::vector<HiddenTagCase> cases =
        HiddenTagCases({holiday, u"Holiday"}, secret, {locked, u"Locked"});
    std::vector<std::uint64_t> ids;
    for (const auto& c : cases) {
        tavix::TLoan loan = *StoredLoan(AddLoan({.name = u"Tagged"}));
        loan.GetStrings(*db);
        loan.tags = c.tags;
        auto tagged = std::make_unique<tavix::TLoan>(loan);
        ASSERT_TRUE(db->StoreEntry(tagged));
        ids.push_back(loan.header.id);
    }
    GetSettings()->WriteInteger(std::string("LoansView_") + std::to_string(db->dataBaseHeader.dataBaseId),
                                "ShowColumns_" + std::to_string(kLoanColTags), 1);
    ASSERT_TRUE(db->SetCurrentUser(bob));
    Show();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TVTNode* row = Find(ids[i], kRowEntry);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CellText(row, kLoanColTags), cases[i].text);
        EXPECT_EQ(row->Row.CellOf(kLoanColTags)->Icons.size(), cases[i].icons);
    }
}

TEST_F(LoansPageTest, GroupingAndSummaryRowsFollowTheToolBar) {
    const std::uint64_t nested = AddLoan({.name = u"Nested", .category = relatives});
    const std::uint64_t loose = AddLoan({.name = u"Loose"});
    const std::uint64_t owed = AddLoan({.name = u"Owed", .borrowed = true, .category = bankLoans});
    Show();
    // By category: the category's group sits inside its parent's group; without one, the loan sits
    // directly in its section.
    TVTNode* debtors = Find(kLoanKeyDebtors, kRowSection);
    TVTNode* familyGroup = Find(family, kRowGroup, debtors);
    ASSERT_NE(familyGroup, nullptr);
    TVTNode* relativesGroup = Find(relatives, kRowGroup, familyGroup);
    ASSERT_NE(relativesGroup, nullptr);
    EXPECT_EQ(Find(nested, kRowEntry)->Parent, relativesGroup);
    EXPECT_EQ(Find(loose, kRowEntry)->Parent, debtors);
    // Groups above loans, whatever the order.
    EXPECT_EQ(debtors->Children.front().get(), familyGroup);
    EXPECT_EQ(Find(owed, kRowEntry)->Parent->Parent, Find(kLoanKeyCreditors, kRowSection));
    // New groups open; one the user closed stays closed.
    EXPECT_TRUE(familyGroup->Expanded);
    EXPECT_TRUE(relativesGroup->Expanded);
    Nodes().SetExpanded(familyGroup, false);
    page.Refresh();
    EXPECT_FALSE(Find(family, kRowGroup)->Expanded);

    // No sections, no total, a flat list: the loans are the root's rows, each with its picture.
    TFrameLoansFilters& bar = *page.FrameLoansFilters1;
    Choose(bar.BtLoansCredits);
    Choose(bar.BtTotal);
    Choose(bar.BtFlat);
    EXPECT_EQ(GetSettings()->ReadInteger("LoanFilters", "ViewMode", -1), 0);
    EXPECT_EQ(Nodes().Root()->Children.size(), 3u);
    for (std::uint64_t id : {nested, loose, owed}) {
        const TVTNode* row = Find(id, kRowEntry);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Parent, Nodes().Root());
        const VTColumn& first = row->Row.Cells.front();
        ASSERT_EQ(first.Icons.size(), 1u);
        EXPECT_EQ(first.Icons[0],
                  static_cast<std::uint32_t>(id == owed ? kLoanIconCreditor : kLoanIconDebtor));
    }
}

TEST_F(LoansPageTest, SortingKeepsTheFixedRowsInPlace) {
    const std::uint64_t a = AddLoan({.name = u"Alpha", .repaymentDay = kLoansToday + 10});
    const std::uint64_t b = AddLoan({.name = u"Beta", .repaymentDay = kLoansToday + 10});
    const std::uint64_t c = AddLoan({.name = u"Gamma", .repaymentDay = kLoansToday + 5});
    Show();
    // No stored layout: Name, Repayment amount, Paid, Remainder and Progress, descending by name.
    std::vector<int> shown;
    for (const TVTHeaderColumn& column : Nodes().Columns())
        if (column.Visible) shown.push_back(column.Tag);
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 3, 4, 5}));
    TVTNode* debtors = Find(kLoanKeyDebtors, kRowSection);
    EXPECT_EQ(Keys(debtors), (std::vector<std::uint64_t>{c, b, a}));

    // A click on the sort column reverses the loans, not the sections.
    const int nameColumn = Nodes().SortColumn();
    page.LoansTree->OnHeaderClick(nameColumn, Qt::LeftButton);
    EXPECT_EQ(Keys(debtors), (std::vector<std::uint64_t>{a, b, c}));
    EXPECT_EQ(Keys(Nodes().Root()),
              (std::vector<std::uint64_t>{kLoanKeyDebtors, kLoanKeyCreditors, kLoanKeyTotal}));
    EXPECT_EQ(GetSettings()->ReadInteger(page.LayoutSection(), "SortOrder", -1), 1);

    // By due date: equal dates fall back on the ids, the lower first when ascending.
    GetSettings()->WriteInteger(page.LayoutSection(), "ShowColumns_6", 1);
    page.LoadColumns();
    page.Refresh();
    int dueColumn = -1;
    for (std::size_t i = 0; i < Nodes().Columns().size(); ++i)
        if (Nodes().Columns()[i].Tag == kLoanColDueDate) dueColumn = static_cast<int>(i);
    ASSERT_GE(dueColumn, 0);
    page.LoansTree->OnHeaderClick(dueColumn, Qt::LeftButton);
    EXPECT_EQ(Keys(Find(kLoanKeyDebtors, kRowSection)),
              (std::vector<std::uint64_t>{c, std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(GetSettings()->ReadInteger(page.LayoutSection(), "SortIndex", -1), kLoanColDueDate);
}

TEST_F(LoansPageTest, CellsOfALoan) {
    tavix::TLoan loan;
    loan.name = u"Cells";
    loan.comment = u"note";
    loan.amount = 800;
    loan.totalToPay = 1000;
    loan.currencyId = home;
    loan.interestRate = 12.5;
    loan.interestOnce = 0;
    loan.period = 24;
    loan.payee = shop;
    loan.tags = {holiday};
    loan.date = tavix::ADate{kLoansToday - 3};
    loan.repaymentDate = tavix::ADate{kLoansToday + 3};
    loan.SetAccess(1, 1, bob);
    auto stored = std::make_unique<tavix::TLoan>(loan);
    const std::uint64_t id = db->AddEntry(stored, tavix::NewEntryId());
    const std::uint64_t noRate = AddLoan({.name = u"No rate"});
    for (int tag = 0; tag < kLoanColumnCount; ++tag)
        GetSettings()->WriteInteger(std::string("LoansView_") + std::to_string(db->dataBaseHeader.dataBaseId),
                                    "ShowColumns_" + std::to_string(tag), 1);
    Show();
    const TVTNode* row = Find(id, kRowEntry);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CellText(row, kLoanColComment), u"note");
    EXPECT_EQ(CellText(row, kLoanColInterest), Shown(u"12.5") + u"% Annual, 24 Months");
    EXPECT_EQ(CellText(row, kLoanColPayee), u"Shop");
    EXPECT_EQ(CellText(row, kLoanColTags), u"Holiday");
    EXPECT_EQ(CellText(row, kLoanColOwner), u"Bob");
    EXPECT_EQ(CellText(row, kLoanColDueDate), GetSettings()->DateToText(kLoansToday + 3));
    EXPECT_DOUBLE_EQ(CellValue(row, kLoanColAmount), 800);
    const VTColumn* access = row->Row.CellOf(kLoanColAccess);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->Icons.size(), 2u);
    EXPECT_EQ(CellText(Find(noRate, kRowEntry), kLoanColInterest), u"");
    EXPECT_EQ(CellText(Find(noRate, kRowEntry), kLoanColOwner), u"Administrator");
    // By rate: the loan without one sorts as 0, below 12.5 % (the borrowed one sits in its own
    // section, so the debtors' loans are compared with a third).
    const std::uint64_t small = AddLoan({.name = u"Small rate"});
    tavix::TLoan withRate = *StoredLoan(small);
    withRate.GetStrings(*db);
    withRate.interestRate = 2;
    auto rated = std::make_unique<tavix::TLoan>(withRate);
    ASSERT_TRUE(db->StoreEntry(rated));
    Choose(page.FrameLoansFilters1->BtLoansCredits);
    int rateColumn = -1;
    for (std::size_t i = 0; i < Nodes().Columns().size(); ++i)
        if (Nodes().Columns()[i].Tag == kLoanColInterest) rateColumn = static_cast<int>(i);
    Nodes().SetSortAscending(false);
    Nodes().SetSortColumn(rateColumn == 0 ? 1 : 0);
    page.LoansTree->OnHeaderClick(rateColumn, Qt::LeftButton);
    std::vector<std::uint64_t> loans;
    for (std::uint64_t key : Keys(Nodes().Root()))
        if (key != kLoanKeyTotal) loans.push_back(key);
    EXPECT_EQ(loans, (std::vector<std::uint64_t>{id, small, noRate}));
    Choose(page.FrameLoansFilters1->BtLoansCredits);
    page.resize(1800, 400);
    Settle();
    const QString shots = ScreenshotFolder();
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(page.grab().toImage().save(shots + QStringLiteral("/LoansPanelAllColumns.png")));
}

TEST_F(LoansPageTest, AddEditAndDeleteThroughTheButtons) {
    Show();
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [this](QDialog& dialog) {
        QCoreApplication::processEvents();
        auto& form = static_cast<TFormEditLoan&>(dialog);
        form.BtLend->trigger();
        form.EdName->setText(QStringLiteral("Sam"));
        form.EdAmount->selectAll();
        QTest::keyClicks(form.EdAmount, QStringLiteral("250"));
        const int cashItem = form.CBAccount->findText(QStringLiteral("Cash"));
        ASSERT_GT(cashItem, 0);
        form.CBAccount->setCurrentIndex(cashItem);
        Q_EMIT form.CBAccount->activated(cashItem);
        QTest::mouseClick(form.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(page.BtAdd, Qt::LeftButton);
    dialogs.VerifyAllAnswered();
    std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    const std::uint64_t sam = loans[0].header.id;
    const tavix::TTransaction* opening = StoredTransaction(StoredLoan(sam)->payoutTransactionId);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->sourceAccount, cash);
    EXPECT_DOUBLE_EQ(opening->amountOut, 250);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoAdd);
    TVTNode* row = Find(sam, kRowEntry);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CellText(row, kLoanColName), u"Sam");
    // The new loan is focused, ready for its first repayment.
    EXPECT_EQ(Nodes().Focused(), row);
    EXPECT_TRUE(page.BtAddRepayment->isEnabled());
    // The transaction editor's loans menu offers it.
    {
        TFormTransaction editor;
        editor.Initialize();
        editor.BuildLoansMenu();
        EXPECT_NE(editor.LoansMenu()->findChild<QAction*>(QStringLiteral("Loan_%1").arg(sam)), nullptr);
    }

    // Edit opens the focused loan; the page shows the change at once.
    Select({row});
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [](QDialog& dialog) {
        auto& form = static_cast<TFormEditLoan&>(dialog);
        EXPECT_EQ(form.EdName->text(), QStringLiteral("Sam"));
        form.EdName->setText(QStringLiteral("Samuel"));
        QTest::mouseClick(form.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    page.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(CellText(Find(sam, kRowEntry), kLoanColName), u"Samuel");
    EXPECT_EQ(Nodes().Focused(), Find(sam, kRowEntry));

    // Lent turned into borrowed moves the row to the other section; the focus goes with it.
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [](QDialog& dialog) {
        auto& form = static_cast<TFormEditLoan&>(dialog);
        form.BtBorrow->trigger();
        QTest::keyClick(form.EdName, Qt::Key_Return);
    });
    page.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
    dialogs.VerifyAllAnswered();
    ASSERT_NE(StoredLoan(sam), nullptr);
    ASSERT_EQ(StoredLoan(sam)->borrowed, 1);
    ASSERT_NE(Find(sam, kRowEntry), nullptr);
    EXPECT_EQ(Nodes().Focused(), Find(sam, kRowEntry));
    EXPECT_TRUE(page.BtAddRepayment->isEnabled());

    // Delete takes the loan in a step of its own; its opening transaction stays, still linked.
    const std::uint64_t openingId = StoredLoan(sam)->payoutTransactionId;
    Select({Find(sam, kRowEntry)});
    QTest::mouseClick(page.BtDelete, Qt::LeftButton);
    EXPECT_EQ(StoredLoan(sam), nullptr);
    EXPECT_EQ(Find(sam, kRowEntry), nullptr);
    ASSERT_NE(StoredTransaction(openingId), nullptr);
    EXPECT_EQ(StoredTransaction(openingId)->loanId, sam);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoDelete);
}

// After Add or Edit through its button the keys go on in the list, on the loan just stored: left
// on the button, the next Enter would open the editor once more.
TEST_F(LoansPageTest, AfterTheEditorTheKeysGoOnInTheList) {
    const std::uint64_t owed = AddLoan({.name = u"Owed", .borrowed = true, .account = cash});
    page.resize(1100, 700);
    page.Initialize();
    ShowActive(page);
    Settle();
    const struct {
        const char* name;
        QAbstractButton* button;
        std::function<void(TFormEditLoan&)> fill;
    } cases[] = {
        {"Add", page.BtAdd,
         [](TFormEditLoan& form) {
             form.EdName->setText(QStringLiteral("Sam"));
             form.EdAmount->selectAll();
             QTest::keyClicks(form.EdAmount, QStringLiteral("250"));
         }},
        {"Edit", page.BtEdit, [](TFormEditLoan& form) { form.EdName->setText(QStringLiteral("Owed more")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select({Find(owed, kRowEntry)});
        ASSERT_TRUE(c.button->isEnabled());
        c.button->setFocus(Qt::MouseFocusReason);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&c](QDialog& dialog) {
            auto& form = static_cast<TFormEditLoan&>(dialog);
            c.fill(form);
            QTest::keyClick(form.EdName, Qt::Key_Return);
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        dialogs.VerifyAllAnswered();
        Settle();
        EXPECT_EQ(page.focusWidget(), static_cast<QWidget*>(page.LoansTree));
        const TVTNode* focused = Nodes().Focused();
        ASSERT_NE(focused, nullptr);
        std::uint64_t stored = owed;
        for (const tavix::TLoan& loan : Figures())
            if (c.button == page.BtAdd && loan.header.id != owed) stored = loan.header.id;
        EXPECT_EQ(focused->Row.Key, stored);
    }
}

TEST_F(LoansPageTest, DeleteActsOnLoanRowsOnlyInOneStep) {
    const std::uint64_t a = AddLoan({.name = u"A"});
    const std::uint64_t b = AddLoan({.name = u"B", .borrowed = true});
    const std::uint64_t bobs = AddLoan({.name = u"Bob's", .readOnly = 1});
    Show();
    // Only a section selected: no undo step, nothing gone.
    const std::uint32_t stepBefore = db->CurrentUndoStep();
    Select({Find(kLoanKeyDebtors, kRowSection)});
    EXPECT_FALSE(page.BtDelete->isEnabled());
    page.BtDeleteClick();
    EXPECT_EQ(db->CurrentUndoStep(), stepBefore);

    // A section and two loans: both loans go in one step, the section stays.
    Select({Find(kLoanKeyDebtors, kRowSection), Find(a, kRowEntry), Find(b, kRowEntry)});
    EXPECT_FALSE(page.BtEdit->isEnabled());
    EXPECT_FALSE(page.BtAddRepayment->isEnabled());
    EXPECT_TRUE(page.BtDelete->isEnabled());
    // Edit and a repayment need exactly one loan: with two, neither opens a window.
    page.BtEditClick();
    page.BtAddRepaymentClick();
    page.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    EXPECT_EQ(StoredLoan(a), nullptr);
    EXPECT_EQ(StoredLoan(b), nullptr);
    EXPECT_NE(Find(kLoanKeyDebtors, kRowSection), nullptr);
    db->Undo();
    EXPECT_NE(StoredLoan(a), nullptr);
    EXPECT_NE(StoredLoan(b), nullptr);

    // Another user may not delete the administrator's read-only loan: it stays and shows again.
    ASSERT_TRUE(db->SetCurrentUser(bob));
    page.Refresh();
    Select({Find(bobs, kRowEntry)});
    page.BtDeleteClick();
    EXPECT_NE(StoredLoan(bobs), nullptr);
    EXPECT_NE(Find(bobs, kRowEntry), nullptr);
    EXPECT_EQ(Nodes().Focused(), Find(bobs, kRowEntry)) << "what may not go keeps the keys";
    ASSERT_TRUE(db->SetCurrentUser(0));

    // One loan gone: the keys go on from a loan left beside it, so a second Delete goes on.
    page.Refresh();
    Select({Find(a, kRowEntry)});
    page.BtDeleteClick();
    EXPECT_EQ(StoredLoan(a), nullptr);
    const TVTNode* next = Nodes().Focused();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Row.Kind, kRowEntry);
    EXPECT_NE(StoredLoan(next->Row.Key), nullptr);
    EXPECT_EQ(Nodes().SelectedCount(), 1u);
}

TEST_F(LoansPageTest, ARepaymentOffersTheRemainderAndLowersIt) {
    struct Case {
        const char* name;
        LoanFields loan;
        double repaid;
        bool withdraw;
        double offered;
        double euroRate = 2.0;
        bool repaidInEuros = false;
    };
    const Case cases[] = {
        {"borrowed: the remainder leaves the account",
         {.name = u"Owed", .borrowed = true, .account = cash},
         700,
         true,
         300},
        // 50 at home are 25 euros: 175 euros remain, offered as 350 at home.
        {"lent in euros, repaid into a home account",
         {.name = u"Euro", .toPay = 200, .account = cash, .currency = euro},
         50,
         false,
         350},
        // 40 euros are 49.3824 at home: the row shows 50.62 remaining, and that is what is offered.
        {"repaid in euros at a rate of five decimals",
         {.name = u"Converted", .toPay = 100, .account = cash},
         40,
         false,
         50.62,
         1.23456,
         true},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->SetExRate(euro, home, c.euroRate));
        const std::uint64_t id = AddLoan(c.loan);
        AddRepayment(id, c.loan.borrowed, c.repaid, kLoansToday - 1, c.repaidInEuros ? euros : 0);
        page.Refresh();
        Select({Find(id, kRowEntry)});
        ASSERT_TRUE(page.BtAddRepayment->isEnabled());
        EXPECT_NE(ComputeTodayTotals(*db, tavix::ADate::Today()).loans, 0);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            const tavix::TTransaction& offered = form.WorkingTransaction();
            EXPECT_EQ(offered.loanId, id);
            EXPECT_EQ(c.withdraw ? offered.sourceAccount : offered.targetAccount, cash);
            EXPECT_DOUBLE_EQ(c.withdraw ? offered.amountOut : offered.amountIn, c.offered);
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        });
        QTest::mouseClick(page.BtAddRepayment, Qt::LeftButton);
        dialogs.VerifyAllAnswered();
        // Repaid in full: nothing remains, in the row, in the total and on the Overview panel.
        EXPECT_DOUBLE_EQ(CellValue(Find(id, kRowEntry), kLoanColRemainder), 0);
        EXPECT_DOUBLE_EQ(CellValue(Find(kLoanKeyTotal, kRowSection), kLoanColRemainder), 0);
        EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, tavix::ADate::Today()).loans, 0);
        EXPECT_EQ(db->GetUndoKind(), tavix::kUndoAdd);
        ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, id, true));
    }
}

// A loan without an account, or whose account was deleted, is repaid through the default account:
// the editor opens on it with the remainder in its currency, so 1000 at home go as 500 euros and
// the loan is repaid in full, not half of it booked in another account nor into one that is gone.
TEST_F(LoansPageTest, ARepaymentWithoutTheLoansAccountGoesThroughTheDefaultOne) {
    InstallTransactionFrames();
    db->defaultAccount = euros;
    const std::uint64_t gone = AddAccount(u"Closed down", home);
    {
        tavix::UndoStepScope step(*db, tavix::kUndoDelete);
        ASSERT_TRUE(db->DeleteAccount(gone));
    }
    Show();
    for (const std::uint64_t account : {std::uint64_t{0}, gone}) {
        SCOPED_TRACE(account == 0 ? "no account" : "a deleted account");
        const std::uint64_t id = AddLoan({.name = u"Lent", .account = account});
        page.Refresh();
        Select({Find(id, kRowEntry)});
        QString shown;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto* accounts = dialog.findChild<QComboBox*>(QStringLiteral("CBAccount"));
            ASSERT_NE(accounts, nullptr);
            shown = accounts->currentText();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        });
        QTest::mouseClick(page.BtAddRepayment, Qt::LeftButton);
        dialogs.VerifyAllAnswered();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Euros"))) << shown.toStdString();
        std::vector<tavix::TTransaction> stored;
        db->GetTransactions(stored, false);
        const auto repayment = std::find_if(stored.begin(), stored.end(),
                                            [id](const tavix::TTransaction& t) { return t.loanId == id; });
        ASSERT_NE(repayment, stored.end());
        EXPECT_EQ(repayment->targetAccount, euros);
        EXPECT_DOUBLE_EQ(repayment->amountIn, 500);
        EXPECT_DOUBLE_EQ(CellValue(Find(id, kRowEntry), kLoanColRemainder), 0);
    }
    SetTransactionFormFramesMaker(nullptr);
    SuggestionThreads::WaitUntilIdle();
}

// Enter on a focused button of the page presses that button; the main window's Enter, which
// edits the focused entry, stays out of it. The host's action stands in for the main window's.
TEST_F(LoansPageTest, EnterPressesTheFocusedButton) {
    const std::uint64_t id = AddLoan({.name = u"Owed", .borrowed = true, .account = cash});
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    page.setParent(&host);
    layout->addWidget(&page);
    int edits = 0;
    auto* edit = new QAction(&host);
    edit->setShortcut(QKeySequence(Qt::Key_Return));
    QObject::connect(edit, &QAction::triggered, &host, [&] { ++edits; });
    host.addAction(edit);
    host.resize(1100, 700);
    page.Initialize();
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    page.LoansTree->FocusNode(Find(id, kRowEntry));
    Settle();

    struct Case {
        QAbstractButton* button;
        const char* dialog;
    };
    const Case cases[] = {{page.BtAddRepayment, "FormTransaction"},
                          {page.BtEdit, "FormEditLoan"},
                          {page.BtAdd, "FormEditLoan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_TRUE(c.button->isEnabled());
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        c.button->setFocus();
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QString::fromLatin1(c.dialog), [](QDialog& dialog) { dialog.reject(); });
        QTest::keyClick(c.button, Qt::Key_Return);
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(edits, 0);
        page.LoansTree->FocusNode(Find(id, kRowEntry));
    }
    // Elsewhere Enter is still the main window's.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    page.LoansTree->setFocus();
    QTest::keyClick(page.LoansTree, Qt::Key_Return);
    EXPECT_EQ(edits, 1);
    page.setParent(nullptr);
}

// On a focused repayment, the main window's Enter and Delete act on that repayment, as a
// double-click there does: the loan above keeps its editor closed and its entry stored. On the
// loans list they still act on the loan. The host's actions stand in for the main window's.
TEST_F(LoansPageTest, EnterAndDeleteOnARepaymentActOnTheRepayment) {
    InstallTransactionFrames();
    const std::uint64_t id = AddLoan({.name = u"Owed", .borrowed = true, .account = cash});
    const std::uint64_t first = AddRepayment(id, true, 40, kLoansToday - 2);
    const std::uint64_t second = AddRepayment(id, true, 60, kLoansToday - 1);
    TWindowKeysAroundPage window(page);
    // The program's own transaction editor behind the repayments list.
    page.SetRegisterServices(ProgramRegisterServices());
    page.Initialize();
    ASSERT_TRUE(window.Activate());
    page.LoansTree->FocusNode(Find(id, kRowEntry));
    Settle();

    TTestResponder dialogs(FailTheTest());
    ASSERT_TRUE(window.FocusRepayment(first));
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        static_cast<TFormTransaction&>(dialog).BasicFields().SetAmount(45);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        if (dialog.isVisible()) dialog.reject();
    });
    window.Press(Qt::Key_Return);
    dialogs.VerifyAllAnswered();
    ASSERT_NE(StoredTransaction(first), nullptr);
    EXPECT_DOUBLE_EQ(StoredTransaction(first)->amountOut, 45);

    ASSERT_TRUE(window.FocusRepayment(second));
    window.Press(Qt::Key_Delete);
    EXPECT_NE(StoredLoan(id), nullptr);
    EXPECT_EQ(StoredTransaction(second), nullptr);
    ASSERT_NE(StoredTransaction(first), nullptr);
    EXPECT_DOUBLE_EQ(CellValue(Find(id, kRowEntry), kLoanColPaid), -45);

    // On the loans list, Enter is the loan's again.
    ASSERT_TRUE(window.Activate());
    page.LoansTree->setFocus();
    page.LoansTree->FocusNode(Find(id, kRowEntry));
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [](QDialog& dialog) { dialog.reject(); });
    window.Press(Qt::Key_Return);
    dialogs.VerifyAllAnswered();
    page.SetRegisterServices({});
    SetTransactionFormFramesMaker(nullptr);
    SuggestionThreads::WaitUntilIdle();
}

TEST_F(LoansPageTest, BulkActionsRespectEachLoansRights) {
    const std::uint64_t locked = AddCategory(tavix::kRootLoans, u"Locked", 0, 1);
    const std::uint64_t mine = AddLoan({.name = u"Mine", .owner = bob});
    const std::uint64_t readOnly = AddLoan({.name = u"Read-only", .readOnly = 1});
    const std::uint64_t referring = AddLoan({.name = u"Referring", .category = locked, .owner = bob});
    ASSERT_TRUE(db->SetCurrentUser(bob));
    Show();
    const auto selectAll = [&] {
        Select({Find(mine, kRowEntry), Find(readOnly, kRowEntry), Find(referring, kRowEntry)});
    };
    const auto name = [&](std::uint64_t id) {
        tavix::TLoan copy = *StoredLoan(id);
        copy.GetStrings(*db);
        return copy.name;
    };

    selectAll();
    page.FrameActions1->ChosenText = u"Renamed";
    page.ApplyAction(TFrameActions::kRenameDescription);
    EXPECT_EQ(name(mine), u"Renamed");
    EXPECT_EQ(name(readOnly), u"Read-only");
    EXPECT_EQ(name(referring), u"Referring");
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);

    // A category the user may not use is not given.
    selectAll();
    page.FrameActions1->ChosenCategoryId = locked;
    page.ApplyAction(TFrameActions::kCategory);
    EXPECT_EQ(StoredLoan(mine)->category, 0u);

    // Only the administrator gives loans to another owner.
    selectAll();
    page.FrameActions1->ChosenOwnerId = 0;
    page.ApplyAction(TFrameActions::kOwner);
    EXPECT_EQ(StoredLoan(mine)->header.owner, bob);

    // An empty tag list takes the tags away.
    ASSERT_TRUE(db->SetCurrentUser(0));
    tavix::TLoan tagged = *StoredLoan(mine);
    tagged.GetStrings(*db);
    tagged.tags = {holiday, work};
    auto copy = std::make_unique<tavix::TLoan>(tagged);
    ASSERT_TRUE(db->StoreEntry(copy));
    page.Refresh();
    Select({Find(mine, kRowEntry)});
    page.FrameActions1->ChosenTagIds.clear();
    page.ApplyAction(TFrameActions::kTags);
    tavix::TLoan untagged = *StoredLoan(mine);
    untagged.GetStrings(*db);
    EXPECT_TRUE(untagged.tags.empty());
}

// The Tags action adds the chosen tags, as in the other lists, and an action that changes
// nothing stores nothing: a new stamp would win a later merge for nothing.
TEST_F(LoansPageTest, BulkActionsAddTagsAndStoreOnlyWhatChanged) {
    const std::uint64_t tagged = AddLoan({.name = u"Tagged"});
    const std::uint64_t plain = AddLoan({.name = u"Plain", .category = family});
    {
        tavix::TLoan loan = *StoredLoan(tagged);
        loan.GetStrings(*db);
        loan.tags = {holiday};
        auto copy = std::make_unique<tavix::TLoan>(loan);
        ASSERT_TRUE(db->StoreEntry(copy));
    }
    Show();
    const auto tags = [&](std::uint64_t id) {
        tavix::TLoan copy = *StoredLoan(id);
        copy.GetStrings(*db);
        return copy.tags;
    };
    Select({Find(tagged, kRowEntry), Find(plain, kRowEntry)});
    page.FrameActions1->ChosenTagIds = {work, holiday};
    page.ApplyAction(TFrameActions::kTags);
    EXPECT_EQ(tags(tagged), (std::vector<std::uint64_t>{holiday, work}));
    EXPECT_EQ(tags(plain), (std::vector<std::uint64_t>{work, holiday}));

    // Both loans are already in that category: neither is written, and no undo step is opened.
    const auto plainStamp = StoredLoan(plain)->header.stamp;
    {
        tavix::TLoan loan = *StoredLoan(tagged);
        loan.GetStrings(*db);
        loan.category = family;
        auto copy = std::make_unique<tavix::TLoan>(loan);
        ASSERT_TRUE(db->StoreEntry(copy));
    }
    const auto taggedStampNow = StoredLoan(tagged)->header.stamp;
    page.Refresh();
    Select({Find(tagged, kRowEntry), Find(plain, kRowEntry)});
    const std::size_t stepsNow = db->UndoStepCount();
    page.FrameActions1->ChosenCategoryId = family;
    page.ApplyAction(TFrameActions::kCategory);
    EXPECT_EQ(StoredLoan(tagged)->header.stamp, taggedStampNow);
    EXPECT_EQ(StoredLoan(plain)->header.stamp, plainStamp);
    EXPECT_EQ(db->UndoStepCount(), stepsNow);
}

// As a plain user: the Owner action is the administrator's, and nothing is written for it; Delete
// leaves a loan read-only for him through its category, as the events list does.
TEST_F(LoansPageTest, APlainUsersOwnerActionAndDeleteKeepToHisRights) {
    const std::uint64_t locked = AddCategory(tavix::kRootLoans, u"Locked", 0, 1);
    const std::uint64_t mine = AddLoan({.name = u"Mine", .owner = bob});
    const std::uint64_t throughCategory = AddLoan({.name = u"Referring", .category = locked});
    const std::uint64_t free = AddLoan({.name = u"Free"});
    ASSERT_TRUE(db->SetCurrentUser(bob));
    Show();
    const auto mineStamp = StoredLoan(mine)->header.stamp;
    const std::size_t steps = db->UndoStepCount();
    Select({Find(mine, kRowEntry), Find(free, kRowEntry)});
    page.FrameActions1->ChosenOwnerId = 0;
    page.ApplyAction(TFrameActions::kOwner);
    EXPECT_EQ(StoredLoan(mine)->header.owner, bob);
    EXPECT_EQ(StoredLoan(mine)->header.stamp, mineStamp);
    EXPECT_EQ(db->UndoStepCount(), steps);

    ASSERT_NE(Find(throughCategory, kRowEntry), nullptr) << "read-only, not hidden: it shows";
    Select({Find(throughCategory, kRowEntry), Find(free, kRowEntry)});
    page.BtDeleteClick();
    EXPECT_NE(StoredLoan(throughCategory), nullptr);
    EXPECT_NE(Find(throughCategory, kRowEntry), nullptr);
    EXPECT_EQ(StoredLoan(free), nullptr);
}

// A loan of a user whose entry is hidden from the plain user shows him no owner's name.
TEST_F(LoansPageTest, AnOwnerHiddenFromThePlainUserGoesUnnamed) {
    auto carol = std::make_unique<tavix::TUser>();
    carol->name = u"Carol";
    carol->SetAccess(0, 1, 0);
    const std::uint64_t hiddenOwner = db->AddEntry(carol, tavix::NewEntryId());
    const std::uint64_t hers = AddLoan({.name = u"Hers", .owner = hiddenOwner});
    GetSettings()->WriteInteger(std::string("LoansView_") + std::to_string(db->dataBaseHeader.dataBaseId),
                                "ShowColumns_" + std::to_string(kLoanColOwner), 1);
    ASSERT_TRUE(db->SetCurrentUser(bob));
    Show();
    const TVTNode* row = Find(hers, kRowEntry);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CellText(row, kLoanColOwner), u"");
    EXPECT_TRUE(row->Row.CellOf(kLoanColOwner)->Icons.empty());
}

TEST_F(LoansPageTest, ARowWhoseLoanIsGoneEmptiesTheRepayments) {
    const std::uint64_t id = AddLoan({.name = u"Gone", .account = cash});
    AddRepayment(id, false, 10, kLoansToday - 1);
    Show();
    TVTNode* row = Find(id, kRowEntry);
    Select({row});
    page.ShowLoanTransactions();
    EXPECT_EQ(page.TransactionsFrame1->Tree().Nodes().Root()->Children.size(), 1u);
    // A group row shows no repayments.
    Select({Find(kLoanKeyDebtors, kRowSection)});
    page.ShowLoanTransactions();
    EXPECT_TRUE(page.TransactionsFrame1->Tree().Nodes().Root()->Children.empty());
    // Nor does a loan deleted meanwhile.
    Select({row});
    ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, id, true));
    page.ShowLoanTransactions();
    EXPECT_TRUE(page.TransactionsFrame1->Tree().Nodes().Root()->Children.empty());
}

TEST_F(LoansPageTest, StateFilterAndSearch) {
    const std::uint64_t open = AddLoan({.name = u"Open loan", .category = relatives});
    const std::uint64_t done =
        AddLoan({.name = u"Done loan", .toPay = 100, .account = cash, .category = bankLoans});
    AddRepayment(done, false, 100, kLoansToday - 1);
    Show();
    TFrameLoansFilters& bar = *page.FrameLoansFilters1;
    Choose(bar.BtCompleted);
    EXPECT_EQ(Find(open, kRowEntry), nullptr);
    EXPECT_NE(Find(done, kRowEntry), nullptr);
    Choose(bar.BtInProgress);
    EXPECT_NE(Find(open, kRowEntry), nullptr);
    EXPECT_EQ(Find(done, kRowEntry), nullptr);

    // The quick-filter bar's choices replace the tool bar's state; its search keeps the sections
    // and takes the groups without a match away.
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    ASSERT_TRUE(page.FilterPanel->isVisible());
    EXPECT_NE(Find(open, kRowEntry), nullptr);
    EXPECT_NE(Find(done, kRowEntry), nullptr);
    page.FrameFilters1->EdSearch->setText(QStringLiteral("done"));
    page.FrameFilters1->SearchTimerTimer();
    Settle();
    EXPECT_EQ(Find(open, kRowEntry), nullptr);
    EXPECT_EQ(Find(family, kRowGroup), nullptr);
    EXPECT_NE(Find(done, kRowEntry), nullptr);
    EXPECT_NE(Find(kLoanKeyCreditors, kRowSection), nullptr);
    page.FrameFilters1->ChooseValue(TFrameFilters::kLoanStatus, 0);
    Settle();
    EXPECT_EQ(Find(done, kRowEntry), nullptr);

    // Hiding the bar brings the tool bar's choice back.
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_NE(Find(open, kRowEntry), nullptr);
    EXPECT_EQ(Find(done, kRowEntry), nullptr);
}

// A loan whose row shows nothing remaining is completed, whatever parts of a cent the sums keep:
// a repayment converted at a rate of five decimals, or a trillion repaid in twelve parts, whose
// sum a double holds only to a ten-thousandth.
TEST_F(LoansPageTest, ALoanShownRepaidIsCompleted) {
    ASSERT_TRUE(db->SetExRate(euro, home, 1.23456));
    const std::uint64_t converted = AddLoan({.name = u"Converted", .toPay = 100});
    AddRepayment(converted, false, 81, kLoansToday, euros); // 99.99936 at home
    const std::uint64_t trillion = AddLoan({.name = u"Trillion", .borrowed = true, .toPay = 1e12});
    for (int part = 0; part < 11; ++part)
        AddRepayment(trillion, true, 83333333333.33, kLoansToday - 12 + part);
    AddRepayment(trillion, true, 83333333333.37, kLoansToday - 1);
    const std::uint64_t open = AddLoan({.name = u"Open", .toPay = 100});
    AddRepayment(open, false, 99.99, kLoansToday);
    Show();

    for (const std::uint64_t id : {converted, trillion}) {
        SCOPED_TRACE(id == converted ? "converted" : "trillion");
        ASSERT_NE(Find(id, kRowEntry), nullptr);
        EXPECT_EQ(CellText(Find(id, kRowEntry), kLoanColRemainder), db->FormatAmount(0, home, true));
    }
    TFrameLoansFilters& bar = *page.FrameLoansFilters1;
    Choose(bar.BtCompleted);
    EXPECT_NE(Find(converted, kRowEntry), nullptr);
    EXPECT_NE(Find(trillion, kRowEntry), nullptr);
    EXPECT_EQ(Find(open, kRowEntry), nullptr);
    Choose(bar.BtInProgress);
    EXPECT_EQ(Find(converted, kRowEntry), nullptr);
    EXPECT_EQ(Find(trillion, kRowEntry), nullptr);
    EXPECT_NE(Find(open, kRowEntry), nullptr);

    // The transaction editor offers only the loans still open.
    QStringList offered;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&offered](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        form.BuildLoansMenu();
        for (const QAction* item : form.LoansMenu()->actions())
            offered << item->text();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton);
    });
    TFormTransaction form;
    (void)form.ExecuteNew(false, true, -1, 0, tavix::ADate{kLoansToday}.ToDateTime(), cash);
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(offered.contains(QStringLiteral("Open"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Converted")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Trillion")));
}

TEST_F(LoansPageTest, ColumnLayoutIsKeptPerDataBase) {
    AddLoan({.name = u"One", .category = relatives});
    const std::string section = "LoansView_" + std::to_string(db->dataBaseHeader.dataBaseId);
    GetSettings()->WriteInteger(section, "ShowColumns_8", 1);
    GetSettings()->WriteInteger(section, "ColumnsOrder_8", -1);
    GetSettings()->WriteInteger(section, "SortIndex", 8);
    GetSettings()->WriteInteger(section, "SortOrder", 1);
    Show();
    EXPECT_EQ(page.LayoutSection(), section);
    const auto& columns = Nodes().Columns();
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front().Tag, kLoanColAmount);
    EXPECT_TRUE(columns.front().RightAligned);
    EXPECT_EQ(columns[static_cast<std::size_t>(Nodes().SortColumn())].Tag, kLoanColAmount);
    EXPECT_TRUE(Nodes().SortAscending());

    // The column chooser, from the tool bar or a right click on the header, gets every column with
    // its caption; what it stores shows at once.
    std::vector<Settings::TColumn> offered;
    TRegisterServices services;
    services.columnChooser = [&](QWidget*, const std::string& chosenSection,
                                 const std::vector<Settings::TColumn>& columns) {
        offered = columns;
        GetSettings()->WriteInteger(chosenSection, "ShowColumns_1", 1);
        return true;
    };
    page.SetRegisterServices(services);
    page.FrameLoansFilters1->BtCustomizeColumns->trigger();
    Settle();
    ASSERT_EQ(offered.size(), static_cast<std::size_t>(kLoanColumnCount));
    EXPECT_EQ(offered.front().Caption, u"Amount");
    bool commentShown = false;
    for (const TVTHeaderColumn& column : Nodes().Columns())
        commentShown = commentShown || (column.Tag == kLoanColComment && column.Visible);
    EXPECT_TRUE(commentShown);
    offered.clear();
    page.LoansTree->OnHeaderClick(0, Qt::RightButton);
    EXPECT_EQ(offered.size(), static_cast<std::size_t>(kLoanColumnCount));
    page.SetRegisterServices({});

    // Another data base, without a layout of its own, gets the default one at its first rebuild.
    db->dataBaseHeader.dataBaseId += 1;
    page.Refresh();
    EXPECT_EQ(Nodes().Columns().front().Tag, kLoanColName);
    EXPECT_FALSE(Nodes().SortAscending());
}

// Default widths are counted for a narrower font than the one shown: whatever the font, a column
// whose width the user never set shows its whole caption, and an amount column a sum of six figures;
// a width the user set is kept. The same holds for the repayments' register below.
TEST_F(LoansPageTest, DefaultWidthsShowWholeCaptionsAndFigures) {
    const std::uint64_t big =
        AddLoan({.name = u"Big", .borrowed = true, .toPay = 123456.78, .account = cash});
    AddRepayment(big, true, 23456.78, kLoansToday - 1);
    tavix::TLoan withTerms = *StoredLoan(big);
    withTerms.GetStrings(*db);
    withTerms.interestRate = 12.5;
    withTerms.interestOnce = 0;
    withTerms.period = 24;
    auto terms = std::make_unique<tavix::TLoan>(withTerms);
    ASSERT_TRUE(db->StoreEntry(terms));
    const std::string section = "LoansView_" + std::to_string(db->dataBaseHeader.dataBaseId);
    for (int tag = 0; tag < kLoanColumnCount; ++tag)
        GetSettings()->WriteInteger(section, "ShowColumns_" + std::to_string(tag), 1);
    GetSettings()->WriteInteger(section, "ColumnWidth_" + std::to_string(kLoanColComment), 40);
    for (const int points : {9, 14}) {
        SCOPED_TRACE(points);
        GetSettings()->FontSize = points;
        QFont larger = QApplication::font();
        larger.setPointSize(points);
        page.LoansTree->header()->setFont(larger);
        page.TransactionsFrame1->Tree().header()->setFont(larger);
        Show();
        page.Localize();
        page.LoadColumns();
        page.Refresh();
        page.LoansTree->FocusNode(Find(big, kRowEntry));
        Settle();
        page.TransactionsFrame1->LoadColumns();

        const TVTNode* row = Find(big, kRowEntry);
        ASSERT_NE(row, nullptr);
        for (TVirtualDrawTree* tree : {page.LoansTree, &page.TransactionsFrame1->Tree()}) {
            QHeaderView* header = tree->header();
            const QFontMetrics metrics(header->font());
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const auto& columns = tree->Nodes().Columns();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int column = static_cast<int>(i);
                const QString caption = tree->model()->headerData(column, Qt::Horizontal).toString();
                SCOPED_TRACE(caption.toStdString());
                if (!columns[i].Visible) continue;
                if (tree == page.LoansTree && columns[i].Tag == kLoanColComment) {
                    EXPECT_EQ(columns[i].Width, 40);
                    continue;
                }
                EXPECT_LE(metrics.horizontalAdvance(caption) + 2 * margin, columns[i].Width);
                // The view's own measure adds the sort mark that any column may get.
                EXPECT_LE(header->sectionSizeHint(column), columns[i].Width);
                if (tree == page.LoansTree && columns[i].Tag == kLoanColInterest) {
                    const QString text = ToQString(CellText(row, kLoanColInterest));
                    EXPECT_EQ(text, ToQString(Shown(u"12.5") + u"% Annual, 24 Months"));
                    EXPECT_LE(QFontMetrics(tree->font()).horizontalAdvance(text), columns[i].Width - 4);
                }
                if (tree != page.LoansTree || !columns[i].RightAligned) continue;
                if (columns[i].Tag == kLoanColToRepay || columns[i].Tag == kLoanColAmount) {
                    EXPECT_NE(CellText(row, columns[i].Tag).find(Shown(u"456.78")), std::u16string::npos);
                }
                EXPECT_FALSE(
                    CellFigureHidden(row->Row, column, QRect(0, 0, columns[i].Width, 27), tree->font()));
            }
        }
        page.hide();
    }
}

TEST_F(LoansPageTest, ExpandAndCollapseFromTheFocusedRow) {
    const std::uint64_t nested = AddLoan({.name = u"Nested", .category = relatives});
    Show();
    TVTNode* debtors = Find(kLoanKeyDebtors, kRowSection);
    TVTNode* familyGroup = Find(family, kRowGroup);
    Select({debtors});
    page.BtCollapseAll->trigger();
    EXPECT_TRUE(debtors->Expanded);
    EXPECT_FALSE(familyGroup->Expanded);
    EXPECT_FALSE(Find(relatives, kRowGroup)->Expanded);
    page.BtExpandAll->trigger();
    EXPECT_TRUE(familyGroup->Expanded);
    EXPECT_TRUE(Find(relatives, kRowGroup)->Expanded);
    EXPECT_NE(Find(nested, kRowEntry), nullptr);
}

TEST_F(LoansPageTest, IncrementalSearchComparesTheFirstCell) {
    const std::uint64_t id = AddLoan({.name = u"Mortgage"});
    Show();
    const TVTNode* row = Find(id, kRowEntry);
    ASSERT_NE(row, nullptr);
    struct Case {
        const char* typed;
        bool matches;
    };
    for (const Case& c : {Case{"mort", true}, Case{"MORTGAGE", true}, Case{"Mortgages", true},
                          Case{"bank", false}, Case{"ortg", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(page.LoansTree->OnIncrementalSearch(*row, QString::fromLatin1(c.typed)) == 0, c.matches);
    }
    TVTNode bare;
    EXPECT_NE(page.LoansTree->OnIncrementalSearch(bare, QStringLiteral("m")), 0);
}

TEST_F(LoansPageTest, CommandsFromTheMainWindow) {
    AddLoan({.name = u"One"});
    Show();
    EXPECT_FALSE(page.CommandAvailable(static_cast<int>(PanelCommand::Copy)));
    EXPECT_TRUE(page.CommandAvailable(static_cast<int>(PanelCommand::Add)));
    // Copy does nothing; Search shows and hides the quick-filter bar.
    page.ExecuteCommand(static_cast<int>(PanelCommand::Copy));
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_TRUE(page.FilterPanel->isVisible());
    EXPECT_FALSE(page.FrameLoansFilters1->IsStatusFilterOn());
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_FALSE(page.FilterPanel->isVisible());
}

// Undo and Redo leave the keys on the loan they brought back or changed, as the other lists do,
// with its repayments in the lower list: the next Edit or Delete goes to that loan, not to the
// row the user stood on before. A step whose loan is gone leaves the keys where they were.
TEST_F(LoansPageTest, UndoAndRedoGiveTheKeysToTheLoanTheyTouched) {
    const std::uint64_t gone = AddLoan({.name = u"Gone", .account = cash});
    AddRepayment(gone, false, 10, kLoansToday - 1);
    const std::uint64_t stays = AddLoan({.name = u"Stays", .borrowed = true});
    Show();
    page.Activate(); // as the main window shows the panel
    Select({Find(gone, kRowEntry)});
    page.BtDeleteClick();
    ASSERT_EQ(StoredLoan(gone), nullptr);

    for (const TUndoStep& step : UndoRedoOfADelete(*db)) {
        SCOPED_TRACE(step.name);
        Select({Find(stays, kRowEntry)});
        step.run();
        // The main window brings the active panel up to date after Undo and Redo.
        page.Activate();
        Settle();
        ASSERT_EQ(Find(gone, kRowEntry) != nullptr, step.back);
        EXPECT_EQ(Nodes().Focused(), Find(step.back ? gone : stays, kRowEntry));
        EXPECT_EQ(Nodes().SelectedCount(), 1u);
        EXPECT_EQ(page.TransactionsFrame1->Tree().Nodes().Root()->Children.size(), step.back ? 1u : 0u)
            << "the lower list shows the focused loan's repayments";
    }
}

} // namespace
