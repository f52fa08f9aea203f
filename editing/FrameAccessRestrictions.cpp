/*
 * Builds the bar with OK, Cancel and the access menu, and decides from the current user what may
 * be changed. Initialize has to come before SetState, which fills the owner menu from the data
 * base and enables or locks the controls. The two flags live in their checkable menu items and the
 * owner in owner_, and the editor reads them back from there. Locking goes one way: once locked_
 * is set, neither SetState nor EnableOk enables anything again.
 */
#include "FrameAccessRestrictions.h"

#include <QActionGroup>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "DataBase.h"
#include "FrameTexts.h"

namespace {

QIcon AccessIcon() {
    QPixmap picture(20, 20);
    // A new pixmap has undefined contents, so it must be cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    // Angles are in sixteenths of a degree, so this is the upper half circle. It ends at y = 7 on
    // both sides, and the two lines carry it down to the body at y = 9.
    painter.drawArc(5, 2, 10, 10, 0, 180 * 16);
    painter.drawLine(5, 7, 5, 9);
    painter.drawLine(15, 7, 15, 9);
    painter.setBrush(QColor(214, 170, 40));
    painter.drawRoundedRect(3, 9, 14, 10, 2, 2);
    return QIcon(picture);
}

} // namespace

TFrameAccessRestrictions::TFrameAccessRestrictions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrameAccessRestrictions"));
    setMinimumHeight(42);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 8, 9, 8);
    btAccess_ = new QToolButton(this);
    btAccess_->setObjectName(QStringLiteral("BtAccess"));
    btAccess_->setFixedSize(26, 26);
    btAccess_->setIcon(AccessIcon());
    // Reached by Tab like OK and Cancel: without a mouse the access menu is otherwise out of reach.
    btAccess_->setFocusPolicy(Qt::TabFocus);
    btOk_ = new QPushButton(FrameText(1, u"OK"), this);
    btOk_->setObjectName(QStringLiteral("BtOk"));
    btOk_->setMinimumSize(100, 26);
    btOk_->setDefault(true);
    btCancel_ = new QPushButton(FrameText(2, u"Cancel"), this);
    btCancel_->setObjectName(QStringLiteral("BtCancel"));
    btCancel_->setMinimumSize(100, 26);
    layout->addWidget(btAccess_);
    layout->addStretch(1);
    layout->addWidget(btOk_);
    layout->addSpacing(6);
    layout->addWidget(btCancel_);

    accessMenu_ = new QMenu(this);
    accessMenu_->setObjectName(QStringLiteral("AccessMenu"));
    btReadOnly_ = accessMenu_->addAction(FrameText(28, u"Read only"));
    btReadOnly_->setObjectName(QStringLiteral("BtReadOnly"));
    btReadOnly_->setCheckable(true);
    btHidden_ = accessMenu_->addAction(FrameText(31, u"Hidden"));
    btHidden_->setObjectName(QStringLiteral("BtHidden"));
    btHidden_->setCheckable(true);
    ownerMenu_ = accessMenu_->addMenu(FrameText(33, u"Owner"));
    ownerMenu_->setObjectName(QStringLiteral("BtOwner"));
    // Kept for SetState, which shows it for the user with id 0 instead of a stored name.
    administratorCaption_ = FrameText(26, u"Administrator");

    connect(btAccess_, &QToolButton::clicked, this, [this] {
        // A click opens the menu at the pointer; Space on the focused button opens it below the button.
        const bool byMouse = btAccess_->rect().contains(btAccess_->mapFromGlobal(QCursor::pos()));
        // Only the pointer's position tells the two cases apart, so Space pressed while the
        // pointer rests on the button also opens the menu at the pointer.
        accessMenu_->popup(byMouse ? QCursor::pos() : btAccess_->mapToGlobal(QPoint(0, btAccess_->height())));
    });
    connect(btOk_, &QPushButton::clicked, this, [this] {
        // The bar closes whichever dialog it sits in. In a window that is not a QDialog the cast
        // gives null and the click does nothing.
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
    });
    connect(btCancel_, &QPushButton::clicked, this, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
    });
}

// Keeps the pointer without owning it, so the data base must outlive the bar's use of it.
void TFrameAccessRestrictions::Initialize(WindowHandle owner, TDataBase* dataBase) {
    ownerWindow_ = owner;
    dataBase_ = dataBase;
}

// Id 0 is the administrator. Without a data base the user counts as one too.
bool TFrameAccessRestrictions::CurrentUserIsAdministrator() const {
    return !dataBase_ || dataBase_->currentUser == 0;
}

// Can be called again for another state, but a bar that was locked before stays locked.
void TFrameAccessRestrictions::SetState(bool readOnly, bool hidden, std::uint64_t owner) {
    btReadOnly_->setChecked(readOnly);
    btHidden_->setChecked(hidden);
    owner_ = owner;

    // The items find their user by index, so the menu and users_ are always emptied and refilled
    // together.
    ownerMenu_->clear();
    users_.clear();
    if (dataBase_) dataBase_->GetUsers(users_, true);
    const bool administrator = CurrentUserIsAdministrator();
    // An action group is exclusive by default, so ticking one owner unticks the former one.
    auto* group = new QActionGroup(ownerMenu_);
    for (size_t i = 0; i < users_.size(); ++i) {
        const tavix::TUser& user = users_[i];
        const QString caption = user.header.id == 0 ? administratorCaption_ : ToQString(user.name);
        QAction* item = ownerMenu_->addAction(caption);
        item->setObjectName(QStringLiteral("UsersMenuItem_%1").arg(i));
        item->setData(static_cast<int>(i));
        item->setCheckable(true);
        // If the owner is not among the users, no item is ticked, yet owner_ keeps the id and
        // Owner() still returns it.
        item->setChecked(user.header.id == owner);
        item->setEnabled(administrator);
        group->addAction(item);
        // The handler keeps the index and not a reference to the user, which would dangle once
        // users_ is refilled.
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, this, [this, index] { OwnerItemClicked(index); });
    }
    const std::uint64_t current = dataBase_ ? dataBase_->currentUser : 0;
    // With user 3 logged in, the flags of an entry owned by 3 can be changed, those of an entry
    // owned by 5 cannot, unless the user is the administrator.
    const bool mayChange = administrator || current == owner;
    if (!locked_) {
        btReadOnly_->setEnabled(mayChange);
        btHidden_->setEnabled(mayChange);
    }
    // Only a read-only entry of somebody else is locked. If user 3 opens an entry of user 5 that
    // is not read-only, the flags are disabled but OK still works.
    if (readOnly && current != owner && !administrator) Lock();
}

// Changes only owner_; nothing is stored until the editor reads it. The flags keep the enabled
// state SetState gave them.
void TFrameAccessRestrictions::OwnerItemClicked(int index) {
    if (index < 0 || static_cast<size_t>(index) >= users_.size() || !CurrentUserIsAdministrator()) return;
    owner_ = users_[static_cast<size_t>(index)].header.id;
}

// Cancel and the access button stay usable, so the flags can still be looked at.
void TFrameAccessRestrictions::Lock() {
    locked_ = true;
    btOk_->setEnabled(false);
    btReadOnly_->setEnabled(false);
    btHidden_->setEnabled(false);
}

void TFrameAccessRestrictions::EnableOk(bool enabled) {
    if (!locked_) btOk_->setEnabled(enabled);
}

bool TFrameAccessRestrictions::ReadOnly() const {
    return btReadOnly_->isChecked();
}
bool TFrameAccessRestrictions::Hidden() const {
    return btHidden_->isChecked();
}
