#pragma once

// The modal currencies window: every currency, shown and hidden, with the default one marked, a
// search, and the commands that add, edit, delete, hide and show currencies, set the default and
// open the exchange-rate editor and the download. Every change is written at once.

#include "Account.h"
#include "Currency.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QAction;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QWidget;

class TFormCurrences final : public QDialog {
    Q_OBJECT
public:
    explicit TFormCurrences(QWidget* owner);

    void Execute();
    // Refills the rows from the data base and the search, and selects the first row.
    // Selects the row of the currency named, or the first row.
    void Refresh(std::uint64_t selectId = 0);

    void BtAddClick();
    void BtEditClick();
    void BtDelClick();
    void BtSetDefaultClick();
    void BtEnableClick();
    void BtExRateClick();
    void BtDownloadExRatesClick();
    void LBCurrencesClick();
    void EdSearchRightButtonClick();
    void DrawRow(QPainter& painter, const QRect& rect, int index, bool selected) const;

    const std::vector<tavix::TCurrency>& Rows() const { return rows_; }

    QListWidget* LBCurrences = nullptr;
    QLineEdit* EdSearch = nullptr;
    QAction* SearchLeftButton = nullptr;
    QAction* SearchRightButton = nullptr;
    QWidget* ButtonsPanel = nullptr;
    QPushButton* BtAdd = nullptr;
    QPushButton* BtEdit = nullptr;
    QPushButton* BtDel = nullptr;
    QPushButton* BtSetDefault = nullptr;
    QPushButton* BtEnable = nullptr;
    QPushButton* BtExRate = nullptr;
    QPushButton* BtDownloadExRates = nullptr;
    QPushButton* BtExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const tavix::TCurrency* SelectedRow() const;
    void ReportRefused();

    std::vector<tavix::TCurrency> rows_;
    int keyDown_ = 0;
    QString deleteCurrency_;
    QString usedByAccounts_;
    QString usedByPlans_;
    QString usedByTransactions_;
    QString usedAsDefault_;
    QString enableText_;
    QString disableText_;
};
