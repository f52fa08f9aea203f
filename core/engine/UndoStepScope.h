#pragma once
// The one way a command opens its undo step: at its first change, so that a command that changes
// nothing (every entry refused, or already as asked) leaves no empty step and keeps Redo.
#include "CoreDB.h"

namespace tavix {

// The store opens the guard's step when it first records a change made while the guard lives; no
// store call can come first and be left outside. A guard made while another lives joins that one's
// step: a command that calls a domain operation with a guard of its own stays one step.
class UndoStepScope {
public:
    UndoStepScope(TCoreDB& db, int kind) : db_(db), kind_(kind), outer_(db.activeScope_) {
        if (!outer_) db_.activeScope_ = this;
    }
    ~UndoStepScope() {
        if (!outer_) db_.activeScope_ = nullptr;
    }
    UndoStepScope(const UndoStepScope&) = delete;
    UndoStepScope& operator=(const UndoStepScope&) = delete;

    // Opens the step now, if it is not open yet.
    void touch() {
        if (outer_) {
            outer_->touch();
            return;
        }
        if (!open_) {
            open_ = true;
            db_.BeginUndoStep(kind_);
        }
    }
    // Whether the step was opened: the command changed something.
    bool opened() const { return outer_ ? outer_->opened() : open_; }

private:
    TCoreDB& db_;
    int kind_;
    UndoStepScope* outer_;
    bool open_ = false;
};

} // namespace tavix
