/*
 * Turns the calculated loans into the rows of a tree, updating the rows already there instead of
 * starting afresh. Rebuild drives it: fixed rows first, then each loan under its section and
 * group, then the sums from the bottom up, and last the clearing out of rows that were not marked
 * again. Cells show a loan in its own currency, while Base, Amount and Remainder of the row carry
 * the view currency for the sums. The methods share the database pointer, the caches and the fixed
 * row pointers, all of which Rebuild sets before it adds the first loan.
 */
#include "LoanRows.h"

#include "DataBase.h"
#include "LoanMath.h"
#include "Settingsstorage.h"
#include "ShownAmounts.h"
#include "ShownTags.h"

#include <string>
#include <vector>

using namespace VTUtils;

namespace {

// A section row's first visible cell holds its caption and picture.
void SetCaption(VTRow& row, const ImageList* images, int image, const std::u16string& caption) {
    // With no visible cell nothing is written. Null images still clear the icons, and the image
    // number is then ignored.
    for (VTColumn& cell : row.Cells) {
        if (!cell.Valid) continue;
        cell.Images = images;
        cell.Icons.clear();
        if (images != nullptr) cell.Icons.push_back(static_cast<std::uint32_t>(image));
        cell.Text = caption;
        return;
    }
}

} // namespace

void TLoanRows::Rebuild(TVTNodeTree& tree, TDataBase& db, std::vector<tavix::TLoan>& loans) {
    // The helpers below reach the database through this pointer, so it is set first. Names, icons
    // and rates are cached for one rebuild only: kept longer, a renamed category or a changed rate
    // would go on showing its old value.
    db_ = &db;
    categories_.clear();
    references_.clear();
    rates_.clear();
    tree.BeginUpdate();
    ClearRowMarks(tree, tree.Root());
    AddSectionRows(tree);
    LoanTransactions.clear();
    for (tavix::TLoan& loan : loans)
        AddLoanNode(tree, loan);
    // A section with no loan left reads zero; the sums below pass over rows without children.
    for (TVTNode* section : {DebtorsNode, CreditorsNode})
        if (section != nullptr && section->Children.empty()) {
            // The row may be one found again from an earlier rebuild, so its old sums are
            // overwritten here.
            section->Row.Base = section->Row.Amount = section->Row.Remainder = 0;
            SetFigureCells(section->Row, 0, 0, 0, ViewCurrency, false);
        }
    // The order matters: the Total reads the sums of the rows directly under the root, so these
    // have to be summed first. Rows about to be deleted are still in the tree at this point, and
    // FillTotalRow passes over them by their Present flag.
    SumLoanGroupTotals(tree, tree.Root(), ViewCurrency, &db);
    FillTotalRow(tree);
    DeleteUnmarkedRows(tree, tree.Root());
    SortTree(tree);
    // Sections are opened on each rebuild, unlike the groups, which AddLoanNode opens only when
    // they appear.
    for (TVTNode* section : {DebtorsNode, CreditorsNode})
        if (section != nullptr) tree.SetExpanded(section, true);
    SetStripeFlags(tree, tree.Root(), true);
    tree.EndUpdate();
}

void TLoanRows::SortTree(TVTNodeTree& tree) {
    const int column = tree.SortColumn();
    // The sort column is an index into the tree's columns, not a tag, so the tag is looked up
    // after a range check; a negative index means no rate order.
    const bool byRate = column >= 0 && static_cast<std::size_t>(column) < tree.Columns().size() &&
                        tree.Columns()[static_cast<std::size_t>(column)].Tag == kLoanColInterest;
    tree.Sort(
        [&tree, byRate](const TVTNode& left, const TVTNode& right, int sortColumn) {
            const VTRow& l = left.Row;
            const VTRow& r = right.Row;
            // Rates are compared as numbers because as text "10%" would come before "9%". Section
            // and group rows, or a loan row without the cell, go to the general comparison.
            if (byRate && l.Kind == kRowEntry && r.Kind == kRowEntry) {
                const VTColumn* a = l.CellOf(kLoanColInterest);
                const VTColumn* b = r.CellOf(kLoanColInterest);
                if (a != nullptr && b != nullptr && a->Value != b->Value) return a->Value < b->Value ? -1 : 1;
                if (a != nullptr && b != nullptr) return 0;
            }
            return CompareRows(&l, &r, sortColumn, tree.SortAscending(), false);
        },
        column, tree.SortAscending());
}

void TLoanRows::AddSectionRows(TVTNodeTree& tree) {
    // Reset first, so that a row switched off in the options leaves null, which the other methods
    // test for.
    DebtorsNode = CreditorsNode = TotalNode = nullptr;
    const auto section = [&](std::uint64_t key, const ImageList* images, int image,
                             const std::u16string& caption, std::int32_t groupType) {
        VTRow& row = FindOrAddRow(tree, tree.Root(), key, kRowSection);
        SetCaption(row, images, image, caption);
        row.GroupType = groupType;
        return row.Node;
    };
    if (Options.sections) {
        CreditorsNode =
            section(kLoanKeyCreditors, LoanIcons, kLoanIconCreditor, CreditorsText, kGroupExpenses);
        DebtorsNode = section(kLoanKeyDebtors, LoanIcons, kLoanIconDebtor, DebtorsText, kGroupIncome);
    }
    if (Options.total) TotalNode = section(kLoanKeyTotal, nullptr, 0, TotalText, kGroupTotal);
}

void TLoanRows::AddLoanNode(TVTNodeTree& tree, tavix::TLoan& loan) {
    const bool borrowed = loan.borrowed != 0;
    TVTNode* parent = tree.Root();
    if (Options.sections) {
        TVTNode* section = borrowed ? CreditorsNode : DebtorsNode;
        if (section != nullptr) parent = section;
    }
    // The first option that is on decides, in this order, and there is no fallback: with
    // byCategory and byPayee both on, a loan without a category goes straight under its section
    // even if it has a payee.
    const std::uint64_t reference = Options.byCategory       ? loan.category
                                    : Options.byFamilyMember ? loan.familyMember
                                    : Options.byPayee        ? loan.payee
                                    : Options.byProject      ? loan.project
                                                             : 0;
    if (reference != 0) {
        const std::size_t nodes = tree.NodeCount();
        TVTNode* section = parent;
        parent = AddCategoryGroupNode(tree, parent, db_, reference, CategoryIcons, kGroupCategory);
        // A group that appears opens, so that its new loan shows; groups the user closed stay so.
        if (tree.NodeCount() != nodes)
            for (TVTNode* group = parent; group != nullptr && group != section; group = group->Parent)
                tree.SetExpanded(group, true);
    }

    VTRow& row = FindOrAddRow(tree, parent, loan.header.id, kRowEntry);
    row.GroupType = kGroupNone;
    // Without sections the parent no longer tells lent from borrowed, so the picture on the loan's
    // row does.
    if (!Options.sections) SetRowIcon(row, LoanIcons, borrowed ? kLoanIconCreditor : kLoanIconDebtor, u"");
    FillLoanCells(row, loan);
    // Each currency's rate is asked for once per rebuild and shared by its loans.
    auto rate = rates_.find(loan.currencyId);
    if (rate == rates_.end())
        rate = rates_.emplace(loan.currencyId, db_->GetExRate(loan.currencyId, ViewCurrency)).first;
    // What the sections and the Total add, in the view currency as they show it.
    const ShownLoanFigures figures = LoanFiguresInView(*db_, loan, rate->second, ViewCurrency);
    row.Base = figures.toRepay;
    row.Amount = figures.paid;
    row.Remainder = figures.remainder;
    // The search reads the row's cells, so it has to follow FillLoanCells.
    if (!SearchText.empty()) row.Present = RowMatchesText(row, SearchText);
    if (row.Present) {
        // This needs the loan whole, so it runs before the list is moved out. Loans the search
        // drops keep their lists and get no entry in LoanTransactions.
        LoanScheduleAsShown(*db_, loan);
        LoanTransactions[loan.header.id] = std::move(loan.transactions);
    }
}

void TLoanRows::SetFigureCells(VTRow& row, double toRepay, double paid, double remainder,
                               std::uint64_t currency, bool negativeFlag) {
    const std::pair<int, double> figures[] = {
        {kLoanColToRepay, toRepay}, {kLoanColPaid, paid}, {kLoanColRemainder, remainder}};
    for (const auto& [tag, value] : figures) {
        if (!row.HasCell(tag)) continue;
        row.SetCellAmount(tag, value);
        row.SetCellText(tag, db_->FormatAmount(value, currency, true));
    }
    // The progress is a ratio, not a percentage: 250 paid of 1000 gives 0.25, and nothing to repay
    // gives 0.
    row.SetCellProgress(kLoanColProgress, loanmath::Progress(paid, toRepay), negativeFlag);
}

void TLoanRows::FillLoanCells(VTRow& row, const tavix::TLoan& loan) {
    Settings::CSettingsStorage* settings = GetSettings();
    row.SetCellText(kLoanColName, loan.name);
    row.SetCellText(kLoanColComment, loan.comment);
    const ShownLoanFigures figures = LoanFiguresAsShown(*db_, loan);
    SetFigureCells(row, figures.toRepay, figures.paid, figures.remainder, loan.currencyId,
                   loan.borrowed != 0);
    if (row.HasCell(kLoanColDueDate)) {
        row.SetCellDate(kLoanColDueDate, loan.repaymentDate.count);
        row.SetCellText(kLoanColDueDate, settings->DateToText(loan.repaymentDate.count));
    }
    if (row.HasCell(kLoanColDate)) {
        row.SetCellDate(kLoanColDate, loan.date.count);
        row.SetCellText(kLoanColDate, settings->DateToText(loan.date.count));
    }
    if (row.HasCell(kLoanColAmount)) {
        row.SetCellAmount(kLoanColAmount, loan.amount);
        row.SetCellText(kLoanColAmount, db_->FormatAmount(loan.amount, loan.currencyId, true));
    }
    if (VTColumn* cell = row.CellOf(kLoanColInterest)) {
        // A text cell, so that a long one is shortened rather than hidden as a figure; the order
        // goes by the rate all the same (SortTree).
        cell->Value = loan.interestRate;
        // The value above is set for a zero rate too, so such a loan still has its place in the
        // rate order; only the text is left out.
        if (loan.interestRate > 0) {
            // A rate of 8 over 12 months reads "8% Annual, 12 Months", or "8% Once" when charged
            // once.
            std::u16string text =
                settings->FormatFloat(loan.interestRate, Settings::ffGeneral, 10, 10) + u"% ";
            if (loan.interestOnce != 0) {
                text += OnceText;
            } else {
                // Decimal digits are plain ASCII, so widening them one by one gives valid UTF-16.
                const std::string months = std::to_string(loan.period);
                text += AnnualText + u", " + std::u16string(months.begin(), months.end()) + u" " + MonthsText;
            }
            row.SetCellText(kLoanColInterest, text);
        }
    }
    SetReferenceCell(row, kLoanColCategory, loan.category, categories_);
    SetReferenceCell(row, kLoanColFamilyMember, loan.familyMember, references_);
    SetReferenceCell(row, kLoanColPayee, loan.payee, references_);
    SetReferenceCell(row, kLoanColProject, loan.project, references_);
    if (row.HasCell(kLoanColTags)) {
        // A tag hidden from the user is not his to see, here no more than in the tag lists.
        const std::vector<std::uint64_t> shown = listrules::ShownTags(loan.tags, *db_);
        TIconList icons;
        int found = 0;
        const std::pair<std::uint32_t, TCellText>* first = nullptr;
        for (std::uint64_t tag : shown) {
            const auto& cached = GetCachedCategory(db_, tag, references_);
            if (cached.second.empty()) continue;
            icons.push_back(cached.first);
            if (++found == 1) first = &cached;
        }
        row.SetCellValues(kLoanColTags, CategoryIcons, icons);
        // The name is written only for a single shown tag; several show as icons alone. The
        // pointer into the cache is thus read only when no further lookup has followed it.
        if (shown.size() == 1 && first != nullptr) row.SetCellText(kLoanColTags, first->second);
    }
    if (row.HasCell(kLoanColAccess)) {
        TIconList icons;
        if (loan.header.hidden != 0) icons.push_back(kLoanIconHidden);
        if (loan.header.readOnly != 0) icons.push_back(kLoanIconReadOnly);
        row.SetCellValues(kLoanColAccess, LoanIcons, icons);
    }
    if (row.HasCell(kLoanColOwner)) {
        const listrules::TShownOwner owner = listrules::ShownOwner(loan.header.owner, *db_);
        if (owner.user != nullptr) {
            // The strings are loaded into a copy, which leaves the stored user as it is.
            tavix::TUser user = *owner.user;
            user.GetStrings(*db_);
            row.SetCellText(kLoanColOwner, user.name);
            row.SetCellIcon(kLoanColOwner, CategoryIcons, static_cast<std::uint32_t>(user.icon));
        } else {
            row.SetCellText(kLoanColOwner, owner.unnamed ? std::u16string() : AdministratorText);
        }
    }
}

void TLoanRows::SetReferenceCell(VTRow& row, int tag, std::uint64_t id, TCategoryCache& cache) {
    // The cell is checked before the lookup, so a column the row lacks costs none. A reference
    // without a name leaves the cell untouched.
    if (id == 0 || !row.HasCell(tag)) return;
    const auto& cached = GetCachedCategory(db_, id, cache);
    if (cached.second.empty()) return;
    row.SetCellText(tag, cached.second);
    row.SetCellIcon(tag, CategoryIcons, cached.first);
}

void TLoanRows::FillTotalRow(TVTNodeTree& tree) {
    if (TotalNode == nullptr) return;
    double toRepay = 0, paid = 0, remainder = 0;
    // Only direct children of the root are added, since each already holds the sum of what is
    // below it: a section with groups of 60 and 40 counts as 100, and going deeper would count
    // them again.
    for (const auto& child : tree.Root()->Children) {
        const VTRow& row = child->Row;
        if (!row.Present || child.get() == TotalNode) continue;
        toRepay += row.Base;
        paid += row.Amount;
        remainder += row.Remainder;
    }
    // The rows hold figures as shown: their sum, too, or nothing left would read as a loss.
    toRepay = AmountAsShown(*db_, toRepay, ViewCurrency);
    paid = AmountAsShown(*db_, paid, ViewCurrency);
    remainder = AmountAsShown(*db_, remainder, ViewCurrency);
    VTRow& total = TotalNode->Row;
    total.Base = toRepay;
    total.Amount = paid;
    total.Remainder = remainder;
    // Unlike SetFigureCells, this leaves the progress cell alone.
    for (const auto& [tag, value] : {std::pair{kLoanColToRepay, toRepay}, std::pair{kLoanColPaid, paid},
                                     std::pair{kLoanColRemainder, remainder}}) {
        if (!total.HasCell(tag)) continue;
        total.SetCellAmount(tag, value);
        total.SetCellText(tag, db_->FormatAmount(value, ViewCurrency, true));
    }
}
