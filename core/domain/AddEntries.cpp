// Adding transactions, schedules, events and splits under new ids. The caller opens the undo step.
#include <algorithm>

#include "TavixDB.h"

namespace tavix {
namespace {

// A copy added under a new id gets text records of its own; keeping the source's text ids would
// make the two entries share, and overwrite, one another's texts. A transaction and a split hold
// the same five texts.
template <typename T> void ForgetTextIds(T& entry) {
    entry.descriptionId = 0;
    entry.commentId = 0;
    entry.customText1Id = 0;
    entry.customText2Id = 0;
    entry.attachedFilesId = 0;
}

void ForgetTextIds(TEvent& event) {
    event.titleTextId = 0;
    event.commentTextId = 0;
    event.attachedFilesTextId = 0;
}

template <typename T> std::unique_ptr<TBaseEntry> CopyWithoutTextIds(const T& source) {
    std::unique_ptr<TBaseEntry> copy = source.Clone();
    ForgetTextIds(static_cast<T&>(*copy));
    return copy;
}

} // namespace

uint64_t TTavixDB::AddTransaction(const TTransaction& transaction) {
    std::unique_ptr<TBaseEntry> copy = CopyWithoutTextIds(transaction);
    return AddEntry(copy, NewEntryId());
}

uint64_t TTavixDB::NewScheduleId(int32_t typeCode) {
    constexpr uint64_t kDay = 86400;
    // Apart by more than the recurrence kinds that the entered id adds, so that no two schedules
    // meet even after either changes its kind.
    constexpr uint64_t kSpacing = 8;
    std::vector<uint64_t> taken;
    for (const TBaseEntry* entry : ListAllEntries(typeCode, kTableGeneral))
        taken.push_back(entry->header.id % kDay);
    auto apartFromAll = [&](uint64_t residue, uint64_t spacing) {
        for (uint64_t other : taken) {
            const uint64_t distance = residue > other ? residue - other : other - residue;
            if (std::min(distance, kDay - distance) < spacing) return false;
        }
        return true;
    };
    // Spaced residues run out only past ten thousand schedules; distinct ones still exist then.
    for (int attempt = 0; attempt < 4000; ++attempt) {
        const uint64_t id = NewEntryId();
        if (apartFromAll(id % kDay, attempt < 2000 ? kSpacing : 1)) return id;
    }
    return NewEntryId();
}

uint64_t TTavixDB::AddScheduledTransaction(const TScheduledTransaction& transaction) {
    std::unique_ptr<TBaseEntry> copy = CopyWithoutTextIds<TTransaction>(transaction);
    return AddEntry(copy, NewScheduleId(kTypeScheduledTransaction));
}

uint64_t TTavixDB::AddEvent(const TEvent& event) {
    std::unique_ptr<TBaseEntry> copy = CopyWithoutTextIds(event);
    return AddEntry(copy, NewEntryId());
}

uint64_t TTavixDB::AddScheduledEvent(const TScheduledEvent& event) {
    std::unique_ptr<TBaseEntry> copy = CopyWithoutTextIds<TEvent>(event);
    return AddEntry(copy, NewScheduleId(kTypeScheduledEvent));
}

bool TTavixDB::AddSplit(TSplit& split) {
    uint64_t splitId = split.header.id;
    // The parts live on as transactions of their own; the stored split keeps no second copy.
    auto copy = std::make_unique<TSplit>(split);
    copy->parts.clear();
    if (splitId == 0) {
        ForgetTextIds(*copy);
        splitId = AddEntry(copy, NewEntryId());
        if (splitId == 0) return false;
    } else {
        // Every old part goes, those he cannot see among them: a part closed to the user through its
        // account or a reference keeps the whole split as it is.
        if (!MayChangeSplit(splitId)) return false;
        // Every old part must go before the new ones come, or the split would count twice.
        std::vector<uint64_t> oldParts;
        for (const TBaseEntry* entry : ListAllEntries(kTypeTransaction, kTableTransactions))
            if (static_cast<const TTransaction*>(entry)->splitId == splitId)
                oldParts.push_back(entry->header.id);
        for (uint64_t id : oldParts)
            DeleteTransactionEntry(*this, id);
        if (!StoreEntry(copy)) return false;
    }

    bool added = true;
    for (TTransaction& part : split.parts) {
        part.splitId = splitId;
        part.date = split.date;
        part.status = split.status;
        part.SetAccess(split.header.readOnly, split.header.hidden, split.header.owner);
        if (part.sourceAccount == 0) part.amountOut = 0.0;
        if (part.targetAccount == 0) part.amountIn = 0.0;
        if (added) added = AddTransaction(part) != 0;
    }
    return added;
}

bool TTavixDB::MoveSplitToPartDate(uint64_t partId) {
    const auto* part = dynamic_cast<const TTransaction*>(FindEntry(partId, kTableTransactions));
    if (!part || part->splitId == 0) return true;
    const uint64_t splitId = part->splitId;
    const ADate date = part->date;
    const auto* split = dynamic_cast<const TSplit*>(FindEntry(splitId, kTableGeneral));
    if (!split) return true; // a part left without its split has no other day to agree with
    const bool splitBehind = split->date != date;
    std::vector<uint64_t> partsBehind;
    for (const TBaseEntry* entry : ListAllEntries(kTypeTransaction, kTableTransactions)) {
        const auto& other = static_cast<const TTransaction&>(*entry);
        if (other.splitId == splitId && other.date != date) partsBehind.push_back(other.header.id);
    }
    if (!splitBehind && partsBehind.empty()) return true;
    if (!MayChangeSplit(splitId)) return false;
    if (splitBehind) {
        auto copy = std::make_unique<TSplit>(*split);
        copy->GetStrings(*this);
        copy->parts.clear();
        copy->date = date;
        std::unique_ptr<TBaseEntry> stored = std::move(copy);
        if (!StoreEntry(stored)) return false;
    }
    bool moved = true;
    for (const uint64_t id : partsBehind) {
        const TBaseEntry* found = FindEntry(id, kTableTransactions);
        if (!found) continue;
        std::unique_ptr<TBaseEntry> copy = found->Clone();
        copy->GetStrings(*this);
        static_cast<TTransaction&>(*copy).date = date;
        moved = StoreEntry(copy) && moved;
    }
    return moved;
}

} // namespace tavix
