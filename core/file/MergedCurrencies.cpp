#include "MergedCurrencies.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "Account.h"
#include "Budget.h"
#include "Currency.h"
#include "EntryIds.h"
#include "Loan.h"
#include "ScheduledTransaction.h"
#include "Transaction.h"

namespace tavix {

namespace {

bool IsUserKind(int32_t typeCode) {
    return typeCode == kTypeAccount || typeCode == kTypeAccGroup || typeCode == kTypeLoan ||
           typeCode == kTypeBudget || typeCode == kTypeTransaction || typeCode == kTypeScheduledTransaction;
}

// The currency an account, a loan or a budget is kept in, an account group totals in, or a
// transaction or schedule has its amount entered in; 0 for any other entry.
uint64_t CurrencyOf(const TBaseEntry* entry) {
    if (const auto* account = dynamic_cast<const TAccount*>(entry)) return account->currencyId;
    if (const auto* group = dynamic_cast<const TAccGroup*>(entry)) return group->currencyId;
    if (const auto* loan = dynamic_cast<const TLoan*>(entry)) return loan->currencyId;
    if (const auto* budget = dynamic_cast<const TBudget*>(entry)) return budget->currencyId;
    if (const auto* payment = dynamic_cast<const TTransaction*>(entry)) return payment->secondCurrency;
    return 0;
}

} // namespace

void TCurrenciesOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry) {
    if (header.typeCode == kTypeDeletionMarker) {
        if (header.layoutVersion == kTypeCurrency) deletedThere_[header.id] = header.stamp;
        if (IsUserKind(header.layoutVersion)) deletedUsersThere_[header.id] = header.stamp;
        return;
    }
    if (header.typeCode == kTypeCurrency) {
        currencies_[header.id] = header.stamp;
        return;
    }
    if (IsUserKind(header.typeCode))
        if (const uint64_t currency = CurrencyOf(entry); currency != 0)
            users_[header.id] = {header.stamp, currency};
}

void TCurrenciesOfMerge::KeepCurrenciesInUse(TCoreDB& store, const std::vector<TBaseEntry*>& users,
                                             bool applyDeletions) const {
    if (deletedThere_.empty() && users_.empty()) return;
    // The currencies of the versions of accounts, loans and budgets that the merge keeps.
    std::unordered_set<uint64_t> wanted;
    std::unordered_map<uint64_t, uint64_t> localStamps;
    for (const TBaseEntry* entry : users) {
        localStamps[entry->header.id] = entry->header.stamp;
        const auto theirs = users_.find(entry->header.id);
        if (theirs != users_.end() && theirs->second.stamp > entry->header.stamp) continue;
        const auto deleted = deletedUsersThere_.find(entry->header.id);
        if (applyDeletions && deleted != deletedUsersThere_.end() && deleted->second > entry->header.stamp)
            continue;
        if (const uint64_t currency = CurrencyOf(entry); currency != 0) wanted.insert(currency);
    }
    for (const auto& [id, theirs] : users_) {
        const auto mine = localStamps.find(id);
        if (mine != localStamps.end() && mine->second >= theirs.stamp) continue;
        const THeader* marker = store.FindDeletionMarker(id);
        if (marker && marker->stamp > theirs.stamp) continue;
        wanted.insert(theirs.currency);
    }
    for (const uint64_t id : wanted) {
        if (const TBaseEntry* stored = store.FindEntry(id, kTableGeneral)) {
            // Deleted there, still in use here: it stays, above the deletion in every copy.
            const auto deleted = deletedThere_.find(id);
            if (!applyDeletions || deleted == deletedThere_.end() ||
                deleted->second <= stored->header.stamp || stored->header.typeCode != kTypeCurrency)
                continue;
            std::unique_ptr<TBaseEntry> copy = stored->Clone();
            copy->GetStrings(store);
            copy->header.stamp = NextStampAfter(std::max(deleted->second, stored->header.stamp));
            (void)store.StoreEntryKeepingAccess(copy); // found just above
        } else if (const auto theirs = currencies_.find(id); theirs != currencies_.end()) {
            // Deleted here, still in use there: the other copy's version comes in.
            const THeader* marker = store.FindDeletionMarker(id);
            if (marker && marker->stamp >= theirs->second) store.EraseDeletionMarkerOfMerge(id);
        }
    }
}

} // namespace tavix
