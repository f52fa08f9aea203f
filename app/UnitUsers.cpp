#include "UnitUsers.h"

#include "DataBase.h"
#include "DataBaseAccess.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "Translated.h"
#include "UnitPasswordCheck.h"
#include "UnitTextInput.h"
#include "UserAccounts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole;

// Says why the name was refused, or that storing failed when nothing refused it.
void ShowNameRefused(QWidget* owner, TDataBase& db, std::uint64_t userId, const std::u16string& name) {
    switch (CheckUserName(db, userId, name)) {
    case UserNameRefusal::NotAdministrator:
        ShowErrorBox(owner, Tr(38243, u"Only the administrator manages users."));
        return;
    case UserNameRefusal::Empty:
        ShowWarningBox(owner, Tr(38244, u"A user needs a name."));
        return;
    case UserNameRefusal::Taken:
        ShowWarningBox(
            owner,
            Tr(38245, u"Another user is already called \"%1\". Choose another name.").arg(ToQString(name)));
        return;
    case UserNameRefusal::None:
        break;
    }
    ShowErrorBox(owner, Tr(38246, u"The user could not be stored."));
}

} // namespace

bool ChangeAdministratorPassword(QWidget* owner, TDataBase& db) {
    TFormPasswordCheck prompt(owner);
    // Whoever finds the program open must not lock its owner out: the old password comes first.
    const bool hadPassword = !db.GetPassword().empty();
    if (hadPassword) {
        prompt.LbPassword->setText(Tr(38181, u"Current password"));
        if (!prompt.CheckPassword(
                true, [&db](const std::u16string& typed) { return db.CheckPassword(0, typed); },
                ToQString(db.GetCustomFieldName(4))))
            return false;
    }
    // The hint is shown under the password field when the file is opened.
    QString hint = ToQString(db.GetCustomFieldName(4));
    QString password;
    if (!prompt.NewPassword(password, &hint)) return false;
    if (password.isEmpty() && hadPassword &&
        !AskYesNo(owner, Tr(38182, u"Remove the password? The data base will then open without asking."),
                  MessageButton::No))
        return false;
    if (!db.SetPassword(ToU16(password))) {
        ShowErrorBox(owner, Tr(38183, u"The password could not be stored."));
        return false;
    }
    if (ToU16(hint) != db.GetCustomFieldName(4)) db.SetCustomFieldName(4, ToU16(hint));
    return true;
}

TFormUsers::TFormUsers(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormUsers"));
    setWindowTitle(Tr(1117, u"Users"));
    ApplyDefaultFontName(*this);

    LvUsers = new QListWidget(this);
    LvUsers->setObjectName(QStringLiteral("LvUsers"));
    LvUsers->setMinimumSize(260, 220);
    const auto button = [this](const char* name, QString text) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        return pushButton;
    };
    BtAdd = button("BtAdd", Tr(4, u"Add"));
    BtRename = button("BtRename", Tr(38120, u"Rename"));
    BtPassword = button("BtPassword", Tr(1094, u"Set password"));
    BtDelete = button("BtDelete", Tr(6, u"Delete"));
    BtClose = button("BtClose", Tr(38121, u"Close"));
    BtClose->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* pushButton : {BtAdd, BtRename, BtPassword, BtDelete})
        buttons->addWidget(pushButton);
    buttons->addStretch();
    buttons->addWidget(BtClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LvUsers, 1);
    layout->addLayout(buttons);

    connect(LvUsers, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(LvUsers, &QListWidget::itemDoubleClicked, this, [this] { BtRenameClick(); });
    // Enter on a user does what a double click does, as in the other lists; the window's default
    // button ("Close") would take it otherwise and shut the window on the user the keys chose.
    auto* editKey = new QAction(LvUsers);
    editKey->setObjectName(QStringLiteral("EditKey"));
    editKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    editKey->setShortcutContext(Qt::WidgetShortcut);
    LvUsers->addAction(editKey);
    connect(editKey, &QAction::triggered, this, [this] { BtRenameClick(); });
    connect(BtAdd, &QPushButton::clicked, this, [this] { BtAddClick(); });
    connect(BtRename, &QPushButton::clicked, this, [this] { BtRenameClick(); });
    connect(BtPassword, &QPushButton::clicked, this, [this] { BtPasswordClick(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { BtDeleteClick(); });
    connect(BtClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFormUsers::Execute(TDataBase& db) {
    ApplyFormFontSize(*this);
    db_ = &db;
    changed_ = false;
    Reload(0);
    Dialogs().ExecModal(*this);
    return changed_;
}

void TFormUsers::Reload(std::uint64_t select) {
    LvUsers->clear();
    std::vector<tavix::TUser> users;
    db_->GetUsers(users, false);
    auto* administrator = new QListWidgetItem(Tr(26, u"Administrator"), LvUsers);
    administrator->setData(kIdRole, QVariant::fromValue<qulonglong>(0));
    for (const tavix::TUser& user : users) {
        auto* item = new QListWidgetItem(ToQString(user.name), LvUsers);
        item->setData(kIdRole, QVariant::fromValue<qulonglong>(user.header.id));
    }
    SelectUser(select);
}

void TFormUsers::SelectUser(std::uint64_t id) {
    for (int row = 0; row < LvUsers->count(); ++row)
        if (LvUsers->item(row)->data(kIdRole).toULongLong() == id) LvUsers->setCurrentRow(row);
    UpdateButtons();
}

bool TFormUsers::ChosenUser(std::uint64_t& id) const {
    const QListWidgetItem* item = LvUsers->currentItem();
    if (item == nullptr) return false;
    id = item->data(kIdRole).toULongLong();
    return true;
}

void TFormUsers::UpdateButtons() {
    std::uint64_t id = 0;
    const bool chosen = ChosenUser(id);
    BtPassword->setEnabled(chosen);
    BtRename->setEnabled(chosen && id != 0);
    BtDelete->setEnabled(chosen && id != 0);
}

void TFormUsers::BtAddClick() {
    TFormTextInput input(this);
    QString name;
    if (!input.Execute(Tr(38122, u"New user's name"), name)) return;
    const std::u16string wanted = ToU16(name.trimmed());
    const std::uint64_t id = AddUserAccount(*db_, wanted);
    if (id == 0) {
        ShowNameRefused(this, *db_, 0, wanted);
        return;
    }
    changed_ = true;
    Reload(id);
}

void TFormUsers::BtRenameClick() {
    std::uint64_t id = 0;
    if (!ChosenUser(id) || id == 0) return;
    TFormTextInput input(this);
    QString name = LvUsers->currentItem()->text();
    if (!input.Execute(Tr(38123, u"User's name"), name)) return;
    const std::u16string wanted = ToU16(name.trimmed());
    if (!RenameUserAccount(*db_, id, wanted)) {
        ShowNameRefused(this, *db_, id, wanted);
        return;
    }
    changed_ = true;
    Reload(id);
}

void TFormUsers::BtPasswordClick() {
    std::uint64_t id = 0;
    if (!ChosenUser(id)) return;
    TFormPasswordCheck prompt(this);
    QString password;
    if (id == 0) {
        if (ChangeAdministratorPassword(this, *db_)) changed_ = true;
        return;
    }
    if (!prompt.NewPassword(password, nullptr)) return;
    // Two empty fields are easily confirmed by a slip of the Enter key: the door is not opened
    // without a question.
    if (password.isEmpty() && HasUserPassword(*db_, id) &&
        !AskYesNo(this,
                  Tr(38310, u"Remove the password of \"%1\"? The user will then log in without one.")
                      .arg(LvUsers->currentItem()->text()),
                  MessageButton::No))
        return;
    if (SetUserPassword(*db_, id, ToU16(password)))
        changed_ = true;
    else
        ShowErrorBox(this, Tr(38183, u"The password could not be stored."));
}

void TFormUsers::BtDeleteClick() {
    std::uint64_t id = 0;
    if (!ChosenUser(id) || id == 0) return;
    const int owned = CountOwnedEntries(*db_, id);
    const QString question =
        Tr(38124, u"Remove the user \"%1\"?").arg(LvUsers->currentItem()->text()) + QStringLiteral("\n\n") +
        Tr(38125, u"The %1 entries the user owns stay in the data base and belong to the administrator "
                  u"from now on.")
            .arg(owned);
    if (!AskYesNo(this, question, MessageButton::No)) return;
    if (!RemoveUserAccount(*db_, id)) return;
    changed_ = true;
    Reload(0);
}
