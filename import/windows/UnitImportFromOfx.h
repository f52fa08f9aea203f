#pragma once
// The OFX import: the account each statement of the file is booked to (a download often holds a
// checking and a savings account), where the bank's transaction id and the check number go, then
// the preview and, once confirmed, the checked transactions as one undo step.
#include <QDialog>

#include <string>
#include <vector>

#include "Account.h"
#include "ImportCommon.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;
class TDataBase;

class TFormImportFromOFX final : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportFromOFX(QWidget* owner);
    // False when no data base is open, it has no account, or the dialog was cancelled.
    bool Execute(const QString& fileName, uint64_t accountId);

    // The statements of the file, each with the box that chooses its account.
    const std::vector<std::u16string>& Statements() const { return statements_; }
    QComboBox* AccountBox(std::size_t statement) const { return accountBoxes_.at(statement); }

private:
    void BtOKClick();

    TDataBase* db_ = nullptr;
    QString fileName_;
    std::vector<tavix::TAccount> accounts_;
    std::vector<std::u16string> statements_;    // account id and kind as the file names them
    std::vector<std::u16string> statementKeys_; // the same, a statement without an id by its place
    std::vector<QComboBox*> accountBoxes_;
    QFormLayout* form_ = nullptr;
    importwindows::TStatementControls controls_;
    QComboBox* transactionId_ = nullptr;
};
