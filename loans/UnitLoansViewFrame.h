#pragma once
// The Loans panel: the loans of the open data base in an owner-drawn tree, as debtors and
// creditors with what each still owes, grouped by a reference, with a Total row in the view
// currency; the tool bar and the quick-filter bar above, the buttons and the bulk actions at the
// right, and below the focused loan's transactions. The figures come from the loan calculation
// at every rebuild; the rows are built by TLoanRows.

#include "ListButtons.h"
#include "ListEntryRules.h"
#include "LoanRows.h"
#include "PanelBase.h"
#include "RegisterServices.h"
#include "RowSelection.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class TDataBase;
class TFrameActions;
class TFrameFilters;
class TFrameLoansFilters;
class TTransactionsFrame;
class TVirtualDrawTree;
struct TVTNode;

class TFrameLoansView final : public TPanelBase, public TListButtonWidgets {
    Q_OBJECT

public:
    explicit TFrameLoansView(QWidget* parent = nullptr);
    ~TFrameLoansView() override;
    // The column chooser and the actions panel's text input of the page, and the editor of its
    // payments register; without a chooser "Customize columns" does nothing.
    void SetRegisterServices(TRegisterServices services);

    // ---- The main window's panel ----
    void Activate() override;
    void Localize() override;
    // 1 Add, 3 Edit, 4 Delete; the others go to the tool bar.
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    bool HasPrintableList() const override { return attached_; }
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // Once, before the page is first shown: binds the tool bar, the quick-filter bar, the actions
    // panel and the lower register to the page, and rebuilds.
    void Initialize();
    void Refresh();

    // ---- Columns ----
    void LoadColumns();
    void CustomizeColumns();
    static QString GetColumnCaption(int tag);

    // ---- Commands ----
    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtAddRepaymentClick();
    void ShowLoanTransactions();
    void ApplyAction(int code);
    void UpdateButtons();
    void BtExpandAllClick();
    void BtCollapseAllClick();

    const TLoanRows& Rows() const { return rows_; }

    // Controls, by their names.
    TFrameLoansFilters* FrameLoansFilters1;
    QWidget* Panel2;
    QWidget* LeftPanel;
    QWidget* FilterPanel;
    TFrameFilters* FrameFilters1;
    QWidget* LoansPanel;
    TVirtualDrawTree* LoansTree;
    QSplitter* TopSplitter;
    QWidget* BottomPanel;
    QWidget* TransactionsTopPanel;
    QToolButton* BtAddRepayment;
    QLabel* LbRepayments;
    QToolButton* BtCustomizeColumns;
    TTransactionsFrame* TransactionsFrame1;
    QMenu* LoanMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TRegisterServices services_;
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;
    void SavingState() override;
    static int MeasureItem(const TVTNode& node);
    // The loan row the commands act on: exactly one row selected and the focused row a loan's.
    const TVTNode* SingleLoanRow() const;
    bool FindLoan(std::uint64_t id, tavix::TLoan& out) const;
    // The loans of the selected rows, in the tree's order; group and section rows stand for none.
    std::vector<listrules::TListTarget> SelectedLoans() const;
    // Whether one of the selected loans is one the user may delete.
    bool AnySelectedLoanChangeable() const;
    // Edit and Delete go to the repayments list while it holds the focus.
    bool ForRepayments(int code) const;
    // The lower register keeps at most the page's height less 300.
    bool TopSplitterCanResize(int& lowerHeight) const;

    TListButtons buttons_{*this};
    std::unique_ptr<ImageList> loanIcons_;
    TLoanRows rows_;
    bool freshFromInitialize_ = false;
    std::uint64_t layoutDataBaseId_ = 0;
    QMetaObject::Connection focusWatch_;
    TRevertWatch revertWatch_;
};
