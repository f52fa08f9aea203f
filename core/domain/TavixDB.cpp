// The domain data base as an object: construction, the entry factory and its caches.
#include "TavixDB.h"

namespace tavix {

TTavixDB::TTavixDB() : periodStart(ADate::Today()), periodEnd(ADate::Today()) {}

TTavixDB::~TTavixDB() {
    sortOrderCache_.clear();
    balanceCache_.clear();
    exRateCache_.clear();
}

std::unique_ptr<TBaseEntry> TTavixDB::CreateEntry(int32_t typeCode) {
    switch (typeCode) {
    case kTypeCurrency:
        return std::make_unique<TCurrency>();
    case kTypeAccount:
        return std::make_unique<TAccount>();
    case kTypeAccGroup:
        return std::make_unique<TAccGroup>();
    case kTypeCategory:
        return std::make_unique<TCategory>();
    case kTypeExRate:
        return std::make_unique<TExRate>();
    case kTypeBudget:
        return std::make_unique<TBudget>();
    case kTypeBudgetFilter:
        return std::make_unique<TBudgetFilter>();
    case kTypeLoan:
        return std::make_unique<TLoan>();
    case kTypeEvent:
        return std::make_unique<TEvent>();
    case kTypeTag:
        return std::make_unique<TTag>();
    case kTypeUser:
        return std::make_unique<TUser>();
    case kTypeSortOrder:
        return std::make_unique<TSortOrder>();
    case kTypeTransaction:
        return std::make_unique<TTransaction>();
    case kTypeScheduledTransaction:
        return std::make_unique<TScheduledTransaction>();
    case kTypeSplit:
        return std::make_unique<TSplit>();
    case kTypeScheduledEvent:
        return std::make_unique<TScheduledEvent>();
    default:
        return nullptr;
    }
}

void TTavixDB::Clear() {
    TCoreDB::Clear();
    // Sums of the data base that was here must not show up as the next one's.
    ClearBalanceCache();
    strays_ = {};
    // Its rows point into the entries just freed, and its room is the old data base's size.
    queryIndex_ = {};
}

std::vector<TBaseEntry*> TTavixDB::ListAllEntries(int32_t typeCode, int table) {
    // The store leaves out what is hidden from the user; the administrator sees everything.
    struct AsAdministrator {
        explicit AsAdministrator(uint64_t& user) : user_(user), saved_(user) { user_ = 0; }
        ~AsAdministrator() { user_ = saved_; }
        uint64_t& user_;
        uint64_t saved_;
    } administrator(currentUser);
    std::vector<TBaseEntry*> all;
    ListEntries(typeCode, table, all);
    return all;
}

const TCategory* TTavixDB::FindCategory(uint64_t id) const {
    const TBaseEntry* entry = FindEntry(id, kTableGeneral);
    return entry && entry->header.typeCode == kTypeCategory ? static_cast<const TCategory*>(entry) : nullptr;
}

const TAccount* TTavixDB::FindAccount(uint64_t id) const {
    const TBaseEntry* entry = FindEntry(id, kTableGeneral);
    return entry && entry->header.typeCode == kTypeAccount ? static_cast<const TAccount*>(entry) : nullptr;
}

bool DeleteCategoryEntry(TCoreDB& db, uint64_t categoryId) {
    return db.DeleteEntry(kTableGeneral, categoryId, true);
}

bool DeleteAccountEntry(TCoreDB& db, uint64_t accountId) {
    return db.DeleteEntry(kTableGeneral, accountId, true);
}

bool DeleteSortOrderEntry(TCoreDB& db, uint64_t sortOrderId) {
    return db.DeleteEntry(kTableChildren, sortOrderId, true);
}

} // namespace tavix
