#include "UnitBudgetViewFrame.h"

#include "BudgetRules.h"
#include "DataBase.h"
#include "Transactionstreeutils.h"
#include "UndoStepScope.h"
#include "UnitFrameActions.h"
#include "VirtualTree.h"

#include <memory>

using namespace VTUtils;
using namespace budgets;

void TFrameBudgetView::ApplyAction(int code) {
    if (!attached_ || db_ == nullptr) return;
    const TFrameActions& panel = *FrameActions1;
    BudgetActionValues values;
    values.category = panel.ChosenCategoryId;
    values.familyMember = panel.ChosenFamilyMemberId;
    values.payee = panel.ChosenPayeeId;
    values.project = panel.ChosenProjectId;
    values.tags = panel.ChosenTagIds;
    values.text = panel.ChosenText;
    values.readOnly = panel.ChosenReadOnly;
    values.hidden = panel.ChosenHidden;
    values.owner = panel.ChosenOwnerId;
    {
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        for (TVTNode* node : SelectedNodes()) {
            if (node->Row.Kind != kRowEntry) continue;
            const tavix::TBaseEntry* stored = db_->FindEntry(node->Row.Key, tavix::kTableGeneral);
            // Only a budget is treated as one: another entry under a stale id is left alone.
            if (stored == nullptr || stored->header.typeCode != tavix::kTypeBudget) continue;
            tavix::TBudget before = static_cast<const tavix::TBudget&>(*stored);
            before.GetStrings(*db_);
            if (db_->IsEntryReadOnly(before)) continue;
            tavix::TBudget budget = before;
            ApplyBudgetAction(budget, code, values, db_->currentUser == 0);
            if (db_->IsEntryReadOnly(budget)) continue;
            if (SameBudgetFields(before, budget)) continue;
            std::unique_ptr<tavix::TBaseEntry> copy = std::make_unique<tavix::TBudget>(budget);
            (void)db_->StoreEntry(copy);
        }
    }
    Refresh(false);
    BudgetTree->setFocus();
}
