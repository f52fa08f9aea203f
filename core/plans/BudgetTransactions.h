#pragma once
// The transactions query of the budget figures, prepared once for all the budgets of one
// calculation: the scheduling hook runs once, the rows are sorted by date once, and each budget
// reads only the stretch of its covered period. A hundred budgets over a million transactions
// would otherwise walk and sort the whole store a hundred times.
#include <cstdint>
#include <memory>
#include <vector>

#include "BudgetFigures.h"
#include "TavixDB.h"

namespace tavix {

class BudgetTransactionIndex {
public:
    // Enters the due occurrences and lists the previews up to `limit`, the latest day any query
    // will ask for. The store must not change while the index is in use.
    BudgetTransactionIndex(TTavixDB& db, ADate limit);
    ~BudgetTransactionIndex();
    BudgetTransactionIndex(const BudgetTransactionIndex&) = delete;
    BudgetTransactionIndex& operator=(const BudgetTransactionIndex&) = delete;

    // Exactly what QueryTransactions returns for the same query, for a period that ends by the
    // limit. Only the period, the accounts, the five lists and the favourites filter are read: the
    // budgets ask for no status or loan filter, no uncleared rows before the period and no texts.
    void Query(std::vector<TTransaction>& result, uint64_t displayCurrency, const TTransactionQuery& query);

    // The same rows as stored entries with their net amounts, without copying them: for callers
    // that only add the amounts up. Tags are not loaded into the entries.
    struct Match {
        const TTransaction* entry;
        double netAmount;
        BudgetSwitchFacts facts;
    };
    void QueryMatches(std::vector<Match>& result, uint64_t displayCurrency, const TTransactionQuery& query);

private:
    struct Row;
    struct Chosen;
    struct Buffers;
    struct SortKey {
        int32_t date;
        uint32_t index; // in the store's order
        uint64_t id;
    };
    static Buffers& Spare();
    static std::vector<double> TakeNets();
    template <class Before> void SortKeys(std::vector<SortKey>& keys, Before before);
    struct KeptRow {
        const TTransaction* row;
        double net;
        double runningBalance;
        const Row* packed;
    };

    void Select(std::vector<KeptRow>& kept, uint64_t displayCurrency, const TTransactionQuery& query);

    Chosen& ChosenFor(const TIdSet& accounts, uint64_t currency);
    double BalanceBefore(Chosen& chosen, size_t first);
    double BalanceBefore(Chosen& chosen, ADate start);

    TTavixDB& db_;
    ADate limit_;
    std::vector<TTransaction> occurrences_;
    std::vector<const TTransaction*> stored_; // the rows in the store's order
    std::vector<SortKey> keys_;
    std::vector<SortKey> dealt_; // the keys dealt by day
    std::vector<uint32_t> dayStarts_;
    std::vector<Row> rows_;             // by date, then id
    std::vector<int32_t> dates_;        // of rows_, for the period's bounds
    std::vector<uint32_t> positions_;   // each row's place in rows_, in the store's order
    std::vector<uint8_t> storeCounted_; // in the store's order
    std::vector<uint64_t> accountIds_;  // slot 0 is no account
    std::vector<uint64_t> referenceIds_;
    std::vector<std::unique_ptr<Chosen>> chosen_;
};

} // namespace tavix
