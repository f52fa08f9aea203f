#pragma once
// The version of a data base that two copies last shared, as a merge needs it: per entry its
// stamp, a fingerprint of its body and its access marks. With it a merge of an entry changed on
// both copies keeps what each copy changed, instead of the whole later version only.
#include <cstdint>
#include <utility>
#include <vector>

#include "Entry.h"

namespace tavix {

struct TBaseVersion {
    uint64_t stamp = 0;
    uint64_t bodyHash = 0;
    uint64_t owner = 0;
    int32_t typeCode = 0;
    uint8_t hidden = 0;
    uint8_t readOnly = 0;
};

// The body as the kind writes it now, so that an older layout read back compares equal.
uint64_t BodyHash(const TBaseEntry& entry);
TBaseVersion VersionOf(const TBaseEntry& entry);

enum class TMergeSide : uint8_t { Ours, Theirs };

// Where each part of an entry changed on both copies comes from: the body (every field the kind
// stores; texts are records of their own) and the access marks (owner, hidden, read-only).
struct TMergeParts {
    TMergeSide body = TMergeSide::Ours;
    TMergeSide access = TMergeSide::Ours;
    bool operator==(const TMergeParts&) const = default;
};

// A part changed on one copy only since the base comes from that copy; a part changed on both, or
// any part without a base that both versions descend from, comes from `later`, the side the stamps
// pick for the whole entry.
[[nodiscard]] TMergeParts ChooseMergeParts(const TBaseVersion* base, const TBaseVersion& ours,
                                           const TBaseVersion& theirs, TMergeSide later);

// Whether a version is the base's own, unchanged since: every store advances the stamp.
[[nodiscard]] bool UnchangedSinceBase(const TBaseVersion& base, const TBaseVersion& version);

// Whether a merge may keep one of two entries that both copies added for the same thing: with the
// same access marks, or both open to every user. An entry open to a user never goes into one
// hidden from him or closed to his changes.
[[nodiscard]] inline bool MayJoinEntries(const THeader& a, const THeader& b) {
    if (a.owner == b.owner && a.hidden == b.hidden && a.readOnly == b.readOnly) return true;
    return a.hidden == 0 && a.readOnly == 0 && b.hidden == 0 && b.readOnly == 0;
}

class TMergeBase {
public:
    void Add(uint64_t id, const TBaseVersion& version) { versions_.emplace_back(id, version); }
    // Orders what was added; call once before Find.
    void Finish();
    [[nodiscard]] const TBaseVersion* Find(uint64_t id) const;
    bool Empty() const { return versions_.empty(); }
    void Clear() { versions_.clear(); }

private:
    std::vector<std::pair<uint64_t, TBaseVersion>> versions_;
};

} // namespace tavix
