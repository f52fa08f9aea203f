#include "TransactionEntryStore.h"

#include "DataBase.h"
#include "Loan.h"
#include "Settingsstorage.h"
#include "StoredEntryEditing.h"
#include "UndoStepScope.h"

#include <utility>
#include <vector>

bool TTransactionEntryStore::AnyAccount() const {
    std::vector<tavix::TAccount> accounts;
    db_->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    return !accounts.empty();
}

bool TTransactionEntryStore::IsLocked() const {
    if (db_ == nullptr) return false;
    if (db_->IsReadOnlyForCurrentUser(working_.header) || db_->IsHiddenForCurrentUser(working_.header))
        return true;
    for (std::uint64_t account : {working_.sourceAccount, working_.targetAccount}) {
        if (account != 0 && (db_->IsAccountReadOnly(account) || db_->IsAccountHidden(account))) return true;
    }
    return db_->IsEntryReadOnly(working_);
}

bool TTransactionEntryStore::IsDayOfSplit() const {
    return db_ != nullptr && working_.splitId != 0 && !db_->MayChangeSplit(working_.splitId);
}

void TTransactionEntryStore::OpenNew(bool withdrawSlot, double amount, std::uint64_t loanId,
                                     tavix::TDateTime date, std::uint64_t accountId) {
    TransactionEditor::PresetNew(working_, withdrawSlot, amount, loanId, date, accountId, db_->currentUser,
                                 GetSettings()->LastTransactionStatus);
}

TTransactionEntryStore::Outcome TTransactionEntryStore::OpenEdit(bool scheduled, std::uint64_t id) {
    if (!scheduled) return StoredEntryEditing::Find(*db_, id, working_) ? Outcome::Done : Outcome::Vanished;
    if (!StoredEntryEditing::Find(*db_, id, schedule_)) return Outcome::Vanished;
    openedStart_ = schedule_.recurrence.startDate;
    tavix::TTransaction::CopyDataTo(schedule_, working_, false);
    working_.SetAccess(schedule_.header.readOnly, schedule_.header.hidden, schedule_.header.owner);
    return Outcome::Done;
}

void TTransactionEntryStore::OpenCopy(bool scheduled, std::uint64_t entryId,
                                      const TransactionEditor::CopyValues& values, tavix::TDateTime date) {
    if (entryId != 0) {
        if (scheduled) {
            StoredEntryEditing::Find(*db_, entryId, schedule_);
            tavix::TTransaction::CopyDataTo(schedule_, working_, false);
            working_.scheduleId = 0;
            schedule_.recurrence.kind = tavix::TRecurrence::kNotSet;
        } else {
            StoredEntryEditing::Find(*db_, entryId, working_);
        }
        TransactionEditor::PrepareCopy(working_);
        keptType_ = LeaveOutHidden(working_);
    } else {
        TransactionEditor::PresetFromValues(working_, values, GetSettings()->LastTransactionStatus);
    }
    working_.date.AssignDateTime(date);
    working_.SetAccess(0, 0, db_->currentUser);
    // A copy is a new entry: it starts without the source's id, so nothing can replace the source.
    working_.header.id = 0;
    schedule_.header.id = 0;
}

TTransactionEntryStore::Outcome
TTransactionEntryStore::OpenSplitPart(std::uint64_t splitId, tavix::TDateTime date, std::uint64_t accountId) {
    if (splitId != 0) {
        if (!StoredEntryEditing::Find(*db_, splitId, split_)) return Outcome::Vanished;
        // The part would take the split's access, so a split the user may not change takes no part.
        if (db_->IsReadOnlyForCurrentUser(split_.header) || db_->IsHiddenForCurrentUser(split_.header))
            return Outcome::Refused;
    }
    TransactionEditor::PresetNew(working_, true, 0, 0, date, accountId, db_->currentUser,
                                 GetSettings()->LastTransactionStatus);
    if (splitId != 0) {
        working_.date = split_.date;
        working_.status = split_.status;
        working_.SetAccess(split_.header.readOnly, split_.header.hidden, split_.header.owner);
    }
    return Outcome::Done;
}

bool TTransactionEntryStore::FindFillSource(std::uint64_t id, bool schedule, tavix::TTransaction& out) {
    if (!schedule) {
        if (!StoredEntryEditing::Find(*db_, id, out)) return false;
    } else {
        tavix::TScheduledTransaction stored;
        if (!StoredEntryEditing::Find(*db_, id, stored)) return false;
        tavix::TTransaction::CopyDataTo(stored, out, false);
    }
    // A fill takes the source's accounts: one left out keeps the source's type, as a copy does.
    keptType_ = LeaveOutHidden(out);
    return true;
}

tavix::TTransaction TTransactionEntryStore::QuickFillSource(std::uint64_t id) {
    tavix::TTransaction source;
    if (!StoredEntryEditing::Find(*db_, id, source)) {
        tavix::TScheduledTransaction schedule;
        StoredEntryEditing::Find(*db_, id, schedule);
        tavix::TTransaction::CopyDataTo(schedule, source, false);
    }
    // The quick fill keeps the accounts shown, so no type is kept.
    (void)LeaveOutHidden(source);
    return source;
}

int TTransactionEntryStore::LeaveOutHidden(tavix::TTransaction& entry) const {
    const int type = TransactionEditor::TypeOfAccounts(entry.sourceAccount, entry.targetAccount);
    bool accountLeftOut = false;
    // An account hidden from the user would lock the copy for good; he picks one of his own. What
    // moved in it stays out too: its side takes the amount of the side he sees.
    if (entry.sourceAccount != 0 && db_->IsAccountHidden(entry.sourceAccount)) {
        entry.sourceAccount = 0;
        entry.amountOut = entry.amountIn;
        accountLeftOut = true;
    }
    if (entry.targetAccount != 0 && db_->IsAccountHidden(entry.targetAccount)) {
        entry.targetAccount = 0;
        entry.amountIn = entry.amountOut;
        entry.tax = 0; // taken in the target account's currency
        accountLeftOut = true;
    }
    for (std::uint64_t* reference : {&entry.category, &entry.familyMember, &entry.payee, &entry.project}) {
        if (*reference != 0 && db_->IsCategoryHidden(*reference)) *reference = 0;
    }
    // The copy is the user's new entry: a tag hidden from him would go on it unseen, and he could
    // not take it off.
    std::erase_if(entry.tags, [this](std::uint64_t tag) { return db_->IsCategoryHidden(tag); });
    // Nor may it tie him to a loan he cannot see, which the loans list hides as it hides its
    // account.
    if (entry.loanId != 0) {
        const tavix::TBaseEntry* found = db_->FindEntry(entry.loanId, tavix::kTableGeneral);
        if (found != nullptr && found->header.typeCode == tavix::kTypeLoan) {
            const auto& loan = static_cast<const tavix::TLoan&>(*found);
            if (db_->IsHiddenForCurrentUser(loan.header) || db_->IsEntryHidden(loan) ||
                db_->IsAccountHidden(loan.accountId))
                entry.loanId = 0;
        }
    }
    return accountLeftOut ? type : -1;
}

int TTransactionEntryStore::TakeKeptType() {
    return std::exchange(keptType_, -1);
}

std::uint64_t TTransactionEntryStore::AddNew(bool scheduled) {
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    if (scheduled || schedule_.recurrence.kind != tavix::TRecurrence::kNotSet) {
        schedule_.CopyDataFrom(working_);
        schedule_.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        return db_->AddScheduledTransaction(schedule_);
    }
    GetSettings()->LastEntryDate = working_.date.count;
    return db_->AddTransaction(working_);
}

TTransactionEntryStore::Outcome TTransactionEntryStore::StoreEdited(bool scheduled, std::uint64_t id) {
    const int table = scheduled ? schedule_.GetTable() : working_.GetTable();
    if (db_->FindEntry(id, table) == nullptr) return Outcome::Vanished;
    if (scheduled) {
        schedule_.CopyDataFrom(working_);
        schedule_.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        StoredEntryEditing::KeepMovedStart(*db_, openedStart_, schedule_);
        return StoredEntryEditing::StoreEdited(*db_, schedule_) ? Outcome::Done : Outcome::Refused;
    }
    GetSettings()->LastEntryDate = working_.date.count;
    const auto* stored = dynamic_cast<const tavix::TTransaction*>(db_->FindEntry(id, table));
    const bool redated = stored != nullptr && stored->splitId != 0 && stored->date != working_.date;
    // The part and its split move in one step, so that one Undo takes both back.
    tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
    if (!StoredEntryEditing::StoreEdited(*db_, working_)) return Outcome::Refused;
    if (redated) (void)db_->MoveSplitToPartDate(id);
    return Outcome::Done;
}

std::uint64_t TTransactionEntryStore::AddSplitPart(std::uint64_t splitId) {
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    std::uint64_t added = 0;
    if (splitId == 0) {
        tavix::TSplit split;
        split.date = working_.date;
        split.status = working_.status;
        split.favourite = working_.favourite;
        split.description = working_.description;
        split.comment = working_.comment;
        split.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        split.parts = {working_};
        if (db_->AddSplit(split)) added = split.parts.front().splitId;
    } else if (db_->FindEntry(splitId, split_.GetTable()) != nullptr) {
        working_.splitId = splitId;
        working_.date = split_.date;
        working_.status = split_.status;
        working_.SetAccess(split_.header.readOnly, split_.header.hidden, split_.header.owner);
        added = db_->AddTransaction(working_);
    }
    if (added != 0) GetSettings()->LastEntryDate = working_.date.count;
    return added;
}
