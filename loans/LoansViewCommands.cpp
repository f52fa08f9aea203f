// The Loans panel's commands: add and edit through the loan editor, delete, a repayment through the
// transaction editor, the focused loan's transactions, the bulk actions and the buttons' states.
#include "UnitLoansViewFrame.h"

#include "DataBase.h"
#include "ListEntryRules.h"
#include "ListTreeHooks.h"
#include "LoanFigures.h"
#include "LoanMath.h"
#include "LoanSaving.h"
#include "RowSelection.h"
#include "ShownAmounts.h"
#include "UndoStepScope.h"
#include "UnitEditLoan.h"
#include "UnitFrameActions.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

using namespace VTUtils;

namespace {

TVTNode* FindLoanRow(TVTNode* parent, std::uint64_t id) {
    for (const auto& child : parent->Children) {
        if (child->Row.Kind == kRowEntry && child->Row.Key == id) return child.get();
        if (TVTNode* deeper = FindLoanRow(child.get(), id)) return deeper;
    }
    return nullptr;
}

bool IsStoredAccount(TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* found = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return found != nullptr && found->header.typeCode == tavix::kTypeAccount;
}

} // namespace

const TVTNode* TFrameLoansView::SingleLoanRow() const {
    const TVTNodeTree& nodes = LoansTree->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (nodes.SelectedCount() != 1 || focused == nullptr || focused->Row.Kind != kRowEntry) return nullptr;
    return focused;
}

bool TFrameLoansView::FindLoan(std::uint64_t id, tavix::TLoan& out) const {
    const tavix::TBaseEntry* found = db_ != nullptr ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
    if (found == nullptr || found->header.typeCode != tavix::kTypeLoan) return false;
    out = static_cast<const tavix::TLoan&>(*found);
    out.GetStrings(*db_);
    return true;
}

void TFrameLoansView::BtAddClick() {
    if (!attached_) return;
    TFormEditLoan editor(this);
    if (!editor.Execute(0)) return;
    Refresh();
    // The new loan is the row the next command is meant for (a repayment, say), and the keys go on
    // in the list: left on the Add button, Enter would open another new loan.
    if (TVTNode* added = FindLoanRow(LoansTree->Nodes().Root(), editor.StoredLoanId()))
        SelectRows(*LoansTree, {added});
}

void TFrameLoansView::BtEditClick() {
    const TVTNode* row = SingleLoanRow();
    if (row == nullptr) return;
    const std::uint64_t id = row->Row.Key;
    TFormEditLoan editor(this);
    if (!editor.Execute(id)) return;
    Refresh();
    // Lent turned into borrowed, or another grouping field, moves the row under another parent.
    if (TVTNode* edited = FindLoanRow(LoansTree->Nodes().Root(), id)) SelectRows(*LoansTree, {edited});
}

void TFrameLoansView::BtDeleteClick() {
    if (!attached_ || LoansTree->Nodes().SelectedCount() == 0) return;
    // Opened at the first loan deleted: a selection without loans leaves the history alone. A loan
    // the user may not change stays; its transactions stay too, each keeping the loan's id.
    const TVTNode* next = EntryRowAfterSelection(LoansTree->Nodes());
    const int deleted =
        listrules::DeleteEntries<tavix::TLoan>(*db_, SelectedLoans(), [this](const tavix::TLoan& loan) {
            return loansaving::IsLoanAccountClosed(*db_, loan);
        });
    // The keys go on from the row after the deleted loans, or stay where they were.
    const std::uint64_t nextId = KeyAfterDelete(LoansTree->Nodes(), next, deleted != 0);
    Refresh();
    SelectRows(*LoansTree, EntryRowsOf(LoansTree->Nodes(), {nextId}));
}

std::vector<listrules::TListTarget> TFrameLoansView::SelectedLoans() const {
    std::vector<TVTNode*> selected;
    CollectSelectedNodes(LoansTree->Nodes().Root(), selected);
    std::vector<listrules::TListTarget> targets;
    for (const TVTNode* node : selected)
        if (node->Row.Kind == kRowEntry)
            targets.push_back({node->Row.Key, tavix::kTableGeneral, tavix::kTypeLoan});
    return targets;
}

bool TFrameLoansView::AnySelectedLoanChangeable() const {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return false;
    const std::vector<listrules::TListTarget> targets = SelectedLoans();
    return std::any_of(targets.begin(), targets.end(), [this](const listrules::TListTarget& target) {
        tavix::TLoan loan;
        return FindLoan(target.id, loan) && loansaving::MayChangeLoan(*db_, loan);
    });
}

void TFrameLoansView::BtAddRepaymentClick() {
    const TVTNode* row = SingleLoanRow();
    tavix::TLoan loan;
    if (row == nullptr || !FindLoan(row->Row.Key, loan)) return;
    // What remains, in the loan's own currency, as the calculation gives it now and the row shows
    // it: parts of a cent left by converted repayments are not offered.
    std::vector<tavix::TLoan> figured;
    tavix::TLoanQuery query;
    query.result = &figured;
    query.loanId = loan.header.id;
    db_->CalculateLoans(query);
    const double remainder = figured.size() == 1 ? LoanFiguresAsShown(*db_, figured.front()).remainder : 0.0;
    // Offered in the currency of the account the repayment goes through, and the editor opens on
    // that account: the loan's, or for a loan without one or whose account was deleted the default
    // account when the user may enter into it. A deleted account is never offered, and the offer
    // never meets another currency.
    std::uint64_t account = IsStoredAccount(*db_, loan.accountId) ? loan.accountId : 0;
    if (account == 0 && IsStoredAccount(*db_, db_->defaultAccount) &&
        loansaving::MayUseAccount(*db_, db_->defaultAccount))
        account = db_->defaultAccount;
    std::uint64_t currency = db_->GetAccountCurrency(account);
    if (currency == 0) currency = db_->defaultCurrency;
    const double offer = loanmath::RepaymentOffer(remainder, db_->GetExRate(loan.currencyId, currency));
    const DayCount last = GetSettings()->LastEntryDate;
    const tavix::ADate date = last != 0 ? tavix::MakeDate(last) : tavix::ADate::Today();
    TFormTransaction editor(this);
    const std::uint64_t stored =
        editor.ExecuteNew(false, loan.borrowed != 0, offer, loan.header.id, date.ToDateTime(), account);
    if (stored == 0) return;
    Refresh();
    // The keys go on in the repayments list, on the new repayment, as they do after an edit there:
    // left on the + button, a second Enter would open another new repayment.
    TVirtualDrawTree& repayments = TransactionsFrame1->Tree();
    const std::vector<TVTNode*> rows = EntryRowsOf(repayments.Nodes(), {stored});
    if (rows.empty())
        LoansTree->setFocus();
    else
        SelectRows(repayments, rows);
}

void TFrameLoansView::ShowLoanTransactions() {
    if (!attached_ || !TransactionsFrame1->IsAttached()) return;
    const TVTNode* focused = LoansTree->Nodes().Focused();
    tavix::TLoan loan;
    if (focused != nullptr && focused->Row.Kind == kRowEntry) {
        auto list = rows_.LoanTransactions.find(focused->Row.Key);
        if (list != rows_.LoanTransactions.end() && FindLoan(focused->Row.Key, loan)) {
            db_->FetchTransactionStrings(list->second);
            TransactionsFrame1->SetViewOptions({});
            TransactionsFrame1->ShowList(list->second, loan.currencyId);
            return;
        }
    }
    TransactionsFrame1->ShowList({}, 0);
}

void TFrameLoansView::ApplyAction(int code) {
    if (!attached_) return;
    const listrules::TActionValues values = FrameActions1->ChosenValues();
    const std::uint64_t user = db_->currentUser;
    (void)listrules::ChangeEntries<tavix::TLoan>(
        *db_, SelectedLoans(),
        [this](const tavix::TLoan& loan) { return loansaving::IsLoanAccountClosed(*db_, loan); },
        [&](tavix::TLoan& loan) { loansaving::ApplyLoanAction(code, values, loan, user == 0); },
        [user](const tavix::TLoan& before, const tavix::TLoan& after) {
            return loansaving::SameLoanFields(user, before, after);
        });
    Refresh();
    LoansTree->setFocus();
}

void TFrameLoansView::UpdateButtons() {
    TListCommandState state = ListCommandState(LoansTree->Nodes());
    // Delete says nothing about the loans it leaves: it is on only while it has a loan to take.
    const bool changeable = LoansTree->Nodes().SelectedCount() != 0 && AnySelectedLoanChangeable();
    if (state.remove) state.remove = changeable;
    buttons_.Enable(state);
    // The actions panel changes the picked loans the user may change: without one its commands
    // would ask for a value and then do nothing.
    FrameActions1->setEnabled(changeable);
    BtAddRepayment->setEnabled(state.edit);
    CommandsChanged();
}

void TFrameLoansView::BtExpandAllClick() {
    TVTNodeTree& nodes = LoansTree->Nodes();
    nodes.BeginUpdate();
    nodes.FullExpand(nodes.Focused());
    nodes.EndUpdate();
    LoansTree->ApplyExpansion();
}

void TFrameLoansView::BtCollapseAllClick() {
    CollapseAroundFocus(*LoansTree);
}
