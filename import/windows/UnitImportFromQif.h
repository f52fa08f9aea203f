#pragma once
// The QIF import: the account the file is booked to and how its fields are read, then the preview
// and, once confirmed, the checked transactions and split transactions as one undo step.
#include <QDialog>

#include <string>
#include <vector>

#include "Account.h"
#include "ImportCommon.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class TDataBase;

class TFormImportFromQIF final : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportFromQIF(QWidget* owner);
    // False when no data base is open, it has no account, or the dialog was cancelled.
    bool Execute(const QString& fileName, uint64_t accountId);

    // The "!Account" blocks of the file by the names it gives them (one empty name for a file
    // without blocks, or for the records before the first), each with the box that chooses its
    // account.
    const std::vector<std::u16string>& Blocks() const { return blocks_; }
    QComboBox* AccountBox(std::size_t block) const { return accountBoxes_.at(block); }

private:
    void BtOKClick();
    void CBDateFormatChange();

    TDataBase* db_ = nullptr;
    QString fileName_;
    std::vector<tavix::TAccount> seen_; // every account the user sees, for the names of the file
    std::vector<tavix::TAccount> accounts_;
    std::vector<std::u16string> blocks_;
    std::vector<QComboBox*> accountBoxes_;
    QFormLayout* form_ = nullptr;
    importwindows::TStatementControls controls_;
    QComboBox* accountsBox_ = nullptr;
    QComboBox* dateFormat_ = nullptr;
    QLabel* dateExample_ = nullptr;
    QComboBox* payee_ = nullptr;
    QCheckBox* skipOpening_ = nullptr;
};
