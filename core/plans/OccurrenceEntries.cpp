#include "OccurrenceEntries.h"

namespace tavix {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool SameReferences(const TTaggedEntry& a, const TTaggedEntry& b) {
    return a.category == b.category && a.familyMember == b.familyMember && a.payee == b.payee &&
           a.project == b.project;
}

} // namespace

uint64_t OccurrenceEntryId(ADate day, uint64_t scheduleId, uint8_t kind) {
    const auto dayPart = static_cast<uint64_t>(static_cast<int64_t>(day.count) * kSecondsPerDay);
    return dayPart + scheduleId % static_cast<uint64_t>(kSecondsPerDay) + kind;
}

bool IsSameOccurrence(const TTransaction& stored, const TTransaction& occurrence) {
    return stored.header.typeCode == kTypeTransaction && stored.sourceAccount == occurrence.sourceAccount &&
           stored.targetAccount == occurrence.targetAccount && stored.loanId == occurrence.loanId &&
           SameReferences(stored, occurrence) && stored.description == occurrence.description;
}

bool IsSameOccurrence(const TEvent& stored, const TEvent& occurrence) {
    return stored.header.typeCode == kTypeEvent && stored.task == occurrence.task &&
           SameReferences(stored, occurrence) && stored.title == occurrence.title;
}

void DropMissingAccounts(const TCoreDB& db, TTransaction& transaction) {
    auto exists = [&](uint64_t id) {
        const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
        return entry && entry->header.typeCode == kTypeAccount;
    };
    if (transaction.sourceAccount != 0 && !exists(transaction.sourceAccount)) transaction.sourceAccount = 0;
    if (transaction.targetAccount != 0 && !exists(transaction.targetAccount)) transaction.targetAccount = 0;
}

} // namespace tavix
