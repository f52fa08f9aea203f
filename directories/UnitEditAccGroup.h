#pragma once

// The modal editor of one account group: name, currency of its totals, comment, icon and access.
// Shares its layout and its currency list with the account editor.

#include "Account.h"
#include "Currency.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class ImageList;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDataBase;
class TFrameAccessRestrictions;

// Fills the list with the shown currencies by name (the data base's placeholder when there is
// none), and after them a stored entry's own currency `kept` (0 for a new entry) that is not
// shown; selects the given currency, the first item when it is not listed.
void FillCurrencyList(TDataBase& db, QComboBox& list, std::vector<tavix::TCurrency>& currencies,
                      std::uint64_t selected, std::uint64_t kept);

// The entry icons both editors and the accounts manager draw from; null before the main window
// has made them.
const ImageList* AccountIcons32();

class TFormEditAccGroup final : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditAccGroup(QWidget* owner);

    // 0 creates a new group. Returns the id the group was stored under, 0 when the user cancelled
    // or the data base refused the change.
    std::uint64_t Execute(std::uint64_t id);

    void BtIconClick();
    void BtCurrencyClick();

    const tavix::TAccGroup& WorkingGroup() const { return group_; }
    const std::vector<tavix::TCurrency>& Currencies() const { return currencies_; }

    QToolButton* BtIcon = nullptr;
    QLineEdit* EdName = nullptr;
    QComboBox* CBCurrency = nullptr;
    QToolButton* BtCurrency = nullptr;
    QPlainTextEdit* MComment = nullptr;
    TFrameAccessRestrictions* FrameAccessRestrictions1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::uint64_t Store(std::uint64_t id);

    tavix::TAccGroup group_;
    std::vector<tavix::TCurrency> currencies_;
    std::uint64_t storedCurrency_ = 0; // the edited entry's currency as stored; 0 for a new one
};
