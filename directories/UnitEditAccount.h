#pragma once

// The modal editor of one account: name, group, currency, initial balance, the hidden-account
// mark, comment, icon and access. Opens the currencies window, the group editor, the icon picker
// and the calculator from its fields.

#include "Account.h"
#include "Currency.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TAmountEdit;
class TFrameAccessRestrictions;

class TFormEditAccount final : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditAccount(QWidget* owner);

    // 0 creates a new account. Returns the id the account was stored under, 0 when the user
    // cancelled or the data base refused the change.
    std::uint64_t Execute(std::uint64_t id);

    void FillCurrencies();
    void FillGroups();
    void CBGroupChange();
    void CBAddGroupClick();
    void BtCurrencyClick();
    void BtIconClick();

    const tavix::TAccount& WorkingAccount() const { return account_; }
    const std::vector<tavix::TCurrency>& Currencies() const { return currencies_; }
    const std::vector<tavix::TAccGroup>& Groups() const { return groups_; }

    QToolButton* BtIcon = nullptr;
    QLineEdit* EdName = nullptr;
    QComboBox* CBGroup = nullptr;
    QToolButton* CBAddGroup = nullptr;
    QComboBox* CBCurrency = nullptr;
    QToolButton* BtCurrency = nullptr;
    TAmountEdit* EdInitialBalance = nullptr;
    QCheckBox* CBHideAccount = nullptr;
    QPlainTextEdit* MComment = nullptr;
    TFrameAccessRestrictions* FrameAccessRestrictions1 = nullptr;

    // OK keeps the window open while the initial balance is no number.
    void done(int result) override;

protected:
    bool event(QEvent* event) override;

private:
    std::uint64_t Store(std::uint64_t id);
    std::uint64_t ChosenCurrency() const;

    tavix::TAccount account_;
    std::vector<tavix::TCurrency> currencies_;
    std::uint64_t storedCurrency_ = 0; // the edited entry's currency as stored; 0 for a new one
    std::vector<tavix::TAccGroup> groups_;
    bool activated_ = false;
};
