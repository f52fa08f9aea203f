/*
 * Edits an account group on the working copy group_ and touches the data base only after OK.
 * Execute loads the copy or starts a new one, fills the fields and runs the dialog; Store reads
 * the fields back and writes the result as one undo step. A picked icon goes into group_ at once,
 * while name, comment, currency and access wait in their widgets for Store. The currency list and
 * currencies_ are filled together in the same order, so that an index in the list finds its
 * currency.
 */
#include "UnitEditAccGroup.h"

#include "AccountEditorParts.h"
#include "CurrencyRules.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "EntryIds.h"
#include "FrameAccessRestrictions.h"
#include "ImageList.h"
#include "StoredContent.h"
#include "StoredPlainText.h"
#include "UndoStepScope.h"
#include "UnitCurrences.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Item i of the list is currencies[i], and callers rely on that to turn the chosen index back into
// an id. With ids 7, 9 and 12 and 9 selected, chosen becomes 1. An empty list gets -1, which
// callers must treat as no choice.
void FillCurrencyList(TDataBase& db, QComboBox& list, std::vector<tavix::TCurrency>& currencies,
                      std::uint64_t selected, std::uint64_t kept) {
    list.clear();
    currencies = OfferedCurrencies(db, kept);
    int chosen = currencies.empty() ? -1 : 0;
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        list.addItem(OfferedCurrencyName(db, currencies[i]));
        // 0 doubles as "not found yet", so the first match further down is kept; a match on the
        // first item leaves the 0 that is right anyway.
        if (currencies[i].header.id == selected && chosen == 0) chosen = static_cast<int>(i);
    }
    list.setCurrentIndex(chosen);
}

const ImageList* AccountIcons32() {
    // The cast is unchecked: whatever is put into CategoriesIcons32 must really be an ImageList.
    return static_cast<const ImageList*>(GetSettings()->CategoriesIcons32);
}

TFormEditAccGroup::TFormEditAccGroup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditAccGroup"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(6013, u"Group"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const TAccountForm form = NewAccountForm(*this, DirText(6007, u"Icon"));
    BtIcon = form.icon;
    EdName = AddLabelledEdit(*form.fields, "EdName", DirText(9, u"Name"));
    CBCurrency = NewList(*this, "CBCurrency");
    BtCurrency = NewSideButton(*this, "BtCurrency", DirText(5020, u"Currencies"));
    AddLabelledField(*form.fields, DirText(6001, u"Currency"), *CBCurrency, BtCurrency);
    form.fields->addStretch(1);
    MComment = AddCommentEdit(*form.body, DirText(6002, u"Comment"));

    FrameAccessRestrictions1 = new TFrameAccessRestrictions(this);
    AddBottomFrame(*this, *FrameAccessRestrictions1);
    setTabOrder(EdName, CBCurrency);
    setTabOrder(CBCurrency, MComment);
    setTabOrder(MComment, FrameAccessRestrictions1);

    connect(BtIcon, &QToolButton::clicked, this, [this] { BtIconClick(); });
    connect(BtCurrency, &QToolButton::clicked, this, [this] { BtCurrencyClick(); });
}

void TFormEditAccGroup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdName->setFocus();
}

std::uint64_t TFormEditAccGroup::Execute(std::uint64_t id) {
    ApplyFormFontSizeOf(*this);
    TDataBase& db = *GetDataBase();
    FrameAccessRestrictions1->Initialize(WindowHandle(this), &db);

    group_ = tavix::TAccGroup();
    // The type code is checked before the cast below. An id that finds nothing, or an entry of
    // another kind, becomes 0, and the dialog then creates a new group.
    const tavix::TBaseEntry* found = id != 0 ? db.FindEntry(id, group_.GetTable()) : nullptr;
    if (found != nullptr && found->header.typeCode == tavix::kTypeAccGroup) {
        group_ = static_cast<const tavix::TAccGroup&>(*found);
        group_.GetStrings(db);
    } else {
        id = 0;
        group_.SetAccess(0, 0, db.currentUser);
        // A new group totals in the user's default currency, as a new account starts in it.
        group_.currencyId = db.defaultCurrency;
    }

    EdName->setText(ToQString(group_.name));
    ShowStoredPlainText(*MComment, group_.comment);
    ShowEntryIcon(*BtIcon, group_.icon);
    // Set before the list is filled, because it names the currency that must be offered even when
    // it is hidden.
    storedCurrency_ = id != 0 ? group_.currencyId : 0;
    FillCurrencyList(db, *CBCurrency, currencies_, group_.currencyId, storedCurrency_);
    FrameAccessRestrictions1->SetState(group_.header.readOnly != 0, group_.header.hidden != 0,
                                       group_.header.owner);

    // Cancelling drops the working copy; nothing has been written up to here.
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    return Store(id);
}

std::uint64_t TFormEditAccGroup::Store(std::uint64_t id) {
    TDataBase& db = *GetDataBase();
    group_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0, FrameAccessRestrictions1->Hidden() ? 1 : 0,
                     FrameAccessRestrictions1->Owner());
    group_.name = ToU16(EdName->text());
    group_.comment = StoredPlainTextOf(*MComment);
    // Without a valid choice in the list the group keeps the currency it was loaded or started
    // with.
    const int index = CBCurrency->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < currencies_.size())
        group_.currencyId = currencies_[static_cast<std::size_t>(index)].header.id;

    // The data base is given a copy of its own, so group_ stays with the form.
    auto copy = std::make_unique<tavix::TAccGroup>(group_);
    if (id != 0) {
        // Compared before the undo scope opens, so OK without a change adds no undo step.
        if (tavix::SameAsStored(db, *copy)) return id; // nothing to store
        tavix::UndoStepScope step(db, kUndoStepEdit);
        // A change the store refused is not reported as stored, so the caller keeps its rows.
        return db.StoreEntry(copy) ? id : 0;
    }
    tavix::UndoStepScope step(db, kUndoStepAdd);
    return db.AddEntry(copy, tavix::NewEntryId());
}

void TFormEditAccGroup::BtIconClick() {
    // The picker works on a local value, so a cancelled pick leaves the icon as it was.
    std::int32_t icon = group_.icon;
    if (!PickEntryIcon(this, icon)) return;
    group_.icon = icon;
    ShowEntryIcon(*BtIcon, group_.icon);
}

void TFormEditAccGroup::BtCurrencyClick() {
    {
        // The inner block destroys the currencies window before the list is refilled. The refill
        // is needed because currencies may have been added, deleted or hidden there, and list and
        // currencies_ must change together.
        TFormCurrences currencies(this);
        currencies.Execute();
    }
    FillCurrencyList(*GetDataBase(), *CBCurrency, currencies_, group_.currencyId, storedCurrency_);
}
