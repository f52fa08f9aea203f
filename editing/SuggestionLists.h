#pragma once
// The suggestion lists of the description field and the search over them: stored items carry
// their upper-cased text, word list and collation key, computed once when the history is loaded,
// so that a keystroke only compares words. No widgets; the threads of SuggestionThreads.h run it.
#include <QCollatorSortKey>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HistoryLists.h"

class QCollator;

// One stored suggestion, or one line of a search result.
struct SuggestionItem {
    int32_t Kind = 0;
    uint64_t EntryId = 0;
    uint64_t CategoryId = 0;
    std::u16string Text;
    // In results: the name of a past description's category, which tells equal texts apart.
    std::u16string CategoryName;
    std::u16string UpperText;
    std::vector<std::u16string> Words; // emptied in results
    uint8_t IsScheduled = 0;
    int32_t ImageIndex = 0;
    int32_t ItemType = 0; // in results: 1 a past description, 2 a name, 0 a caption or separator
    bool IsCaption = false;
    std::optional<QCollatorSortKey> SortKey; // of UpperText, under the user's locale
    // An earlier item of the history has the same kind, category and upper-cased text; the
    // search offers the first only, in the casing the user met first.
    bool RepeatsEarlier = false;
};

enum SuggestionItemType : int32_t { kSuggestionCaption = 0, kSuggestionDescription = 1, kSuggestionName = 2 };

// Upper-cased, then stripped of characters up to 32 at both ends.
std::u16string UpperTrimmed(const std::u16string& text);
// Letters and digits make words; with two words or more the whole text is a word too, so that a
// search over several words matches from the beginning only.
std::vector<std::u16string> SplitWords(const std::u16string& upperText);
// One of the words begins with the (upper-cased, trimmed) search text.
bool MatchesSearch(const SuggestionItem& item, const std::u16string& searchText);
// Converts a history into suggestions in the same order.
void BuildSuggestionList(const std::vector<tavix::AutoCompleteItem>& history,
                         std::vector<SuggestionItem>& out, const QCollator& collator);
// By collation key, equal keys in reverse of their order before: a strict order, so the result
// does not depend on the sorting algorithm.
void SortSuggestions(std::vector<SuggestionItem>& items);

// What the user-interface thread hands over: copies of what the histories are built from.
struct HistorySnapshot {
    std::vector<tavix::DescriptionSource> descriptions;
    std::vector<tavix::CategorySource> categories;
};

// Reads the open data base on the user-interface thread.
HistorySnapshot TakeHistorySnapshot(tavix::TTavixDB& db);

// The seven lists of one load, and the category tree they were built with.
struct SuggestionLists {
    std::vector<SuggestionItem> descriptions;
    std::vector<SuggestionItem> categories; // every category of transactions
    std::vector<SuggestionItem> incomeCategories;
    std::vector<SuggestionItem> expenseCategories;
    std::vector<SuggestionItem> familyMembers;
    std::vector<SuggestionItem> payees;
    std::vector<SuggestionItem> projects;
    std::vector<tavix::CategorySource> tree;
    // The descriptions' positions in result order, sorted once by the load so that a keystroke
    // only filters.
    std::vector<uint32_t> descriptionOrder;
};

void BuildSuggestionLists(const HistorySnapshot& snapshot, SuggestionLists& lists);

// One request of the description field.
struct SuggestionRequest {
    std::u16string text; // as typed; upper-cased and trimmed by the search
    uint64_t targetAccount = 0;
    uint64_t account = 0;
    uint64_t categoryScope = 0; // 0: no scope
    int32_t requestNumber = 0;
    // Enough lines for the menu: it shows 21 and "...". 0 for every line.
    size_t maxLines = 0;
    // The group captions, translated on the user-interface thread.
    std::u16string categoriesCaption = u"Categories";
    std::u16string familyMembersCaption = u"Family members";
    std::u16string payeeCaption = u"Payee";
    std::u16string projectsCaption = u"Projects";
};

// Matching past descriptions of the request's kind, then a group per kind of name with a match.
std::vector<SuggestionItem> SearchSuggestions(const SuggestionLists& lists, const SuggestionRequest& request);

// The first line of a result that the typed text names in full, ignoring case and outer spaces: a
// past description or a name, never a caption. -1 when no line does.
int FindTypedLine(const std::vector<SuggestionItem>& results, const std::u16string& typed);
