#pragma once
// A spending budget or saving target: an amount per period, the transactions that count towards
// it (references, tags, filters, switches), and in memory the list of its periods.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ADate.h"
#include "BudgetPeriods.h"
#include "Entry.h"
#include "EntryTexts.h"
#include "TaggedEntry.h"
#include "Transaction.h"

namespace tavix {

enum BudgetFilterKind : uint8_t {
    kBudgetFilterAccount = 0,
    kBudgetFilterCategory = 1,
    kBudgetFilterFamilyMember = 2,
    kBudgetFilterPayee = 3,
    kBudgetFilterTag = 4,
    kBudgetFilterProject = 5,
};

// One include or exclude filter of a budget, kept by the store as a child of the budget.
class TBudgetFilter : public TEntryClone<TBudgetFilter, TTextlessEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 24;

    TBudgetFilter() : TEntryClone(kTypeBudgetFilter, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint64_t GetParentId() const override { return budgetId; }
    uint8_t GetTable() const override { return kTableChildren; }

    uint64_t budgetId = 0;
    uint64_t refId = 0;  // the account, category, family member, payee, tag or project named
    uint8_t exclude = 0; // 0 an include filter, 1 an exclude filter
    uint8_t kind = kBudgetFilterAccount;
};

class TBudget : public TEntryClone<TBudget, TBaseEntry>, public TTaggedEntry {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 104;
    static constexpr int32_t kLayout0BodySize = 96;
    static constexpr size_t kFieldBlockSize = 72;

    // One period of the budget; the budget calculations fill the amounts and transactions.
    struct TBudgetHistory {
        ADate firstDay;
        ADate lastDay;
        double target = 0;
        double actual = 0;
        double remainder = 0;
        bool inRange = false;
        std::vector<TTransaction> transactions;
    };

    TBudget();

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }
    // Fetches the texts, tags and filters, and lays out the periods around today.
    void GetStrings(IEntryStore& store) override;

    void GetPeriod(ADate date, ADate& firstDay, ADate& lastDay) const;

    uint64_t nameId = 0;
    uint64_t commentId = 0;
    uint64_t currencyId = 0;
    double amount = 0; // per period
    int32_t interval = kBudgetIntervalNone;
    uint8_t hasStartDate = 0;
    uint8_t datesNormalised = 1; // the date flags carry their current meaning
    ADate startDate;
    uint8_t hasEndDate = 0;
    ADate endDate;
    uint8_t accumulate = 0;     // earlier periods' values carry over
    int32_t historyDepth = 5;   // how many earlier periods accumulate, 1 to 30
    uint8_t countsIncome = 0;   // a saving target
    uint8_t countsExpenses = 1; // a spending budget's targets are the negated amount
    uint8_t includeTransfers = 0;
    uint8_t includeLoans = 0;
    uint8_t includeUncleared = 0;
    uint8_t excludeUncleared = 0;
    uint8_t includeCustom = 0; // only transactions with the favourite mark
    uint8_t excludeCustom = 0; // only transactions without it

    std::u16string name;
    std::u16string comment;

    // In memory only.
    uint16_t firstDayOfWeek = 0; // of the data base, 0 Monday .. 6 Sunday
    std::vector<TBudgetFilter> filters;
    std::vector<TBudgetHistory> history;  // oldest first, ending with the current period
    std::vector<TBudgetHistory> forecast; // starting with the current period
    ADate coveredFrom;                    // first day of the history
    ADate coveredTo;                      // last day of the forecast

private:
    std::array<TextSlot, 2> Texts();
    BudgetPeriodRule PeriodRule() const;
    void LayOutPeriods(ADate today);
    // Older files kept the date flags with a periodic interval; they no longer apply there.
    void NormaliseDates();
};

} // namespace tavix
