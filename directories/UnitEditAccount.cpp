#include "UnitEditAccount.h"

#include "AccountEditorParts.h"
#include "AccountTreeRules.h"
#include "AmountEdit.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "EntryIds.h"
#include "FrameAccessRestrictions.h"
#include "SelectAllOnFocus.h"
#include "StoredContent.h"
#include "StoredPlainText.h"
#include "UndoStepScope.h"
#include "UnitCurrences.h"
#include "UnitEditAccGroup.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TFormEditAccount::TFormEditAccount(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditAccount"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(6000, u"Account"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const TAccountForm form = NewAccountForm(*this, DirText(6007, u"Icon"));
    BtIcon = form.icon;
    EdName = AddLabelledEdit(*form.fields, "EdName", DirText(9, u"Name"));
    CBGroup = NewList(*this, "CBGroup");
    CBAddGroup = NewSideButton(*this, "CBAddGroup", DirText(6014, u"New group"));
    AddLabelledField(*form.fields, DirText(6012, u"Group"), *CBGroup, CBAddGroup);
    CBCurrency = NewList(*this, "CBCurrency");
    BtCurrency = NewSideButton(*this, "BtCurrency", DirText(5020, u"Currencies"));
    AddLabelledField(*form.fields, DirText(6001, u"Currency"), *CBCurrency, BtCurrency);

    EdInitialBalance = new TAmountEdit(this);
    EdInitialBalance->setObjectName(QStringLiteral("EdInitialBalance"));
    AddLabelledField(*form.fields, DirText(6008, u"Initial balance"), *EdInitialBalance);
    SelectAllOnFocus(*EdInitialBalance);

    CBHideAccount = new QCheckBox(DirText(6011, u"Hidden account"), this);
    CBHideAccount->setObjectName(QStringLiteral("CBHideAccount"));
    form.fields->addSpacing(10);
    form.fields->addWidget(CBHideAccount);
    MComment = AddCommentEdit(*form.body, DirText(6002, u"Comment"));

    FrameAccessRestrictions1 = new TFrameAccessRestrictions(this);
    AddBottomFrame(*this, *FrameAccessRestrictions1);
    setTabOrder(EdName, CBGroup);
    setTabOrder(CBGroup, CBCurrency);
    setTabOrder(CBCurrency, EdInitialBalance);
    setTabOrder(EdInitialBalance, CBHideAccount);
    setTabOrder(CBHideAccount, MComment);
    setTabOrder(MComment, FrameAccessRestrictions1);

    connect(BtIcon, &QToolButton::clicked, this, [this] { BtIconClick(); });
    connect(CBAddGroup, &QToolButton::clicked, this, [this] { CBAddGroupClick(); });
    connect(BtCurrency, &QToolButton::clicked, this, [this] { BtCurrencyClick(); });
    // activated is sent only for a choice by the user. A signal for every index change would also
    // fire while FillGroups clears and refills the list, and would overwrite the account's group
    // with whatever was showing.
    connect(CBGroup, &QComboBox::activated, this, [this] { CBGroupChange(); });
    // The calculator's result is shown as an amount of the chosen currency.
    connect(EdInitialBalance, &TAmountEdit::Calculated, this, [this] {
        EdInitialBalance->setText(
            ToQString(GetDataBase()->FormatAmount(EdInitialBalance->Value(), ChosenCurrency(), false)));
    });
}

bool TFormEditAccount::event(QEvent* event) {
    // The name takes the keyboard when the window opens. Coming back from a message, the
    // calculator or another window, the keys go on into the field they were typed into: moved to
    // the name, they were added to it.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        EdName->setFocus();
    }
    return QDialog::event(event);
}

std::uint64_t TFormEditAccount::Execute(std::uint64_t id) {
    ApplyFormFontSizeOf(*this);
    TDataBase& db = *GetDataBase();
    FrameAccessRestrictions1->Initialize(WindowHandle(this), &db);

    account_ = tavix::TAccount();
    // An id of 0 is not looked up, and the type code is checked before the cast to an account
    // below.
    const tavix::TBaseEntry* found = id != 0 ? db.FindEntry(id, account_.GetTable()) : nullptr;
    if (found != nullptr && found->header.typeCode == tavix::kTypeAccount) {
        account_ = static_cast<const tavix::TAccount&>(*found);
        account_.GetStrings(db);
    } else {
        // An id that names no account creates a new one rather than storing under a stray id.
        id = 0;
        account_.SetAccess(0, 0, db.currentUser);
        account_.currencyId = db.defaultCurrency;
    }

    EdName->setText(ToQString(account_.name));
    ShowStoredPlainText(*MComment, account_.comment);
    // Formatted in the account's own currency. ChosenCurrency is no help yet, as the currency list
    // is filled only further down.
    EdInitialBalance->ShowStored(
        account_.initialBalance,
        ToQString(db.FormatAmount(account_.initialBalance, account_.currencyId, false)));
    // The box says the opposite of the field: shown 0 is a checked box. Store turns it round
    // again.
    CBHideAccount->setChecked(account_.shown == 0);
    ShowEntryIcon(*BtIcon, account_.icon);
    // Must come before FillCurrencies, which passes it on as the currency to offer even when it is
    // hidden.
    storedCurrency_ = id != 0 ? account_.currencyId : 0;
    FillCurrencies();
    FillGroups();
    FrameAccessRestrictions1->SetState(account_.header.readOnly != 0, account_.header.hidden != 0,
                                       account_.header.owner);
    // By now id is 0 for a new account, also when the caller passed a stray one, so the question
    // is never asked about an entry that is not being edited.
    if (db.IsAccountReadOnly(id)) FrameAccessRestrictions1->Lock();

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    return Store(id);
}

// Both accept and reject end in done, so the check here catches every OK while a cancel passes
// unchecked. Returning without the base call keeps the modal loop running, and Store is not
// reached with an amount that can't be read.
void TFormEditAccount::done(int result) {
    if (result == QDialog::Accepted) {
        if (TAmountEdit* field = FirstUnreadableAmount({EdInitialBalance})) {
            RefuseUnreadableAmount(*this, *field);
            return;
        }
    }
    QDialog::done(result);
}

std::uint64_t TFormEditAccount::Store(std::uint64_t id) {
    TDataBase& db = *GetDataBase();
    // Access comes from the frame as one set of read-only, hidden and owner, in the same order in
    // which Execute handed it over.
    account_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0,
                       FrameAccessRestrictions1->Hidden() ? 1 : 0, FrameAccessRestrictions1->Owner());
    account_.name = ToU16(EdName->text());
    account_.comment = StoredPlainTextOf(*MComment);
    account_.initialBalance = EdInitialBalance->KeptValue();
    account_.shown = CBHideAccount->isChecked() ? 0 : 1;
    // No valid choice in the list leaves the currency of the working copy alone.
    const int currency = CBCurrency->currentIndex();
    if (currency >= 0 && static_cast<std::size_t>(currency) < currencies_.size())
        account_.currencyId = currencies_[static_cast<std::size_t>(currency)].header.id;
    // The group as the user last chose it (CBGroupChange), not read back from the list: a group
    // hidden from the user is not listed, the list shows "<none>" for his account in it, and a
    // plain OK took the account out of that group.

    auto copy = std::make_unique<tavix::TAccount>(account_);
    if (id != 0) {
        // Comes before the undo scope, so an OK that changes nothing leaves no empty step behind.
        // The id is still returned, because to the caller this is a success and not a cancel.
        if (tavix::SameAsStored(db, *copy)) return account_.header.id; // nothing to store
        tavix::UndoStepScope step(db, kUndoStepEdit);
        // A change the store refused is not reported as stored, so the caller keeps its rows.
        return db.StoreEntry(copy) ? account_.header.id : 0;
    }
    // The scope lasts until the function returns, so the new account is added inside the step.
    tavix::UndoStepScope step(db, kUndoStepAdd);
    return db.AddEntry(copy, tavix::NewEntryId());
}

// Asks the list rather than account_.currencyId, which follows the user's choice only in Store.
// With nothing chosen the default currency stands in, so the calculator's result can still be
// formatted.
std::uint64_t TFormEditAccount::ChosenCurrency() const {
    const int index = CBCurrency->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < currencies_.size())
        return currencies_[static_cast<std::size_t>(index)].header.id;
    return GetDataBase()->defaultCurrency;
}

void TFormEditAccount::FillCurrencies() {
    FillCurrencyList(*GetDataBase(), *CBCurrency, currencies_, account_.currencyId, storedCurrency_);
}

void TFormEditAccount::FillGroups() {
    CBGroup->clear();
    CBGroup->addItem(DirText(2030, u"<none>"));
    // In the user's own order, as the accounts manager shows them.
    groups_ = accounts::ListAccountGroups(*GetDataBase());
    int chosen = 0;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        CBGroup->addItem(ToQString(groups_[i].name));
        if (groups_[i].header.id == account_.groupId) chosen = static_cast<int>(i) + 1;
    }
    CBGroup->setCurrentIndex(chosen);
}

void TFormEditAccount::CBGroupChange() {
    const int index = CBGroup->currentIndex();
    // Takes the shift back: item 3 is groups_[2], and the last item equals groups_.size(), hence
    // the <=. Item 0 and an index of -1 both give group 0, meaning none.
    account_.groupId =
        index >= 1 && static_cast<std::size_t>(index) <= groups_.size() ? groups_[index - 1].header.id : 0;
    // Asked about account_ as a whole, so the new group must already be in it. OK is off while a
    // read-only group is chosen and comes back with the next choice that is not.
    FrameAccessRestrictions1->EnableOk(!GetDataBase()->IsAccountGroupReadOnly(account_));
}

void TFormEditAccount::CBAddGroupClick() {
    {
        // The id of the new group is not used: the refill below lists the group, but the account
        // stays where it is until the user picks it.
        TFormEditAccGroup editor(this);
        editor.Execute(0);
    }
    FillGroups();
}

void TFormEditAccount::BtCurrencyClick() {
    {
        // The window is gone before the refill, which brings the list and currencies_ up to date
        // with what was changed there.
        TFormCurrences currencies(this);
        currencies.Execute();
    }
    FillCurrencies();
}

void TFormEditAccount::BtIconClick() {
    // Only a confirmed pick reaches account_ and the button; the data base sees it in Store.
    std::int32_t icon = account_.icon;
    if (!PickEntryIcon(this, icon)) return;
    account_.icon = icon;
    ShowEntryIcon(*BtIcon, account_.icon);
}
