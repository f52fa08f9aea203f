#pragma once
// What the transaction editor does between opening and OK: shows the working entries in the
// fields and copies them back, follows the frames' messages (amount, other-currency amount,
// accounts, type, a chosen suggestion), fills the entry from history, and checks it before OK
// closes the window. It works through the layout's widgets and the entry store; the editor routes
// the frames' messages and its buttons here.

#include "FillFromMenus.h"
#include "TransactionEntryStore.h"
#include "TransactionFormLayout.h"
#include "TransactionFormSlots.h"

#include <cstdint>

class QWidget;

class TTransactionFormControl {
public:
    TTransactionFormControl(QWidget& form, const TransactionFormFrames& frames,
                            TTransactionFormLayout& layout, TTransactionEntryStore& store,
                            TFillFromMenus& menus);

    // Working entries to fields, and back; the latter also remembers the status for the next entry.
    // A working entry just filled from another has its amounts fitted to the accounts shown.
    void LoadFromEntry(bool filled = false);
    void StoreToEntry();

    // A frame's message; the others are not the editor's.
    void Dispatch(unsigned message);
    void SetTransactionType(int type);

    void BuildFillFromMenu();
    void BuildLoansMenu();
    // An item of the History menu: the stored transaction, or the template of the schedule.
    void FillFromStored(std::uint64_t id, bool schedule);

    // False, with the reason told and its field focused, while the shown entry cannot be stored.
    bool MayStore();

private:
    void RefreshOk();
    void Relayout();
    void AmountChanged();
    void CurrencyAmountChanged();
    void AccountChanged();
    void FillFromQuickExpense();
    void ApplyQuickReference();
    void FillFromTransaction(const tavix::TTransaction& source, bool full);
    void StoreAccess(tavix::TTransaction& entry) const;

    QWidget& form_;
    const TransactionFormFrames& frames_;
    TTransactionFormLayout& layout_;
    TTransactionEntryStore& store_;
    TFillFromMenus& menus_;
};
