#pragma once

// The small modal window in which any number of accounts are chosen from one list; it hands back
// the chosen set and changes nothing in the data base.

#include "Account.h"

#include <QDialog>

#include <cstdint>
#include <set>
#include <vector>

class QListWidget;
class QPushButton;

class TFormSelectAccount final : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectAccount(QWidget* owner);

    // True after OK with the set holding exactly the chosen accounts; false, the set unchanged,
    // after Cancel or when the user may see no account (the window then does not open).
    bool Execute(std::set<std::uint64_t>& ids);

    void LBAccountsDblClick();
    const std::vector<tavix::TAccount>& Accounts() const { return accounts_; }

    QListWidget* LBAccounts = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;

private:
    std::vector<tavix::TAccount> accounts_;
};
