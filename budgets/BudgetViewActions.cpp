/*
 * Runs the chosen bulk action on the selected budgets and tells whether any of them may be
 * deleted. Both start from the selection, turned into database targets; an action passes them to
 * the shared list code with one callback that changes a budget and one that detects an unchanged
 * one, then refreshes the page.
 */
#include "UnitBudgetViewFrame.h"

#include "BudgetRules.h"
#include "DataBase.h"
#include "Transactionstreeutils.h"
#include "UnitFrameActions.h"
#include "VirtualTree.h"

#include <algorithm>

using namespace VTUtils;
using namespace budgets;

void TFrameBudgetView::ApplyAction(int code) {
    if (!attached_ || db_ == nullptr) return;
    const BudgetActionValues values = FrameActions1->ChosenValues();
    const std::uint64_t user = db_->currentUser;
    (void)listrules::ChangeEntries<tavix::TBudget>(
        *db_, SelectedBudgets(), listrules::kNoOwnLock,
        [&](tavix::TBudget& budget) { ApplyBudgetAction(budget, code, values, user == 0); },
        [user](const tavix::TBudget& before, const tavix::TBudget& after) {
            return SameBudgetFields(user, before, after);
        });
    Refresh(false);
    BudgetTree->setFocus();
}

std::vector<listrules::TListTarget> TFrameBudgetView::SelectedBudgets() const {
    std::vector<listrules::TListTarget> targets;
    // Group and interval rows are skipped, since their keys are not budget ids.
    for (TVTNode* node : SelectedNodes())
        if (node->Row.Kind == kRowEntry)
            targets.push_back({node->Row.Key, tavix::kTableGeneral, tavix::kTypeBudget});
    return targets;
}

bool TFrameBudgetView::AnySelectedBudgetDeletable() const {
    if (!attached_ || db_ == nullptr) return false;
    const std::vector<listrules::TListTarget> targets = SelectedBudgets();
    return std::any_of(targets.begin(), targets.end(), [this](const listrules::TListTarget& target) {
        return listrules::MayDeleteTarget<tavix::TBudget>(*db_, target, listrules::kNoOwnLock);
    });
}
