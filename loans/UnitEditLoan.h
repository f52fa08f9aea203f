#pragma once
// The modal loan editor: borrowed or lent, the amount and its currency, the account the money went
// through, the dates, a name and a comment, the terms that give the amount to pay, the loan's
// references and tags, and its access rights. Execute loads the loan, runs the window and on OK
// stores the loan with its opening transaction as one undo step.

#include "Messages.h"

#include "Account.h"
#include "Currency.h"
#include "Loan.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QToolBar;
class QWidget;
class TAmountEdit;
class TCollapsiblePanel;
class TDataBase;
class TFrameAccessRestrictions;
class TFrameCategorySelector;

class TFormEditLoan final : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditLoan(QWidget* owner = nullptr);
    ~TFormEditLoan() override;

    // True once the loan was stored; false when cancelled, refused, or without currencies.
    bool Execute(std::uint64_t loanId);

    void Localize();
    void UpdateAmountToPay();
    void UpdateRightPanel();
    void CategoriesChanged();

    // Handlers, as the controls run them.
    void CBPercentTypeChange();
    void CBFixedClick();
    void CBAccountChange();
    void BtBorrowClick();
    void BtExSettingsClick();
    void CategoriesPanelExpand(int tag);

    const tavix::TLoan& WorkingLoan() const { return working_; }
    // The id of the loan that Execute stored; 0 before.
    std::uint64_t StoredLoanId() const { return storedId_; }
    WindowHandle Handle() const;
    bool RightPanelShown() const { return rightPanelShown_; }

    // Controls, by their names.
    QToolBar* TransactionType;
    QAction* BtBorrow;
    QAction* BtLend;
    QAction* BtExSettings;
    QWidget* LeftPanel;
    QLabel* LbAmount;
    TAmountEdit* EdAmount;
    QLabel* LbCurrency;
    QComboBox* CBCurrency;
    QLabel* LbAccount;
    QComboBox* CBAccount;
    QLabel* LbDate;
    QDateEdit* EdDate;
    QLabel* LbRepaymentDate;
    QDateEdit* EdRepaymentDate;
    QLabel* LbName;
    QLineEdit* EdName;
    QLabel* LbComment;
    QPlainTextEdit* EdComment;
    QSplitter* RightSplitter;
    QWidget* SettingsPanel;
    TCollapsiblePanel* CategoriesPanel;
    TCollapsiblePanel* PercentPanel;
    TFrameCategorySelector* FrameCategorySelector1;
    QCheckBox* CBFixed;
    TAmountEdit* EdTotalAmount;
    QLabel* LbInterestRate;
    TAmountEdit* EdPercent;
    QComboBox* CBPercentType;
    QLabel* LbPeriod;
    QSpinBox* EdPeriod;
    QLabel* LbMonths;
    QCheckBox* CBFixedPayments;
    TFrameAccessRestrictions* FrameAccessRestrictions1;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildForm();
    QWidget* BuildTermsPanel();
    std::int64_t Dispatch(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void LoadLoan(std::uint64_t loanId);
    void FillCurrencies();
    void FillAccounts();
    void CollectFields();
    TAmountEdit* NegativeFigure() const;
    std::uint64_t SelectedCurrency() const;
    void FormShow();
    void FitWidthToFields();
    void FormClose();

    std::unique_ptr<TMessageReceiver> receiver_;
    bool localized_ = false;
    TDataBase* db_ = nullptr;
    tavix::TLoan working_;
    std::uint64_t storedId_ = 0;
    bool existing_ = false;
    std::vector<tavix::TCurrency> currencies_;
    std::vector<tavix::TAccount> accounts_;
    bool rightPanelShown_ = false;
    std::string section_ = "EditLoan";
    QString withdrawText_, targetText_, noneText_, loanText_;
};
