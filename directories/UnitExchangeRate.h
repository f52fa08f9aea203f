#pragma once

// The small modal window in which the user sets the rate between two shown currencies. Every
// change of the rate field is stored at once; the window has only Close.

#include "Currency.h"
#include "UndoStepScope.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormExchangeRate final : public QDialog {
    Q_OBJECT
public:
    explicit TFormExchangeRate(QWidget* owner);

    // Fills the lists and shows the window on the rate of the currency in the default currency;
    // returns at once when there is no currency to list.
    void Execute(std::uint64_t currencyId = 0);

    // Shows the rate from the currency of list 1 to that of list 2.
    void CurrenciesList1Click();
    void EdRateValueChange();
    void BtCalcClick();
    void BtDownloadClick();

    QLabel* LbCurrency1 = nullptr;
    QComboBox* CurrenciesList1 = nullptr;
    QLabel* LbCurrency2 = nullptr;
    QComboBox* CurrenciesList2 = nullptr;
    QLabel* LbCode = nullptr;
    QLineEdit* EdRateValue = nullptr;
    QAction* BtCalc = nullptr;
    QPushButton* BtDownload = nullptr;
    QPushButton* BtExit = nullptr;

    // Closing: a text that is no rate above 0 is refused first (see KeepTypedRate).
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunCalculator(QChar key);
    void WriteRate(double value);
    void SelectPair(std::uint64_t currencyId, std::uint64_t defaultId);
    const tavix::TCurrency* Selected(const QComboBox* list) const;
    void ShowRateText(double rate);
    // True when the field holds a rate above 0 (or is off). Otherwise the pair shown gets back the
    // rate it had when it was shown, the user is told, and the result is false: the rate 1 that
    // stands in while such a text is typed must not outlive it.
    bool KeepTypedRate();

    std::vector<tavix::TCurrency> rows_;
    bool storeChanges_ = true;
    // The pair the field shows and its rate when it was shown.
    std::uint64_t shownFrom_ = 0;
    std::uint64_t shownTo_ = 0;
    double shownRate_ = 1.0;
    // Alive while rates may be typed.
    std::optional<tavix::UndoStepScope> typedRates_;
};
