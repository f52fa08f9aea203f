#pragma once
// Converts the editor's amount into another currency: a currency list, the amount in that
// currency and the rate. Of the three quantities (amount, rate, base amount) the one changed
// longest ago is computed again from the other two; a recomputed base amount goes back to the
// owner with FrameMessage::CurrencyAmountChanged.
#include <QWidget>

#include <cstdint>
#include <vector>

#include "Currency.h"
#include "Messages.h"

class QComboBox;
class QLabel;
class TAmountEdit;
class TDataBase;

class TFrameCurrencySelector : public QWidget {
    Q_OBJECT

public:
    enum Quantity : int { kAmount = 0, kRate = 1, kBase = 2 };

    explicit TFrameCurrencySelector(QWidget* parent = nullptr);

    void Initialize(WindowHandle owner, TDataBase* dataBase);
    // The currency of the base amount: the editor's account currency. Without it every pick
    // starts from the rate 1.
    void SetBaseCurrency(std::uint64_t currencyId);
    std::uint64_t BaseCurrency() const { return baseCurrency_; }
    void SetBaseAmount(double amount);
    double GetBaseAmount() const { return baseAmount_; }
    QString GetCaption() const;
    int GetPreferredHeight() const;
    // Shows the amount and rate rows only for a currency other than the base one.
    void Update();
    void Recalculate(int quantity);

    const std::vector<int>& EditOrder() const { return editOrder_; }
    QComboBox* CurrencyList() const { return cbCurrency_; }
    TAmountEdit* AmountField() const { return edAmount_; }
    TAmountEdit* RateField() const { return edExRate_; }

private:
    std::uint64_t ChosenCurrency() const;
    int NeededHeight() const;
    void CurrencyClicked();
    void FieldChanged(int tag);
    void Post(unsigned message);

    WindowHandle owner_;
    TDataBase* dataBase_ = nullptr;
    std::vector<tavix::TCurrency> currencies_;
    std::uint64_t baseCurrency_ = 0;
    double baseAmount_ = 0;
    std::vector<int> editOrder_{kAmount, kBase, kRate};
    bool recalculating_ = false;
    QComboBox* cbCurrency_ = nullptr;
    QLabel* lbAmount_ = nullptr;
    TAmountEdit* edAmount_ = nullptr;
    QLabel* lbExRate_ = nullptr;
    TAmountEdit* edExRate_ = nullptr;
};
