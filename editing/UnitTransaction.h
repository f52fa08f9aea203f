#pragma once
// The modal editor of one transaction or scheduled transaction. It works on two private working
// entries, shows them in its frames, copies the frames back on OK and only then hands a copy to
// the data base, in one undo step. The editor is the face: its widgets and their arrangement
// (TTransactionFormLayout), the working entries and the data base (TTransactionEntryStore) and
// what happens between opening and OK (TTransactionFormControl) each live behind it.

#include "FillFromMenus.h"
#include "Messages.h"
#include "TransactionEntryStore.h"
#include "TransactionFormControl.h"
#include "TransactionFormLayout.h"
#include "TransactionFormSlots.h"

#include "ScheduledTransaction.h"
#include "Transaction.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class TCollapsiblePanel;
class TFrameCategorySelector;
class TFrameFileSelector;

// What a copy starts from: the stored entry of `sourceId` (a schedule with `scheduled`), or with
// source 0 the values a register row hands over; it is dated `date`.
struct TTransactionCopy {
    bool scheduled = false;
    std::uint64_t sourceId = 0;
    tavix::TDateTime date{};
    TransactionEditor::CopyValues values{};
};

class TFormTransaction final : public QDialog {
    Q_OBJECT

public:
    using PanelTag = TTransactionFormLayout::PanelTag;
    using enum TTransactionFormLayout::PanelTag;

    explicit TFormTransaction(QWidget* owner = nullptr);
    TFormTransaction(QWidget* owner, TransactionFormFrames frames);
    ~TFormTransaction() override;

    // The entry points; each is called once on a fresh editor. The result is the id of the added
    // or edited entry, or 0 when nothing was stored.
    std::uint64_t ExecuteNew(bool scheduled, bool withdrawSlot, double amount, std::uint64_t loanId,
                             tavix::TDateTime date, std::uint64_t accountId);
    std::uint64_t ExecuteEdit(bool scheduled, std::uint64_t id);
    std::uint64_t ExecuteCopy(const TTransactionCopy& copy);
    // A new part of a split. With split id 0 the part starts a new split that takes its date,
    // status, texts and access; otherwise it joins that stored split, whose date, status and access
    // it takes. The result is the id of the new split or of the part added to a stored one.
    std::uint64_t ExecuteNewSplit(std::uint64_t splitId, tavix::TDateTime date, std::uint64_t accountId);

    // The one-time set-up every entry point starts with; later calls change nothing.
    void Initialize();

    // The History and loans menus, refilled for the accounts shown; the Advanced settings button.
    void BuildFillFromMenu();
    void BuildLoansMenu();
    void BtExSettingsClick();

    // What tests and hosts read.
    const tavix::TTransaction& WorkingTransaction() const { return store_.Working(); }
    bool ScheduledMode() const { return scheduledMode_; }
    bool RightPanelVisible() const { return layout_->AdvancedShown(); }
    TCollapsiblePanel* Panel(PanelTag tag) const { return layout_->Panel(tag); }
    TFrameCategorySelector* CategorySelector() const { return layout_->CategorySelector(); }
    TFrameFileSelector* FileSelector() const { return layout_->FileSelector(); }
    ITransactionBasicFields& BasicFields() const { return *frames_.basicFields; }
    IAccessBar& AccessBar() const { return *frames_.accessBar; }
    QAction* TypeButton(int type) const { return layout_->TypeButton(type); }
    QMenu* AutoFillMenu() const { return menus_->FillFrom(); }
    QMenu* LoansMenu() const { return menus_->Loans(); }
    QLineEdit* Custom1Edit() const { return layout_->Custom1Edit(); }
    QCheckBox* CustomCheck() const { return layout_->FavouriteCheck(); }

    // OK: refuses, with a message, an entry whose amount cannot be read or that lacks an amount
    // or an account; otherwise closes the dialog as accepted.
    void accept() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::int64_t Dispatch(unsigned message, std::int64_t wParam, std::int64_t lParam);
    // Shows the working entries, runs the dialog and, on OK, copies the fields back.
    bool Run();
    // Adds the working entry; a refusal is told.
    std::uint64_t StoreNewEntry();
    void LoadFromEntry() { control_->LoadFromEntry(); }
    void StoreToEntry() { control_->StoreToEntry(); }
    // The entry's accounts or references are only read by the current user, or the store would
    // refuse to replace it.
    bool IsEntryLocked() const { return store_.IsLocked(); }
    void BtFillFormClick();
    void FormShow();

    TransactionFormFrames frames_;
    TMessageReceiver* receiver_ = nullptr;
    bool setUpDone_ = false;
    bool scheduledMode_ = false;
    TTransactionEntryStore store_;
    std::unique_ptr<TFillFromMenus> menus_;
    std::unique_ptr<TTransactionFormLayout> layout_;
    std::unique_ptr<TTransactionFormControl> control_;
};
