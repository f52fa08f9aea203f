/*
 * Drives the modal transaction form through one sequence: set the mode, run the one-time set-up,
 * let the store open a working entry, load the widgets from it, run the dialog, copy the widgets
 * back and ask the store to save. The four Execute methods differ in what they open, which parts
 * of the form they hide and how they save. They all signal "nothing stored" by 0, whether the user
 * cancelled, the entry could not be opened or the data base refused. The working entry in store_
 * is shared with control_, so it must be opened before anything is loaded.
 */
#include "UnitTransaction.h"

#include "DataBase.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>

namespace {

const QString& Vanished() {
    static const QString text =
        QStringLiteral("The transaction no longer exists; it may have been deleted meanwhile.");
    return text;
}

} // namespace

TFormTransaction::TFormTransaction(QWidget* owner)
    : TFormTransaction(owner, MakeTransactionFormFrames(this)) {}

TFormTransaction::TFormTransaction(QWidget* owner, TransactionFormFrames frames)
    : QDialog(owner), frames_(std::move(frames)) {
    // A caller may hand over just some of the four frames. The gaps are filled from a default set
    // and the given ones stay, so later code can use all four without a null check.
    if (!frames_.basicFields || !frames_.schedule || !frames_.currency || !frames_.accessBar) {
        TransactionFormFrames fallback = MakeTransactionFormFrames(this);
        if (!frames_.basicFields) frames_.basicFields = std::move(fallback.basicFields);
        if (!frames_.schedule) frames_.schedule = std::move(fallback.schedule);
        if (!frames_.currency) frames_.currency = std::move(fallback.currency);
        if (!frames_.accessBar) frames_.accessBar = std::move(fallback.accessBar);
    }
    setObjectName(QStringLiteral("FormTransaction"));
    receiver_ = SetUpEditorWindow(*this, &TFormTransaction::Dispatch);
    // The construction order matters: layout_ takes the loans menu from menus_, and control_ takes
    // both. The first lambda reads control_ when it is called, not here, where it is still null.
    menus_ = std::make_unique<TFillFromMenus>(
        *this, [this](std::uint64_t id, bool schedule) { control_->FillFromStored(id, schedule); },
        [this](std::uint64_t loanId) { store_.Working().loanId = loanId; });
    layout_ = std::make_unique<TTransactionFormLayout>(*this, frames_, menus_->Loans());
    control_ = std::make_unique<TTransactionFormControl>(*this, frames_, *layout_, store_, *menus_);
    // The button's index is itself the type number handed on, so the three buttons must keep the
    // order of types 0 to 2.
    for (int type = 0; type < 3; ++type)
        connect(layout_->TypeButton(type), &QAction::triggered, this,
                [this, type] { control_->SetTransactionType(type); });
    connect(layout_->FillFormButton(), &QAction::triggered, this, &TFormTransaction::BtFillFormClick);
    connect(menus_->Loans(), &QMenu::aboutToShow, this, &TFormTransaction::BuildLoansMenu);
}

// Detaches while the members still exist: Dispatch works through control_, which is destroyed
// after this body has run.
TFormTransaction::~TFormTransaction() {
    receiver_->Detach();
}

// scheduledMode_ must be set before the first call, since the window is restored for that mode and
// later calls return at once.
void TFormTransaction::Initialize() {
    if (setUpDone_) return;
    ApplyEditorFontSize(*this);
    TDataBase* db = GetDataBase();
    store_.Attach(*db);
    layout_->Translate(*db);

    const WindowHandle handle = receiver_->Handle();
    frames_.basicFields->Initialize(handle);
    frames_.schedule->Initialize(handle);
    layout_->CategorySelector()->Initialize(handle, 4);
    layout_->FileSelector()->Initialize(handle);
    frames_.currency->Initialize(handle);
    frames_.accessBar->Initialize(handle, this);

    layout_->RestoreWindow(scheduledMode_);
    setUpDone_ = true;
}

// Needs a working entry already opened in the store. Cancelling returns before StoreToEntry, so
// the fields typed in are not copied back.
bool TFormTransaction::Run() {
    LoadFromEntry();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    StoreToEntry();
    return true;
}

std::uint64_t TFormTransaction::StoreNewEntry() {
    const std::uint64_t added = store_.AddNew(scheduledMode_);
    // What the data base refused is not there: the user must not believe it was entered.
    if (added == 0)
        ShowErrorBox(this, QStringLiteral("The transaction could not be added to the data base."));
    return added;
}

std::uint64_t TFormTransaction::ExecuteNew(bool scheduled, bool withdrawSlot, double amount,
                                           std::uint64_t loanId, tavix::TDateTime date,
                                           std::uint64_t accountId) {
    scheduledMode_ = scheduled;
    Initialize();
    // Without an account the form is not opened at all.
    if (!store_.AnyAccount()) return 0;
    store_.OpenNew(withdrawSlot, amount, loanId, date, accountId);
    if (!Run()) return 0;
    return StoreNewEntry();
}

// Does not use Run, because the form must be locked between loading the entry and showing it.
std::uint64_t TFormTransaction::ExecuteEdit(bool scheduled, std::uint64_t id) {
    scheduledMode_ = scheduled;
    Initialize();
    // Any outcome but Done is told as a vanished entry; a lack of rights is met later, by the lock
    // or by a refused store.
    if (store_.OpenEdit(scheduled, id) != TTransactionEntryStore::Outcome::Done) {
        ShowWarningBox(this, Vanished());
        return 0;
    }
    // A part whose split may not move as a whole keeps the split's day, as a part added to it does.
    if (scheduled || store_.IsDayOfSplit()) frames_.basicFields->HideDate();
    if (!scheduled) layout_->Panel(TagSchedule)->hide();
    LoadFromEntry();
    if (IsEntryLocked()) frames_.accessBar->Lock();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    StoreToEntry();
    // The entry can disappear while the dialog is open, so the store's answer is judged again here
    // although OpenEdit succeeded.
    switch (store_.StoreEdited(scheduled, id)) {
    case TTransactionEntryStore::Outcome::Done:
        return id;
    case TTransactionEntryStore::Outcome::Vanished:
        ShowWarningBox(this, Vanished());
        return 0;
    case TTransactionEntryStore::Outcome::Refused:
        break;
    }
    ShowErrorBox(this, QStringLiteral("The change could not be stored: the transaction may not be changed by "
                                      "the current user."));
    return 0;
}

// The form opens in plain mode even when the source is a schedule; copy.scheduled just tells the
// store which kind of entry sourceId names.
std::uint64_t TFormTransaction::ExecuteCopy(const TTransactionCopy& copy) {
    scheduledMode_ = false;
    Initialize();
    if (!store_.AnyAccount()) return 0;
    store_.OpenCopy(copy.scheduled, copy.sourceId, copy.values, copy.date);
    if (!Run()) return 0;
    return StoreNewEntry();
}

std::uint64_t TFormTransaction::ExecuteNewSplit(std::uint64_t splitId, tavix::TDateTime date,
                                                std::uint64_t accountId) {
    scheduledMode_ = false;
    Initialize();
    if (!store_.AnyAccount()) return 0;
    // Unlike in an edit, both failures are told before the form opens, so the user does not fill
    // in a part that cannot be stored.
    switch (store_.OpenSplitPart(splitId, date, accountId)) {
    case TTransactionEntryStore::Outcome::Done:
        break;
    case TTransactionEntryStore::Outcome::Vanished:
        ShowWarningBox(this,
                       QStringLiteral("The split no longer exists; it may have been deleted meanwhile."));
        return 0;
    case TTransactionEntryStore::Outcome::Refused:
        ShowWarningBox(this, QStringLiteral("The split may not be changed by the current user."));
        return 0;
    }
    // Every part of a split carries the split's date, so the part shows no date of its own.
    if (splitId != 0) frames_.basicFields->HideDate();
    // A split is never scheduled.
    layout_->Panel(TagSchedule)->hide();
    setWindowTitle(ToQString(Translate(23009, u"Split")));
    if (!Run()) return 0;
    const std::uint64_t added = store_.AddSplitPart(splitId);
    if (added == 0) ShowErrorBox(this, QStringLiteral("The split could not be added to the data base."));
    return added;
}

std::int64_t TFormTransaction::Dispatch(unsigned message, std::int64_t, std::int64_t) {
    control_->Dispatch(message);
    return 0;
}

void TFormTransaction::BuildFillFromMenu() {
    control_->BuildFillFromMenu();
}

// The menu is filled before it pops up, at the button's lower left corner, or at the mouse when
// the tool bar has no widget for the action.
void TFormTransaction::BtFillFormClick() {
    BuildFillFromMenu();
    QWidget* button = layout_->TypeBar()->widgetForAction(layout_->FillFormButton());
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menus_->FillFrom()->popup(at);
}

void TFormTransaction::BuildLoansMenu() {
    control_->BuildLoansMenu();
}

void TFormTransaction::BtExSettingsClick() {
    layout_->ToggleAdvanced();
}

bool TFormTransaction::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // Events can arrive while the constructor is still running, before layout_ exists.
    if (event->type() == QEvent::LayoutRequest && layout_) layout_->FitToContent();
    return handled;
}

void TFormTransaction::accept() {
    // A refusal leaves the dialog open with the user's input in place.
    if (control_->MayStore()) QDialog::accept();
}

// ---- Showing and closing ----

void TFormTransaction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // acting on them would move the focus away from where the user was.
    if (!event->spontaneous()) FormShow();
}

void TFormTransaction::FormShow() {
    layout_->OpenPanelsAtShow(scheduledMode_);
    if (frames_.basicFields->IsDescriptionEmpty())
        frames_.basicFields->FocusDescription();
    else
        frames_.basicFields->FocusAmount();
}

void TFormTransaction::done(int result) {
    // OK and Cancel both end here, so the window is remembered either way, and before the base
    // class hides it.
    layout_->StoreWindow();
    QDialog::done(result);
}
