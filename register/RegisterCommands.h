#pragma once

// The register's commands on the selected rows, with the user's rights: Add, Copy and Edit open
// the entry editor; "Apply now", Delete and the bulk actions of the actions panel change the
// stored entries the user may change, each as one undo step. They never touch the rows: `changed`
// tells the frame, which has the owner fill the register again.

#include "RegisterServices.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TDataBase;
class TFrameActions;
class TTransactionRows;
class TVirtualDrawTree;
struct TVTNode;
namespace tavix {
struct TTransaction;
}
namespace VTUtils {
struct VTRow;
}

class TRegisterCommands {
public:
    // `db`, `services` and `firstAccountId` are the frame's own, read at each command: `db` is
    // null while the frame is detached.
    TRegisterCommands(QWidget& owner, TVirtualDrawTree& tree, const TTransactionRows& rows,
                      TDataBase* const& db, const TRegisterServices& services,
                      const std::uint64_t& firstAccountId, std::function<void()> changed);

    bool HasEditor() const { return static_cast<bool>(services_.entryEditor); }

    // A single section or group row is copied with its defaults; any other selection adds a
    // new transaction.
    void Add();
    void AddTransaction();
    // A new part of the selected split, or a new split; never on a scheduled register.
    void AddSplit();
    void Copy();
    void Edit();
    // "Apply now" of the selected occurrence of a schedule.
    void Apply();
    void Delete();
    // One of the actions panel's codes, with the choice the panel holds, over the selected rows.
    void ApplyBatchAction(int code, const TFrameActions& choices);

    // The stored entry of an entry row when the user may change it (its accounts are neither
    // read-only nor hidden for him, nor the entry itself); null otherwise.
    std::unique_ptr<tavix::TTransaction> ChangeableCopy(const VTUtils::VTRow& row) const;
    // Stores the changed working copy of `stored`, unless it now refers to a read-only category of
    // another owner or would come out of the store as it went in.
    bool StoreChecked(const tavix::TTransaction& stored, tavix::TTransaction& working);

private:
    tavix::ADate NewEntryDate() const;
    // The stored split of the single selected split row or split part; 0 for any other selection.
    std::uint64_t SelectedSplitId() const;
    bool IsUnder(const TVTNode* node, const TVTNode* section) const;
    bool IsEntryLocked(const tavix::TTransaction& entry) const;
    void ApplyActionToTransaction(int code, const TFrameActions& choices, tavix::TTransaction& entry) const;
    void ApplyActionToSplit(int code, const TFrameActions& choices, std::uint64_t splitId);
    // Stores the working copy unless it would come out of the store as it went in.
    bool StoreIfChanged(const tavix::TTransaction& stored, tavix::TTransaction& working);
    void RunEditor(const TRegisterNewEntry& entry);

    QWidget& owner_;
    TVirtualDrawTree& tree_;
    const TTransactionRows& rows_;
    TDataBase* const& db_;
    const TRegisterServices& services_;
    const std::uint64_t& firstAccountId_;
    std::function<void()> changed_;
};
