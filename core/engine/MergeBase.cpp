#include "MergeBase.h"

#include <algorithm>
#include <cstring>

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

} // namespace

bool FieldHashesOf(const TBaseEntry& entry, TFieldHashes& hashes) {
    const auto* t = dynamic_cast<const TTransaction*>(&entry);
    if (t == nullptr) return false;
    hashes[kDay] = HashOf(t->date.count);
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
    // The rest: the body with every grouped field blanked, so a kind's own fields (a schedule's
    // recurrence) count too.
    std::unique_ptr<TBaseEntry> blank = entry.Clone();
    auto& rest = static_cast<TTransaction&>(*blank);
    static const TTransaction kEmpty;
    for (size_t group = 0; group < kRest; ++group)
        CopyGroup(group, kEmpty, rest);
    const uint64_t body = BodyHash(*blank);
    hashes[kRest] = static_cast<uint32_t>(body ^ (body >> 32));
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
    const auto& oursT = static_cast<const TTransaction&>(ours);
    const auto& theirsT = static_cast<const TTransaction&>(theirs);
    std::unique_ptr<TBaseEntry> combined = (sides[kRest] == TMergeSide::Theirs ? theirs : ours).Clone();
    auto& result = static_cast<TTransaction&>(*combined);
    for (size_t group = 0; group < kRest; ++group)
        CopyGroup(group, sides[group] == TMergeSide::Theirs ? theirsT : oursT, result);
    return combined;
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
    parts.access = ChangedSide(!SameAccess(ours, *base), !SameAccess(theirs, *base), later);
    return parts;
}

void TMergeBase::Finish() {
    std::stable_sort(versions_.begin(), versions_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of two records of one id the first stays, as a load keeps it.
    versions_.erase(std::unique(versions_.begin(), versions_.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    versions_.end());
    std::stable_sort(fields_.begin(), fields_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    fields_.erase(std::unique(fields_.begin(), fields_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  fields_.end());
}

const TFieldHashes* TMergeBase::FindFields(uint64_t id) const {
    const auto found = std::lower_bound(fields_.begin(), fields_.end(), id,
                                        [](const auto& item, uint64_t key) { return item.first < key; });
    return found != fields_.end() && found->first == id ? &found->second : nullptr;
}

const TBaseVersion* TMergeBase::Find(uint64_t id) const {
    const auto found = std::lower_bound(versions_.begin(), versions_.end(), id,
                                        [](const auto& item, uint64_t key) { return item.first < key; });
    return found != versions_.end() && found->first == id ? &found->second : nullptr;
}

} // namespace tavix
