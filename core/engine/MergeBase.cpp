#include "MergeBase.h"

#include <algorithm>
#include <cstring>

#include "Budget.h"
#include "Event.h"
#include "Loan.h"
#include "ScheduledTransaction.h"
#include "Transaction.h"

namespace tavix {

namespace {

// FNV-1a over what the kind writes of its body.
class THashingOutput final : public IOutputStream {
public:
    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0) return 0;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (int32_t i = 0; i < count; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 0x100000001b3ull;
        }
        position_ += count;
        return count;
    }
    int64_t GetPosition() override { return position_; }
    bool Seek(int64_t position) override { return position == position_; }
    uint64_t Hash() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
    int64_t position_ = 0;
};

bool SameAccess(const TBaseVersion& a, const TBaseVersion& b) {
    return a.owner == b.owner && a.hidden == b.hidden && a.readOnly == b.readOnly;
}

TMergeSide ChangedSide(bool oursChanged, bool theirsChanged, TMergeSide later) {
    if (oursChanged != theirsChanged) return oursChanged ? TMergeSide::Ours : TMergeSide::Theirs;
    return later;
}

} // namespace

uint64_t BodyHash(const TBaseEntry& entry) {
    THashingOutput out;
    entry.WriteBody(out);
    return out.Hash();
}

TBaseVersion VersionOf(const TBaseEntry& entry) {
    TBaseVersion version;
    version.stamp = entry.header.stamp;
    version.bodyHash = BodyHash(entry);
    version.owner = entry.header.owner;
    version.typeCode = entry.header.typeCode;
    version.hidden = entry.header.hidden;
    version.readOnly = entry.header.readOnly;
    return version;
}

bool BaseOfBoth(const TBaseVersion* base, const TBaseVersion& ours, const TBaseVersion& theirs) {
    return base != nullptr && base->typeCode == ours.typeCode && base->typeCode == theirs.typeCode &&
           base->stamp <= ours.stamp && base->stamp <= theirs.stamp;
}

namespace {

enum TFieldGroup : size_t {
    kDay,
    kMoney,
    kCategory,
    kFamilyMember,
    kPayee,
    kProject,
    kStatus,
    kFavourite,
    // Each text apart: a note added on one copy and a description on the other both stay.
    kDescription,
    kComment,
    kCustomText1,
    kCustomText2,
    kAttachedFiles,
    kRest
};
static_assert(kRest + 1 == kFieldGroupCount);

template <typename... Values> uint32_t HashOf(const Values&... values) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto add = [&hash](const auto& value) {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (const unsigned char byte : bytes) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    };
    (add(values), ...);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

void CopyGroup(size_t group, const TTransaction& from, TTransaction& to) {
    switch (group) {
    case kDay:
        to.date = from.date;
        // A schedule's start is the day after the last one entered: entering moves it on, apart
        // from a change of the rule or amount on the other copy, which must not set it back.
        if (auto* schedule = dynamic_cast<TScheduledTransaction*>(&to)) {
            const auto* source = dynamic_cast<const TScheduledTransaction*>(&from);
            schedule->recurrence.startDate = source != nullptr ? source->recurrence.startDate : ADate();
        }
        break;
    case kMoney:
        to.sourceAccount = from.sourceAccount;
        to.targetAccount = from.targetAccount;
        to.amountOut = from.amountOut;
        to.amountIn = from.amountIn;
        to.quantity = from.quantity;
        to.secondCurrency = from.secondCurrency;
        to.secondAmount = from.secondAmount;
        to.tax = from.tax;
        break;
    case kCategory:
        to.category = from.category;
        break;
    case kFamilyMember:
        to.familyMember = from.familyMember;
        break;
    case kPayee:
        to.payee = from.payee;
        break;
    case kProject:
        to.project = from.project;
        break;
    case kStatus:
        to.status = from.status;
        break;
    case kFavourite:
        to.favourite = from.favourite;
        break;
    case kDescription:
        to.descriptionId = from.descriptionId;
        break;
    case kComment:
        to.commentId = from.commentId;
        break;
    case kCustomText1:
        to.customText1Id = from.customText1Id;
        break;
    case kCustomText2:
        to.customText2Id = from.customText2Id;
        break;
    case kAttachedFiles:
        to.attachedFilesId = from.attachedFilesId;
        break;
    default:
        break;
    }
}

// A budget's and a loan's fields in groups that one edit changes together. These kinds are few, so
// each group is hashed as the body of an otherwise blank copy that holds the group alone.
enum TPlanGroup : size_t {
    kPlanMoney,
    kPlanTiming,
    kPlanCategory,
    kPlanFamilyMember,
    kPlanPayee,
    kPlanProject,
    kPlanName,
    kPlanComment,
    kPlanChoices,
    kPlanRest
};

void CopyReference(size_t group, const TTaggedEntry& from, TTaggedEntry& to) {
    switch (group) {
    case kPlanCategory:
        to.category = from.category;
        break;
    case kPlanFamilyMember:
        to.familyMember = from.familyMember;
        break;
    case kPlanPayee:
        to.payee = from.payee;
        break;
    case kPlanProject:
        to.project = from.project;
        break;
    default:
        break;
    }
}

void CopyGroup(size_t group, const TBudget& from, TBudget& to) {
    CopyReference(group, from, to);
    switch (group) {
    case kPlanMoney:
        to.amount = from.amount;
        to.currencyId = from.currencyId;
        to.countsIncome = from.countsIncome;
        to.countsExpenses = from.countsExpenses;
        break;
    case kPlanTiming:
        to.interval = from.interval;
        to.hasStartDate = from.hasStartDate;
        to.datesNormalised = from.datesNormalised;
        to.startDate = from.startDate;
        to.hasEndDate = from.hasEndDate;
        to.endDate = from.endDate;
        to.accumulate = from.accumulate;
        to.historyDepth = from.historyDepth;
        break;
    case kPlanName:
        to.nameId = from.nameId;
        break;
    case kPlanComment:
        to.commentId = from.commentId;
        break;
    case kPlanChoices:
        to.includeTransfers = from.includeTransfers;
        to.includeLoans = from.includeLoans;
        to.includeUncleared = from.includeUncleared;
        to.excludeUncleared = from.excludeUncleared;
        to.includeCustom = from.includeCustom;
        to.excludeCustom = from.excludeCustom;
        break;
    default:
        break;
    }
}

void CopyGroup(size_t group, const TLoan& from, TLoan& to) {
    CopyReference(group, from, to);
    switch (group) {
    case kPlanMoney:
        // The terms hang together: the total to pay follows from the interest unless it is fixed.
        to.currencyId = from.currencyId;
        to.borrowed = from.borrowed;
        to.amount = from.amount;
        to.totalToPay = from.totalToPay;
        to.fixed = from.fixed;
        to.interestRate = from.interestRate;
        to.period = from.period;
        to.interestOnce = from.interestOnce;
        to.fixedPayments = from.fixedPayments;
        break;
    case kPlanTiming:
        to.date = from.date;
        to.repaymentDate = from.repaymentDate;
        break;
    case kPlanName:
        to.nameTextId = from.nameTextId;
        break;
    case kPlanComment:
        to.commentTextId = from.commentTextId;
        break;
    case kPlanChoices:
        to.accountId = from.accountId;
        to.payoutTransactionId = from.payoutTransactionId;
        break;
    default:
        break;
    }
}

// An event's fields in the transaction's groups that mean the same: the task marked done on one
// copy and the event noted on the other both stay. A scheduled event's day is its start, which
// entering its days moves on apart from a change of its rule.
constexpr size_t kEventGroups[] = {kDay, kStatus, kDescription, kComment, kAttachedFiles};

void CopyGroup(size_t group, const TEvent& from, TEvent& to) {
    switch (group) {
    case kDay:
        if (auto* schedule = dynamic_cast<TScheduledEvent*>(&to)) {
            if (const auto* source = dynamic_cast<const TScheduledEvent*>(&from))
                schedule->recurrence.startDate = source->recurrence.startDate;
        } else {
            to.date = from.date;
            to.secondDate = from.secondDate;
        }
        break;
    case kStatus:
        to.task = from.task;
        to.status = from.status;
        to.priority = from.priority;
        break;
    case kDescription:
        to.titleTextId = from.titleTextId;
        break;
    case kComment:
        to.commentTextId = from.commentTextId;
        break;
    case kAttachedFiles:
        to.attachedFilesTextId = from.attachedFilesTextId;
        break;
    default:
        break;
    }
}

uint32_t FoldedBodyHash(const TBaseEntry& entry) {
    const uint64_t body = BodyHash(entry);
    return static_cast<uint32_t>(body ^ (body >> 32));
}

// The hash of what no group holds: the body with every grouped field blanked, so a kind's own
// fields (a schedule's recurrence) count too.
template <typename Kind> uint32_t RestHash(const Kind& entry, size_t groupCount) {
    static const Kind kEmpty;
    std::unique_ptr<TBaseEntry> blank = entry.Clone();
    auto& rest = static_cast<Kind&>(*blank);
    for (size_t group = 0; group < groupCount; ++group)
        CopyGroup(group, kEmpty, rest);
    return FoldedBodyHash(rest);
}

template <typename Plan> void PlanFieldHashes(const Plan& plan, TFieldHashes& hashes) {
    hashes.fill(0);
    for (size_t group = 0; group < kPlanRest; ++group) {
        Plan alone;
        CopyGroup(group, plan, alone);
        hashes[group] = FoldedBodyHash(alone);
    }
    hashes[kPlanRest] = RestHash(plan, kPlanRest);
}

// The entry of the side that changed the rest, with each of the first `groupCount` groups from
// its own side.
template <typename Kind>
std::unique_ptr<TBaseEntry> CombineGroups(const TBaseEntry& ours, const TBaseEntry& theirs,
                                          const std::array<TMergeSide, kFieldGroupCount>& sides,
                                          size_t groupCount) {
    std::unique_ptr<TBaseEntry> combined = (sides[groupCount] == TMergeSide::Theirs ? theirs : ours).Clone();
    auto& result = static_cast<Kind&>(*combined);
    for (size_t group = 0; group < groupCount; ++group)
        CopyGroup(group, static_cast<const Kind&>(sides[group] == TMergeSide::Theirs ? theirs : ours),
                  result);
    return combined;
}

template <typename Event> void EventFieldHashes(const Event& event, TFieldHashes& hashes) {
    hashes.fill(0);
    for (const size_t group : kEventGroups) {
        Event alone;
        CopyGroup(group, event, alone);
        hashes[group] = FoldedBodyHash(alone);
    }
    hashes[kRest] = RestHash(event, kRest);
}

} // namespace

bool FieldHashesOf(const TBaseEntry& entry, TFieldHashes& hashes) {
    if (const auto* schedule = dynamic_cast<const TScheduledEvent*>(&entry)) {
        EventFieldHashes(*schedule, hashes);
        return true;
    }
    if (const auto* event = dynamic_cast<const TEvent*>(&entry)) {
        EventFieldHashes(*event, hashes);
        return true;
    }
    if (const auto* budget = dynamic_cast<const TBudget*>(&entry)) {
        PlanFieldHashes(*budget, hashes);
        return true;
    }
    if (const auto* loan = dynamic_cast<const TLoan*>(&entry)) {
        PlanFieldHashes(*loan, hashes);
        return true;
    }
    const auto* t = dynamic_cast<const TTransaction*>(&entry);
    if (t == nullptr) return false;
    const auto* schedule = dynamic_cast<const TScheduledTransaction*>(t);
    hashes[kDay] = schedule != nullptr ? HashOf(t->date.count, schedule->recurrence.startDate.count)
                                       : HashOf(t->date.count);
    hashes[kMoney] = HashOf(t->sourceAccount, t->targetAccount, t->amountOut, t->amountIn, t->quantity,
                            t->secondCurrency, t->secondAmount, t->tax);
    hashes[kCategory] = HashOf(t->category);
    hashes[kFamilyMember] = HashOf(t->familyMember);
    hashes[kPayee] = HashOf(t->payee);
    hashes[kProject] = HashOf(t->project);
    hashes[kStatus] = HashOf(t->status);
    hashes[kFavourite] = HashOf(t->favourite);
    hashes[kDescription] = HashOf(t->descriptionId);
    hashes[kComment] = HashOf(t->commentId);
    hashes[kCustomText1] = HashOf(t->customText1Id);
    hashes[kCustomText2] = HashOf(t->customText2Id);
    hashes[kAttachedFiles] = HashOf(t->attachedFilesId);
    hashes[kRest] = RestHash(*t, kRest);
    return true;
}

std::unique_ptr<TBaseEntry> CombineFieldGroups(const TBaseEntry& ours, const TBaseEntry& theirs,
                                               const TFieldHashes& base, TMergeSide later) {
    TFieldHashes mine, other;
    if (ours.header.typeCode != theirs.header.typeCode || !FieldHashesOf(ours, mine) ||
        !FieldHashesOf(theirs, other))
        return nullptr;
    std::array<TMergeSide, kFieldGroupCount> sides;
    bool onlyLater = true;
    for (size_t group = 0; group < kFieldGroupCount; ++group) {
        sides[group] = ChangedSide(mine[group] != base[group], other[group] != base[group], later);
        onlyLater = onlyLater && sides[group] == later;
    }
    if (onlyLater) return nullptr;
    if (dynamic_cast<const TScheduledEvent*>(&ours) != nullptr)
        return CombineGroups<TScheduledEvent>(ours, theirs, sides, kRest);
    if (dynamic_cast<const TEvent*>(&ours) != nullptr)
        return CombineGroups<TEvent>(ours, theirs, sides, kRest);
    if (dynamic_cast<const TBudget*>(&ours) != nullptr)
        return CombineGroups<TBudget>(ours, theirs, sides, kPlanRest);
    if (dynamic_cast<const TLoan*>(&ours) != nullptr)
        return CombineGroups<TLoan>(ours, theirs, sides, kPlanRest);
    return CombineGroups<TTransaction>(ours, theirs, sides, kRest);
}

bool UnchangedSinceBase(const TBaseVersion& base, const TBaseVersion& version) {
    return base.typeCode == version.typeCode && base.stamp == version.stamp;
}

TMergeParts ChooseMergeParts(const TBaseVersion* base, const TBaseVersion& ours, const TBaseVersion& theirs,
                             TMergeSide later) {
    // A base newer than either version is no version both grew from (a copy set up apart, or
    // one restored from an older backup): it tells nothing about who changed what.
    if (!BaseOfBoth(base, ours, theirs)) return {later, later};
    TMergeParts parts;
    parts.body = ChangedSide(ours.bodyHash != base->bodyHash, theirs.bodyHash != base->bodyHash, later);
    // Marks are set by an owner or for one: the copy that gave the entry another owner decides
    // them, whatever the former owner set on the other copy meanwhile. Else a user would get back
    // what the administrator took from him by changing its marks while it was still his there.
    const bool oursOwner = ours.owner != base->owner;
    const bool theirsOwner = theirs.owner != base->owner;
    if (oursOwner != theirsOwner)
        parts.access = oursOwner ? TMergeSide::Ours : TMergeSide::Theirs;
    else
        parts.access = ChangedSide(!SameAccess(ours, *base), !SameAccess(theirs, *base), later);
    return parts;
}

namespace {

// Sorted by id; of two records of one id the first stays, as a load keeps it.
template <typename Value> void SortKeepingFirst(std::vector<std::pair<uint64_t, Value>>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                items.end());
}

template <typename Value>
const Value* FindById(const std::vector<std::pair<uint64_t, Value>>& items, uint64_t id) {
    const auto found = std::lower_bound(items.begin(), items.end(), id,
                                        [](const auto& item, uint64_t key) { return item.first < key; });
    return found != items.end() && found->first == id ? &found->second : nullptr;
}

} // namespace

void TMergeBase::Finish() {
    SortKeepingFirst(versions_);
    SortKeepingFirst(fields_);
}

const TFieldHashes* TMergeBase::FindFields(uint64_t id) const {
    return FindById(fields_, id);
}

const TBaseVersion* TMergeBase::Find(uint64_t id) const {
    return FindById(versions_, id);
}

} // namespace tavix
