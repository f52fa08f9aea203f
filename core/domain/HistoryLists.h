#pragma once
// The lists behind the transaction editor's suggestions and History menu: past descriptions,
// names of category entries, and recent transactions and templates of one kind. Each history is
// split into a collecting step that reads the data base and a building step over plain copies,
// so that the building can run on a worker thread that never touches the live data base.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

class TTavixDB;

// One item of a suggestion history: a past description or the name of a category entry.
struct AutoCompleteItem {
    int32_t Kind = 0;        // of the source transaction: 0 expense, 1 income, 2 transfer; 0 for a name
    uint64_t EntryId = 0;    // the source transaction or schedule, or the named category entry
    uint64_t CategoryId = 0; // the source's category, or the named entry's parent
    std::u16string Text;
    uint8_t IsScheduled = 0;
    int32_t ImageIndex = 0; // the named entry's icon; 0 for a description
};

// One visible transaction or schedule as the description history reads it.
struct DescriptionSource {
    int32_t kind = 0;
    uint64_t entryId = 0;
    uint64_t categoryId = 0;
    std::u16string text;
    uint8_t isScheduled = 0;
};

// The fields of one stored category that the name histories need.
struct CategorySource {
    uint64_t id = 0;
    uint64_t parentId = 0;
    std::u16string name;
    int32_t icon = 0;
    bool offered = false; // neither it nor a category above it is hidden from the current user
};

// One candidate of the History menu.
struct TransactionHistory {
    uint64_t SourceAccount = 0;
    uint64_t TargetAccount = 0;
    uint64_t Category = 0; // 0 unless it names a stored category
    uint64_t FamilyMember = 0;
    int32_t Icon = 0;
    uint32_t CategoryPosition = 0;
    std::u16string CategoryName;
    uint64_t EntryId = 0;
    std::u16string Description;
};

// 0 expense, 1 income, 2 transfer, from the two account references.
int32_t TransactionKindOf(uint64_t sourceAccount, uint64_t targetAccount);

// Schedules first, then transactions, each in store order, leaving out what touches an account or
// a category hidden from the current user.
void CollectDescriptionSources(TTavixDB& db, std::vector<DescriptionSource>& out);
// One item per kind, category and exact text, pointing at the last source that bore them; ordered
// by kind, category id, then text by code units. Returns the count.
int32_t BuildDescriptionHistory(const std::vector<DescriptionSource>& sources,
                                std::vector<AutoCompleteItem>& out);

// Every category the user may see, in store order, with the hidden ancestors they hang below
// (marked not offered) so that the tree can be walked from the copies alone. A category whose
// parent chain reaches no root takes the root the trees show it under as its parent.
void CollectCategorySources(TTavixDB& db, std::vector<CategorySource>& out);
// Names of the kind's whole tree for a kind id (2, 3 and 4 share theirs), or of the categories
// directly below a category for a category id; in store order. Returns the count.
int32_t BuildCategoryHistory(const std::vector<CategorySource>& sources, uint64_t keyId,
                             std::vector<AutoCompleteItem>& out);

} // namespace tavix
