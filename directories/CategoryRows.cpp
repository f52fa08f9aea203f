/*
 * Builds the tree of category rows from the stored categories, and filters, sorts, numbers and
 * stripes it in memory. BuildCategoryRows groups the listing by parent, lets AddChildren hang the
 * entries below their parents, drops what the search excludes and sorts the rest. Numbering is a
 * separate call for rows already in their final order, because it follows the order it finds.
 * Changed positions leave only through the caller's callback.
 */
#include "CategoryRows.h"

#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "StrayCategories.h"

namespace {

using ChildrenMap = std::map<std::uint64_t, std::vector<tavix::TCategory>>;

bool Contains(const std::u16string& haystack, const std::u16string& needle) {
    return haystack.find(needle) != std::u16string::npos;
}

// Moves the children of one parent out of the map into rows and recurses for each. An entry whose
// parent is never reached stays in the map and gets no row.
void AddChildren(tavix::TTavixDB& db, ChildrenMap& childrenByParent, std::vector<CatRow>& rows,
                 const std::u16string& searchText, std::uint64_t parentId, int depth) {
    auto found = childrenByParent.find(parentId);
    // Stored parent links may form a loop after a merge; a tree never gets this deep otherwise.
    if (found == childrenByParent.end() || depth > tavix::kMaxCategoryDepth) return;
    // Taken out of the map, so a loop of parents adds each entry once.
    std::vector<tavix::TCategory> children = std::move(found->second);
    childrenByParent.erase(found);
    for (tavix::TCategory& category : children) {
        // An entry the user never ordered counts as position 0, collapsed.
        category.position = 0;
        category.expanded = false;
        category.GetStrings(db);
        CatRow row;
        row.info.id = category.header.id;
        row.info.parentId = category.parentId;
        row.info.IsEntry = true;
        // The search text arrives upper-cased, so only the entry's own texts are converted here.
        row.info.Matches = searchText.empty() || Contains(UpperCased(category.name), searchText) ||
                           Contains(UpperCased(category.comment), searchText);
        row.info.expanded = category.expanded;
        row.info.Position = category.position;
        row.info.icon = category.icon;
        row.info.name = category.name;
        row.info.comment = category.comment;
        AddChildren(db, childrenByParent, row.children, searchText, category.header.id, depth + 1);
        rows.push_back(std::move(row));
    }
}

// Children first: a row goes when it does not match and nothing below it is left.
void Prune(std::vector<CatRow>& rows) {
    // Working upwards lets a parent see which children survived: a non-matching Food stays for a
    // matching Fruit below it, and goes when Fruit goes.
    for (CatRow& row : rows)
        Prune(row.children);
    std::erase_if(rows, [](const CatRow& row) { return !row.info.Matches && row.children.empty(); });
    // Whatever is left counts as a match, including ancestors kept only for a row below them.
    for (CatRow& row : rows)
        row.info.Matches = true;
}

bool RowLess(const CatRow& a, const CatRow& b, bool byName) {
    // False sorts before true, which keeps the none row ahead of the entries in either order.
    if (a.info.IsEntry != b.info.IsEntry) return a.info.IsEntry < b.info.IsEntry;
    if (byName) return a.info.name < b.info.name;
    return a.info.Position < b.info.Position;
}

} // namespace

std::u16string UpperCased(std::u16string_view text) {
    // QString supplies the Unicode case mapping, which does not depend on the user's locale and
    // may change the length of the text.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdU16String();
}

std::vector<std::uint64_t> TopLevelParentsOf(std::uint64_t kind) {
    // The order of the parents matters only for ties: at equal positions the stable sort leaves
    // entries of the earlier parent first.
    switch (kind) {
    case tavix::kRootTransactions:
        return {tavix::kRootTransactions, tavix::kRootIncome, tavix::kRootExpense};
    case tavix::kRootIncome:
        return {tavix::kRootIncome, tavix::kRootTransactions};
    case tavix::kRootExpense:
        return {tavix::kRootExpense, tavix::kRootTransactions};
    default:
        return {kind};
    }
}

std::vector<CatRow> BuildCategoryRows(tavix::TTavixDB& db, std::uint64_t kind, bool pickMode,
                                      std::u16string_view searchText, const std::u16string& noneCaption) {
    std::vector<CatRow> rows;
    if (pickMode) {
        CatRow none;
        // Marked as a match so that Prune keeps it whatever the search text is.
        none.info.Matches = true;
        none.info.name = noneCaption;
        rows.push_back(std::move(none));
    }
    const std::u16string search = UpperCased(searchText);
    std::vector<tavix::TCategory> listed;
    tavix::CollectCategories(db, listed, false);
    // A category whose parent is gone hangs at the top of the tree of its kind, where the user can
    // see, use and move it.
    const std::unordered_map<std::uint64_t, std::uint64_t> strays = tavix::StrayCategoryRoots(db);
    ChildrenMap childrenByParent;
    for (tavix::TCategory& category : listed) {
        // The parent is replaced in the listed copy only, and before the grouping, so AddChildren
        // needs no special case for strays.
        const auto stray = strays.find(category.header.id);
        if (stray != strays.end()) category.parentId = stray->second;
        childrenByParent[category.parentId].push_back(std::move(category));
    }
    for (std::uint64_t parent : TopLevelParentsOf(kind))
        AddChildren(db, childrenByParent, rows, search, parent, 0);
    Prune(rows);
    SortCategoryRows(rows, false);
    return rows;
}

void SortCategoryRows(std::vector<CatRow>& rows, bool byName) {
    std::stable_sort(rows.begin(), rows.end(),
                     [byName](const CatRow& a, const CatRow& b) { return RowLess(a, b, byName); });
    for (CatRow& row : rows)
        SortCategoryRows(row.children, byName);
}

void RenumberCategoryRows(std::vector<CatRow>& rows, std::uint32_t& counter, bool stripe,
                          const std::function<void(const CatNodeInfo&)>& store) {
    for (CatRow& row : rows) {
        // The stripe is passed by value, so each level alternates on its own, starting opposite to
        // its parent. From false, A becomes true, its children a1 and a2 false and true, and the
        // next sibling B false.
        stripe = !stripe;
        RenumberCategoryRows(row.children, counter, stripe, store);
        row.info.Stripe = stripe;
        // Rows already in place are not reported, which spares needless writes. The none row takes
        // a number but is never stored: with the counter at 1, a childless entry after it gets 2.
        if (row.info.Position != counter) {
            row.info.Position = counter;
            if (row.info.IsEntry && store) store(row.info);
        }
        ++counter;
    }
}

void StripeCategoryRows(std::vector<CatRow>& rows, bool stripe) {
    for (CatRow& row : rows) {
        // Toggles in the same order as RenumberCategoryRows; the two must change together, or the
        // same rows would be striped differently by each.
        stripe = !stripe;
        StripeCategoryRows(row.children, stripe);
        row.info.Stripe = stripe;
    }
}

bool IncrementalSearchMatches(std::u16string_view name, std::u16string_view typed) {
    // Typing foo matches Food over three characters. A name shorter than the typed text matches
    // when the typed text begins with it, and an empty text on either side matches.
    const std::size_t length = std::min(name.size(), typed.size());
    return UpperCased(name.substr(0, length)) == UpperCased(typed.substr(0, length));
}
