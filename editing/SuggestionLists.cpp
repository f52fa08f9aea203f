/*
 * Prepares past descriptions and category names for prefix search and answers requests from them.
 * TakeHistorySnapshot copies the sources out of the data base, BuildSuggestionLists turns that
 * copy into lists with words and sort keys, and SearchSuggestions filters those lists without
 * changing them. Stored texts and the search text both pass through UpperTrimmed, so matching is a
 * plain comparison of code units. Descriptions are ordered once by the build, while names are
 * sorted after matching.
 */
#include "SuggestionLists.h"

#include <QChar>
#include <QCollator>
#include <QString>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "TavixDB.h"

namespace {

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The range test relies on Qt numbering its five letter categories in a row. Combining marks are
// not among them, so a separate accent ends a word.
bool IsWordCharacter(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           category == QChar::Number_DecimalDigit;
}

} // namespace

std::u16string UpperTrimmed(const std::u16string& text) {
    const std::u16string upper = ToQ(text).toUpper().toStdU16String();
    size_t first = 0;
    // Measured after the conversion, because upper-casing can change the length: "ß" becomes "SS".
    size_t last = upper.size();
    while (first < last && upper[first] <= 32)
        ++first;
    while (last > first && upper[last - 1] <= 32)
        --last;
    return upper.substr(first, last - first);
}

// "COFFEE-BAR 2" gives COFFEE, BAR, the whole text and 2. A search for "BAR" thus matches a single
// word, while "COFFEE-B" matches through the whole text.
std::vector<std::u16string> SplitWords(const std::u16string& upperText) {
    std::vector<std::u16string> words;
    std::u16string current;
    for (size_t i = 0; i < upperText.size();) {
        // Letters beyond the basic plane come as surrogate pairs and stay whole.
        char32_t code = upperText[i];
        size_t length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < upperText.size() &&
            QChar::isLowSurrogate(upperText[i + 1])) {
            code = QChar::surrogateToUcs4(upperText[i], upperText[i + 1]);
            length = 2;
        }
        if (IsWordCharacter(code)) {
            current.append(upperText, i, length);
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // word.
            current.clear();
        }
        i += length;
    }
    // Tested before the last word is added: "RENT" alone is not stored twice. "RENT!" does get its
    // whole text too, since the mark has already closed the word.
    if (!words.empty()) words.push_back(upperText);
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// "COF" finds COFFEE but "FEE" does not. An empty search text matches any item that has a word,
// and an item without words matches nothing.
bool MatchesSearch(const SuggestionItem& item, const std::u16string& searchText) {
    return std::any_of(item.Words.begin(), item.Words.end(), [&](const std::u16string& word) {
        return word.size() >= searchText.size() && word.compare(0, searchText.size(), searchText) == 0;
    });
}

void BuildSuggestionList(const std::vector<tavix::AutoCompleteItem>& history,
                         std::vector<SuggestionItem>& out, const QCollator& collator) {
    out.clear();
    out.reserve(history.size());
    for (const tavix::AutoCompleteItem& source : history) {
        SuggestionItem item;
        item.Kind = source.Kind;
        item.EntryId = source.EntryId;
        item.CategoryId = source.CategoryId;
        item.Text = source.Text;
        item.IsScheduled = source.IsScheduled;
        item.ImageIndex = source.ImageIndex;
        item.UpperText = UpperTrimmed(source.Text);
        item.Words = SplitWords(item.UpperText);
        // Keys are comparable only when made under the same collator settings, so one collator
        // serves the whole list.
        item.SortKey = collator.sortKey(ToQ(item.UpperText));
        out.push_back(std::move(item));
    }
}

namespace {

// By collation key, equal keys by position descending: a strict order.
std::vector<uint32_t> SortedOrder(const std::vector<SuggestionItem>& items) {
    // Sorts positions, not items, so that BuildSuggestionLists can keep the order while the
    // descriptions stay in place.
    std::vector<uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), uint32_t{0});
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const SuggestionItem& left = items[a];
        const SuggestionItem& right = items[b];
        // Without a key on both sides the upper-cased texts are compared by code unit.
        const int compared = left.SortKey && right.SortKey ? left.SortKey->compare(*right.SortKey)
                                                           : left.UpperText.compare(right.UpperText);
        if (compared != 0) return compared < 0;
        // If items 2 and 5 have equal keys, 5 comes first.
        return a > b;
    });
    return order;
}

} // namespace

// The order is complete before the first item is moved, as the comparison reads the items where
// they stand.
void SortSuggestions(std::vector<SuggestionItem>& items) {
    const std::vector<uint32_t> order = SortedOrder(items);
    std::vector<SuggestionItem> sorted;
    sorted.reserve(items.size());
    for (size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

HistorySnapshot TakeHistorySnapshot(tavix::TTavixDB& db) {
    HistorySnapshot snapshot;
    tavix::CollectDescriptionSources(db, snapshot.descriptions);
    tavix::CollectCategorySources(db, snapshot.categories);
    return snapshot;
}

void BuildSuggestionLists(const HistorySnapshot& snapshot, SuggestionLists& lists) {
    QCollator collator; // the user's locale; one per thread, as collators are not shared
    std::vector<tavix::AutoCompleteItem> history;
    tavix::BuildDescriptionHistory(snapshot.descriptions, history);
    BuildSuggestionList(history, lists.descriptions, collator);
    // Mixing the three parts only spreads the keys over buckets; equality of the whole tuple
    // decides what is a repeat.
    struct KeyHash {
        size_t operator()(const std::tuple<int32_t, uint64_t, std::u16string>& key) const {
            return std::hash<std::u16string>()(std::get<2>(key)) ^
                   (std::hash<uint64_t>()(std::get<1>(key)) * 31) ^ static_cast<size_t>(std::get<0>(key));
        }
    };
    std::unordered_set<std::tuple<int32_t, uint64_t, std::u16string>, KeyHash> seen;
    // Runs in history order, so the first of equal items stays unmarked: after "Lunch", a "LUNCH"
    // of the same kind and category is a repeat, but one in another category is not.
    for (SuggestionItem& item : lists.descriptions)
        item.RepeatsEarlier = !seen.emplace(item.Kind, item.CategoryId, item.UpperText).second;
    // Holds positions in descriptions, so that list must not be reordered or shortened afterwards.
    lists.descriptionOrder = SortedOrder(lists.descriptions);
    const std::pair<uint64_t, std::vector<SuggestionItem>*> names[] = {
        {tavix::kRootTransactions, &lists.categories},
        {tavix::kRootIncome, &lists.incomeCategories},
        {tavix::kRootExpense, &lists.expenseCategories},
        {tavix::kRootFamilyMembers, &lists.familyMembers},
        {tavix::kRootPayees, &lists.payees},
        {tavix::kRootProjects, &lists.projects},
    };
    for (const auto& [key, list] : names) {
        tavix::BuildCategoryHistory(snapshot.categories, key, history);
        BuildSuggestionList(history, *list, collator);
    }
    lists.tree = snapshot.categories;
}

namespace {

// The category tree of a load, for the scope test and the icons of results.
class CategoryTree {
public:
    // Keeps pointers into the given vector, which must outlive this object and stay unchanged. Of
    // two entries with the same id, the first is kept.
    explicit CategoryTree(const std::vector<tavix::CategorySource>& tree) {
        byId_.reserve(tree.size());
        for (const tavix::CategorySource& category : tree)
            byId_.emplace(category.id, &category);
    }
    // Climbs from the category through its parents until it meets the ancestor; a category is
    // within itself. An id not in the tree ends the climb, and the step limit ends it when parents
    // form a loop.
    bool IsWithin(uint64_t ancestorId, uint64_t categoryId) const {
        uint64_t current = categoryId;
        for (int steps = 0; current != ancestorId; ++steps) {
            const auto found = byId_.find(current);
            if (found == byId_.end() || steps > tavix::kMaxCategoryDepth) return false;
            current = found->second->parentId;
        }
        return true;
    }
    int32_t Icon(uint64_t categoryId) const {
        const auto found = byId_.find(categoryId);
        return found == byId_.end() ? 0 : found->second->icon;
    }
    std::u16string Name(uint64_t categoryId) const {
        const auto found = byId_.find(categoryId);
        return found == byId_.end() ? std::u16string() : found->second->name;
    }

private:
    std::unordered_map<uint64_t, const tavix::CategorySource*> byId_;
};

SuggestionItem CaptionLine(const std::u16string& text) {
    SuggestionItem line;
    line.Text = text;
    line.IsCaption = true;
    return line;
}

// Appends a separator, the caption and the sorted matches, or nothing at all without a match, so
// no caption stands alone.
void MatchGroup(const std::u16string& caption, const std::vector<SuggestionItem>& source,
                const std::u16string& searchText, std::vector<SuggestionItem>& results) {
    std::vector<SuggestionItem> group;
    for (const SuggestionItem& item : source) {
        if (!MatchesSearch(item, searchText)) continue;
        SuggestionItem line;
        line.EntryId = item.EntryId;
        line.Text = item.Text;
        line.UpperText = item.UpperText;
        line.ImageIndex = item.ImageIndex;
        line.ItemType = kSuggestionName;
        // Carried over because SortSuggestions orders the group by it.
        line.SortKey = item.SortKey;
        group.push_back(std::move(line));
    }
    if (group.empty()) return;
    SortSuggestions(group);
    results.push_back(CaptionLine(u"-"));
    results.push_back(CaptionLine(caption));
    std::move(group.begin(), group.end(), std::back_inserter(results));
}

} // namespace

std::vector<SuggestionItem> SearchSuggestions(const SuggestionLists& lists,
                                              const SuggestionRequest& request) {
    std::vector<SuggestionItem> results;
    const std::u16string searchText = UpperTrimmed(request.text);
    const int32_t kind = tavix::TransactionKindOf(request.account, request.targetAccount);
    const CategoryTree tree(lists.tree);

    // The load sorted the descriptions and marked repeats, so the matches come out in order.
    bool cut = false;
    for (uint32_t index : lists.descriptionOrder) {
        const SuggestionItem& item = lists.descriptions[index];
        if (item.Kind != kind || item.RepeatsEarlier) continue;
        if (request.categoryScope != 0 && !tree.IsWithin(request.categoryScope, item.CategoryId)) continue;
        // An empty search offers all descriptions that have a word, which leaves out those made of
        // blanks or punctuation.
        if (searchText.empty() ? item.Words.empty() : !MatchesSearch(item, searchText)) continue;
        // Tested when a further match turns up, so cut means that something was left out: with a
        // limit of 22, exactly 22 matches are not cut, and the 23rd cuts.
        if (request.maxLines != 0 && results.size() >= request.maxLines) {
            cut = true;
            break;
        }
        SuggestionItem& line = results.emplace_back();
        line.Kind = item.Kind;
        line.EntryId = item.EntryId;
        line.CategoryId = item.CategoryId;
        line.Text = item.Text;
        line.UpperText = item.UpperText;
        line.IsScheduled = item.IsScheduled;
        // Icon and name come from the tree of the same load; a category not found there gives 0
        // and an empty name.
        line.ImageIndex = tree.Icon(item.CategoryId);
        line.CategoryName = tree.Name(item.CategoryId);
        line.ItemType = kSuggestionDescription;
    }
    // A cut list ends the menu in "..." before any name group could show.
    if (searchText.empty() || cut) return results;

    if (request.categoryScope != 0) {
        std::vector<tavix::AutoCompleteItem> history;
        tavix::BuildCategoryHistory(lists.tree, request.categoryScope, history);
        std::vector<SuggestionItem> scoped;
        // These keys come from a different collator than the stored ones, but MatchGroup sorts
        // this group by itself, so the two are not mixed.
        BuildSuggestionList(history, scoped, QCollator());
        MatchGroup(request.categoriesCaption, scoped, searchText, results);
    } else {
        const std::vector<SuggestionItem>& categories =
            kind == 0 ? lists.expenseCategories : (kind == 1 ? lists.incomeCategories : lists.categories);
        MatchGroup(request.categoriesCaption, categories, searchText, results);
    }
    // The groups from here on ignore the category scope, and maxLines does not limit names.
    MatchGroup(request.familyMembersCaption, lists.familyMembers, searchText, results);
    MatchGroup(request.payeeCaption, lists.payees, searchText, results);
    MatchGroup(request.projectsCaption, lists.projects, searchText, results);
    return results;
}

// Captions are skipped but still counted, so the returned index fits results directly. "  rent "
// finds a line reading "Rent", but not "Rent May".
int FindTypedLine(const std::vector<SuggestionItem>& results, const std::u16string& typed) {
    const std::u16string wanted = UpperTrimmed(typed);
    if (wanted.empty()) return -1;
    for (size_t index = 0; index < results.size(); ++index) {
        const SuggestionItem& line = results[index];
        if (line.IsCaption || (line.ItemType != kSuggestionDescription && line.ItemType != kSuggestionName))
            continue;
        if (UpperTrimmed(line.Text) == wanted) return static_cast<int>(index);
    }
    return -1;
}
