#pragma once
// The version of a data base that two copies last shared, as a merge needs it: per entry its
// stamp, a fingerprint of its body and its access marks. With it a merge of an entry changed on
// both copies keeps what each copy changed, instead of the whole later version only.
#include <array>
#include <cstdint>
#include <memory>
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

// Whether the base is a version both grew from: of their kind, and no newer than either (a base
// newer than one is a copy set up apart, or one restored from an older backup).
[[nodiscard]] bool BaseOfBoth(const TBaseVersion* base, const TBaseVersion& ours, const TBaseVersion& theirs);

// A transaction's (or a schedule's) fields in groups that one edit changes together: the day, the
// money (accounts, amounts, quantity, second currency, tax), each of the four references, the
// status, the favourite mark, each of the five texts, and everything else the body holds. Two
// copies that changed one transaction, the amount on one and the category on the other, each keep
// theirs. Budgets and loans have groups of their own: the money and terms, the dates, each of the
// four references, the name, the comment, the options (a loan's account), and the rest.
inline constexpr size_t kFieldGroupCount = 14;
using TFieldHashes = std::array<uint32_t, kFieldGroupCount>;
// False for an entry of another kind.
[[nodiscard]] bool FieldHashesOf(const TBaseEntry& entry, TFieldHashes& hashes);
// Each group from the copy that changed it since the base, `later`'s where both did; null where
// that is `later`'s version as it stands, or the entries are of no such kind.
[[nodiscard]] std::unique_ptr<TBaseEntry> CombineFieldGroups(const TBaseEntry& ours, const TBaseEntry& theirs,
                                                             const TFieldHashes& base, TMergeSide later);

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
    void AddFields(uint64_t id, const TFieldHashes& fields) { fields_.emplace_back(id, fields); }
    // Orders what was added; call once before Find.
    void Finish();
    [[nodiscard]] const TBaseVersion* Find(uint64_t id) const;
    [[nodiscard]] const TFieldHashes* FindFields(uint64_t id) const;
    bool Empty() const { return versions_.empty(); }
    void Clear() {
        versions_.clear();
        fields_.clear();
    }

private:
    std::vector<std::pair<uint64_t, TBaseVersion>> versions_;
    std::vector<std::pair<uint64_t, TFieldHashes>> fields_; // transactions, schedules, budgets and loans
};

} // namespace tavix
