#pragma once

// Reconciling one account with a bank statement: the cleared balance on the statement's day
// against the balance the statement shows, and, when the user agrees, every cleared transaction
// up to that day marked reconciled as one undo step.

#include <QDialog>

#include "DateField.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataBase;

class TFormReconcile final : public QDialog {
    Q_OBJECT

public:
    explicit TFormReconcile(QWidget* owner);

    // Starts on the account (the first one when it is none the user may reconcile) and today. The number of
    // transactions marked, or -1 when the user cancelled.
    int Execute(TDataBase& db, std::uint64_t accountId, std::int32_t today);

    QComboBox* CbAccount;
    TDateField* EdDate;
    QLineEdit* EdStatementBalance;
    QLabel* LbClearedBalance;
    QLabel* LbDifference;
    QLabel* LbCount;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    void UpdateFigures();

private:
    void BtOkClick();
    std::uint64_t ChosenAccount() const;
    std::int32_t ChosenDay() const;
    // The typed statement balance; false when it does not read as an amount.
    bool StatementBalance(double& balance) const;

    TDataBase* db_ = nullptr;
    int marked_ = -1;
};
