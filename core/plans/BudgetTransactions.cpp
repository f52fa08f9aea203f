#include "BudgetTransactions.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <unordered_map>
#include <utility>

#include "QuerySupport.h"

namespace tavix {

// What the filters and the balances read of a row, packed so that a budget's stretch is read in
// order rather than by chasing each entry.
struct BudgetTransactionIndex::Row {
    const TTransaction* entry = nullptr;
    int32_t date = 0;
    uint32_t source = 0; // account slots
    uint32_t target = 0;
    uint32_t references[4] = {}; // reference slots: category, family member, payee, project
    uint8_t counted = 0;
    uint8_t favourite = 0;
    uint8_t uncleared = 0;
    uint8_t loan = 0;
};

// One account set in one display currency: which slots are chosen at which rate, each row's net
// amount, and the balance each period opens with. Budgets share a few of these.
struct BudgetTransactionIndex::Chosen {
    TIdSet accounts;
    uint64_t currency = 0;
    double opening = 0;
    std::vector<uint8_t> chosen;            // by account slot
    std::vector<long double> rates;         // by account slot
    std::vector<double> nets;               // by row, in date order
    std::vector<double> storeNets;          // by row, in the store's order
    std::map<size_t, double> balanceBefore; // by the first row of the period

    bool Touches(const Row& row) const { return chosen[row.source] || chosen[row.target]; }
    // The arithmetic of ChosenAccounts::NetAmount, so that the sums agree to the last bit.
    double NetAmount(const Row& row) const {
        long double net = 0;
        if (chosen[row.source]) net -= row.entry->amountOut * rates[row.source];
        if (chosen[row.target]) net += row.entry->amountIn * rates[row.target];
        return static_cast<double>(net);
    }
};

namespace {

class Slots {
public:
    explicit Slots(std::vector<uint64_t>& ids) : ids_(ids) { Of(0); } // id 0 takes slot 0
    uint32_t Of(uint64_t id) {
        auto [it, added] = slots_.try_emplace(id, static_cast<uint32_t>(ids_.size()));
        if (added) ids_.push_back(id);
        return it->second;
    }

private:
    std::vector<uint64_t>& ids_;
    std::unordered_map<uint64_t, uint32_t> slots_;
};

// CategoryListTest over reference slots: a list's answer per reference is worked out once.
class SlotListTest {
public:
    SlotListTest(const TTavixDB& db, const TIdList& ids, const std::vector<uint64_t>& referenceIds)
        : db_(db), ids_(ids), referenceIds_(referenceIds) {
        if (!ids_.empty()) known_.assign(referenceIds_.size(), -1);
    }
    bool Passes(uint32_t slot) {
        if (ids_.empty()) return true;
        int8_t& known = known_[slot];
        if (known < 0) known = db_.IsAnyCategoryWithin(ids_, referenceIds_[slot]) ? 1 : 0;
        return known != 0;
    }

private:
    const TTavixDB& db_;
    const TIdList& ids_;
    const std::vector<uint64_t>& referenceIds_;
    std::vector<int8_t> known_;
};

} // namespace

// The buffers of the last index on this thread, kept for the next: a refresh after each change
// builds an index of the same size again, and megabytes of fresh pages cost more than filling
// them. Two indexes alive at once simply do not share.
struct BudgetTransactionIndex::Buffers {
    std::vector<const TTransaction*> stored;
    std::vector<SortKey> keys;
    std::vector<SortKey> dealt;
    std::vector<uint32_t> dayStarts;
    std::vector<Row> rows;
    std::vector<int32_t> dates;
    std::vector<uint32_t> positions;
    std::vector<uint8_t> storeCounted;
    std::vector<std::vector<double>> nets; // for the account sets' net amounts
};

namespace {

template <class T> std::vector<T> Take(std::vector<T>& kept) {
    std::vector<T> taken = std::move(kept);
    kept = {};
    taken.clear();
    return taken;
}

} // namespace

BudgetTransactionIndex::Buffers& BudgetTransactionIndex::Spare() {
    thread_local Buffers spare;
    return spare;
}

std::vector<double> BudgetTransactionIndex::TakeNets() {
    std::vector<std::vector<double>>& pool = Spare().nets;
    if (pool.empty()) return {};
    std::vector<double> taken = std::move(pool.back());
    pool.pop_back();
    taken.clear();
    return taken;
}

// Days span far fewer values than a large store has rows: the keys are dealt into one bucket per
// day, in the store's order, and only each day's few rows are sorted by id. A store spread over
// many more days than rows is sorted as a whole.
template <class Before> void BudgetTransactionIndex::SortKeys(std::vector<SortKey>& keys, Before before) {
    const auto [low, high] = std::minmax_element(
        keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return a.date < b.date; });
    const int64_t span = static_cast<int64_t>(high->date) - low->date + 1;
    if (span > 4 * static_cast<int64_t>(keys.size()) + 1024) {
        std::sort(keys.begin(), keys.end(), before);
        return;
    }
    const int32_t first = low->date;
    std::vector<uint32_t>& starts = dayStarts_;
    starts.assign(static_cast<size_t>(span) + 1, 0);
    for (const SortKey& key : keys)
        ++starts[static_cast<size_t>(key.date - first) + 1];
    for (size_t day = 1; day < starts.size(); ++day)
        starts[day] += starts[day - 1];
    std::vector<SortKey>& dealt = dealt_;
    dealt.resize(keys.size());
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (const SortKey& key : keys)
        dealt[next[static_cast<size_t>(key.date - first)]++] = key;
    for (size_t day = 0; day + 1 < starts.size(); ++day)
        if (starts[day + 1] - starts[day] > 1)
            std::sort(dealt.begin() + starts[day], dealt.begin() + starts[day + 1], before);
    keys.swap(dealt);
}

BudgetTransactionIndex::BudgetTransactionIndex(TTavixDB& db, ADate limit) : db_(db), limit_(limit) {
    db_.ProcessScheduledTransactions(limit_, occurrences_);
    const ADate today = ADate::Today();
    Buffers& spare = Spare();
    stored_ = Take(spare.stored);
    keys_ = Take(spare.keys);
    dealt_ = Take(spare.dealt);
    dayStarts_ = Take(spare.dayStarts);
    rows_ = Take(spare.rows);
    dates_ = Take(spare.dates);
    positions_ = Take(spare.positions);
    storeCounted_ = Take(spare.storeCounted);

    // The rows every query could see, in the store's order; the hidden test does not depend on
    // the query.
    HiddenRowTest hidden(db_);
    std::vector<const TTransaction*>& stored = stored_;
    ForEachTransaction(db_, occurrences_, [&](const TTransaction& row) {
        if (row.date > limit_ || hidden.Rejects(row)) return;
        stored.push_back(&row);
    });

    // SortByDateThenId's order: a stable sort of date and id, which the store's place breaks ties
    // of alike. Stores kept in date order need no sorting at all.
    std::vector<SortKey>& keys = keys_;
    keys.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        keys.push_back({stored[i]->date.count, static_cast<uint32_t>(i), stored[i]->header.id});
    const auto before = [](const SortKey& a, const SortKey& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.id != b.id) return a.id < b.id;
        return a.index < b.index;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), before)) SortKeys(keys, before);
    positions_.resize(keys.size());
    dates_.resize(keys.size());
    for (size_t p = 0; p < keys.size(); ++p) {
        positions_[keys[p].index] = static_cast<uint32_t>(p);
        dates_[p] = keys[p].date;
    }

    // The rows are packed in the store's order, which reads the entries in the order they lie in
    // memory, each straight into its place by date.
    Slots accounts(accountIds_);
    Slots references(referenceIds_);
    rows_.resize(stored.size());
    storeCounted_.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const TTransaction& entry = *stored[i];
        Row& row = rows_[positions_[i]];
        row.entry = &entry;
        row.date = entry.date.count;
        row.source = entry.sourceAccount == 0 ? 0 : accounts.Of(entry.sourceAccount);
        row.target = entry.targetAccount == 0 ? 0 : accounts.Of(entry.targetAccount);
        // Most rows leave most references empty; slot 0 is the empty one.
        const uint64_t referenced[4] = {entry.category, entry.familyMember, entry.payee, entry.project};
        for (int k = 0; k < 4; ++k)
            row.references[k] = referenced[k] == 0 ? 0 : references.Of(referenced[k]);
        row.counted = IsCounted(entry, today) ? 1 : 0;
        row.favourite = entry.favourite != 0 ? 1 : 0;
        row.uncleared = entry.status == kTransactionUncleared ? 1 : 0;
        row.loan = entry.loanId != 0 ? 1 : 0;
        storeCounted_[i] = row.counted;
    }
}

BudgetTransactionIndex::~BudgetTransactionIndex() {
    Buffers& spare = Spare();
    spare.stored = std::move(stored_);
    spare.keys = std::move(keys_);
    spare.dealt = std::move(dealt_);
    spare.dayStarts = std::move(dayStarts_);
    spare.rows = std::move(rows_);
    spare.dates = std::move(dates_);
    spare.positions = std::move(positions_);
    spare.storeCounted = std::move(storeCounted_);
    // A few account sets are usual; more are not worth keeping room for.
    for (const auto& chosen : chosen_) {
        if (spare.nets.size() >= 16) break;
        spare.nets.push_back(std::move(chosen->nets));
        spare.nets.push_back(std::move(chosen->storeNets));
    }
}

BudgetTransactionIndex::Chosen& BudgetTransactionIndex::ChosenFor(const TIdSet& accounts, uint64_t currency) {
    for (const auto& known : chosen_)
        if (known->currency == currency && known->accounts == accounts) return *known;
    auto made = std::make_unique<Chosen>();
    made->accounts = accounts;
    made->currency = currency;
    made->opening = OpeningBalance(db_, accounts, currency);
    made->chosen.assign(accountIds_.size(), 0);
    made->rates.assign(accountIds_.size(), 0);
    for (size_t slot = 1; slot < accountIds_.size(); ++slot) {
        const uint64_t id = accountIds_[slot];
        if (!accounts.count(id)) continue;
        made->chosen[slot] = 1;
        made->rates[slot] = db_.GetExRate(db_.GetAccountCurrency(id), currency);
    }
    made->nets = TakeNets();
    made->nets.resize(rows_.size());
    for (size_t p = 0; p < rows_.size(); ++p)
        made->nets[p] = made->NetAmount(rows_[p]);
    made->storeNets = TakeNets();
    made->storeNets.resize(rows_.size());
    for (size_t i = 0; i < positions_.size(); ++i)
        made->storeNets[i] = made->nets[positions_[i]];
    chosen_.push_back(std::move(made));
    return *chosen_.back();
}

// The opening balance plus every counted row before the row at `first`, added in the store's
// order as the query adds them.
double BudgetTransactionIndex::BalanceBefore(Chosen& chosen, size_t first) {
    auto [it, added] = chosen.balanceBefore.try_emplace(first, chosen.opening);
    if (!added) return it->second;
    double balance = chosen.opening;
    for (size_t i = 0; i < positions_.size(); ++i)
        if (positions_[i] < first && storeCounted_[i]) balance += chosen.storeNets[i];
    it->second = balance;
    return balance;
}

void BudgetTransactionIndex::Query(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                   const TTransactionQuery& query) {
    result.clear();
    std::vector<KeptRow> kept;
    Select(kept, displayCurrency, query);
    const bool tagged = !query.tags.empty();
    result.reserve(kept.size());
    for (const KeptRow& entry : kept) {
        result.push_back(*entry.row);
        TTransaction& copy = result.back();
        copy.netAmount = entry.net;
        copy.runningBalance = entry.runningBalance;
        if (!copy.isOccurrence && tagged) copy.LoadTags(db_);
    }
}

void BudgetTransactionIndex::QueryMatches(std::vector<Match>& result, uint64_t displayCurrency,
                                          const TTransactionQuery& query) {
    result.clear();
    std::vector<KeptRow> kept;
    Select(kept, displayCurrency, query);
    result.reserve(kept.size());
    for (const KeptRow& entry : kept) {
        const Row& row = *entry.packed;
        result.push_back({entry.row, entry.net,
                          BudgetSwitchFacts{ADate{row.date}, row.uncleared != 0, row.loan != 0,
                                            row.source != 0, row.target != 0}});
    }
}

void BudgetTransactionIndex::Select(std::vector<KeptRow>& kept, uint64_t displayCurrency,
                                    const TTransactionQuery& query) {
    assert(!query.statusFilterOn && !query.keepEarlyUncleared && query.skipTexts && !query.loansOnly);
    ADate start = query.firstDay;
    ADate end = query.lastDay;
    if (end < start) std::swap(start, end);
    TIdSet accounts = query.accounts;
    if (accounts.empty()) db_.GetAccountIds(accounts);
    Chosen& chosen = ChosenFor(accounts, displayCurrency);
    const size_t first =
        static_cast<size_t>(std::lower_bound(dates_.begin(), dates_.end(), start.count) - dates_.begin());
    const size_t last =
        static_cast<size_t>(std::upper_bound(dates_.begin(), dates_.end(), end.count) - dates_.begin());
    double balance = BalanceBefore(chosen, first);

    SlotListTest references[4] = {{db_, query.categories, referenceIds_},
                                  {db_, query.familyMembers, referenceIds_},
                                  {db_, query.payees, referenceIds_},
                                  {db_, query.projects, referenceIds_}};
    CategoryListTest tagTest(db_, query.tags);
    TTaggedEntry storedTags;
    for (size_t p = first; p < last; ++p) {
        const Row& row = rows_[p];
        const double net = chosen.nets[p];
        if (row.counted) balance += net;

        if (query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted) continue;
        if (!chosen.Touches(row)) continue;
        if (!references[0].Passes(row.references[0]) || !references[1].Passes(row.references[1]) ||
            !references[2].Passes(row.references[2]) || !references[3].Passes(row.references[3]))
            continue;
        if (!tagTest.Empty()) {
            const std::vector<uint64_t>* rowTags = &row.entry->tags;
            if (!row.entry->isOccurrence) {
                storedTags.LoadTags(row.entry->header.id, db_);
                rowTags = &storedTags.tags;
            }
            if (!tagTest.PassesAny(*rowTags)) continue;
        }
        kept.push_back({row.entry, net, balance, &row});
    }
}

} // namespace tavix
