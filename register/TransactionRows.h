#pragma once

// The register's rows, built without any widget: the fixed section, date and Total rows, the
// entry rows with their split, reference and description groups, the group sums, the sort and
// the balances of days without entries. The register frame owns one and hands it its tree.

#include "RowRefillCache.h"
#include "Transactionstreeutils.h"

#include "ADate.h"
#include "Transaction.h"
#include "ViewQueries.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ImageList;
class TDataBase;

// Column tags of the register.
enum RegisterColumn : int {
    kColName = 0,
    kColComment = 1,
    kColDate = 2,
    kColAmount = 3,
    kColCategory = 4,
    kColFamilyMember = 5,
    kColPrice = 6,
    kColQuantity = 7,
    kColAccount = 8,
    kColWithdrawAccount = 9,
    kColTargetAccount = 10,
    kColDebit = 11,
    kColCredit = 12,
    kColBalance = 13,
    kColShare = 14,
};

// Keys of the register's fixed rows.
enum RegisterSectionKey : std::uint64_t {
    kKeyAwaitingApproval = 0,
    kKeyIncome = 1,
    kKeyExpenses = 2,
    kKeyTransfers = 3,
    kKeyLoans = 4,
    kKeyTotal = 5,
};

struct TRegisterContent {
    bool DateRows = false;
    bool IncomeExpenseSections = false;
    bool TransfersSection = false;
    bool LoansSection = false;
    bool TotalRow = false;
    bool FutureEntries = false;
};

struct TRegisterGrouping {
    bool ByCategory = false;
    bool ByFamilyMember = false;
    bool ByPayee = false;
    bool ByProject = false;
    bool BySplit = false;
    bool ByDescription = false;
};

class TTransactionRows {
public:
    // The picture beside the row picture of an entry whose favourite mark is set ("Check").
    static constexpr std::uint32_t kIconFavourite = 21;

    TTransactionRows();

    // Rebuilds every row of the tree from a query's result (in the query's order). `idsDistinct`:
    // the caller vouches that no two entries share an id, as the rows of the data base's own
    // query never do (stored entries are kept by id, and an occurrence takes an id that no stored
    // entry and no other occurrence has); the rebuild then skips its own check, a set of every id.
    void RebuildTree(TVTNodeTree& tree, TDataBase& db, const tavix::TTransactionRefs& entries,
                     bool idsDistinct = false);
    // The same from copies that hold their texts and figures.
    void RebuildTree(TVTNodeTree& tree, TDataBase& db, const std::vector<tavix::TTransaction>& entries,
                     bool idsDistinct = false);
    void AddSectionRows(TVTNodeTree& tree);

    // The order of a header click or a rebuild: the tree's sort column and direction.
    void SortTree(TVTNodeTree& tree) const;
    // The same for the children of one parent; true when their order changed.
    bool SortChildren(TVTNodeTree& tree, TVTNode* parent) const;
    // True when top-level rows show expand buttons: no sections at all.
    bool ShowRootButtons() const;
    bool HasSections() const;

    // ---- Options and state, set by the frame ----
    TRegisterContent Content;
    TRegisterGrouping Grouping;
    bool AllDays = false;
    bool CheckBoxes = false;
    bool DatesAscending = false;
    bool ScheduledMode = false;
    std::set<std::uint64_t> AccountIds;
    std::uint64_t DisplayCurrencyId = 0;
    tavix::ADate DateFrom;
    tavix::ADate DateTo;
    tavix::ADate Today;
    std::u16string SearchText; // upper-cased
    const ImageList* CategoryIcons = nullptr;
    const ImageList* TransactionIcons = nullptr;

    std::array<std::u16string, 12> MonthNames;
    std::u16string IncomeExpenseText = u"Income and expenses";
    std::u16string IncomeText = u"Income";
    std::u16string ExpensesText = u"Expenses";
    std::u16string TransfersText = u"Transfers";
    std::u16string LoansText = u"Loans";
    std::u16string TotalText = u"Total";
    std::u16string SplitText = u"Split";
    std::u16string AwaitingApprovalText = u"Awaiting approval";

    // The section rows of the current rebuild, or null.
    TVTNode* IncomeNode = nullptr;
    TVTNode* ExpensesNode = nullptr;
    TVTNode* TransfersNode = nullptr;
    TVTNode* LoansNode = nullptr;
    TVTNode* TotalNode = nullptr;

private:
    // The rebuild itself, over the rows of a query or of copies (`textsLoaded`), whose ids are
    // known to be distinct or not (`idsDistinct`).
    void Rebuild(TVTNodeTree& tree, TDataBase& db, std::span<const tavix::TTransactionRef> list,
                 bool textsLoaded, bool idsDistinct);
    struct TDescriptionLook {
        VTUtils::TCellText text;
        VTUtils::TCellText upper;
    };
    // An entry as the rows read it: the transaction, the query's figures and its texts.
    struct TEntryLook {
        const tavix::TTransaction& entry;
        double netAmount = 0;
        double runningBalance = 0;
        std::u16string_view description;
        std::u16string_view comment;
        // The description's look, found once per row.
        mutable const TDescriptionLook* described = nullptr;
    };
    // Texts are read only when asked for: a row that is not filled again needs none.
    TEntryLook Look(const tavix::TTransactionRef& ref, bool withTexts, std::size_t index = SIZE_MAX) const;
    std::u16string_view StoredText(std::uint64_t textId) const;
    // Asks for the comment records of the rows a few ahead of the cursor, and for the characters
    // of those nearer, which the rows copy into their cells.
    void PrefetchFoundComments() const;
    // One pass over the entries a full rebuild shows, for what it needs of them all before the
    // rows are made: whether their ids are distinct (when `checkIds`) and the stored texts, two per
    // row (description and comment). The texts are read in the order of their ids, as the data
    // base keeps them in one sorted vector and lookups in that order share its cache lines, each
    // put back at its row's place as it is found, for the rows read them one after the other. The
    // descriptions' looks are made there too, as they read every character. Returns whether the
    // ids are distinct (false when not checked).
    bool ScanEntries(std::span<const tavix::TTransactionRef> list, bool checkIds);
    // While the scan runs, a wanted text's id and, in the value, its place in this list (high 32
    // bits) and its row's slot (twice the row's index, plus one for the comment); after it, in the
    // order of the slots, a slot and what was found there: a description's look or a comment's
    // stored record. The cursor walks it along with the rows.
    struct TFoundText {
        std::uint64_t key;
        std::uint64_t value;
    };
    using TFoundTexts = std::vector<TFoundText, blockpool::TRoomAllocator<TFoundText>>;
    TFoundTexts foundTexts_;
    mutable std::size_t foundCursor_ = 0;
    bool textsFound_ = false;
    // Whether the transaction's texts are in the data base rather than in the transaction.
    bool TextsStored(const tavix::TTransaction& entry) const {
        return !textsLoaded_ && entry.isOccurrence == 0;
    }

    // The entry at this index of the list.
    void AddEntryRow(TVTNodeTree& tree, const tavix::TTransactionRef& ref, std::size_t index);
    // The group row of a reference below the parent, added when missing.
    TVTNode* GroupNode(TVTNodeTree& tree, TVTNode* parent, std::uint64_t id, std::int32_t groupType);
    // A rebuild into an empty tree, and whether its entries' ids are distinct as well.
    bool freshTree_ = false;
    bool freshDistinct_ = false;
    struct TGroupKey {
        const TVTNode* parent;
        std::uint64_t id;
        std::int32_t groupType;
        bool operator==(const TGroupKey&) const = default;
    };
    struct TGroupKeyHash {
        std::size_t operator()(const TGroupKey& key) const {
            return std::hash<const void*>{}(key.parent) ^ (key.id * 0x9E3779B97F4A7C15ull) ^
                   static_cast<std::size_t>(key.groupType);
        }
    };
    std::unordered_map<TGroupKey, TVTNode*, TGroupKeyHash> freshGroups_;
    // The group rows of a rebuild into an empty tree that deletes no row, for its record.
    void NoteAddedGroupRows();
    std::vector<TVTNode*> addedGroupRows_;
    bool groupRowsKnown_ = false;
    VTUtils::VTRow& DateRow(TVTNodeTree& tree, tavix::ADate day);
    VTUtils::VTRow& SectionRow(TVTNodeTree& tree, std::uint64_t key, std::int32_t icon,
                               const std::u16string& caption, std::int32_t groupType);
    TVTNode* EntryParent(TVTNodeTree& tree, const TEntryLook& look);
    void FillEntryCells(VTUtils::VTRow& row, const TEntryLook& look, bool confirmed);
    // A stamp of everything an entry row is filled from: the entry's shown fields and those that
    // place it, the query's figures and the options of the rebuild. Never 0. What the rebuild
    // looks up for the row has stamps of its own, noted per entry referred to. A stored
    // transaction gets a new change stamp whenever it is stored, its texts with it: that stamp
    // stands for its fields and texts, so none is read.
    std::uint64_t EntryStamp(const tavix::TTransactionRef& ref) const;
    void NoteReferences(const tavix::TTransaction& entry);
    std::uint64_t ContextStamp(const TVTNodeTree& tree) const;
    // A stamp of what a rebuild shows of an entry that rows refer to (an account, a category, a
    // currency), made once per rebuild.
    std::uint64_t ReferenceStamp(std::uint64_t id);
    // A stamp of what decides the rows above an entry row.
    std::uint64_t PlacementStamp(const tavix::TTransaction& entry, double netAmount) const;
    // A stamp of what a group row shows of its category.
    std::uint64_t GroupStamp(std::uint64_t categoryId) const;
    void SetEntryRow(VTUtils::VTRow& row, const TEntryLook& look, bool refill,
                     const VTUtils::TCellText& upper, std::uint64_t stamp);
    bool Included(const tavix::TTransaction& entry) const;
    // The rebuild of a list whose entries and rows above them are those of the last rebuild:
    // refills the rows whose stamps changed, sums, sorts and stripes only above them. False, with
    // the tree untouched, when the last rebuild does not fit.
    bool RefillChangedRows(TVTNodeTree& tree, std::span<const tavix::TTransactionRef> list);
    void RememberRebuild(TVTNodeTree& tree);
    void FillTotalRow(TVTNodeTree& tree);
    void FillDayBalances(TVTNodeTree& tree);

    // An amount as a cell shows it, valid until the next call: cells copy it at once.
    std::u16string_view AmountText(double amount, std::uint64_t currencyId, bool withSymbol);
    // The amount rounded to the cents the currency shows, as the user reads and adds it.
    double AmountAsShown(double amount, std::uint64_t currencyId);
    std::u16string_view AccountAmountText(double amount, std::uint64_t accountId, bool withSymbol);
    // Texts made once per rebuild: many entries share a currency, a day or a description.
    const VTUtils::TCellText& DateText(tavix::ADate date);
    // A description as cells show it and upper-cased as the search and the grouping compare it,
    // shared by every row of that description.
    const TDescriptionLook& DescriptionLook(std::u16string_view description);
    const TDescriptionLook& DescriptionLook(const TEntryLook& look) {
        if (look.described == nullptr) look.described = &DescriptionLook(look.description);
        return *look.described;
    }
    struct TCurrencyLook {
        int decimals = 2;
        std::u16string symbol;
        bool symbolAfter = false;
    };
    const TCurrencyLook& CurrencyLook(std::uint64_t currencyId);
    // The look asked for last, valid while `currencies_` holds any.
    const void* lastCurrencyMap_ = nullptr;
    std::uint64_t lastCurrencyId_ = 0;
    const TCurrencyLook* lastCurrency_ = nullptr;

    TDataBase* db_ = nullptr;
    bool textsLoaded_ = false;
    std::uint64_t contextStamp_ = 0;
    bool keepUnchangedRows_ = false;
    // The rows of the last full rebuild, for a rebuild that refills only what changed.
    TRowRefillCache refill_;
    bool recording_ = false;
    // Whether the options let a rebuild refill rows in place: no day rows, splits, description
    // groups or search, which move rows by more than their own fields.
    bool Refillable() const;
    std::unordered_map<std::uint64_t, std::uint64_t> referenceStamps_;
    // Which references the visible columns show.
    bool showsAccounts_ = false;
    bool showsTransferAmounts_ = false;
    bool showsCategory_ = false;
    bool showsFamilyMember_ = false;
    std::unordered_map<std::uint64_t, TCurrencyLook> currencies_;
    std::u16string amountText_;
    std::array<char16_t, 32> amountChars_{};
    // The number format of the rebuild under way, read once for its amounts; null outside one.
    const Settings::TFormatSettings* format_ = nullptr;
    // The cells of the entry rows that the rebuild under way adds or fills again; null outside one.
    const VTUtils::TRowCells* entryCells_ = nullptr;
    std::unordered_map<std::int32_t, VTUtils::TCellText> dateTexts_;
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>{}(text);
        }
    };
    std::unordered_map<std::u16string, TDescriptionLook, TTextHash, std::equal_to<>> descriptions_;
    VTUtils::TCategoryCache categoryCache_;
    VTUtils::TCategoryCache familyMemberCache_;
};
