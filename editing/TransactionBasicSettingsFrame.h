#pragma once
// The transaction editor's main area: description with its suggestions, date, accounts, price and
// quantity (for a transfer the withdrawn amount and the rate), amount, tax, status and comment.
// It tells the editor by messages when the amount, an account or the kind changed, and when the
// user chose a suggestion.
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Account.h"
#include "AmountArithmetic.h"
#include "Messages.h"
#include "SuggestionLists.h"
#include "Transaction.h"
#include "TransactionFormSlots.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class ImageList;
class TAmountEdit;
class TDataBase;
class TSuggestionSearch;

class TTransactionBasicSettingsFrame : public QWidget, public ITransactionBasicFields {
    Q_OBJECT

public:
    explicit TTransactionBasicSettingsFrame(QWidget* parent = nullptr, TDataBase* dataBase = nullptr);
    ~TTransactionBasicSettingsFrame() override;

    // ITransactionBasicFields
    QWidget* Widget() override { return this; }
    void Initialize(const WindowHandle& owner) override;
    void ReadTransaction(const tavix::TTransaction& entry, int type, bool filled) override;
    void ReadTransaction(const tavix::TTransaction& entry) { ReadTransaction(entry, -1, false); }
    void WriteTransaction(tavix::TTransaction& entry) override;
    int Type() const override { return kind_; }
    void SetType(int kind) override { SetKind(kind); }
    void Relayout() override;
    std::uint64_t GetWithdrawAccount() const override { return GetAccount(); }
    std::uint64_t GetTargetAccount() const override;
    double GetAmount() const override { return arithmetic_.GetAmount(); }
    void SetAmount(double amount) override;
    void SetSearchCategory(std::uint64_t categoryId) override { categoryId_ = categoryId; }
    std::uint64_t ChosenSuggestionId() const override { return selectedSuggestionId_; }
    void SetDateEnabled(bool enabled) override;
    bool IsDateEnabled() const override;
    void HideDate() override;
    bool IsDescriptionEmpty() const override;
    void FocusAmount() override;
    void FocusDescription() override;
    QWidget* UnreadableAmountField() const override;

    void SetKind(int kind);
    std::uint64_t GetAccount() const;
    double GetWithdrawAmount() const;
    double GetTargetAmount() const;
    double GetQuantity() const;
    double GetTax() const;
    // The currency of the account the amount field is written in: the target account of a
    // transfer or an income, else the withdraw account.
    std::uint64_t AmountCurrency() const;
    // The amount field is a transfer's side in an account hidden from the user: neither its figure
    // nor that account's currency is his to see.
    bool AmountHidden() const { return amountHidden_; }
    void TogglePrice();

    bool PriceVisible() const { return arithmetic_.priceVisible; }
    const std::vector<int>& EditOrder() const { return arithmetic_.editOrder; }
    int RequestNumber() const { return requestNumber_; }
    // Starts a search as the timer, the description's button or the Down key do.
    void RequestSuggestions(const QString& text);

    QLineEdit* Description() const { return edDescription_; }
    QDateEdit* DateField() const { return edDate_; }
    QComboBox* AccountList() const { return cbAccount_; }
    QComboBox* TargetAccountList() const { return cbTargetAccount_; }
    TAmountEdit* PriceField() const { return edPrice_; }
    TAmountEdit* QuantityField() const { return edQuantity_; }
    TAmountEdit* AmountField() const { return edAmount_; }
    TAmountEdit* TaxField() const { return edTax_; }
    QComboBox* StatusList() const { return cbStatus_; }
    QPlainTextEdit* Comment() const { return edComment_; }
    QMenu* SuggestionMenu() const { return quickExpensesMenu_; }
    QLabel* AccountLabel() const { return lbAccount_; }
    QLabel* PriceLabel() const { return lbPrice_; }
    QLabel* QuantityLabel() const { return lbQuantity_; }
    QLabel* TargetAccountLabel() const { return lbTargetAccount_; }
    // Says what a minus did to an expense or an income; hidden while the amount has none.
    QLabel* SignNote() const { return lbSignNote_; }

    // The answer of a search; only the latest request's is shown.
    void ShowSuggestions(int32_t requestNumber, const std::vector<SuggestionItem>& results);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AccountChanged();
    void AmountChange(int tag);
    void Recalculate(int tag);
    void UpdateLayout();
    void UpdateSignNote();
    // Blanks what the fields show of a transfer's sides hidden from the user.
    void MaskHiddenSides(bool sourceHidden, bool targetHidden);
    void SetFieldText(QLineEdit* field, const QString& text);
    std::uint64_t CurrencyOf(const QComboBox* list) const;
    std::uint64_t SelectedAccount(const QComboBox* list) const;
    QString Amount(double value, std::uint64_t currency) const;
    void Post(unsigned message);
    void ChooseSuggestion(int tag, int type);
    void TakeSuggestion(std::uint64_t id, int type);
    SuggestionRequest MakeRequest(const QString& text) const;
    // Enter in the description before the list for the typed text came: takes the line that the
    // text names in full and says so, else leaves Enter to the form.
    bool TakeTypedLineNow();
    void AddAccountItem(const tavix::TAccount& account);
    void KeepUntouchedFigures(tavix::TTransaction& t) const;

    // The figures of the stored entry ReadTransaction showed. A figure whose fields the user left
    // alone goes back as it came, not as the text rounded it to its currency's decimals: an amount
    // of 10.125 from an import stays 10.125 when only the comment changed.
    struct ShownFigures {
        int kind = -1;
        bool priceVisible = false;
        double amountOut = 0, amountIn = 0, quantity = 1, tax = 0;
    };

    WindowHandle owner_;
    TDataBase* dataBase_ = nullptr;
    std::vector<tavix::TAccount> accounts_;
    int kind_ = 0;
    bool initialized_ = false;
    bool recalculating_ = false;
    bool applyingAmount_ = false;
    bool amountHidden_ = false;
    bool showAllSuggestions_ = false;
    int32_t requestNumber_ = 0;
    bool searched_ = false;
    std::uint64_t categoryId_ = 0;
    std::uint64_t selectedSuggestionId_ = 0;
    std::map<int, std::uint64_t> suggestionIds_;
    std::vector<SuggestionItem> shownLines_; // the lines of the list last shown, by position
    bool unanswered_ = false;                // typed into the description since the last list was answered
    TAmountArithmetic arithmetic_;
    ShownFigures shown_;
    TSuggestionSearch* search_ = nullptr; // a child of the frame

    QString rateCaption_, quantityCaption_, priceCaption_, amountCaption_, withdrawCaption_, targetCaption_;
    QLineEdit* edDescription_ = nullptr;
    QDateEdit* edDate_ = nullptr;
    QLabel* lbDate_ = nullptr;
    QLabel* lbAccount_ = nullptr;
    QComboBox* cbAccount_ = nullptr;
    QWidget* pricePanel_ = nullptr;
    QLabel* lbPrice_ = nullptr;
    TAmountEdit* edPrice_ = nullptr;
    QLabel* lbQuantity_ = nullptr;
    TAmountEdit* edQuantity_ = nullptr;
    TAmountEdit* edAmount_ = nullptr;
    QAction* priceToggle_ = nullptr;
    QLabel* lbSignNote_ = nullptr;
    TAmountEdit* edTax_ = nullptr;
    QLabel* lbTargetAccount_ = nullptr;
    QComboBox* cbTargetAccount_ = nullptr;
    QComboBox* cbStatus_ = nullptr;
    QPlainTextEdit* edComment_ = nullptr;
    QMenu* quickExpensesMenu_ = nullptr;
    // The category icon list of the settings store, borrowed; the suggestion lines' images.
    const ImageList* menuIcons_ = nullptr;
    bool menuIconsSized_ = false;
    QTimer* searchTimer_ = nullptr;
};
