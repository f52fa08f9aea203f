#pragma once
// The domain data base: the store together with what the money data means. It makes entries from
// type codes, lists and looks up every kind, converts currencies, keeps the users' tree orders and
// access rules, deletes accounts and categories with what depends on them, and answers the
// filtered queries behind the views.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ADate.h"
#include "Account.h"
#include "Budget.h"
#include "Category.h"
#include "CoreDB.h"
#include "Currency.h"
#include "Event.h"
#include "Functors.h"
#include "HistoryLists.h"
#include "Loan.h"
#include "QueryIndex.h"
#include "Recurrence.h"
#include "ScheduledTransaction.h"
#include "TaggedEntry.h"
#include "Transaction.h"
#include "User.h"
#include "ViewQueries.h"

namespace tavix {

// Fixed ids of the category trees; never stored. Ids up to kLastRootId are kept for roots.
enum CategoryRoot : uint64_t {
    kRootIncome = 2,
    kRootExpense = 3,
    kRootTransactions = 4,
    kRootTags = 5,
    kRootFamilyMembers = 6,
    kRootPayees = 7,
    kRootLoans = 8,
    kRootBudgets = 9,
    kRootEvents = 10,
    kRootProjects = 11,
};
constexpr uint64_t kLastRootId = 100;
// Parent walks stop here, so a loop in stored parent links cannot run without end.
constexpr int kMaxCategoryDepth = 10000;

// Undo step kinds of the callers.
enum UndoKind : int32_t {
    kUndoImport = 1,
    kUndoAdd = 2,
    kUndoEdit = 3,
    kUndoDelete = 4,
    kUndoReconciliation = 5
};

// The sums of one account, in its own currency.
struct TBalanceData {
    double clearedChange = 0;
    double change = 0;
    double futureIncome = 0;
    double futureExpense = 0; // 0 or negative
};

// The figures of one day of ComputeBalances, in the display currency.
struct TDayBalanceData {
    double balance = 0;
    double change = 0;
    uint8_t moved = 0; // a counted transaction of the day touches a chosen account
};
using TDayBalances = std::map<int32_t, TDayBalanceData>; // by day count

// The arguments of ComputeBalances, taken as one record by value.
struct TBalancesRequest {
    std::set<uint64_t> accounts;
    int32_t useAccounts = 0; // 0: every account the user may see
    const uint64_t* displayCurrency = nullptr;
    ADate periodStart;
    ADate periodEnd;
    TDayBalances* result = nullptr;
};

class ChosenAccounts;

class TTavixDB : public TCoreDB {
public:
    TTavixDB();

    // ---- Entry factory (also the record reader's) ----
    std::unique_ptr<TBaseEntry> CreateEntry(int32_t typeCode) override;
    ~TTavixDB() override;
    void GetSortOrder(uint64_t itemId, uint32_t& position, bool& expanded) override;

    // ---- Queries of the views ----
    // The accounts the user may see, ordered by position, with balances from the balance cache,
    // which is rebuilt when asked, or when the store, the user, the day or `limitDate` moved since
    // it was worked out. `listKind` (0 or 1 from the callers) changes nothing.
    virtual bool QueryAccounts(std::vector<TAccount>& result, uint8_t listKind, bool recompute,
                               ADate limitDate);
    // The transactions of the period that pass the filter, by date then id, with net amounts and
    // running balances in the display currency; replaces the result's contents, returns how many.
    virtual int32_t QueryTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                      TTransactionQuery query);
    // The same rows as references into the data base, without texts or tags: for a list that
    // reads each row once, right away.
    int32_t QueryTransactionRefs(TTransactionRefs& result, uint64_t displayCurrency, TTransactionQuery query);
    // The bytes the transactions query keeps from one query to the next for its index.
    size_t QueryIndexBytes() const;
    // One copy per passing schedule, dated at its next occurrence; appended, returns how many.
    virtual int32_t QueryScheduledTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                               TScheduledTransactionQuery query);
    // The events and tasks of the period, stored ones in id order, then the occurrences.
    virtual bool QueryEvents(std::vector<TEvent>& result, TEventQuery query);
    // One copy per passing scheduled event, dated at its next occurrence; appended.
    virtual bool QueryScheduledEvents(std::vector<TEvent>& result, TScheduledEventQuery query);

    // ---- Adding under new ids (the caller opens the undo step) ----
    // Adds a new split or replaces a stored one's parts; the parts take the split's id, date,
    // status and access. False when nothing could be done or a part was not added.
    [[nodiscard]] virtual bool AddSplit(TSplit& split);
    [[nodiscard]] virtual uint64_t AddTransaction(const TTransaction& transaction);
    [[nodiscard]] virtual uint64_t AddScheduledTransaction(const TScheduledTransaction& transaction);
    [[nodiscard]] virtual uint64_t AddEvent(const TEvent& event);
    [[nodiscard]] virtual uint64_t AddScheduledEvent(const TScheduledEvent& event);

    // ---- Scheduling calculations ----
    // Enter the due occurrences into the store and append a marked copy of every later occurrence
    // up to the date. The scheduling calculations supply these; here nothing is due.
    virtual void ProcessScheduledTransactions(ADate limit, std::vector<TTransaction>& occurrences);
    virtual void ProcessScheduledEvents(ADate limit, std::vector<TEvent>& occurrences);
    // Walks the rule's days from its start to the earlier of its end and the limit. With firstOnly
    // returns the first matching day and changes nothing; otherwise sorts the days into the due and
    // future lists, moves the start past the due ones and returns 0. 0 when no day matches.
    ADate ListOccurrences(TRecurrence* recurrence, ADate limit, std::vector<ADate>* due,
                          std::vector<ADate>* future, uint8_t firstOnly);

    // ---- Plan calculations: refreshing schedules, "Apply now", loan and budget figures ----
    // The query records are defined beside their calculations, in LoanFigures.h and BudgetFigures.h.
    struct TLoanQuery;
    struct TBudgetQuery;
    // Enters what has fallen due of every schedule the user may see. What falls due because the
    // user's current step added or changed the schedule goes into that step; the rest leaves
    // nothing to undo.
    void RefreshSchedules();
    // Enters the schedule's next pending occurrence at once, dated today, as one undo step. The new
    // entry's id, or 0 when nothing was entered: no such schedule, the user may not change it, or a
    // scheduled transaction none of whose accounts exists.
    uint64_t ApplyScheduledTransaction(uint64_t id);
    uint64_t ApplyScheduledEvent(uint64_t id);
    // Fill the query's result with the loans or budgets that pass it and their figures.
    bool CalculateLoans(TLoanQuery query);
    bool CalculateBudgets(TBudgetQuery query);
    // ---- End of the plan calculations ----

    // ---- Typed lists (copies, leaving out what is hidden from the user) and lookups ----
    bool GetAccounts(std::vector<TAccount>& out, bool loadTexts);
    bool GetTransactions(std::vector<TTransaction>& out, bool loadTexts);
    bool GetScheduledTransactions(std::vector<TScheduledTransaction>& out, bool loadTexts);
    bool GetLoans(std::vector<TLoan>& out, bool loadTexts);
    bool GetBudgets(std::vector<TBudget>& out, bool loadTexts);
    bool GetEvents(std::vector<TEvent>& out, bool loadTexts);
    bool GetScheduledEvents(std::vector<TScheduledEvent>& out, bool loadTexts);
    bool GetCurrencies(std::vector<TCurrency>& out, bool loadTexts);
    // Shown currencies first, each group by name; without `all` only the shown ones. Never empty.
    bool GetCurrenciesSorted(std::vector<TCurrency>& out, bool all);
    // 0 when the id names no account (or no category, for the category icon).
    uint64_t GetAccountCurrency(uint64_t accountId) const;
    int32_t GetAccountIcon(uint64_t accountId) const;
    int32_t GetCategoryIcon(uint64_t categoryId) const;
    // Every account the user may see.
    void GetAccountIds(TIdSet& out) const;
    // The earlier of today and the first transaction the user may see.
    ADate GetFirstTransactionDate() const;

    // ---- Header text slots ----
    std::u16string GetText(uint64_t textId) const;
    // Slots 0 to 4; another slot has no text and cannot be set.
    std::u16string GetCustomFieldName(int slot) const;
    // Leaves nothing to undo.
    void SetCustomFieldName(int slot, const std::u16string& text);

    // ---- Exchange rates ----
    bool GetExRates(std::vector<TExRate>& out, bool loadTexts);
    void RebuildExRateCache();
    // Units of `to` per unit of `from` at the pair's latest rate; 1.0 without a usable rate.
    long double GetExRate(uint64_t from, uint64_t to) const;
    // The rate of the pair on a day: the latest one dated that day or before, or the pair's first
    // for a day before any rate; 1 without a rate.
    long double GetExRateOn(uint64_t from, uint64_t to, ADate day) const;
    long double GetAccountsExRate(uint64_t account1, uint64_t account2) const;
    // Keeps one entry per pair, dated today; false for equal currencies or a rate that is not a
    // positive finite number, and when the pair's entry may not be changed by the user.
    [[nodiscard]] bool SetExRate(uint64_t from, uint64_t to, double rate);
    // Whether SetExRate may store a rate of the pair for the user logged in.
    bool MaySetExRate(uint64_t from, uint64_t to);
    [[nodiscard]] bool DeleteExRate(const TExRate& rate);

    // ---- Per-user sort orders ----
    bool GetSortOrders(std::vector<TSortOrder>& out, bool loadTexts);
    void SetSortOrder(uint64_t itemId, uint32_t position, bool expanded);
    // At every log-in: the cache holds the orders of one user only.
    void ClearSortOrderCache() { sortOrderCache_.clear(); }

    // ---- Access rules that follow parents, groups and references ----
    bool IsCategoryReadOnly(uint64_t categoryId) const;
    bool IsCategoryHidden(uint64_t categoryId) const;
    bool IsCategoryEntryHidden(const TCategory& category) const;
    bool IsAccountReadOnly(uint64_t accountId) const;
    bool IsAccountHidden(uint64_t accountId) const;
    bool IsAccountGroupReadOnly(const TAccount& account) const;
    bool IsAccountGroupHidden(const TAccount& account) const;
    bool IsEntryReadOnly(const TTaggedEntry& entry) const;
    bool IsEntryHidden(const TTaggedEntry& entry) const;
    // Whether the user may enter a transaction into its accounts: neither is read-only or hidden
    // for him, by its own flags or its group's. What the program enters for him (occurrences of
    // his schedules, "Apply now") is held to this, as the register holds his edits.
    bool MayEnterInAccounts(const TTransaction& transaction) const;
    // A category below one closed to the user, an account in a closed group, and an entry whose
    // accounts (a booking's, a loan's) or references are closed to him.
    bool IsClosedThroughOthers(const TBaseEntry& entry) const override;

    // ---- Category trees ----
    // True when the category is the ancestor or lies below it.
    bool IsCategoryWithin(uint64_t ancestorId, uint64_t categoryId) const;
    bool IsAnyCategoryWithin(const TIdList& ancestorIds, uint64_t categoryId) const;
    // The category, or its ancestor, whose parent is the given ancestor (see the tree rules).
    uint64_t GetAncestorBelow(uint64_t categoryId, uint64_t ancestorId) const;
    // The visible categories directly below the parent; with `full` with texts, in the user's order.
    bool GetChildren(uint64_t parentId, std::vector<TCategory>& out, bool full);
    // Texts and tags for the listed transactions that are not occurrences.
    void FetchTransactionStrings(std::vector<TTransaction>& transactions);

    // ---- Histories of the transaction editor ----
    // Past descriptions for the suggestions; returns the count.
    int32_t GetDescriptionHistory(std::vector<AutoCompleteItem>& out);
    // Names of a kind's tree, or of the categories directly below a category; returns the count.
    int32_t GetCategoryHistory(uint64_t keyId, std::vector<AutoCompleteItem>& out);
    // The newest transactions with distinct descriptions (at most `limit`, 0 for all) and every
    // schedule, both of the kind the two accounts describe, each sorted by description.
    void GetTransactionHistory(std::vector<TransactionHistory>& history,
                               std::vector<TransactionHistory>& templates, int32_t limit,
                               uint64_t sourceAccount, uint64_t targetAccount);

    // ---- Deleting accounts and categories (the caller opens the undo step) ----
    // Both refuse, changing nothing, when the item or an entry that must change for it may not be
    // changed by the user.
    [[nodiscard]] bool DeleteAccount(uint64_t accountId);
    [[nodiscard]] bool DeleteCategory(uint64_t categoryId, bool deleteChildren);
    // Deletes an account group; its accounts, hidden ones included, move out of any group, so no
    // account is left naming a group that is gone (undo puts them back in). Refused when the group
    // or one of its accounts may not be changed by the user.
    [[nodiscard]] bool DeleteAccountGroup(uint64_t groupId);
    // Whether the user may delete the group: it and every account in it, seen by him or not, are his
    // to change, since each account leaves the group with it.
    bool MayDeleteAccountGroup(uint64_t groupId);
    // Replaces the first of the four references that equals oldId.
    bool ReplaceReference(uint64_t oldId, uint64_t newId, TTaggedEntry& entry) const;
    // Account groups are not offered anywhere: always empty.
    bool GetAccountGroups(std::vector<TAccGroup>& out) const;

    // ---- Period balances and linked transactions ----
    void ComputeBalances(TBalancesRequest request);
    bool CollectLinkedTransactions(TSplit& split);
    // True when the user may change the split and every one of its parts, hidden ones included:
    // each is writable for him, no part's account is read-only or hidden for him, and no part
    // refers to a read-only or hidden category. A change to the whole split needs all of that:
    // a part he cannot see is not his to change through the split.
    bool MayChangeSplit(uint64_t splitId);
    // After a part of a split was given another date: the split and its other parts take that
    // date too, as a split is one movement on one day and the register shows it as one. True when
    // they agree now (nothing to do for a transaction outside a split); false, with nothing
    // changed, when the user may not change the whole split.
    bool MoveSplitToPartDate(uint64_t partId);

    // ---- Caches ----
    // The file layer calls this whenever another data base is loaded into this object.
    void ClearBalanceCache() {
        balanceCache_.clear();
        balanceCacheFor_ = {};
    }
    // Empties the store and forgets the balances of the data base that was in it.
    void Clear();

    // Shared by the views; loaded at log-in and saved by the file layer.
    uint64_t defaultCurrency = 0;
    uint64_t defaultAccount = 0;
    ADate periodStart;
    ADate periodEnd;

protected:
    // Hands a day of ListOccurrences to the due or future list, moving the start past a due day.
    void AddOccurrence(TRecurrence* recurrence, ADate day, std::vector<ADate>* due,
                       std::vector<ADate>* future);

    // Every stored entry of the kind, hidden ones included: for checks that must see what the
    // user cannot before anything is changed.
    std::vector<TBaseEntry*> ListAllEntries(int32_t typeCode, int table);
    bool HiddenRateOfPair(uint64_t from, uint64_t to);
    // A new id for a schedule of the kind whose value modulo a day lies apart from that of every
    // other schedule of the kind: its occurrences are entered under ids made from that value and
    // the day, so two schedules sharing it would enter one payment under the other's id.
    uint64_t NewScheduleId(int32_t typeCode);
    // The store would take a changed copy of the entry, or delete it, for this user.
    bool MayWrite(const TBaseEntry& entry) const {
        return !IsHiddenForCurrentUser(entry.header) && !IsReadOnlyForCurrentUser(entry.header);
    }
    // Typed lookups: null for id 0, an absent id or an entry of another kind.
    const TCategory* FindCategory(uint64_t id) const;
    const TAccount* FindAccount(uint64_t id) const;

private:
    // The rows of QueryTransactions in date order, each handed to keep(row, net, balance, listed)
    // after reserve(count), `listed` being the row's place in the query's onListed sequence; the
    // occurrences made for the period go to `occurrences`, which must outlive the rows handed out.
    // With readsRows keep reads each row, and rows a few places ahead are fetched meanwhile.
    template <typename Reserve, typename Keep>
    void QueryKeptTransactions(uint64_t displayCurrency, TTransactionQuery& query,
                               std::vector<TTransaction>& occurrences, bool readsRows, Reserve&& reserve,
                               Keep&& keep);
    // A row of that query on its way into date order. The walk in date order reads the keys at
    // random, so a key holds only what that walk needs, in 16 bytes: the row's address with its
    // two flags in the low bits its alignment leaves free, and its net amount. The dates, read only
    // by the sort, and the rows' places among the kept ones lie in lists of their own.
    struct QueryKey {
        static constexpr uintptr_t kCounted = 1;
        static constexpr uintptr_t kKept = 2;
        static constexpr uintptr_t kFlags = kCounted | kKept;
        static_assert(alignof(TTransaction) > kFlags);

        uintptr_t rowAndFlags = 0;
        double net = 0;

        const TTransaction* Row() const {
            return reinterpret_cast<const TTransaction*>(rowAndFlags & ~kFlags);
        }
    };
    // The rows of a query without a caller's test or listing, and without tags, read from the
    // index in date order; `room` is the query's working room. The stored rows that stay come
    // out in the order the sort of QueryKeptTransactions would give them, the occurrences merged in.
    struct QueryRoom;
    template <typename Reserve, typename Keep>
    void QueryIndexedRows(TTransactionQuery& query, QueryRoom& room,
                          const std::vector<TTransaction>& occurrences, const ChosenAccounts& chosen,
                          double balance, bool readsRows, Reserve&& reserve, Keep&& keep);
    // The index, brought in step with the store first.
    const TQueryIndex& CurrentQueryIndex();
    // Takes out and puts in again the rows of the ids changed in the store; false when the index
    // must be made anew (it may then be half done).
    bool FollowQueryIndex(TQueryIndex& index, std::vector<uint64_t>& changed);
    // Its working lists, kept from one query to the next (see QueryTransactions.cpp).
    struct QueryRoom {
        std::vector<QueryKey> keys;
        std::vector<int32_t> dates;
        // Filled only for a query with onListed.
        std::vector<uint32_t> listed;
        std::vector<uint32_t> dayStarts;
    };
    template <typename T> bool ListCopies(int32_t typeCode, int table, std::vector<T>& out, bool loadTexts);
    bool IsCategoryChainRestricted(const TCategory* category, bool hidden) const;
    bool IsAccountRestricted(const TAccount& account, bool hidden) const;
    void RebuildBalanceCache(ADate limitDate);
    bool DeleteCategoryTree(const TCategory& category, bool deleteChildren);

    TExRateCache exRateCache_;
    std::map<uint64_t, TBalanceData> balanceCache_;
    // What the balance cache was worked out for: the sums count the transactions that user may
    // see up to that day, the futures up to that limit, as the store stood at that change count.
    struct BalanceCacheFor {
        bool filled = false;
        uint64_t user = 0;
        uint64_t changes = 0;
        ADate today;
        ADate limit;
    };
    BalanceCacheFor balanceCacheFor_;
    std::map<uint64_t, std::pair<uint32_t, bool>> sortOrderCache_;
    // Working lists of the events query and of the schedule walk, kept for their room.
    std::vector<TEvent> eventPreviews_;
    std::vector<TScheduledEvent> eventSchedules_;
    std::vector<ADate> dueDays_;
    std::vector<ADate> futureDays_;
    QueryRoom queryRoom_;
    TQueryIndex queryIndex_;
    std::vector<uint64_t> queryChanges_;
    // The stray categories as they stood at a count of changes, for one user: a category menu asks
    // for the children of each category, and each answer needs them, a walk over every category.
    struct KnownStrays {
        bool known = false;
        uint64_t changes = 0;
        uint64_t user = 0;
        std::unordered_map<uint64_t, uint64_t> roots;
    };
    KnownStrays strays_;
};

// Adds a stored rate to the history of its pair; each history is sorted once all are added.
void AddToExRateCache(TExRateCache& cache, uint64_t entryId, const TExRate& rate);
void SortExRateCache(TExRateCache& cache);
// What GetExRateOn answers over the rates of `cache`.
long double ExRateOn(const TExRateCache& cache, uint64_t from, uint64_t to, ADate day);

// A copy of every category the user may see, in id order; with texts when asked.
bool CollectCategories(TTavixDB& db, std::vector<TCategory>& out, bool loadTexts);
// Deletions through the store with a deletion marker; the store's result.
[[nodiscard]] bool DeleteCategoryEntry(TCoreDB& db, uint64_t categoryId);
[[nodiscard]] bool DeleteAccountEntry(TCoreDB& db, uint64_t accountId);
[[nodiscard]] bool DeleteSortOrderEntry(TCoreDB& db, uint64_t sortOrderId);

} // namespace tavix
