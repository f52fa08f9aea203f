/*
 * Carries one transaction entry between the store's working objects and the editor's widgets, and
 * keeps fields that depend on each other in step while the user edits. Loading runs from the
 * working entry to the fields, storing the other way. In between, the frames report changes
 * through Dispatch; handlers that change accounts or references also write them to the working
 * entry and test the lock again. A fill makes a round trip: fields to working entry, merge with
 * the source, reload. The store must have its data base attached before a menu is built or a
 * suggested reference is applied.
 */
#include "TransactionFormControl.h"

#include "DataBase.h"
#include "DialogService.h"
#include "Messages.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "TransactionEditorRules.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

TTransactionFormControl::TTransactionFormControl(QWidget& form, const TransactionFormFrames& frames,
                                                 TTransactionFormLayout& layout,
                                                 TTransactionEntryStore& store, TFillFromMenus& menus)
    : form_(form), frames_(frames), layout_(layout), store_(store), menus_(menus) {}

// The lock test looks at the store's working entry and not at the widgets, so a handler that
// changes accounts or references has to write them to that entry before it calls this.
void TTransactionFormControl::RefreshOk() {
    frames_.accessBar->EnableOk(!store_.IsLocked());
}

void TTransactionFormControl::StoreAccess(tavix::TTransaction& entry) const {
    entry.SetAccess(frames_.accessBar->ReadOnly() ? 1 : 0, frames_.accessBar->Hidden() ? 1 : 0,
                    frames_.accessBar->Owner());
}

void TTransactionFormControl::LoadFromEntry(bool filled) {
    tavix::TTransaction& working = store_.Working();
    frames_.accessBar->SetState(working.header.readOnly != 0, working.header.hidden != 0,
                                working.header.owner);
    RefreshOk();
    frames_.basicFields->ReadTransaction(working, store_.TakeKeptType(), filled);
    // The currency panel names the account's currency from the start, also for an entry without
    // an amount, whose field sends no change.
    AmountChanged();
    // The type is read back from the basic fields, so their ReadTransaction has to come first;
    // asked earlier, it would be the type shown before the load.
    layout_.ShowType(frames_.basicFields->Type());
    layout_.CategorySelector()->LoadFrom(working, working.tags);
    layout_.FavouriteCheck()->setChecked(working.favourite != 0);
    layout_.Custom1Edit()->setText(ToQString(working.customText1));
    layout_.Custom2Edit()->setText(ToQString(working.customText2));
    layout_.FileSelector()->SetFilesText(ToQString(working.attachedFiles));
    frames_.schedule->LoadFrom(store_.Schedule().recurrence);
}

// Nothing is checked here: MayStore does that, and on a copy, so passing its test does not by
// itself bring the shown fields into the working entry.
void TTransactionFormControl::StoreToEntry() {
    tavix::TTransaction& working = store_.Working();
    StoreAccess(working);
    frames_.basicFields->WriteTransaction(working);
    layout_.CategorySelector()->StoreTo(working, working.tags);
    working.favourite = layout_.FavouriteCheck()->isChecked() ? 1 : 0;
    working.customText1 = ToU16(layout_.Custom1Edit()->text());
    working.customText2 = ToU16(layout_.Custom2Edit()->text());
    working.attachedFiles = ToU16(layout_.FileSelector()->GetFilesText());
    frames_.schedule->StoreTo(store_.Schedule().recurrence);
    GetSettings()->LastTransactionStatus = working.status;
}

void TTransactionFormControl::Dispatch(unsigned message) {
    switch (message) {
    case FrameMessage::AmountChanged:
        AmountChanged();
        break;
    case FrameMessage::CurrencyAmountChanged:
        CurrencyAmountChanged();
        break;
    case FrameMessage::AccountChanged:
        AccountChanged();
        break;
    case FrameMessage::Relayout:
        Relayout();
        break;
    case FrameMessage::QuickExpenseChosen:
        FillFromQuickExpense();
        break;
    case FrameMessage::QuickReferenceChosen:
        ApplyQuickReference();
        break;
    default:
        break;
    }
}

void TTransactionFormControl::Relayout() {
    tavix::TTransaction& working = store_.Working();
    // The date can be edited only while no recurrence is set: any other kind disables the field,
    // and going back to kNotSet enables it again.
    frames_.basicFields->SetDateEnabled(frames_.schedule->Kind() == tavix::TRecurrence::kNotSet);
    frames_.basicFields->SetSearchCategory(
        layout_.CategorySelector()->Reference(TFrameCategorySelector::PartCategory));
    layout_.RefreshPanels();
    // OK follows the references while the user picks them.
    layout_.CategorySelector()->StoreTo(working, working.tags);
    RefreshOk();
}

// This handler and CurrencyAmountChanged form a pair working in opposite directions: the side the
// user typed in is read and the other side is set from it, so neither may read the field it is
// about to set.
void TTransactionFormControl::AmountChanged() {
    frames_.currency->SetAmount(frames_.basicFields->GetAmount());
    layout_.RefreshCurrencyCaption();
}

void TTransactionFormControl::CurrencyAmountChanged() {
    frames_.basicFields->SetAmount(frames_.currency->GetAmount());
    layout_.RefreshCurrencyCaption();
}

// All basic fields go to the working entry first, so that the lock test sees the accounts just
// chosen. The category selector is then set to the kind that fits the type the fields now report.
void TTransactionFormControl::AccountChanged() {
    frames_.basicFields->WriteTransaction(store_.Working());
    RefreshOk();
    layout_.CategorySelector()->SetCategoryKind(
        TransactionEditor::CategoryKindForType(frames_.basicFields->Type()));
}

// Changes the basic fields only. The checked button of the type bar is left to the caller, as in
// ApplyQuickReference.
void TTransactionFormControl::SetTransactionType(int type) {
    frames_.basicFields->SetType(type);
    frames_.basicFields->Relayout();
}

void TTransactionFormControl::FillFromQuickExpense() {
    FillFromTransaction(store_.QuickFillSource(frames_.basicFields->ChosenSuggestionId()), false);
    frames_.basicFields->FocusAmount();
}

// The selector's present picks are saved to the working entry first, because the reload at the end
// shows that entry again and would drop picks that were not saved.
void TTransactionFormControl::ApplyQuickReference() {
    tavix::TTransaction& working = store_.Working();
    const std::uint64_t id = frames_.basicFields->ChosenSuggestionId();
    layout_.CategorySelector()->StoreTo(working, working.tags);
    TDataBase* db = store_.DataBase();
    const TransactionEditor::ReferenceSlot slot =
        TransactionEditor::ClassifyReference(id, [db](std::uint64_t kind, std::uint64_t candidate) {
            return db->IsCategoryWithin(kind, candidate);
        });
    const int type = TransactionEditor::ApplyReference(working, slot, id);
    // A negative result leaves the type alone. With 1, the fields switch to income and the button
    // of type 1 is checked as well, since SetTransactionType does not touch the bar.
    if (type >= 0) {
        SetTransactionType(type);
        layout_.TypeButton(type)->setChecked(true);
    }
    layout_.CategorySelector()->LoadFrom(working, working.tags);
    RefreshOk();
}

void TTransactionFormControl::BuildFillFromMenu() {
    menus_.BuildFillFrom(*store_.DataBase(), frames_.basicFields->GetWithdrawAccount(),
                         frames_.basicFields->GetTargetAccount(), layout_.Texts().none);
}

void TTransactionFormControl::BuildLoansMenu() {
    menus_.BuildLoans(*store_.DataBase(), layout_.Texts().none);
}

void TTransactionFormControl::FillFromStored(std::uint64_t id, bool schedule) {
    tavix::TTransaction source;
    // Without a source the form stays as the user left it.
    if (store_.FindFillSource(id, schedule, source)) FillFromTransaction(source, true);
}

// A full merge serves the History items, the other one a chosen suggestion. Either way the fields
// are saved to the working entry before the merge, because LoadFromEntry then overwrites the
// widgets from it.
void TTransactionFormControl::FillFromTransaction(const tavix::TTransaction& source, bool full) {
    tavix::TTransaction& working = store_.Working();
    frames_.basicFields->WriteTransaction(working);
    layout_.CategorySelector()->StoreTo(working, working.tags);
    working.customText1 = ToU16(layout_.Custom1Edit()->text());
    working.customText2 = ToU16(layout_.Custom2Edit()->text());
    // What the user set in the files list, the recurrence and the access bar survives the fill:
    // the reload below shows the working entries again.
    working.attachedFiles = ToU16(layout_.FileSelector()->GetFilesText());
    frames_.schedule->StoreTo(store_.Schedule().recurrence);
    StoreAccess(working);
    // Taken before the merge and the reload, while the fields still show the user's own amount and
    // accounts.
    const TransactionEditor::BasicFieldsNow now{frames_.basicFields->GetAmount(),
                                                frames_.basicFields->GetWithdrawAccount(),
                                                frames_.basicFields->GetTargetAccount()};
    TransactionEditor::MergeFill(working, source, full, now);
    // Remembered across the reload, which sets the access bar's state anew, so that a locked bar
    // ends up locked again.
    const bool locked = frames_.accessBar->IsLocked();
    LoadFromEntry(true);
    if (locked) frames_.accessBar->Lock();
}

// An unreadable amount ends the test before the fields are read into an entry. The basic fields
// are asked first, and the currency panel only when they have no such field.
bool TTransactionFormControl::MayStore() {
    QWidget* field = frames_.basicFields->UnreadableAmountField();
    if (field == nullptr && (field = frames_.currency->UnreadableAmountField()) != nullptr) {
        // The marked field is in the currency panel: the user must see it to correct it.
        if (!layout_.AdvancedShown()) layout_.ToggleAdvanced();
        layout_.OpenPanel(TTransactionFormLayout::TagCurrency);
    }
    if (field != nullptr) {
        field->setFocus();
        ShowWarningBox(&form_, QStringLiteral("The marked amount is not a number. Correct it or clear it."));
        return false;
    }
    // A copy takes the shown fields, so a refused entry leaves the store's working entry as it
    // was.
    tavix::TTransaction shown = store_.Working();
    frames_.basicFields->WriteTransaction(shown);
    switch (TransactionEditor::CheckEntry(shown, frames_.basicFields->Type())) {
    case TransactionEditor::EntryProblem::NoAccount:
        ShowWarningBox(&form_, QStringLiteral("Choose the account of the transaction."));
        return false;
    case TransactionEditor::EntryProblem::NoAmount:
        frames_.basicFields->FocusAmount();
        ShowWarningBox(&form_, QStringLiteral("Enter the amount of the transaction."));
        return false;
    case TransactionEditor::EntryProblem::None:
        break;
    }
    return true;
}
