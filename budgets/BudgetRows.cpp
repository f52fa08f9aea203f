#include "BudgetRows.h"

#include "BudgetFigures.h"
#include "BudgetRules.h"
#include "Category.h"
#include "DataBase.h"
#include "ShownAmounts.h"
#include "ShownTags.h"
#include "Transactionstreeutils.h"
#include "User.h"
#include "Utils.h"

namespace budgets {

using namespace VTUtils;
using tavix::TBudget;

namespace {

// A stored category (or tag, family member, payee, project) with its texts; null when the id
// names none.
const tavix::TCategory* StoredCategory(TDataBase& db, std::uint64_t id) {
    if (id == 0) return nullptr;
    const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) return nullptr;
    return static_cast<const tavix::TCategory*>(entry);
}

void SetReferenceCell(VTRow& row, int tag, TDataBase& db, std::uint64_t id, const ImageList* icons) {
    if (!row.HasCell(tag)) return;
    const tavix::TCategory* category = StoredCategory(db, id);
    if (category == nullptr) return;
    row.SetCellText(tag, db.GetString(category->nameTextId));
    row.SetCellIcon(tag, icons, static_cast<std::uint32_t>(category->icon));
}

void SetTagsCell(VTRow& row, TDataBase& db, const TBudget& budget, const ImageList* icons) {
    if (!row.HasCell(kColTags)) return;
    // A tag hidden from the user is not his to see, here no more than in the tag lists.
    const std::vector<std::uint64_t> shown = listrules::ShownTags(budget.tags, db);
    std::vector<std::uint32_t> indices;
    for (std::uint64_t tag : shown)
        if (const tavix::TCategory* category = StoredCategory(db, tag))
            indices.push_back(static_cast<std::uint32_t>(category->icon));
    if (shown.size() == 1 && !indices.empty()) {
        const tavix::TCategory* only = StoredCategory(db, shown.front());
        row.SetCellText(kColTags, db.GetString(only->nameTextId));
    }
    row.SetCellValues(kColTags, icons, TIconList(indices));
}

void SetOwnerCell(VTRow& row, TDataBase& db, const TBudget& budget, const BudgetRowOptions& options) {
    if (!row.HasCell(kColOwner)) return;
    const listrules::TShownOwner owner = listrules::ShownOwner(budget.header.owner, db);
    if (owner.user == nullptr) {
        row.SetCellText(kColOwner, owner.unnamed ? std::u16string() : options.ownerFallback);
        return;
    }
    const tavix::TUser& user = *owner.user;
    row.SetCellText(kColOwner, db.GetString(user.nameTextId));
    row.SetCellIcon(kColOwner, options.categoryIcons, static_cast<std::uint32_t>(user.icon));
}

std::u16string Range(tavix::ADate first, tavix::ADate last, const BudgetRowOptions& options) {
    return FormatDateRange(first.count, last.count, options.monthNames);
}

// The figures rounded to the cents the row shows, the remainder worked out from them: converted
// spending leaves parts of a cent, and the user checks a row and its group by adding what he sees.
ShownFigures FiguresAsShown(TDataBase& db, const TBudget& budget, int offset) {
    ShownFigures figures = FiguresOf(budget, offset);
    figures.target = AmountAsShown(db, figures.target, budget.currencyId);
    figures.actual = AmountAsShown(db, figures.actual, budget.currencyId);
    // actual - target in the stored signs, which a spending budget shows turned round.
    const double sign = tavix::IsSpendingBudget(budget) ? -1.0 : 1.0;
    figures.remainder = AmountAsShown(db, sign * (figures.actual - figures.target), budget.currencyId);
    // The bar, too, measures what the row shows: 1.10 + 2.20 held as 3.3000000000000003 of 3.30
    // would draw an overspent mark beside a remainder of 0.00.
    figures.progress = figures.target == 0 ? 0.0 : figures.actual / figures.target;
    return figures;
}

} // namespace

const std::u16string& IntervalCaption(const BudgetRowOptions& options, std::int32_t interval) {
    if (interval < 0 || interval >= static_cast<std::int32_t>(options.intervalCaptions.size()))
        return options.intervalCaptions[0];
    return options.intervalCaptions[static_cast<std::size_t>(interval)];
}

void AddBudgetNode(TVTNodeTree& tree, const BudgetRowOptions& options, const TBudget& budget,
                   GroupMembers& members) {
    TDataBase& db = *options.db;
    const ShownFigures figures = FiguresAsShown(db, budget, options.periodOffset);

    // The interval row, for every budget, shown or not. Its key is the code as stored, so a code
    // outside the known ones gets a row of its own.
    const std::uint64_t intervalKey = static_cast<std::uint32_t>(budget.interval);
    bool filled = false;
    VTRow& interval = FindOrAddRow(tree, tree.Root(), intervalKey, kRowSection, &filled);
    if (!filled) SetRowIcon(interval, nullptr, 0, IntervalCaption(options, budget.interval));
    interval.GroupType = kGroupByKey;
    interval.RedOverflow = options.expenseView;

    TVTNode* parent = interval.Node;
    const std::pair<bool, std::uint64_t> groupings[] = {{options.groupByCategory, budget.category},
                                                        {options.groupByFamily, budget.familyMember},
                                                        {options.groupByPayee, budget.payee},
                                                        {options.groupByProject, budget.project}};
    for (const auto& [on, reference] : groupings)
        if (on)
            parent =
                AddCategoryGroupNode(tree, parent, &db, reference, options.categoryIcons, kGroupCategory);

    // Every group on the way up lists the budget, also when its own row is left out.
    for (TVTNode* node = parent; node != nullptr && node != tree.Root(); node = node->Parent)
        members[node->Row.Key].push_back(budget.header.id);

    if (!figures.inRange && !options.showAll) return;

    VTRow& row = FindOrAddRow(tree, parent, budget.header.id, kRowEntry);
    row.SetCellText(kColName, budget.name);
    row.SetCellText(kColComment, budget.comment);
    row.Dimmed = !figures.inRange;
    row.Base = row.Amount = row.Remainder = 0;
    if (figures.inRange) {
        row.SetCellText(kColInterval, Range(figures.firstDay, figures.lastDay, options));
        // What the groups add, in the view currency as they show it; the remainder worked out from
        // the two figures there, as the row's own is, or a group would read a cent off its target
        // less its actual.
        const double rate = static_cast<double>(db.GetExRate(budget.currencyId, options.viewCurrency));
        const auto inView = [&](double figure) {
            return AmountAsShown(db, rate * figure, options.viewCurrency);
        };
        row.Base = inView(figures.target);
        row.Amount = inView(figures.actual);
        const double sign = tavix::IsSpendingBudget(budget) ? -1.0 : 1.0;
        row.Remainder = AmountAsShown(db, sign * (row.Amount - row.Base), options.viewCurrency);
        const std::pair<int, double> amounts[] = {
            {kColTarget, figures.target}, {kColActual, figures.actual}, {kColRemainder, figures.remainder}};
        for (const auto& [tag, value] : amounts) {
            row.SetCellAmount(tag, value);
            row.SetCellText(tag, db.FormatAmount(value, budget.currencyId, true));
        }
        row.SetCellProgress(kColProgress, figures.progress, tavix::IsSpendingBudget(budget));
    } else {
        row.SetCellText(kColInterval, Range(budget.coveredFrom, budget.coveredTo, options));
    }

    SetReferenceCell(row, kColCategory, db, budget.category, options.categoryIcons);
    SetReferenceCell(row, kColFamily, db, budget.familyMember, options.categoryIcons);
    SetReferenceCell(row, kColPayee, db, budget.payee, options.categoryIcons);
    SetReferenceCell(row, kColProject, db, budget.project, options.categoryIcons);
    SetTagsCell(row, db, budget, options.categoryIcons);
    SetOwnerCell(row, db, budget, options);
    if (row.HasCell(kColAccess)) {
        std::vector<std::uint32_t> access;
        if (budget.header.hidden != 0) access.push_back(1);
        if (budget.header.readOnly != 0) access.push_back(0);
        row.SetCellValues(kColAccess, options.budgetIcons, TIconList(access));
    }

    if (!options.searchText.empty()) row.Present = RowMatchesText(row, options.searchText);
}

void BuildBudgetRows(TVTNodeTree& tree, const BudgetRowOptions& options, const std::vector<TBudget>& budgets,
                     GroupMembers& members) {
    ClearRowMarks(tree, tree.Root());
    for (const TBudget& budget : budgets)
        AddBudgetNode(tree, options, budget, members);
    SumBudgetGroupTotals(tree, tree.Root(), options.viewCurrency, options.db);
    DeleteUnmarkedRows(tree, tree.Root());
}

} // namespace budgets
