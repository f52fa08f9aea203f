#pragma once

// The register's commands on the selected rows, with the user's rights: Add, Copy and Edit open
// the entry editor; "Apply now", Delete and the bulk actions of the actions panel change the
// stored entries the user may change, each as one undo step. They never touch the rows: `changed`
// tells the frame, which has the owner fill the register again.

#include "ListEntryRules.h"
#include "RegisterServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    // Returns the entry row the keys go to next: the row after the deleted ones (or before them at
    // the end), or the focused row when nothing could be deleted; 0 for none.
    std::uint64_t Delete();
    // Whether Delete would take one of the selected rows: it passes over the others silently.
    bool AnySelectedDeletable() const;
    // Some selected entry or split the actions panel may change.
    bool AnySelectedChangeable() const;
    // One of the actions panel's codes, with the choice the panel holds, over the selected rows.
    void ApplyBatchAction(int code, const TFrameActions& choices);

    // The stored entries of the selected rows: an occurrence stands for its schedule, each
    // schedule once; split rows stand for none.
    std::vector<listrules::TListTarget> SelectedEntries() const;
    // The lists' one rule over the targets, with the register's own lock (an account read-only or
    // hidden for the user): `change` is written into each entry the user may change, and what
    // changed is stored in one undo step. Returns the number stored.
    int ChangeSelected(const std::vector<listrules::TListTarget>& targets,
                       const std::function<void(tavix::TTransaction&)>& change);

private:
    tavix::ADate NewEntryDate() const;
    // The stored split of the single selected split row or split part; 0 for any other selection.
    std::uint64_t SelectedSplitId() const;
    bool IsUnder(const TVTNode* node, const TVTNode* section) const;
    // What the register adds to the lists' rights check: one of the entry's accounts is read-only
    // or hidden for the user.
    bool IsEntryLocked(const tavix::TTransaction& entry) const;
    void ApplyActionToSplit(int code, const listrules::TActionValues& values, std::uint64_t splitId);
    void RunEditor(const TRegisterNewEntry& entry);

    QWidget& owner_;
    TVirtualDrawTree& tree_;
    const TTransactionRows& rows_;
    TDataBase* const& db_;
    const TRegisterServices& services_;
    const std::uint64_t& firstAccountId_;
    std::function<void()> changed_;
};
