/*
 * Builds the suggestion lists and the History menu from stored transactions, schedules and
 * categories. For suggestions, a collecting step applies the current user's access and copies
 * texts and ids out of the data base, and a building step then filters or deduplicates those
 * copies without touching it. The category builder relies on the collector having added hidden
 * ancestors, since it climbs parent chains through the copies alone. The menu's list works
 * differently: GetTransactionHistory reads the live entries in one pass and returns finished
 * records.
 */
#include "HistoryLists.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "StrayCategories.h"
#include "TavixDB.h"

namespace tavix {

// The source is tested first, so an entry with neither account counts as income: (0, 0) and (0, 9)
// give 1, (5, 0) gives 0 and (5, 9) gives 2.
int32_t TransactionKindOf(uint64_t sourceAccount, uint64_t targetAccount) {
    if (sourceAccount == 0) return 1;
    return targetAccount == 0 ? 0 : 2;
}

namespace {

// Walks the stored entries in place: a copy of each of 100,000 transactions would cost more than
// the whole history.
void AppendSources(TTavixDB& db, int32_t typeCode, int table, uint8_t scheduled,
                   std::vector<DescriptionSource>& out) {
    std::vector<TBaseEntry*> entries;
    db.ListEntries(typeCode, table, entries);
    // The administrator sees everything; the access walks are for other users only.
    const bool checkAccess = db.currentUser != 0;
    out.reserve(out.size() + entries.size());
    for (const TBaseEntry* stored : entries) {
        // Schedules pass through this cast as well, so it may be used only with type codes whose
        // entries are a TTransaction or derive from it.
        const auto& entry = static_cast<const TTransaction&>(*stored);
        if (checkAccess && (db.IsAccountHidden(entry.sourceAccount) ||
                            db.IsAccountHidden(entry.targetAccount) || db.IsEntryHidden(entry)))
            continue;
        DescriptionSource& source = out.emplace_back();
        source.kind = TransactionKindOf(entry.sourceAccount, entry.targetAccount);
        source.entryId = entry.header.id;
        source.categoryId = entry.category;
        // The text itself is copied, not its id, because BuildDescriptionHistory has no data base
        // to look it up in.
        source.text = db.GetText(entry.descriptionId);
        source.isScheduled = scheduled;
    }
}

// Whether a walk of the given parent ids reaches a stored category; its parent is then the root
// (or dangling id) the whole chain hangs below.
struct TopParent {
    bool found = false;
    uint64_t parentId = 0;
};

// Climbs from a parent id until an id has no copy in the map. For category 50 below 40 below a
// root, the walk starts at 40, finds it and ends with the root as parentId. For a category
// directly below a root nothing is found, so the caller must test the direct parent itself.
TopParent FindTopParent(const std::unordered_map<uint64_t, const CategorySource*>& byId, uint64_t parentId) {
    TopParent top;
    uint64_t current = parentId;
    // The step limit ends the walk when parents form a loop.
    for (int steps = 0; steps <= kMaxCategoryDepth; ++steps) {
        const auto found = byId.find(current);
        if (found == byId.end()) break;
        top.found = true;
        top.parentId = found->second->parentId;
        current = top.parentId;
    }
    return top;
}

// Decides whether a parent id belongs to the key. The transactions root accepts all three roots;
// income and expense each accept themselves and the transactions root, but not one another. Any
// other key has to match exactly.
bool PassesKey(uint64_t keyId, uint64_t parentId) {
    if (keyId == kRootTransactions)
        return parentId == kRootTransactions || parentId == kRootIncome || parentId == kRootExpense;
    if (keyId == kRootIncome || keyId == kRootExpense)
        return parentId == keyId || parentId == kRootTransactions;
    return parentId == keyId;
}

} // namespace

// The order matters to BuildDescriptionHistory, where the last source of a key wins: a transaction
// with the same kind, category and text replaces the schedule, and the item is then not marked as
// scheduled.
void CollectDescriptionSources(TTavixDB& db, std::vector<DescriptionSource>& out) {
    out.clear();
    AppendSources(db, kTypeScheduledTransaction, kTableGeneral, 1, out);
    AppendSources(db, kTypeTransaction, kTableTransactions, 0, out);
}

int32_t BuildDescriptionHistory(const std::vector<DescriptionSource>& sources,
                                std::vector<AutoCompleteItem>& out) {
    out.clear();
    // Kind, category and text in one key: one ordered index gives the deduplication and the order.
    struct Key {
        int32_t kind;
        uint64_t category;
        // Points into the caller's sources to spare a copy of each text, so those must stay
        // unchanged while the index is in use.
        const std::u16string* text;
        bool operator<(const Key& other) const {
            if (kind != other.kind) return kind < other.kind;
            if (category != other.category) return category < other.category;
            return *text < *other.text;
        }
    };
    std::map<Key, const DescriptionSource*> index;
    // A later source with an equal key takes over the slot, so the item carries the entry id of
    // the last one, while its place in the order stays the same.
    for (const DescriptionSource& source : sources)
        index.insert_or_assign(Key{source.kind, source.categoryId, &source.text}, &source);
    out.reserve(index.size());
    for (const auto& [key, source] : index) {
        AutoCompleteItem item;
        item.Kind = source->kind;
        item.EntryId = source->entryId;
        item.CategoryId = source->categoryId;
        item.Text = source->text;
        item.IsScheduled = source->isScheduled;
        out.push_back(std::move(item));
    }
    return static_cast<int32_t>(out.size());
}

// Works in three steps whose order counts: the visible categories are copied, strays get their
// root as parent, and only then are missing ancestors added, so that the climb follows the
// corrected parents.
void CollectCategorySources(TTavixDB& db, std::vector<CategorySource>& out) {
    out.clear();
    std::vector<TCategory> visible;
    CollectCategories(db, visible, false);
    std::unordered_map<uint64_t, size_t> known;
    auto append = [&](const TCategory& category, bool offered) {
        CategorySource source;
        source.id = category.header.id;
        source.parentId = category.parentId;
        source.name = db.GetText(category.nameTextId);
        source.icon = category.icon;
        source.offered = offered;
        // Must run before the push_back, while out.size() is still the index the new element will
        // get. The map serves both to find a copy by id and to keep ancestors from being added
        // twice.
        known.emplace(source.id, out.size());
        out.push_back(std::move(source));
    };
    out.reserve(visible.size());
    for (const TCategory& category : visible)
        append(category, !db.IsCategoryEntryHidden(category));
    // A category whose parent is gone, or one of a loop, hangs below the root the trees show it
    // under, so its name is offered where the user sees it.
    for (const auto& [id, root] : StrayCategoryRoots(db))
        if (const auto found = known.find(id); found != known.end()) out[found->second].parentId = root;
    // Ancestors the user may not see still decide which tree a visible category hangs in.
    const size_t visibleCount = out.size();
    // Runs only over the visible categories, as the loop itself appends to the list. The parent id
    // is taken by value because an append may move the elements.
    for (size_t i = 0; i < visibleCount; ++i) {
        uint64_t parent = out[i].parentId;
        // Stops at an id already copied: a visible category has its own turn in the outer loop,
        // and an added ancestor was followed upwards when it was added.
        for (int steps = 0; steps <= kMaxCategoryDepth && !known.count(parent); ++steps) {
            const TBaseEntry* entry = db.FindEntry(parent, kTableGeneral);
            // A root or a dangling id names no category entry and ends the climb; the type test
            // also guards the cast below.
            if (!entry || entry->header.typeCode != kTypeCategory) break;
            const auto& category = static_cast<const TCategory&>(*entry);
            append(category, false);
            parent = category.parentId;
        }
    }
}

int32_t BuildCategoryHistory(const std::vector<CategorySource>& sources, uint64_t keyId,
                             std::vector<AutoCompleteItem>& out) {
    out.clear();
    std::unordered_map<uint64_t, const CategorySource*> byId;
    byId.reserve(sources.size());
    for (const CategorySource& source : sources)
        byId.emplace(source.id, &source);
    for (const CategorySource& source : sources) {
        // Entries not offered are skipped only as suggestions; they remain in byId, where chains
        // of visible categories lead through them.
        if (!source.offered) continue;
        const TopParent top = FindTopParent(byId, source.parentId);
        // The direct parent answers for a category key and for categories right below a root, the
        // top parent for deeper ones. With 50 below 40 below the expense root, the expense key
        // takes 50 through its top parent, and key 40 takes it through its direct parent.
        if (!PassesKey(keyId, source.parentId) && !(top.found && PassesKey(keyId, top.parentId))) continue;
        AutoCompleteItem item;
        item.EntryId = source.id;
        item.CategoryId = source.parentId;
        item.Text = source.name;
        item.ImageIndex = source.icon;
        out.push_back(std::move(item));
    }
    return static_cast<int32_t>(out.size());
}

// ---- The domain data base's own history operations ----

int32_t TTavixDB::GetDescriptionHistory(std::vector<AutoCompleteItem>& out) {
    std::vector<DescriptionSource> sources;
    CollectDescriptionSources(*this, sources);
    return BuildDescriptionHistory(sources, out);
}

int32_t TTavixDB::GetCategoryHistory(uint64_t keyId, std::vector<AutoCompleteItem>& out) {
    std::vector<CategorySource> sources;
    CollectCategorySources(*this, sources);
    return BuildCategoryHistory(sources, keyId, out);
}

namespace {

// Entries in an account or under a category hidden from the user stay out of the menu, as they
// stay out of the description suggestions.
bool IsHiddenFrom(const TTavixDB& db, const TTransaction& entry) {
    return db.IsAccountHidden(entry.sourceAccount) || db.IsAccountHidden(entry.targetAccount) ||
           db.IsEntryHidden(entry);
}

// Only zero or non-zero counts, not which account it is. Wanted (5, 0) accepts (9, 0) but refuses
// (9, 8) and (0, 8); wanted (5, 9) needs both sides set; wanted (0, 0) accepts everything.
bool PassesKindTest(uint64_t wantedSource, uint64_t wantedTarget, uint64_t source, uint64_t target) {
    if (wantedSource != 0 && source == 0) return false;
    if (wantedTarget != 0 && target == 0) return false;
    if (wantedSource == 0 && wantedTarget != 0 && source != 0) return false;
    if (wantedSource != 0 && wantedTarget == 0 && target != 0) return false;
    return true;
}

} // namespace

// Fills history with one record per description, up to the limit, where 0 means no limit. The
// templates come from the schedules and are neither limited nor deduplicated.
void TTavixDB::GetTransactionHistory(std::vector<TransactionHistory>& history,
                                     std::vector<TransactionHistory>& templates, int32_t limit,
                                     uint64_t sourceAccount, uint64_t targetAccount) {
    history.clear();
    templates.clear();
    auto candidate = [this](const TTransaction& entry, std::u16string description) {
        TransactionHistory record;
        record.SourceAccount = entry.sourceAccount;
        record.TargetAccount = entry.targetAccount;
        record.FamilyMember = entry.familyMember;
        record.EntryId = entry.header.id;
        record.Description = std::move(description);
        // If the category id finds nothing, the record keeps its zero category and empty name.
        if (const TCategory* stored = FindCategory(entry.category)) {
            TCategory copy(*stored);
            copy.GetStrings(*this);
            record.Category = copy.header.id;
            record.Icon = copy.icon;
            record.CategoryPosition = copy.position;
            record.CategoryName = copy.name;
        }
        return record;
    };

    // The stored entries are walked in place by sorted keys: copying every transaction cost far more
    // than the few descriptions the list takes.
    struct Key {
        int32_t date;
        uint64_t id;
        const TTransaction* transaction;
    };
    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeTransaction, kTableTransactions, stored);
    std::vector<Key> keys;
    keys.reserve(stored.size());
    for (const TBaseEntry* entry : stored) {
        const auto* transaction = static_cast<const TTransaction*>(entry);
        keys.push_back({transaction->date.count, transaction->header.id, transaction});
    }
    // Without a limit the sort is skipped, and the walk below then runs backwards through store
    // order instead of dates.
    if (limit != 0) {
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            return a.date != b.date ? a.date < b.date : a.id < b.id;
        });
    }
    // Keyed by description, which removes repeats and also leaves the finished history in order of
    // text, not of date.
    std::map<std::u16string, TransactionHistory> collected;
    // Walking from the end meets the newest first, so the first record of a description stays and
    // older ones are passed over: of two "Rent" entries on days 10 and 20, that of day 20 is kept.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const TTransaction& transaction = *it->transaction;
        // The limit counts distinct descriptions collected, not transactions visited: with a limit
        // of 2, the run Rent, Rent, Food visits all three.
        if (limit != 0 && static_cast<int32_t>(collected.size()) >= limit) break;
        if (!PassesKindTest(sourceAccount, targetAccount, transaction.sourceAccount,
                            transaction.targetAccount) ||
            IsHiddenFrom(*this, transaction))
            continue;
        std::u16string description = GetText(transaction.descriptionId);
        if (description.empty() || collected.count(description)) continue;
        // The record takes its own copy of the description before the next line moves the string
        // into the key.
        TransactionHistory record = candidate(transaction, description);
        collected.emplace(std::move(description), std::move(record));
    }
    history.reserve(collected.size());
    for (auto& [description, record] : collected)
        history.push_back(std::move(record));

    std::vector<TScheduledTransaction> schedules;
    GetScheduledTransactions(schedules, false);
    for (const TScheduledTransaction& schedule : schedules) {
        if (!PassesKindTest(sourceAccount, targetAccount, schedule.sourceAccount, schedule.targetAccount) ||
            IsHiddenFrom(*this, schedule))
            continue;
        std::u16string description = GetText(schedule.descriptionId);
        if (description.empty()) continue;
        templates.push_back(candidate(schedule, std::move(description)));
    }
    // A stable sort, since equal descriptions may occur here and should keep the order in which
    // the schedules were listed.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TransactionHistory& a, const TransactionHistory& b) {
                         return a.Description < b.Description;
                     });
}

} // namespace tavix
