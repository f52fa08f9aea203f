#pragma once

// The administrator's list of the people who use the data base: adding, renaming, setting the
// password of, and removing users. The administrator heads the list and is neither renamed nor
// removed; his password is the data base's own.

#include <QDialog>

#include <cstdint>
#include <vector>

class QListWidget;
class QPushButton;
class TDataBase;

// Sets, changes or removes the administrator's password, the one the file asks for when it is
// opened: the old password first when one is set, then the new one twice with its hint; two empty
// fields remove it once the user confirms. True when it changed.
bool ChangeAdministratorPassword(QWidget* owner, TDataBase& db);

class TFormUsers final : public QDialog {
    Q_OBJECT

public:
    explicit TFormUsers(QWidget* owner);

    // True when anything was changed.
    bool Execute(TDataBase& db);

    // The id of the chosen row: 0 for the administrator, nothing chosen gives no row.
    void SelectUser(std::uint64_t id);

    QListWidget* LvUsers;
    QPushButton* BtAdd;
    QPushButton* BtRename;
    QPushButton* BtPassword;
    QPushButton* BtDelete;
    QPushButton* BtClose;

    void BtAddClick();
    void BtRenameClick();
    void BtPasswordClick();
    void BtDeleteClick();

private:
    void Reload(std::uint64_t select);
    void UpdateButtons();
    // The chosen user's id, or nothing when no row is chosen.
    bool ChosenUser(std::uint64_t& id) const;

    TDataBase* db_ = nullptr;
    bool changed_ = false;
};
