#include "MergeBase.h"

#include <algorithm>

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

bool UnchangedSinceBase(const TBaseVersion& base, const TBaseVersion& version) {
    return base.typeCode == version.typeCode && base.stamp == version.stamp;
}

TMergeParts ChooseMergeParts(const TBaseVersion* base, const TBaseVersion& ours, const TBaseVersion& theirs,
                             TMergeSide later) {
    // A base newer than either version is no version both grew from (a copy set up apart, or
    // one restored from an older backup): it tells nothing about who changed what.
    if (base == nullptr || base->typeCode != ours.typeCode || base->typeCode != theirs.typeCode ||
        base->stamp > ours.stamp || base->stamp > theirs.stamp)
        return {later, later};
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
}

const TBaseVersion* TMergeBase::Find(uint64_t id) const {
    const auto found = std::lower_bound(versions_.begin(), versions_.end(), id,
                                        [](const auto& item, uint64_t key) { return item.first < key; });
    return found != versions_.end() && found->first == id ? &found->second : nullptr;
}

} // namespace tavix
