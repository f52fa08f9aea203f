#pragma once

// Writing the transactions the register shows to a file: QIF, CSV or tab-separated text, in the
// encoding the user chooses.

#include <QDialog>

#include <cstdint>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TDataBase;

class TFormExport final : public QDialog {
    Q_OBJECT

public:
    explicit TFormExport(QWidget* owner);

    // The transactions by id in the order shown, and the accounts they are shown for (empty:
    // every account). True when a file was written.
    bool Execute(TDataBase& db, const std::vector<std::uint64_t>& transactionIds,
                 const std::set<std::uint64_t>& accounts);

    QComboBox* CbFormat;
    QComboBox* CbEncoding;
    QLabel* LbCount;
    QPushButton* BtOk;
    QPushButton* BtCancel;

private:
    void BtOkClick();

    TDataBase* db_ = nullptr;
    std::vector<std::uint64_t> ids_;
    std::set<std::uint64_t> accounts_;
    bool written_ = false;
};
