// The stamps of the register's rows and the rebuild that refills only the rows whose stamps
// changed.

#include "TransactionRows.h"

#include "Currency.h"
#include "TransactionRowParts.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace VTUtils;
using namespace transactionrows;

// Condenses what the register's rows show into stamps and, where the last rebuild still fits,
// refills only the rows whose stamps differ. Rebuild first sets contextStamp_, then compares the
// remembered reference stamps, then tries RefillChangedRows; when that returns false it makes the
// whole tree and ends in RememberRebuild, which keeps the stamps for next time. Entry stamps start
// from contextStamp_, so it must be set before any is taken. Reference stamps are worked out once
// per rebuild and kept in referenceStamps_, which Rebuild clears at its start.
std::uint64_t TTransactionRows::ReferenceStamp(std::uint64_t id) {
    const auto found = referenceStamps_.find(id);
    if (found != referenceStamps_.end()) return found->second;
    TRowStamp stamp(id);
    const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
    // A missing entry, or id 0, still gets a stamp, so that an entry turning up or vanishing
    // between rebuilds shows as a change.
    if (entry == nullptr) {
        stamp.AddWord(0);
    } else if (entry->header.typeCode == tavix::kTypeAccount) {
        const auto& account = static_cast<const tavix::TAccount&>(*entry);
        const std::uint64_t currency = db_->GetAccountCurrency(id);
        stamp.AddText(db_->GetText(account.nameTextId));
        stamp.AddWord(static_cast<std::uint64_t>(account.icon));
        // The currency's own stamp goes into the account's: a change of its decimals or symbol
        // reaches rows that refer only to the account.
        stamp.AddWord(ReferenceStamp(currency));
        stamp.AddReal(static_cast<double>(db_->GetExRate(currency, DisplayCurrencyId)));
    } else if (entry->header.typeCode == tavix::kTypeCategory) {
        const auto& [icon, name] = GetCachedCategory(db_, id, categoryCache_);
        stamp.AddText(name);
        stamp.AddWord(icon);
    } else if (entry->header.typeCode == tavix::kTypeCurrency) {
        const TCurrencyLook& look = CurrencyLook(id);
        stamp.AddWord(static_cast<std::uint64_t>(look.decimals));
        stamp.AddText(look.symbol);
        stamp.AddWord(look.symbolAfter ? 1 : 0);
    } else {
        stamp.AddWord(static_cast<std::uint64_t>(entry->header.typeCode));
    }
    // The nested call for an account's currency may have added to the map meanwhile, so the
    // insertion searches anew.
    return referenceStamps_.emplace(id, stamp.Value()).first->second;
}

// Covers what all rows depend on together: options, captions, columns, accounts and formats.
// Rebuild adds the display currency's reference stamp to the result. A row setting left out here
// would let old rows pass as unchanged.
std::uint64_t TTransactionRows::ContextStamp(const TVTNodeTree& tree) const {
    TRowStamp stamp(reinterpret_cast<std::uintptr_t>(db_));
    // A merge changes texts without the stamps of their entries, and may change an entry whose
    // stamp stays: rows known unchanged by their entries' stamps are filled again after one.
    stamp.AddWord(db_->MergeCount());
    stamp.AddWord(CheckBoxes ? 1 : 0);
    stamp.AddWord(ScheduledMode ? 1 : 0);
    for (const bool flag :
         {Content.DateRows, Content.IncomeExpenseSections, Content.TransfersSection, Content.LoansSection,
          Content.TotalRow, Content.FutureEntries, Grouping.ByCategory, Grouping.ByFamilyMember,
          Grouping.ByPayee, Grouping.ByProject, Grouping.BySplit, Grouping.ByDescription, AllDays,
          DatesAscending})
        stamp.AddWord(flag ? 1 : 0);
    stamp.AddWord(static_cast<std::uint32_t>(DateFrom.count));
    stamp.AddWord(static_cast<std::uint32_t>(DateTo.count));
    for (const std::u16string* text : {&IncomeExpenseText, &IncomeText, &ExpensesText, &TransfersText,
                                       &LoansText, &TotalText, &SplitText, &AwaitingApprovalText})
        stamp.AddText(*text);
    // Included compares dates with Today when future entries are hidden, so a new day must give
    // another context.
    stamp.AddWord(static_cast<std::uint32_t>(Today.count));
    stamp.AddText(SearchText);
    stamp.AddWord(DisplayCurrencyId);
    stamp.AddWord(reinterpret_cast<std::uintptr_t>(CategoryIcons));
    stamp.AddWord(reinterpret_cast<std::uintptr_t>(TransactionIcons));
    // The count goes ahead of the ids, so that a list of another length is not mistaken for one
    // whose last ids are the words that follow.
    stamp.AddWord(AccountIds.size());
    for (const std::uint64_t id : AccountIds)
        stamp.AddWord(id);
    stamp.AddWord(tree.Columns().size());
    for (const TVTHeaderColumn& column : tree.Columns()) {
        stamp.AddWord(static_cast<std::uint32_t>(column.Tag));
        // Two flags in one word: a visible, right-aligned column gives 3, a visible, left-aligned
        // one 2.
        stamp.AddWord((column.Visible ? 2u : 0u) | (column.RightAligned ? 1u : 0u));
    }
    // The user's number and date formats, as the texts of the cells show them.
    const auto* settings = GetSettings();
    stamp.AddText(settings->FormatNumber(-1234567.125, kMostDecimals));
    stamp.AddText(settings->FormatFloat(-1234.5, Settings::ffGeneral, 10, 10));
    stamp.AddText(settings->DateToText(37256));
    return stamp.Value();
}

// Tells whether a row's own content changed. An entry with stored texts is covered by its header's
// stamp; for the others the fields and texts are stamped one by one.
std::uint64_t TTransactionRows::EntryStamp(const tavix::TTransactionRef& ref) const {
    const tavix::TTransaction& entry = *ref.entry;
    TRowStamp stamp(contextStamp_);
    if (TextsStored(entry)) {
        for (const std::uint64_t word : {entry.header.id, entry.header.stamp})
            stamp.AddWord(word);
        // Both figures come from the reference, not from the entry: a change to one transaction
        // can move the running balance of others whose header stamps stay as they were.
        stamp.AddReal(ref.netAmount);
        stamp.AddReal(ref.runningBalance);
        return stamp.Value();
    }
    for (const std::uint64_t word :
         {entry.header.id, static_cast<std::uint64_t>(entry.status),
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.date.count)),
          static_cast<std::uint64_t>(entry.isOccurrence), entry.scheduleId, entry.splitId, entry.loanId,
          entry.sourceAccount, entry.targetAccount, entry.category, entry.familyMember, entry.payee,
          entry.project, entry.secondCurrency, static_cast<std::uint64_t>(entry.favourite)})
        stamp.AddWord(word);
    for (const double value : {ref.netAmount, ref.runningBalance, entry.amountOut, entry.amountIn,
                               entry.quantity, entry.secondAmount})
        stamp.AddReal(value);
    stamp.AddText(entry.description);
    stamp.AddText(entry.comment);
    return stamp.Value();
}

// Called for its side effect: ReferenceStamp puts each stamp into referenceStamps_, which is
// copied to refill_.References for the next rebuild to compare. Only references behind visible
// columns are noted; showing another column changes the context stamp anyway.
void TTransactionRows::NoteReferences(const tavix::TTransaction& entry) {
    if (showsAccounts_ || (showsTransferAmounts_ && entry.IsTransfer())) {
        ReferenceStamp(entry.sourceAccount);
        ReferenceStamp(entry.targetAccount);
        if (entry.secondCurrency != 0) ReferenceStamp(entry.secondCurrency);
    }
    if (showsCategory_ && entry.category != 0) ReferenceStamp(entry.category);
    if (showsFamilyMember_ && entry.familyMember != 0) ReferenceStamp(entry.familyMember);
}

// Covers what decides where a row stands rather than what it shows. Where no section takes the
// transfers, one going from -5 to 5 changes its last word from 1 to 0; an expense going from -5 to
// -7 keeps its stamp.
std::uint64_t TTransactionRows::PlacementStamp(const tavix::TTransaction& entry, double netAmount) const {
    TRowStamp stamp(entry.header.id);
    for (const std::uint64_t word :
         {entry.category, entry.familyMember, entry.payee, entry.project, entry.splitId, entry.loanId,
          entry.sourceAccount, entry.targetAccount, static_cast<std::uint64_t>(entry.status),
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.date.count)),
          // The sign places a transfer only where no section takes the transfers.
          static_cast<std::uint64_t>(entry.IsTransfer() && !Content.TransfersSection && netAmount < 0 ? 1
                                                                                                      : 0)})
        stamp.AddWord(word);
    return stamp.Value();
}

std::uint64_t TTransactionRows::GroupStamp(std::uint64_t categoryId) const {
    TRowStamp stamp(categoryId);
    const tavix::TBaseEntry* entry = db_->FindEntry(categoryId, tavix::kTableGeneral);
    // Groups of other kinds come here too, with keys that are not categories: their stamp is made
    // of the key alone.
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) return stamp.Value();
    const auto& category = static_cast<const tavix::TCategory&>(*entry);
    stamp.AddWord(category.parentId);
    stamp.AddWord(static_cast<std::uint64_t>(category.icon));
    stamp.AddText(db_->GetText(category.nameTextId));
    stamp.AddText(db_->GetText(category.commentTextId));
    return stamp.Value();
}

// With a search, a changed text can make a row appear or go, and grouping by description places
// rows by a text that PlacementStamp does not hold. Such trees are made anew.
bool TTransactionRows::Refillable() const {
    return !Content.DateRows && !Grouping.BySplit && !Grouping.ByDescription && SearchText.empty();
}

// Must run before Rebuild clears freshGroups_. Two subcategories under one parent both lead to it,
// so the parent is collected twice and the copies are dropped at the end.
void TTransactionRows::NoteAddedGroupRows() {
    addedGroupRows_.clear();
    // Every group row of an empty tree's rebuild is one a reference led to, or above one.
    for (const auto& [key, node] : freshGroups_)
        for (TVTNode* up = node; up != nullptr && up->Parent != nullptr; up = up->Parent)
            if (up->Row.Kind == kRowGroup) addedGroupRows_.push_back(up);
    std::sort(addedGroupRows_.begin(), addedGroupRows_.end());
    addedGroupRows_.erase(std::unique(addedGroupRows_.begin(), addedGroupRows_.end()), addedGroupRows_.end());
}

// The last step of a full rebuild. With the group rows known, EndRecording gets them as a list;
// otherwise it gets a test that tells them from other rows.
void TTransactionRows::RememberRebuild(TVTNodeTree& tree) {
    recording_ = false;
    const auto groupStamp = [this](const TVTNode& group) { return GroupStamp(group.Row.Key); };
    if (groupRowsKnown_)
        refill_.EndRecording(tree, contextStamp_, Refillable(), groupStamp, addedGroupRows_);
    else
        refill_.EndRecording(tree, contextStamp_, Refillable(), groupStamp,
                             [](const TVTNode& node) { return node.Row.Kind == kRowGroup; });
    groupRowsKnown_ = false;
    addedGroupRows_.clear();
    refill_.References.assign(referenceStamps_.begin(), referenceStamps_.end());
}

// Returns false before touching the tree whenever refilling will not do, and Rebuild then goes on
// with all rows.
bool TTransactionRows::RefillChangedRows(TVTNodeTree& tree, std::span<const tavix::TTransactionRef> list) {
    // A rebuild into another or a reshaped tree (the register opened) stamps no entry.
    if (!Refillable() || !refill_.MayFit(tree, contextStamp_)) return false;
    // Megabytes for a million rows, each rebuild: kept in the working room for the next one.
    std::vector<const tavix::TTransactionRef*, blockpool::TRoomAllocator<const tavix::TTransactionRef*>>
        shown;
    shown.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        // Positions in `shown` are the ones refill_.Node takes, so entries left out must not
        // count.
        if (Included(*list[i].entry)) shown.push_back(&list[i]);
    }
    std::vector<TRowRefillCache::TChange> changes;
    if (!refill_.FindChanges(
            tree, contextStamp_, shown.size(), [&](std::size_t i) { return shown[i]->entry->header.id; },
            [&](std::size_t i) { return EntryStamp(*shown[i]); },
            [&](std::size_t i) { return PlacementStamp(*shown[i]->entry, shown[i]->netAmount); },
            [this](const TVTNode& group) { return GroupStamp(group.Row.Key); }, changes))
        return false;
    // A renamed account or a new exchange rate shows in rows whose own stamps are unchanged:
    // refilling only the changed ones would leave old texts standing.
    if (!keepUnchangedRows_) return false;

    tree.BeginUpdate();
    if (CheckBoxes)
        for (std::size_t i = 0; i < shown.size(); ++i)
            SetEntryRow(refill_.Node(i)->Row, Look(*shown[i], false), false, {}, 0);
    // Every row above a changed one is summed again, the lowest first, and its children sorted.
    std::vector<std::pair<int, TVTNode*>> above;
    for (const TRowRefillCache::TChange& change : changes) {
        TVTNode* node = refill_.Node(change.index);
        VTRow& row = node->Row;
        RefillRow(tree, row, kRowEntry);
        // ScanEntries has not run on this path, so Look finds stored texts one at a time.
        SetEntryRow(row, Look(*shown[change.index], true), true, {}, change.fill);
        // The changed entry may now refer to an account or category that no row showed before.
        NoteReferences(*shown[change.index]->entry);
        for (TVTNode* up = node->Parent; up != nullptr; up = up->Parent)
            above.emplace_back(up->Level(), up);
    }
    // Deepest level first, because a parent's sums are made from its children's: levels 0, 2, 1
    // become 2, 1, 0. Ordering equal levels by address brings copies of a node together, as unique
    // drops only neighbours.
    std::sort(above.begin(), above.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : std::less<TVTNode*>()(a.second, b.second);
    });
    above.erase(std::unique(above.begin(), above.end()), above.end());
    for (const auto& [level, node] : above)
        SumTransactionGroup(tree, node, DisplayCurrencyId, db_);
    // Adds up the root's children, so it has to wait for their sums.
    FillTotalRow(tree);
    std::vector<TVTNode*> reordered;
    for (const auto& [level, node] : above)
        if (SortChildren(tree, node)) reordered.push_back(node);
    // Refillable rules out date rows, so no balances are computed here; the call only expands the
    // root's children that have rows.
    if (HasSections()) FillDayBalances(tree);
    for (TVTNode* node : reordered)
        SetStripeFlags(tree, node, node == tree.Root() ? true : node->Row.Stripe);
    tree.EndUpdate();
    refill_.Refilled(tree, changes);
    // The map holds the references Rebuild has just compared as well as those noted above, so the
    // ones behind unchanged rows are not lost.
    refill_.References.assign(referenceStamps_.begin(), referenceStamps_.end());
    return true;
}
