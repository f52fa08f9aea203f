#include "TransactionRows.h"

#include "NumberFormatting.h"
#include "RowSortKeys.h"
#include "TransactionRowParts.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

using namespace VTUtils;
using namespace transactionrows;

namespace {

// Points a member at something of the caller's for the length of a scope.
template <class T> class TInUse {
public:
    TInUse(const T*& member, const T& value) : member_(member) { member_ = &value; }
    ~TInUse() { member_ = nullptr; }
    TInUse(const TInUse&) = delete;
    TInUse& operator=(const TInUse&) = delete;

private:
    const T*& member_;
};

} // namespace

TTransactionRows::TTransactionRows() {
    for (int month = 0; month < 12; ++month)
        MonthNames[static_cast<std::size_t>(month)] =
            QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String();
}

bool TTransactionRows::HasSections() const {
    return Content.DateRows || Content.IncomeExpenseSections || Content.TransfersSection ||
           Content.LoansSection;
}

bool TTransactionRows::ShowRootButtons() const {
    return !HasSections();
}

bool TTransactionRows::Included(const tavix::TTransaction& entry) const {
    return Content.FutureEntries || !(entry.date > Today);
}

void TTransactionRows::FillTotalRow(TVTNodeTree& tree) {
    if (TotalNode == nullptr) return;
    double amount = 0, quantity = 0, debit = 0, credit = 0;
    for (const auto& child : tree.Root()->Children) {
        const VTRow& row = child->Row;
        if (!row.Present || row.Excluded || child.get() == TotalNode) continue;
        amount += row.Amount;
        quantity += row.Quantity;
        debit += row.Debit;
        credit += row.Credit;
    }
    // Sums of figures as shown, five decimals at most: noise must not make a 0.00 a loss.
    amount = Settings::RoundAsWritten(amount, kMostDecimals);
    debit = Settings::RoundAsWritten(debit, kMostDecimals);
    credit = Settings::RoundAsWritten(credit, kMostDecimals);
    VTRow& total = TotalNode->Row;
    total.SetCellAmount(kColAmount, amount);
    total.SetCellText(kColAmount, AmountText(amount, DisplayCurrencyId, true));
    total.SetCellAmount(kColQuantity, quantity);
    total.SetCellText(kColQuantity, QuantityText(quantity));
    total.SetCellAmount(kColDebit, debit);
    total.SetCellText(kColDebit, AmountText(debit, DisplayCurrencyId, true));
    total.SetCellAmount(kColCredit, credit);
    total.SetCellText(kColCredit, AmountText(credit, DisplayCurrencyId, true));
}

void TTransactionRows::FillDayBalances(TVTNodeTree& tree) {
    tavix::TDayBalances balances;
    if (Content.DateRows) {
        tavix::TBalancesRequest request;
        request.accounts = AccountIds;
        request.useAccounts = 1;
        request.displayCurrency = &DisplayCurrencyId;
        request.periodStart = DateFrom;
        request.periodEnd = DateTo;
        request.result = &balances;
        db_->ComputeBalances(request);
    }
    for (const auto& child : tree.Root()->Children) {
        VTRow& row = child->Row;
        if (Content.DateRows && row.GroupType == kGroupDate) {
            if (child->Children.empty()) {
                const auto found = balances.find(row.Order);
                const double balance = found != balances.end() ? found->second.balance : 0.0;
                row.SetCellAmount(kColBalance, balance);
                row.SetCellText(kColBalance, AmountText(balance, DisplayCurrencyId, true));
                row.Dimmed = true;
            } else {
                row.Dimmed = false;
            }
        }
        if (!child->Children.empty()) child->Expanded = true;
    }
}

void TTransactionRows::SortTree(TVTNodeTree& tree) const {
    tree.SortEach([this, &tree](TVTNode* parent) { return SortChildren(tree, parent); });
}

bool TTransactionRows::SortChildren(TVTNodeTree& tree, TVTNode* parent) const {
    // Each row's key is read once and the keys sorted in linear time: a long list then neither
    // reaches into rows lying all over memory per compare nor collates a text each time, and keeps
    // the keys for the next click while its rows stay as they are.
    return SortChildrenByKeptKeys(tree, parent, tree.SortColumn(), tree.SortAscending(), DatesAscending);
}

void TTransactionRows::RebuildTree(TVTNodeTree& tree, TDataBase& db,
                                   const std::vector<tavix::TTransaction>& entries, bool idsDistinct) {
    // Needed only while the rows are made: a million rows take megabytes, kept for the next
    // rebuild in the working room rather than cleared afresh by the kernel each time.
    std::vector<tavix::TTransactionRef, blockpool::TRoomAllocator<tavix::TTransactionRef>> refs;
    refs.reserve(entries.size());
    for (const tavix::TTransaction& entry : entries)
        refs.push_back({&entry, entry.netAmount, entry.runningBalance});
    Rebuild(tree, db, refs, true, idsDistinct);
}

void TTransactionRows::RebuildTree(TVTNodeTree& tree, TDataBase& db, const tavix::TTransactionRefs& entries,
                                   bool idsDistinct) {
    Rebuild(tree, db, entries.rows, entries.textsLoaded, idsDistinct);
}

void TTransactionRows::Rebuild(TVTNodeTree& tree, TDataBase& db, std::span<const tavix::TTransactionRef> list,
                               bool textsLoaded, bool idsDistinct) {
    db_ = &db;
    textsLoaded_ = textsLoaded;
    Today = tavix::ADate::Today();
    // Read once: a rebuild writes two or three amounts a row. The settings may go between rebuilds.
    const TInUse<Settings::TFormatSettings> formatInUse(format_, GetSettings()->FormatSettings);
    categoryCache_.clear();
    familyMemberCache_.clear();
    // Currencies and formats may have changed since the last rebuild.
    currencies_.clear();
    dateTexts_.clear();
    if (descriptions_.size() > 100000) descriptions_.clear();
    referenceStamps_.clear();
    const auto shows = [&tree](int tag) {
        return std::any_of(
            tree.Columns().begin(), tree.Columns().end(),
            [tag](const TVTHeaderColumn& column) { return column.Visible && column.Tag == tag; });
    };
    showsAccounts_ = shows(kColDebit) || shows(kColCredit) || shows(kColAccount) ||
                     shows(kColWithdrawAccount) || shows(kColTargetAccount);
    showsTransferAmounts_ = shows(kColAmount);
    showsCategory_ = shows(kColCategory);
    showsFamilyMember_ = shows(kColFamilyMember);
    {
        TRowStamp context(ContextStamp(tree));
        context.AddWord(ReferenceStamp(DisplayCurrencyId));
        contextStamp_ = context.Value();
    }
    // Rows show names, icons and currencies of the entries they refer to: while those are as they
    // were, a row whose own stamp is unchanged needs no refill.
    keepUnchangedRows_ =
        std::all_of(refill_.References.begin(), refill_.References.end(), [this](const auto& reference) {
            return ReferenceStamp(reference.first) == reference.second;
        });
    if (RefillChangedRows(tree, list)) return;
    recording_ = true;
    refill_.BeginRecording(tree, list.size());
    tree.BeginUpdate();
    const bool startedEmpty = tree.NodeCount() == 0;
    ClearRowMarks(tree, tree.Root());
    AddSectionRows(tree);
    // Into an empty tree every row is new: entries of distinct ids need no look-up of their key.
    // Ids a caller's list does not vouch for are checked.
    freshTree_ = startedEmpty;
    std::optional<VTUtils::TRowMemoryAhead> rowMemory;
    if (startedEmpty) rowMemory.emplace(tree, list.size());
    const bool idsChecked = ScanEntries(list, startedEmpty && !idsDistinct);
    freshDistinct_ = startedEmpty && (idsDistinct || idsChecked);
    freshGroups_.clear();
    const VTUtils::TRowCells entryCells(tree);
    const TInUse<VTUtils::TRowCells> entryCellsInUse(entryCells_, entryCells);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        if (textsLoaded_) {
            // The entry asked for above arrives long before these: its texts' strings, then their
            // characters, are asked for on the way.
            if (i + kPrefetchAhead / 2 < list.size())
                PrefetchEntryTextStrings(list[i + kPrefetchAhead / 2].entry);
            if (i + kPrefetchAhead / 4 < list.size())
                PrefetchEntryTextCharacters(list[i + kPrefetchAhead / 4].entry);
        }
        if (Included(*list[i].entry)) AddEntryRow(tree, list[i], i);
    }
    rowMemory.reset();
    // Into an empty tree without a search every row is marked, and the walk over a million rows to
    // find none unmarked is not free. A search unmarks the rows that do not match it, and the
    // group rows left without rows.
    const bool rowsStay = startedEmpty && SearchText.empty();
    // Where no row goes, the group rows are the ones this rebuild added: the record of the rebuild
    // takes them from here instead of a walk over every row.
    groupRowsKnown_ = rowsStay;
    if (rowsStay) NoteAddedGroupRows();
    // Needed only while the rows are made: memory that the register would otherwise hold.
    TFoundTexts().swap(foundTexts_);
    textsFound_ = false;
    freshTree_ = freshDistinct_ = false;
    freshGroups_.clear();
    // Sections and days that lost every entry count nothing: the Total must not add stale sums.
    for (const auto& child : tree.Root()->Children) {
        VTRow& row = child->Row;
        if (row.Kind == kRowSection && child->Children.empty() && child.get() != TotalNode) {
            row.Amount = row.Base = row.Quantity = row.Debit = row.Credit = 0;
            row.Count = 0;
        }
    }
    // Where no row goes after the sums, their walk sets the stripes too, and only the lists that
    // the sort reorders (none of a list made in its order) are striped again: a walk less over
    // every row.
    if (rowsStay)
        SumTransactionGroupTotalsAndStripes(tree, tree.Root(), DisplayCurrencyId, &db, true);
    else
        SumTransactionGroupTotals(tree, tree.Root(), DisplayCurrencyId, &db);
    FillTotalRow(tree);
    if (!rowsStay) DeleteUnmarkedRows(tree, tree.Root());
    std::vector<TVTNode*> reordered;
    tree.SortEach([this, &tree, &reordered](TVTNode* parent) {
        const bool moved = SortChildren(tree, parent);
        if (moved) reordered.push_back(parent);
        return moved;
    });
    if (HasSections()) FillDayBalances(tree);
    if (!rowsStay) {
        SetStripeFlags(tree, tree.Root(), true);
    } else {
        // Parents first: a list inside one striped again starts from its row's new stripe.
        for (TVTNode* parent : reordered)
            SetStripeFlags(tree, parent, parent == tree.Root() ? true : parent->Row.Stripe);
    }
    tree.EndUpdate();
    RememberRebuild(tree);
}
