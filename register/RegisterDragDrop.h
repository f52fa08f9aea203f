#pragma once

// Dragging rows of the register onto another row: the entries re-filed under the target take its
// grouped references (category, family member, payee, project) and, dropped on a day, its date.
// Only entries the user may change move, all in one undo step, through the commands' rights
// checks; afterwards `changed` tells the frame, which has the owner fill the register again.

#include <cstdint>
#include <functional>

class TDataBase;
class TRegisterCommands;
class TTransactionRows;
class TVirtualDrawTree;
struct TVTNode;

class TRegisterDragDrop {
public:
    // `db` is the frame's own pointer, null while it is detached.
    TRegisterDragDrop(TVirtualDrawTree& tree, const TTransactionRows& rows, TDataBase* const& db,
                      TRegisterCommands& commands, std::function<void()> changed);

    // A drag carries the whole selection once it holds an entry row.
    bool DragAllowed() const;
    // Re-files the selected entries under the row under the pointer (null over empty space).
    void Drop(TVTNode* target);
    // False over a row whose grouped references hold one read-only for the user: filed under it,
    // no entry would be his to change, so the drop would change nothing.
    bool DropAllowed(const TVTNode* target) const;

private:
    // The row a drop on `target` files into, and the references it gives each grouped kind; null
    // where the drop does nothing.
    const TVTNode* DropHolder(const TVTNode* target) const;
    void DropReferences(const TVTNode* holder, std::uint64_t (&references)[4]) const;

    TVirtualDrawTree& tree_;
    const TTransactionRows& rows_;
    TDataBase* const& db_;
    TRegisterCommands& commands_;
    std::function<void()> changed_;
};
