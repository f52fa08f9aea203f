#pragma once

// The modal editor of one currency: name, symbol, code, where the symbol stands, decimal places,
// whether it is offered, updated by the download and the user's default.

#include "Currency.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormEditCurrency final : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditCurrency(QWidget* owner);

    // 0 adds a new currency. Returns the id of the stored currency, or 0 when the user cancelled
    // or the data base refused the change (which is then reported).
    std::uint64_t Execute(std::uint64_t currencyId);

    QLineEdit* EdFullName = nullptr;
    QLineEdit* EdSymbol = nullptr;
    QLineEdit* EdCode = nullptr;
    QCheckBox* CBHidden = nullptr;
    QCheckBox* CBDefault = nullptr;
    QCheckBox* CBUpdateExRate = nullptr;
    QGroupBox* RBAlign = nullptr;
    QRadioButton* AlignItems[2] = {};
    QGroupBox* RBFormat = nullptr;
    QRadioButton* FormatItems[6] = {};
    QPushButton* BtOk = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::uint64_t Store(std::uint64_t currencyId);

    tavix::TCurrency currency_;
};
