#pragma once
// The transaction editor's two working entries and all it asks of the data base: opening them for
// a new entry, a stored one, a copy or a part of a split; the lock test; and, on OK, the one undo
// step that adds or replaces the entry. It holds no widgets and shows no message: each refusal
// comes back as an outcome, and the editor says what it means to the user.

#include "ScheduledTransaction.h"
#include "Transaction.h"
#include "TransactionEditorRules.h"

#include <cstdint>

class TDataBase;

class TTransactionEntryStore {
public:
    enum class Outcome { Done, Vanished, Refused };

    // Until attached, nothing is locked and nothing can be stored.
    void Attach(TDataBase& db) { db_ = &db; }
    TDataBase* DataBase() const { return db_; }

    tavix::TTransaction& Working() { return working_; }
    const tavix::TTransaction& Working() const { return working_; }
    tavix::TScheduledTransaction& Schedule() { return schedule_; }
    const tavix::TScheduledTransaction& Schedule() const { return schedule_; }

    // A new entry can only be entered into an account.
    bool AnyAccount() const;
    // Locked: the store would refuse to replace it, or its accounts or references are only read
    // by the current user.
    bool IsLocked() const;
    // A part of a split the current user may not change as a whole: it stays on its split's day.
    bool IsDayOfSplit() const;

    void OpenNew(bool withdrawSlot, double amount, std::uint64_t loanId, tavix::TDateTime date,
                 std::uint64_t accountId);
    // Vanished when the stored entry is gone.
    Outcome OpenEdit(bool scheduled, std::uint64_t id);
    // From the stored entry of the id (a scheduled one with `scheduled`), or with id 0 from the values.
    // The copy leaves out every account and reference hidden from the current user.
    void OpenCopy(bool scheduled, std::uint64_t entryId, const TransactionEditor::CopyValues& values,
                  tavix::TDateTime date);
    // With split id 0 the part starts a new split; else it joins that split, which must be there
    // (Vanished) and changeable by the current user (Refused).
    Outcome OpenSplitPart(std::uint64_t splitId, tavix::TDateTime date, std::uint64_t accountId);

    // The source of a fill: the stored transaction of the id, or the template of the schedule of
    // the id, without what is hidden from the user; false when there is none.
    bool FindFillSource(std::uint64_t id, bool schedule, tavix::TTransaction& out);
    // The source of a suggestion's quick fill: the stored transaction of the id, else the
    // schedule's template (empty when neither is there).
    tavix::TTransaction QuickFillSource(std::uint64_t id);

    // Adds the working entry, as a scheduled transaction when asked or when it has a recurrence;
    // the id added, or 0 when the store refused it.
    std::uint64_t AddNew(bool scheduled);
    // Replaces the stored entry of the id. A part given another day takes its split and the other
    // parts along. A schedule whose start the user left keeps the start stored now.
    Outcome StoreEdited(bool scheduled, std::uint64_t id);
    // Adds the part, as a new split or to the split it was opened for; the id, or 0.
    std::uint64_t AddSplitPart(std::uint64_t splitId);

    // The type (0 expense, 1 income, 2 transfer) a copy keeps although an account of it was left
    // out, so the editor shows that side empty to be chosen; -1 when the accounts tell the type.
    // Asked once, when the editor first shows the entry.
    int TakeKeptType();

private:
    // Takes out of a copy or a fill source what is hidden from the user: accounts, references,
    // tags and the loan. The type the accounts gave, when an account was left out, else -1.
    int LeaveOutHidden(tavix::TTransaction& entry) const;

    TDataBase* db_ = nullptr;
    tavix::TTransaction working_;
    tavix::TScheduledTransaction schedule_;
    tavix::TSplit split_;
    // The start of the stored schedule as the editor opened it.
    tavix::ADate openedStart_;
    int keptType_ = -1;
};
