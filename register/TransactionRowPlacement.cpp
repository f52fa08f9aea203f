// Where the register's rows go: the day and section rows, the parent of an entry row, its split,
// reference and description groups, and the entry row found again or added.

#include "TransactionRows.h"

#include "DatePatterns.h"
#include "EntryIds.h"
#include "Settingsstorage.h"
#include "TransactionRowParts.h"

#include <cstdint>
#include <utility>

using namespace VTUtils;
using namespace transactionrows;

// Finds the day's row or adds it under the root, keyed by the day count, so that AddSectionRows
// and EntryParent arrive at the same row for the same day. The cast through 32 bits keeps a
// negative count from spreading into the upper half of the key: -1 becomes 4294967295.
VTRow& TTransactionRows::DateRow(TVTNodeTree& tree, tavix::ADate day) {
    VTRow& row = FindOrAddRow(tree, tree.Root(),
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(day.count)), kRowSection);
    // The format may be unset, in which case the settings' own is read.
    const Settings::TFormatSettings& format = format_ != nullptr ? *format_ : GetSettings()->FormatSettings;
    SetRowIcon(row, TransactionIcons, kIconDay,
               DayMonthCaption(day.Day(), MonthNames[day.Month() % 12], format));
    row.GroupType = kGroupDate;
    // The day count doubles as the row's order, while section rows take 0.
    row.Order = day.count;
    return row;
}

// Finds or adds a row under the root by its fixed key, so a second call with the same key sets up
// the same row again instead of adding another.
VTRow& TTransactionRows::SectionRow(TVTNodeTree& tree, std::uint64_t key, std::int32_t icon,
                                    const std::u16string& caption, std::int32_t groupType) {
    VTRow& row = FindOrAddRow(tree, tree.Root(), key, kRowSection);
    // The Total row has no picture.
    SetRowIcon(row, key == kKeyTotal ? nullptr : TransactionIcons, icon, caption);
    if (key == kKeyTotal)
        for (VTColumn& cell : row.Cells)
            if (cell.Valid) {
                // Only the first valid cell loses its icons; the loop stops there and leaves the
                // cells after it alone.
                cell.Icons.clear();
                break;
            }
    row.GroupType = groupType;
    row.Order = 0;
    return row;
}

// Has to run before entries are placed, because EntryParent picks its parents from the node
// pointers set here.
void TTransactionRows::AddSectionRows(TVTNodeTree& tree) {
    // Both ends count: from day 10 to day 12 adds three rows. Without AllDays a day gets its row
    // only when EntryParent first places an entry in it.
    if (Content.DateRows && AllDays && DateFrom <= DateTo)
        for (std::int32_t day = DateFrom.count; day <= DateTo.count; ++day)
            DateRow(tree, tavix::MakeDate(day));
    // Cleared first, since the branches below set only the sections the content asks for. A
    // pointer left from an earlier layout would lead EntryParent to a row that does not belong to
    // this one.
    IncomeNode = ExpensesNode = TransfersNode = LoansNode = TotalNode = nullptr;
    if (!Content.DateRows) {
        if (Content.IncomeExpenseSections) {
            IncomeNode = SectionRow(tree, kKeyIncome, kIconIncome, IncomeText, kGroupIncome).Node;
            ExpensesNode = SectionRow(tree, kKeyExpenses, kIconExpense, ExpensesText, kGroupExpenses).Node;
        } else if (Content.TransfersSection || Content.LoansSection) {
            // Income and expenses share one row here, and both pointers lead to it, so EntryParent
            // needs no case of its own. With no section at all both stay null and entries go to
            // the root.
            IncomeNode = ExpensesNode =
                SectionRow(tree, kKeyIncome, kIconIncomeExpense, IncomeExpenseText, kGroupNone).Node;
        }
        if (Content.TransfersSection)
            TransfersNode =
                SectionRow(tree, kKeyTransfers, kIconTransfer, TransfersText, kGroupTransfers).Node;
        if (Content.LoansSection)
            LoansNode = SectionRow(tree, kKeyLoans, kIconLoans, LoansText, kGroupLoans).Node;
    }
    if (Content.TotalRow) TotalNode = SectionRow(tree, kKeyTotal, 0, TotalText, kGroupTotal).Node;
}

// Picks the row an entry hangs under before any grouping: its day or the awaiting row when the
// content has date rows, otherwise its section. It also writes the balance of the day row, so the
// order in which entries arrive matters.
TVTNode* TTransactionRows::EntryParent(TVTNodeTree& tree, const TEntryLook& look) {
    const tavix::TTransaction& entry = look.entry;
    const bool confirmed = entry.status != tavix::kTransactionUncleared;
    if (Content.DateRows) {
        // With Today at day 100, a confirmed entry of day 99 and an uncleared one of day 101 go
        // under their days, while an uncleared one of day 99 joins the single awaiting row.
        if (entry.date > Today || confirmed) {
            VTRow& row = DateRow(tree, entry.date);
            // Each entry of the day refreshes it: the row ends with the last entry's balance.
            row.SetCellAmount(kColBalance, AmountAsShown(look.runningBalance, DisplayCurrencyId));
            row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, true));
            return row.Node;
        }
        VTRow& row = FindOrAddRow(tree, tree.Root(), kKeyAwaitingApproval, kRowSection);
        SetRowIcon(row, TransactionIcons, kIconAwaiting, AwaitingApprovalText);
        row.GroupType = kGroupNone;
        row.Order = 0;
        return row.Node;
    }
    TVTNode* parent = nullptr;
    // Without a transfers section the sign of the net amount decides: -50 goes to the expenses, 0
    // or more to the income. A loan entry without a loans section falls through to the tests on
    // its accounts.
    if (entry.IsTransfer())
        parent = TransfersNode != nullptr ? TransfersNode : (look.netAmount < 0 ? ExpensesNode : IncomeNode);
    else if (entry.loanId != 0 && LoansNode != nullptr)
        parent = LoansNode;
    else if (entry.sourceAccount != 0 && ExpensesNode != nullptr)
        parent = ExpensesNode;
    else if (entry.targetAccount != 0 && IncomeNode != nullptr)
        parent = IncomeNode;
    // Null when the section that would fit was not made, or when the entry has neither account;
    // the row then goes straight under the root.
    return parent != nullptr ? parent : tree.Root();
}

// Places one entry and fills its row. The parent is narrowed step by step, from day or section to
// split or reference groups and then to a description group. Only then is the entry's earlier row
// looked for, since the look-up is made under the final parent.
void TTransactionRows::AddEntryRow(TVTNodeTree& tree, const tavix::TTransactionRef& ref, std::size_t index) {
    const TEntryLook look = Look(ref, true, index);
    const tavix::TTransaction& entry = look.entry;
    TVTNode* parent = EntryParent(tree, look);

    if (Grouping.BySplit) {
        // Grouping by split takes the place of grouping by references. An entry without a split
        // stays directly under its parent.
        if (entry.splitId != 0) {
            tavix::TSplit split;
            if (const tavix::TSplit* stored = StoredSplit(*db_, entry.splitId)) {
                split.date = stored->date;
                split.status = stored->status;
                split.description = db_->GetText(stored->descriptionId);
                split.comment = db_->GetText(stored->commentId);
            } else {
                // A split that is gone leaves its parts a row of their own, without texts or date.
                split.status = tavix::kTransactionUncleared;
                split.date = tavix::ADate{0};
            }
            VTRow& row = FindOrAddRow(tree, parent, entry.splitId, kRowSplit);
            const bool splitConfirmed = split.status != tavix::kTransactionUncleared;
            if (CheckBoxes)
                row.Node->Check = splitConfirmed ? TVTCheckState::Checked : TVTCheckState::Unchecked;
            SetRowIcon(row, TransactionIcons, kIconSplit, SplitText);
            if (!split.description.empty()) row.SetCellText(kColName, split.description);
            row.SetCellText(kColComment, split.comment);
            if (split.date.count > 0) row.SetCellText(kColDate, DateText(split.date));
            row.SetCellDate(kColDate, split.date.count);
            if (splitConfirmed || split.date > Today) {
                // Every part of the split writes this again, so the split row ends with the
                // running balance of the part added last.
                row.SetCellAmount(kColBalance, AmountAsShown(look.runningBalance, DisplayCurrencyId));
                row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, false));
            }
            parent = row.Node;
        }
    } else {
        const std::pair<bool, std::uint64_t> references[] = {
            {Grouping.ByCategory, entry.category},
            {Grouping.ByFamilyMember, entry.familyMember},
            {Grouping.ByPayee, entry.payee},
            {Grouping.ByProject, entry.project},
        };
        // Each group becomes the parent of the next, so a payee group lies inside the category
        // group when both are on. The group types must follow the order of the array: the payee,
        // at index 2, takes kGroupCategory + 2.
        for (std::size_t i = 0; i < 4; ++i)
            if (references[i].first && references[i].second != 0)
                parent = GroupNode(tree, parent, references[i].second,
                                   kGroupCategory + static_cast<std::int32_t>(i));
    }

    TCellText upper;
    if (Grouping.ByDescription && !look.description.empty()) {
        upper = DescriptionLook(look).upper;
        // The first entry with a description stands alone. The second finds that row, makes a
        // group and moves the first into it; the third finds the group itself and joins it.
        if (VTRow* found = FindChildByText(tree, parent, upper)) {
            if (found->Kind == kRowValueGroup) {
                parent = found->Node;
            } else if (found->Kind == kRowEntry) {
                TVTNode* entryNode = found->Node;
                // The group stands for no stored entry, so a newly made id serves as its key.
                VTRow& group = FindOrAddRow(tree, parent, tavix::NewEntryId(), kRowValueGroup);
                SetRowIcon(group, TransactionIcons, kIconDescription, u"");
                group.SetCellText(kColName, look.description);
                group.MatchText = upper;
                tree.MoveNode(entryNode, group.Node);
                parent = group.Node;
            }
        }
    }

    // A row filled from the same stamp would come out as it is: it is only marked again.
    const std::uint64_t stamp = EntryStamp(ref);
    TVTNode* kept = nullptr;
    // With freshDistinct_ set no earlier row is looked for and each entry gets a new one.
    // Otherwise refill_ is asked first, and the tree's look-up by key runs only when that gives
    // nothing.
    if (!freshDistinct_) {
        kept = refill_.NodeOf(parent, entry.header.id);
        if (kept == nullptr) kept = tree.FindChildByKey(parent, entry.header.id);
    }
    // Read before the row is refilled or marked below, since Present then no longer tells whether
    // the entry had been met before.
    const bool firstTouch = kept == nullptr || !kept->Row.Present;
    // An equal stamp is not enough: a row already present is filled again, and so is one that is
    // not an entry row.
    const bool unchanged = keepUnchangedRows_ && kept != nullptr && !kept->Row.Present &&
                           kept->Row.Kind == kRowEntry && kept->Row.FillStamp == stamp;
    // The row found above is refilled, or a new one added: one look-up per entry.
    VTRow& row = unchanged ? kept->Row
                 : entryCells_ != nullptr
                     ? RefillOrAddRow(tree, parent, kept, entry.header.id, kRowEntry, *entryCells_)
                     : RefillOrAddRow(tree, parent, kept, entry.header.id, kRowEntry);
    if (unchanged) row.Present = true;
    SetEntryRow(row, look, !unchanged, upper, stamp);
    if (recording_) {
        NoteReferences(entry);
        // The net amount goes into the placement stamp along with the entry, because its sign can
        // decide the parent of a transfer in EntryParent.
        refill_.Record(entry.header.id, PlacementStamp(entry, look.netAmount), stamp, row.Node, firstTouch);
    }
}

// Outside a rebuild each call goes through AddCategoryGroupNode; within one, that runs once for
// each parent, id and group type, and later calls take the node from freshGroups_. The map holds
// bare node pointers, so its entries are good only while those nodes stay in the tree.
TVTNode* TTransactionRows::GroupNode(TVTNodeTree& tree, TVTNode* parent, std::uint64_t id,
                                     std::int32_t groupType) {
    if (!freshTree_) return AddCategoryGroupNode(tree, parent, db_, id, CategoryIcons, groupType);
    // While a rebuild only adds nodes, the group a parent and a reference led to stays the one
    // its key would find, and a parent with many entry rows needs no key index for it.
    const auto [slot, added] = freshGroups_.try_emplace(TGroupKey{parent, id, groupType}, nullptr);
    // A new slot starts out null and is filled at once, so later calls with the same key find the
    // node there.
    if (added) {
        slot->second = AddCategoryGroupNode(tree, parent, db_, id, CategoryIcons, groupType);
        return slot->second;
    }
    // The rows on the way down take the group type again, as a look-up from the parent would set.
    for (TVTNode* node = slot->second; node != nullptr && node != parent; node = node->Parent)
        node->Row.GroupType = groupType;
    return slot->second;
}
