#pragma once
// The bar at the foot of every entry editor: OK, Cancel and the access menu that holds the
// entry's read-only flag, hidden flag and owner. The editor hands the entry's state in with
// SetState and reads the three values back on OK.
#include <QWidget>

#include <cstdint>
#include <vector>

#include "Messages.h"
#include "User.h"

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TDataBase;

class TFrameAccessRestrictions : public QWidget {
    Q_OBJECT

public:
    explicit TFrameAccessRestrictions(QWidget* parent = nullptr);

    // Once, with the editor's window and the data base whose current user decides what may change.
    void Initialize(WindowHandle owner, TDataBase* dataBase);
    void SetState(bool readOnly, bool hidden, std::uint64_t owner);
    // The entry may not be changed: OK stays disabled for good.
    void Lock();
    // Does nothing once locked.
    void EnableOk(bool enabled);

    bool ReadOnly() const;
    bool Hidden() const;
    std::uint64_t Owner() const { return owner_; }
    bool IsLocked() const { return locked_; }

    QPushButton* OkButton() const { return btOk_; }
    QPushButton* CancelButton() const { return btCancel_; }
    QToolButton* AccessButton() const { return btAccess_; }
    QMenu* AccessMenu() const { return accessMenu_; }
    QMenu* OwnerMenu() const { return ownerMenu_; }
    QAction* ReadOnlyItem() const { return btReadOnly_; }
    QAction* HiddenItem() const { return btHidden_; }

private:
    void OwnerItemClicked(int index);
    bool CurrentUserIsAdministrator() const;

    WindowHandle ownerWindow_;
    TDataBase* dataBase_ = nullptr;
    QToolButton* btAccess_ = nullptr;
    QPushButton* btOk_ = nullptr;
    QPushButton* btCancel_ = nullptr;
    QMenu* accessMenu_ = nullptr;
    QMenu* ownerMenu_ = nullptr;
    QAction* btReadOnly_ = nullptr;
    QAction* btHidden_ = nullptr;
    std::vector<tavix::TUser> users_;
    std::uint64_t owner_ = 0;
    bool locked_ = false;
    QString administratorCaption_;
};
